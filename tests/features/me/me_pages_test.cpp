// The merchant account and the company information against the loopback server: what they send,
// what a non-administrator sees, the counters' words, the not-yet-loaded notice, the blank name
// and the logo uploaded after the save.

#include "core/app/app_navigator.h"
#include "core/platform/server_image.h"
#include "core/session/session.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/me/company_account_page.h"
#include "features/me/company_info_page.h"
#include "features/me/me_requests.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Comparing keys() as a list checks the order as well as the names. The form supplies the name,
// contact, phone and address; the trade comes from the account record, here tradeid 201.
TEST(MeRequestsTest, TheCompanyInformationGoesInTheServersOrder)
{
    EXPECT_EQ(MeRequests::companyAccountParams(u"9001"_s).keys(), QStringList{u"Companyid"_s});
    const MeRequests::CompanyInfo info{u" 小店 "_s, u"王"_s, u"0591"_s, u"福州"_s};
    const JsonMap with =
        MeRequests::saveCompanyInfoParams(info, CompanyAccountModel(JsonMap{{u"tradeid"_s, u"201"_s}}));
    EXPECT_EQ(with.keys(),
              (QStringList{u"CompanyName"_s, u"TradeID"_s, u"Linker"_s, u"PhoneNo"_s, u"Address"_s, u"LicenseNo"_s,
                           u"QQ"_s, u"ProvinceID"_s, u"CityID"_s, u"DistrictID"_s, u"Remark"_s}));
    EXPECT_EQ(with.value(u"CompanyName"_s).stringValue(), u" 小店 "_s) << "sent as typed";
    EXPECT_EQ(with.value(u"TradeID"_s).stringValue(), u"201"_s);
    // These six must be present as empty strings. isString() is what tells an empty text from a
    // null, which isEmpty() alone might not.
    for (const QString& empty : {u"LicenseNo"_s, u"QQ"_s, u"ProvinceID"_s, u"CityID"_s, u"DistrictID"_s, u"Remark"_s}) {
        EXPECT_TRUE(with.value(empty).isString()) << empty.toStdString();
        EXPECT_TRUE(with.value(empty).stringValue().isEmpty()) << empty.toStdString();
    }
    // A record without tradeid must give a null TradeID, unlike the six empty strings above.
    const JsonMap without = MeRequests::saveCompanyInfoParams(info, CompanyAccountModel(JsonMap()));
    EXPECT_TRUE(without.value(u"TradeID"_s).isNull()) << "left out of the request";
}

TEST(MeRequestsTest, CountersAreWordedPerLanguage)
{
    // The flag picks between times and messages. English takes the singular for 1 only, so 0 reads
    // "0 times"; Chinese has no plural, but the word for messages is written differently in
    // Simplified and Traditional.
    const struct
    {
        S::Kind kind;
        qint64 n;
        bool messages;
        QString text;
    } cases[] = {
        {S::Kind::En, 1, false, u"1 time"_s},   {S::Kind::En, 0, false, u"0 times"_s},
        {S::Kind::En, 1, true, u"1 message"_s}, {S::Kind::En, 12, true, u"12 messages"_s},
        {S::Kind::Zh, 1, false, u"1次"_s},      {S::Kind::ZhHant, 3, true, u"3條"_s},
        {S::Kind::Zh, 3, true, u"3条"_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(CompanyAccountPage::countText(c.n, c.messages), c.text);
    }
}

namespace {

constexpr int kBound = 5000;

// Gives each test a window, a server that answers the account and save requests, and an uploader
// that records instead of sending. Tests sign in themselves, before opening a page, because the
// pages depend on the login.
class MePagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The record is read when the request arrives, not when the handler is set.
        server.on(MeRequests::kCompanyAccountCode, [this](const LoopbackRequest&) {
            ++loads;
            return LoopbackReply::ok(record);
        });
        server.on(MeRequests::kSaveCompanyInfoCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // Keeps what would have been uploaded and reports success, so a test can inspect the
        // bytes, the fields and the file name.
        ServerImage::setUploader([this](QByteArray bytes, JsonMap fields, QString name) -> QCoro::Task<Json> {
            uploaded.append({bytes, fields, name});
            co_return Json(JsonMap{{u"success"_s, true}});
        });
        // logoPicker() returns a reference to a shared setting, so the value found here is kept
        // and put back in TearDown.
        previousPicker = CompanyInfoPage::logoPicker();
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"MainTabsPage"_s);
    }
    void TearDown() override
    {
        // The window goes before the picker and uploader are restored. The uploader captures this
        // fixture, so it must be reset before the fixture is destroyed.
        nav.reset();
        CompanyInfoPage::logoPicker() = previousPicker;
        ServerImage::resetForTests();
        LoopbackTest::TearDown();
    }
    // The company id 9001 comes back in the account request and in the logo's file name. The flag
    // decides whether the three SMS tiles exist.
    void signIn(bool admin)
    {
        Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyID"_s, u"9001"_s},
                                                          {u"CompanyName"_s, u"演示便利店"_s},
                                                          {u"ShopID"_s, u"S2"_s},
                                                          {u"ShopName"_s, u"二店"_s},
                                                          {u"UserName"_s, u"店长"_s},
                                                          {u"IsAdmin"_s, admin}}),
                                       u"sid"_s);
    }
    // Returns once the record has arrived and the tiles have had a chance to follow it. A timeout
    // is reported by EXPECT and the page is still returned, so later checks in the caller run too.
    CompanyAccountPage* openAccount()
    {
        auto* page = new CompanyAccountPage;
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->record().has_value(); }, kBound));
        NavHarness::settle();
        return page;
    }
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // A tile's value label is named after the tile with "-value" added. If it is missing the
    // result is an empty string, so a comparison fails with a message instead of crashing on a
    // null pointer.
    QString value(const QString& tile) const
    {
        auto* l = find<QLabel>(tile + u"-value"_s);
        return l ? l->text() : QString();
    }

    struct Upload
    {
        QByteArray bytes;
        JsonMap fields;
        QString name;
    };
    // ShopNumber says 3 while ShopList holds two shops, so a tile reading 3 shows which of them it
    // uses, and that 3.0 loses its decimals. There is no counter for messages sent, which is how
    // the tile that must read 0 is tested.
    JsonMap record{{u"linker"_s, u"王经理"_s},
                   {u"tradename"_s, u"便利店"_s},
                   {u"phoneno"_s, u"0591-1"_s},
                   {u"tradeid"_s, u"201"_s},
                   {u"name"_s, u"演示便利店"_s},
                   {u"ShopNumber"_s, 3.0},
                   {u"ShopList"_s,
                    JsonList{JsonMap{{u"ID"_s, u"S1"_s}, {u"NAME"_s, u"一店"_s}},
                             JsonMap{{u"ID"_s, u"S2"_s}, {u"NAME"_s, u"二店"_s}}}},
                   {u"SmsSign"_s, u"演示便利店"_s},
                   {u"SMSAddCount"_s, qint64(1)},
                   {u"SMSNumber"_s, qint64(120)}};
    int loads = 0;
    QList<Upload> uploaded;
    CompanyInfoPage::LogoPicker previousPicker;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(MePagesTest, TheAccountLoadsByCompanyAndHidesTheSmsPagesFromOthers)
{
    // Signed in before the page opens, since the request below must carry this login's company id.
    signIn(false);
    openAccount();
    const QList<LoopbackRequest> calls = server.requestsFor(MeRequests::kCompanyAccountCode);
    // Opening the page must cost exactly one request.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().param(u"Companyid"_s), u"9001"_s);
    EXPECT_EQ(value(u"company-account-shop-count"_s), u"3"_s);
    EXPECT_EQ(value(u"company-account-sms-sign"_s), u"演示便利店"_s);
    EXPECT_EQ(value(u"company-account-sms-add-count"_s), u"1次"_s);
    EXPECT_EQ(value(u"company-account-sms-send-number"_s), u"0条"_s) << "a missing counter reads 0";
    EXPECT_EQ(find<QLabel>(u"company-account-merchant-line-0"_s)->text(), u"王经理"_s);
    // The tiles must not exist for this user; being disabled or hidden would still fail, as find()
    // would return them.
    for (const QString& tile :
         {u"company-account-sms-own-sign"_s, u"company-account-sms-group"_s, u"company-account-sms-records"_s})
        EXPECT_FALSE(find(tile)) << tile.toStdString();
}

TEST_F(MePagesTest, AnAdministratorSeesTheThreeSmsTilesInEnglish)
{
    // Set before the page is built, so its texts are created in English. The counters 1 and 120
    // then show both the singular and the plural.
    LanguageScope english(S::Kind::En);
    signIn(true);
    openAccount();
    for (const QString& tile :
         {u"company-account-sms-own-sign"_s, u"company-account-sms-group"_s, u"company-account-sms-records"_s})
        EXPECT_TRUE(find(tile)) << tile.toStdString();
    EXPECT_EQ(value(u"company-account-sms-add-count"_s), u"1 time"_s);
    EXPECT_EQ(value(u"company-account-sms-number"_s), u"120 messages"_s);
}

TEST_F(MePagesTest, TheMerchantTileBeforeAnyRecordSaysSoAndLoadsAgain)
{
    signIn(true);
    // Only the first request fails; the reload later in the test gets the record from the handler
    // set in SetUp.
    server.once(MeRequests::kCompanyAccountCode, LoopbackReply::fail(u"网络繁忙"_s));
    // openAccount() is not used here, because it waits for a record that this first load does not
    // deliver.
    auto* page = new CompanyAccountPage;
    auto pushed = AppNavigator::push(page);
    Q_UNUSED(pushed);
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Hud::history().contains(u"网络繁忙"_s); }, kBound));
    EXPECT_FALSE(page->record());
    // The value shown without a record is 1; the record would make it 3.
    EXPECT_EQ(value(u"company-account-shop-count"_s), u"1"_s) << "before the first answer";
    // The tile is worked from the keyboard: it takes the focus, and Return then acts as a tap.
    find<QWidget>(u"company-account-merchant"_s)->setFocus();
    QTest::keyClick(find<QWidget>(u"company-account-merchant"_s), Qt::Key_Return);
    // Pressing the tile without a record must start a new load, which succeeds this time.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->record().has_value(); }, kBound));
    EXPECT_TRUE(Hud::history().contains(u"商家信息未加载,请稍后再试..."_s));
    // The record has arrived by now, yet the press that asked for it must not open the form
    // afterwards.
    EXPECT_FALSE(nav->window->findChild<CompanyInfoPage*>()) << "the form opens only with a record";
}

TEST_F(MePagesTest, CompanyInformationRefusesABlankNameAndUploadsTheLogoAfterTheSave)
{
    signIn(true);
    // The form is given its record directly, so the account page and its request are not needed.
    auto* page = new CompanyInfoPage(CompanyAccountModel(record));
    auto pushed = AppNavigator::push(page);
    Q_UNUSED(pushed);
    NavHarness::settle();
    // Answers with fixed bytes in place of a file dialog, and has to be set before pickLogo()
    // runs.
    CompanyInfoPage::logoPicker() = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        co_return QByteArray("logo-bytes");
    };
    QCoro::waitFor(page->pickLogo());
    auto* name = find<AppTextField>(u"company-info-name"_s);
    // Three spaces count as blank. The logo is already picked at this point, so the checks below
    // also prove that a refused save uploads nothing.
    name->setText(u"   "_s);
    QCoro::waitFor(page->save());
    EXPECT_TRUE(server.requestsFor(MeRequests::kSaveCompanyInfoCode).isEmpty());
    EXPECT_EQ(name->errorLabel()->text(), u"商家名称不能为空"_s);
    EXPECT_TRUE(uploaded.isEmpty());

    // The second attempt uses the same page without picking again, so the logo has to survive the
    // refused save.
    name->setText(u"新小店"_s);
    QPointer<CompanyInfoPage> alive = page;
    QCoro::waitFor(page->save());
    const QList<LoopbackRequest> saves = server.requestsFor(MeRequests::kSaveCompanyInfoCode);
    // Exactly one request in total, as the refused attempt sent none.
    ASSERT_EQ(saves.size(), 1);
    const LoopbackRequest& s = saves.first();
    EXPECT_EQ(s.param(u"CompanyName"_s), u"新小店"_s);
    // The trade is not typed in this test; it comes from the record the page was given.
    EXPECT_EQ(s.param(u"TradeID"_s), u"201"_s);
    EXPECT_EQ(s.param(u"Linker"_s), u"王经理"_s);
    EXPECT_TRUE(s.hasParam(u"Remark"_s));
    // Waits for the upload itself, without assuming that it has finished when save() returns.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !uploaded.isEmpty(); }, kBound));
    EXPECT_EQ(uploaded.first().fields.value(u"filePath"_s).stringValue(), u"headimage"_s);
    // The file is named after the company id of the login, 9001, not after anything the picker
    // returned.
    EXPECT_EQ(uploaded.first().name, u"9001.png"_s);
}

// The four cards stand in a grid 16 apart both ways: a card's own window margin must not widen the
// gaps the grid leaves.
TEST_F(MePagesTest, TheAccountCardsStandSixteenApartInBothLooks)
{
    signIn(true);
    // The checks expect two columns, with merchant and store above, user and SMS below, so the
    // window is made wide.
    nav->resize(QSize(1366, 768));
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        // Each look starts from a new root, so the cards are built under that look and find() does
        // not meet those of the round before.
        nav->setRoot(u"RootPage"_s);
        openAccount();
        // Gives the rectangle a user sees: the card's geometry less its own margin, in window
        // coordinates so that cards can be compared. geometry() is relative to the parent, so the
        // parent does the mapping. A missing card is reported and yields an empty rectangle.
        auto painted = [this](const QString& name) {
            auto* card = find<SectionCard>(name);
            EXPECT_TRUE(card) << name.toStdString();
            if (!card)
                return QRect();
            const QRect r = card->geometry().marginsRemoved(card->effectiveMargin());
            return QRect(card->parentWidget()->mapTo(nav->window.get(), r.topLeft()), r.size());
        };
        const QRect merchant = painted(u"company-account-merchant-section"_s);
        const QRect store = painted(u"company-account-store-section"_s);
        const QRect user = painted(u"company-account-user-section"_s);
        const QRect sms = painted(u"company-account-sms-section"_s);
        SCOPED_TRACE(lookName(style));
        // QRect::right() is the last pixel inside, hence the extra 1: a card ending at 99 and the
        // next starting at 116 leave 116 - 99 - 1 = 16.
        EXPECT_EQ(store.left() - merchant.right() - 1, 16) << "between the columns";
        // The second row starts below the taller of the two upper cards, so the gap is measured
        // from the greater bottom.
        EXPECT_EQ(user.top() - std::max(merchant.bottom(), store.bottom()) - 1, 16) << "between the rows";
        EXPECT_EQ(user.left(), merchant.left());
        EXPECT_EQ(sms.left(), store.left());
        EXPECT_EQ(merchant.width(), store.width());
    }
}

// Pictures of the merchant account and the company information, in the three languages and both
// looks; written only when TESSARO_SHOTS names a folder.
TEST_F(MePagesTest, ShotsOfTheAccountAndTheCompanyInformation)
{
    signIn(true);
    // Two looks by three languages give six rounds of two pictures each; the suffix keeps their
    // names apart.
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-'
                + (kind == S::Kind::Zh           ? u"zh"_s
                       : kind == S::Kind::ZhHant ? u"zh-Hant"_s
                                                 : u"en"_s);
            nav->setRoot(u"RootPage"_s);
            openAccount();
            // Stops before a picture of an incomplete page is taken. This tile is there only for
            // an administrator, hence signIn(true).
            ASSERT_TRUE(find(u"company-account-sms-records"_s));
            saveShot(nav->window->grab(), u"company-account-"_s + suffix);
            // The form is pushed over the account page; the next round's setRoot starts afresh.
            auto pushed = AppNavigator::push(new CompanyInfoPage(CompanyAccountModel(record)));
            Q_UNUSED(pushed);
            NavHarness::settle();
            ASSERT_TRUE(find(u"company-info-contact-section"_s));
            saveShot(nav->window->grab(), u"company-info-"_s + suffix);
        }
    }
}

// The account's rows say their title with their value; one with a chevron is a button a screen
// reader presses to open what a tap opens, one without is text that takes no focus.
TEST_F(MePagesTest, TheAccountRowsWithAChevronAreButtonsTheOthersText)
{
    // The SMS records row in the table exists only for an administrator.
    signIn(true);
    openAccount();
    // Title and value are joined by a full-width comma. The user row shows the login's name, 店长,
    // which the record does not contain, and the SMS records row speaks a description where others
    // have a value.
    const struct
    {
        const char* row;
        bool opens;
        QString said;
    } rows[] = {
        {"company-account-shop-count", true, u"门店数量，3"_s},
        {"company-account-current-shop", false, u"当前门店，二店"_s},
        {"company-account-user", false, u"用户账户，店长"_s},
        {"company-account-sms-records", true, u"短信发送记录，查看每条短信的发送状态和退还情况"_s},
        {"company-account-sms-number", false, u"剩余数量，120条"_s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QWidget* tile = find(QString::fromLatin1(r.row));
        ASSERT_NE(tile, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), r.said);
        // Comparing with r.opens checks both directions: a row that opens something must be a
        // button, and a plain one must not be. Focus and the press action follow the same rule.
        EXPECT_EQ(iface->role() == QAccessible::Button, r.opens);
        EXPECT_EQ(iface->state().focusable, r.opens);
        // May be null for a plain row, so it is tested before the action names are read.
        QAccessibleActionInterface* actions = iface->actionInterface();
        const bool pressable = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pressable, r.opens);
    }

    // The screen reader's press opens the shops as a tap does.
    const qsizetype before = nav->navigator->routes().size();
    QAccessible::queryAccessibleInterface(find(u"company-account-shop-count"_s))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    NavHarness::settle();
    // One more route than before the press means that exactly one page was pushed.
    EXPECT_EQ(nav->navigator->routes().size(), before + 1) << "the list of shops";
}
