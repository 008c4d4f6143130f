// Help, About and the online mall against the loopback server: the help opened in the browser at
// once and again on request, the version line per language, the phone tile, and the mall's
// request, prices, pictures and overlapping loads.

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/platform/platform_channels.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/theme/report_image.h"
#include "features/me/help_page.h"
#include "features/me/me_requests.h"
#include "features/me/me_settings.h"
#include "features/me/online_mall_page.h"
#include "features/me/us_infoing_page.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. It is a ceiling and not a fixed pause: qWaitFor returns as soon as its condition
// holds.
constexpr int kBound = 5000;

// Takes the place of the platform's launcher. An address is recorded before the result is
// returned, so a refused launch counts in opened as well.
struct CountingLauncher : UrlLauncher
{
    QStringList opened;
    // What open() answers next. A test can switch it midway, because the fixture and
    // PlatformChannels share this one object.
    bool result = true;
    bool open(const QString& address) override
    {
        opened << address;
        return result;
    }
    bool openAppSettings() override { return true; }
};

// Each test gets a new fixture, with its own launcher and an empty nav. The window is built only
// by open(), so tests of static functions run without one.
class MeInfoPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        launcher = std::make_shared<CountingLauncher>();
        PlatformChannels::setUrlLauncher(launcher);
        // Set before a page exists, since HelpPage launches the address as soon as it is created.
        DeploySettings::override(MeSettings::kHelpPageUrl, kHelp);
    }
    void TearDown() override
    {
        // The harness goes first, so its pages are gone before the launcher and the server they
        // may use are taken down.
        nav.reset();
        PlatformChannels::reset();
        LoopbackTest::TearDown();
    }
    // The first call builds the window and its root; later calls push onto the same stack, so size
    // has an effect only the first time.
    void open(AppPage* page, QSize size = QSize(500, 800))
    {
        if (!nav) {
            nav = std::make_unique<NavHarness>(size);
            nav->setRoot(u"MainTabsPage"_s);
        }
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
    }
    // Returns nullptr when nothing has that object name, which the tests use to prove absence. It
    // searches the whole window, hidden widgets included.
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kBound); }

    static inline const QString kHelp = u"https://help.example.test/app/help.html"_s;
    // Keeps Chinese as the language for the whole test, which the literal texts below rely on. A
    // LanguageScope inside a test takes over for its own block.
    LanguageScope language{S::Kind::Zh};
    std::unique_ptr<NavHarness> nav;
    std::shared_ptr<CountingLauncher> launcher;
};

// Builds one row of the mall's list. The prices are Json so that a case can pass a number or a
// text. A null remarkPrice leaves REMARKPRICE out of the map, while REMARK is stored even when
// empty.
JsonMap item(const QString& id, Json price, Json remarkPrice = Json(), const QString& remark = {})
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, u"小票打印机"_s}, {u"PRICE"_s, price}, {u"REMARK"_s, remark}};
    if (!remarkPrice.isNull())
        m.insert(u"REMARKPRICE"_s, remarkPrice);
    return m;
}

} // namespace

TEST_F(MeInfoPagesTest, TheHelpOpensInTheBrowserEachTimeThePageIsCreated)
{
    open(new HelpPage);
    // Comparing the whole list checks both the address and that it was opened exactly once, before
    // any click.
    EXPECT_EQ(launcher->opened, QStringList{kHelp}) << "without a question";
    EXPECT_EQ(find<QLabel>(u"help-browser-heading"_s)->text(), u"已在浏览器中打开"_s);
    // The first page is removed so that the next open() creates a second one; creation is what
    // triggers the launch, and the count goes from 1 to 2.
    AppNavigator::pop(find<HelpPage>(u"HelpPage"_s));
    NavHarness::settle();
    open(new HelpPage);
    EXPECT_EQ(launcher->opened.size(), 2);
}

TEST_F(MeInfoPagesTest, ARefusedLaunchShowsTheUnavailableCardAndOpenAgainRecovers)
{
    // Must be set before the page is built, because the launch happens during open() and would
    // otherwise succeed.
    launcher->result = false;
    open(new HelpPage);
    auto* page = find<HelpPage>(u"HelpPage"_s);
    EXPECT_TRUE(page->webViewUnavailable());
    NavHarness::settle();
    EXPECT_EQ(find<QLabel>(u"help-browser-heading"_s)->text(), u"当前环境无法显示网页内容"_s);
    EXPECT_EQ(find<QLabel>(u"help-browser-text"_s)->text(), u"此平台尚未提供应用内网页显示。"_s);
    auto* again = find<QAbstractButton>(u"help-open-again"_s);
    EXPECT_EQ(again->text(), u"重新打开"_s);
    // The launcher now accepts, so the click below is a second attempt on the same page, not a new
    // page.
    launcher->result = true;
    QTest::mouseClick(again, Qt::LeftButton);
    NavHarness::settle();
    EXPECT_FALSE(page->webViewUnavailable());
    EXPECT_EQ(find<QLabel>(u"help-browser-heading"_s)->text(), u"已在浏览器中打开"_s);
    // The explanation must be removed and not just hidden, since findChild would still return a
    // hidden label.
    EXPECT_EQ(find<QLabel>(u"help-browser-text"_s), nullptr);
    // One refused launch plus one accepted launch makes 2.
    EXPECT_EQ(launcher->opened.size(), 2);

    // No address, or one that is not a web address, is never handed to the browser.
    DeploySettings::override(MeSettings::kHelpPageUrl, u"file:///etc/passwd"_s);
    open(new HelpPage);
    // Still 2: the page was created, but the file address never reached the launcher.
    EXPECT_EQ(launcher->opened.size(), 2);
}

TEST_F(MeInfoPagesTest, TheVersionLineFollowsEachLanguagesPunctuation)
{
    // Simplified Chinese takes a half-width colon and brackets without spaces, Traditional Chinese
    // the full-width forms, and English a half-width colon and brackets with spaces.
    const std::pair<S::Kind, QString> cases[] = {{S::Kind::Zh, u"版本:1.4.0(128)"_s},
                                                 {S::Kind::ZhHant, u"版本：1.4.0（128）"_s},
                                                 {S::Kind::En, u"Version: 1.4.0 (128)"_s}};
    for (const auto& [kind, line] : cases) {
        LanguageScope scope(kind);
        EXPECT_EQ(UsInfoingPage::versionLine(u"1.4.0"_s, u"128"_s), line);
    }
}

TEST_F(MeInfoPagesTest, ThePhoneTileShowsOnlyWhenTheLoginAllowsIt)
{
    DeploySettings::override(MeSettings::kServicePhone, u"400-000-0000"_s);
    DeploySettings::override(MeSettings::kOfficialAccountName, u"Tessaro服务号"_s);
    // Three states, not two: no login at all, a login that says no, and one that says yes. The
    // first two must both hide the phone, hence value_or(false) below.
    for (const std::optional<bool> allowed :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        SCOPED_TRACE(allowed ? (*allowed ? "allowed" : "not allowed") : "no login");
        // Drops the login of the previous round, and is all that the "no login" case does to the
        // session.
        Session::instance().clear();
        if (allowed)
            Session::instance().beginLogin(LoginModel(JsonMap{{u"isShowPhoneNo"_s, *allowed}}), u"sid"_s);
        auto* page = new UsInfoingPage;
        open(page);
        // Searched from the page and not from the window, so that only the page built for this
        // round can answer.
        const bool phone = page->findChild<QWidget*>(u"us-infoing-service-phone"_s) != nullptr;
        EXPECT_EQ(phone, allowed.value_or(false));
        // These four tiles must stand in all three rounds, whatever the login says.
        EXPECT_NE(page->findChild<QWidget*>(u"us-infoing-official-account"_s), nullptr);
        EXPECT_NE(page->findChild<QWidget*>(u"us-infoing-customer-wechat"_s), nullptr);
        EXPECT_NE(page->findChild<QWidget*>(u"us-infoing-service-agreement"_s), nullptr);
        EXPECT_NE(page->findChild<QWidget*>(u"us-infoing-privacy-policy"_s), nullptr);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST(OnlineMallRulesTest, PricesAtSinglePrecisionAndTheStruckPrice)
{
    // The fourth case turns on float rounding: 0.1 and 0.10000000149011612 differ as doubles but
    // are the same float, so nothing is struck. In the last case the text "8" is read as a number,
    // giving ￥8.00, and 9 beside it is struck.
    const struct
    {
        const char* label;
        JsonMap item;
        QString price;
        bool struck;
    } cases[] = {
        {"19.9 and a text 29.9", item(u"1"_s, 19.9, u"29.9"_s), u"￥19.90"_s, true},
        {"no remark price", item(u"2"_s, 100), u"￥100.00"_s, false},
        {"null remark price", item(u"3"_s, 5.5, Json()), u"￥5.50"_s, false},
        {"equal after single rounding", item(u"4"_s, 0.1, 0.10000000149011612), u"￥0.10"_s, false},
        {"the price as a text", item(u"5"_s, u"8"_s, 9), u"￥8.00"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OnlineMallPage::priceText(c.item), c.price);
        EXPECT_EQ(OnlineMallPage::showsRemarkPrice(c.item), c.struck);
    }
}

TEST(OnlineMallRulesTest, ThePictureAddressKeepsTheIdAsOneSegmentUnderAWebBase)
{
    // One slash joins base and id whether or not the base ends in one. In the hostile id the
    // slashes, ?, = and # are percent-encoded, so it cannot climb out of /appimage/ or start a
    // query. A base that is a file address, has no scheme or is empty gives an empty address.
    const struct
    {
        QString base;
        QString id;
        QString url;
    } cases[] = {
        {u"https://www.example.test/appimage"_s, u"42"_s, u"https://www.example.test/appimage/42.png"_s},
        {u"https://www.example.test/appimage/"_s, u"42"_s, u"https://www.example.test/appimage/42.png"_s},
        {u"https://www.example.test/appimage"_s, u"../../admin?x=1#y"_s,
         u"https://www.example.test/appimage/..%2F..%2Fadmin%3Fx%3D1%23y.png"_s},
        {u"file:///var/appimage"_s, u"42"_s, QString()},
        {u"appimage"_s, u"42"_s, QString()},
        {QString(), u"42"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " under " + c.base.toStdString());
        DeploySettings::override(MeSettings::kMallImageBase, c.base);
        EXPECT_EQ(OnlineMallPage::pictureUrl(c.id), c.url);
    }
    // A plain TEST has no TearDown of the fixture to rely on, so the last override is cleared
    // here. The loop uses EXPECT, so a failed case still reaches this line.
    DeploySettings::clearOverrides();
}

TEST_F(MeInfoPagesTest, TheMallSendsItsListParametersAndShowsTheCards)
{
    DeploySettings::override(MeSettings::kMallImageBase, server.baseUrl() + u"/appimage"_s);
    // Item 7 carries a remark price and a remark, item 8 neither, so one answer covers both forms
    // of the card.
    server.on(MeRequests::kOnlineMallCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"list"_s, JsonList{Json(item(u"7"_s, 19.9, u"29.9"_s, u"含一年质保"_s)), Json(item(u"8"_s, 59))}}});
    });
    auto* page = new OnlineMallPage;
    open(page);
    // The list arrives asynchronously. ASSERT stops the test here, as the card checks below need
    // both items.
    ASSERT_TRUE(waitFor([page] { return page->items().size() == 2; }));
    const QList<LoopbackRequest> sent = server.requestsFor(MeRequests::kOnlineMallCode);
    ASSERT_FALSE(sent.isEmpty());
    const std::pair<QString, QString> expected[] = {
        {u"FilterStr"_s, u""_s}, {u"PN"_s, u"1"_s},          {u"ClientType"_s, u"1"_s}, {u"status"_s, u"1"_s},
        {u"type"_s, u"2"_s},     {u"isreturnarr"_s, u"1"_s}, {u"version"_s, u"0"_s},    {u"Platform"_s, u"2"_s}};
    // hasParam is checked apart from the value because FilterStr is sent empty, and an empty value
    // alone would not prove it was sent.
    for (const auto& [key, value] : expected) {
        EXPECT_TRUE(sent.first().hasParam(key)) << key.toStdString();
        EXPECT_EQ(sent.first().param(key), value) << key.toStdString();
    }
    NavHarness::settle();
    QWidget* card = find<QWidget>(u"online-mall-card-7"_s);
    ASSERT_NE(card, nullptr);
    auto* struck = card->findChild<QLabel*>(u"online-mall-remark-price"_s);
    ASSERT_NE(struck, nullptr);
    // The struck price keeps the server's text, 29.9, while the selling price is padded to two
    // decimals, 19.90.
    EXPECT_EQ(struck->text(), u"￥29.9"_s);
    EXPECT_TRUE(struck->font().strikeOut());
    EXPECT_EQ(card->findChild<QLabel*>(u"online-mall-price"_s)->text(), u"￥19.90"_s);
    // The spoken name joins the item's name, struck price, selling price and remark, in that
    // order.
    EXPECT_EQ(card->accessibleName(), u"小票打印机, ￥29.9, ￥19.90, 含一年质保"_s);
    // Checks the address asked for, not that a picture arrived; no handler for it is set here.
    EXPECT_EQ(card->findChild<ReportUrlImage*>()->requestedUrl(), server.baseUrl() + u"/appimage/7.png"_s);
    EXPECT_GT(card->findChild<ReportUrlImage*>()->cornerRadius(), 0) << "the item's picture has rounded corners";
    QWidget* plain = find<QWidget>(u"online-mall-card-8"_s);
    ASSERT_NE(plain, nullptr);
    // Without a remark price or remark the labels are not created at all, so a null result is the
    // pass.
    EXPECT_EQ(plain->findChild<QLabel*>(u"online-mall-remark-price"_s), nullptr);
    EXPECT_EQ(plain->findChild<QLabel*>(u"online-mall-remark"_s), nullptr);
}

TEST_F(MeInfoPagesTest, OfTwoLoadsInFlightTheLaterWins)
{
    int served = 0;
    server.on(MeRequests::kOnlineMallCode, [&](const LoopbackRequest&) {
        ++served;
        // The first answer comes last.
        const QString id = served == 1 ? u"old"_s : u"new"_s;
        LoopbackReply reply = LoopbackReply::ok(JsonMap{{u"list"_s, JsonList{Json(item(id, 1))}}});
        return served == 1 ? reply.after(400) : reply;
    });
    auto* page = new OnlineMallPage;
    open(page);
    // Opening the page has already started one load; this starts the second while the first answer
    // is held back for 400 ms.
    page->viewWillAppear();
    ASSERT_TRUE(waitFor([&] { return served == 2; }));
    // Outlasts the 400 ms delay, so the old answer has had time to arrive. Checking sooner could
    // pass merely because it was still pending.
    QTest::qWait(700);
    ASSERT_EQ(page->items().size(), 1);
    EXPECT_EQ(J::str(page->items().first().value(u"ID"_s)), u"new"_s);

    // An answer without a list empties the grid.
    server.clearHandlers();
    server.on(MeRequests::kOnlineMallCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"list"_s, 3}});
    });
    // Starts a third load, whose list is the number 3. The item "new" from before must go, not
    // stay on show.
    page->viewWillAppear();
    EXPECT_TRUE(waitFor([page] { return page->items().isEmpty(); }));
}
