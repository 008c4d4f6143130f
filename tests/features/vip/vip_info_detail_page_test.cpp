// The member detail against the loopback server: the reload on every appearance, what the rows
// show, the WeChat unlink, the payment password dialog, the record lists and the wide bar's split
// between buttons and menu.

#include "features/vip/vip_info_detail_page.h"

#include "core/net/api_sign.h"
#include "core/report/report_simple_page.h"
#include "core/session/session.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/vip/vip_requests.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

class VipInfoDetailPageTest : public LoopbackTest
{
protected:
    // The shop S1 set here is the ShopId that the record list requests are later checked for.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"S1"_s}}), u"sid"_s);
    }
    // The window goes before the base fixture, so no page is left when that is torn down.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Every reload answers this record.
    void answerReloads(const JsonMap& record)
    {
        // The record is captured by value because the handler outlives this call and answers later
        // reloads too.
        server.on(VipRequests::kVipReloadCode, [record](const LoopbackRequest&) {
            return LoopbackReply::ok(Json(JsonMap{{u"obj"_s, record}}));
        });
    }
    // Opens the detail in a fresh window. The member given here is what the page shows until a
    // reload answers, so a test can pass a different record from the reload's to tell the two
    // apart. The pointer returned is good until the page is popped or open() runs again.
    VipInfoDetailPage* open(const JsonMap& member, QSize size = QSize(700, 900))
    {
        nav.reset(); // one root navigator at a time
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"VipInfoPage"_s);
        auto* page = new VipInfoDetailPage(VipInfoModel(member));
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
        return page;
    }
    int reloads() const { return int(server.requestsFor(VipRequests::kVipReloadCode).size()); }
    // Counts from the last clearRequests(), and is met by more than n as well; a test that needs
    // an exact number compares reloads() itself.
    bool waitReloads(int n) const
    {
        return QTest::qWaitFor([&] { return reloads() >= n; }, kBound);
    }
    // A missing row gives a text no case expects, so the comparison fails with a readable message
    // instead of a null pointer being followed.
    QString value(const QString& row) const
    {
        QWidget* r = nav->window->findChild<QWidget*>(u"vipDetail.row."_s + row);
        return r ? r->findChild<QLabel*>(u"vipDetail.rowValue"_s)->text() : u"<no row>"_s;
    }
    QString label(const QString& row) const
    {
        QWidget* r = nav->window->findChild<QWidget*>(u"vipDetail.row."_s + row);
        return r ? r->findChild<QLabel*>(u"vipDetail.rowLabel"_s)->text() : u"<no row>"_s;
    }
    // The ASSERT leaves this helper, not the test that called it: after a missing row the test
    // goes on without the tap. The same holds for click().
    void tapRow(const QString& row)
    {
        QWidget* r = nav->window->findChild<QWidget*>(u"vipDetail.row."_s + row);
        ASSERT_NE(r, nullptr) << row.toStdString();
        QTest::mouseClick(r, Qt::LeftButton);
        NavHarness::settle();
    }
    template <typename T> T* find(const QString& name) const { return nav->window->findChild<T*>(name); }
    void click(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

// An empty entry is refused when the switch is on and accepted when it is off. Anything else must
// be six digits whichever way the switch stands: 12345 is refused even with it off.
TEST(VipInfoDetailRules, PasswordEntriesAndTheirDigest)
{
    LanguageScope zh(S::Kind::Zh);
    const QString refused = u"消费密码只能是6位数字"_s;
    struct Case
    {
        QString entry;
        bool on;
        bool accepted;
    };
    const Case cases[] = {
        {u""_s, true, false},  {u""_s, false, true},       {u"123456"_s, true, true},   {u"123456"_s, false, true},
        {u"1"_s, true, false}, {u"12345"_s, false, false}, {u"1234567"_s, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString() + (c.on ? " on" : " off"));
        const std::optional<QString> error = VipInfoDetailPage::payPasswordError(c.entry, c.on);
        EXPECT_EQ(error.has_value(), !c.accepted);
        if (error) {
            EXPECT_EQ(*error, refused);
        }
    }
    // An entry gives its own digest and the stored one is ignored; a blank entry falls back to the
    // stored digest, and with none stored there is no value at all.
    EXPECT_EQ(VipInfoDetailPage::md5Pass(u"123456"_s, Json(u"old"_s)), ApiSign::md5Hex(u"123456"_s));
    EXPECT_EQ(VipInfoDetailPage::md5Pass(u"123456"_s, Json(u"old"_s)), u"e10adc3949ba59abbe56e057f20f883e"_s);
    EXPECT_EQ(VipInfoDetailPage::md5Pass(u"  "_s, Json(u"old"_s)), u"old"_s) << "a blank entry keeps the stored one";
    EXPECT_EQ(VipInfoDetailPage::md5Pass(u""_s, Json()), std::nullopt);

    // The numeric ID 7 and the boolean both go out as text, and the order of the keys is part of
    // the comparison.
    const VipInfoModel member(JsonMap{{u"ID"_s, 7}});
    EXPECT_EQ(Json(VipRequests::payPasswordParams(member, false, u"d"_s)).encodeText(),
              uR"({"IsUsePasswd":"false","VipId":"7","Md5Pass":"d"})"_s);
    EXPECT_EQ(Json(VipRequests::payPasswordParams(member, true, std::nullopt)).encodeText(),
              uR"({"IsUsePasswd":"true","VipId":"7"})"_s)
        << "no digest, no Md5Pass";
}

// English alone changes its noun with the count: 1 takes the singular, while 0 takes the plural
// like 3.
TEST(VipInfoDetailRules, CardCountsInEachLanguage)
{
    struct Case
    {
        S::Kind language;
        qsizetype count;
        QString text;
    };
    const Case cases[] = {{S::Kind::Zh, 0, u"0张"_s},
                          {S::Kind::ZhHant, 2, u"2張"_s},
                          {S::Kind::En, 0, u"0 cards"_s},
                          {S::Kind::En, 1, u"1 card"_s},
                          {S::Kind::En, 3, u"3 cards"_s}};
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        EXPECT_EQ(VipInfoDetailPage::cardCountText(c.count), c.text);
    }
}

TEST(VipInfoDetailRules, TheMenuTakesTheTailOfTheActions)
{
    // A button is its text plus 18 + 8 + 16 = 42, with a floor of 64: a text of 10 gives 52,
    // raised to 64, and a text of 60 gives 102.
    EXPECT_EQ(VipInfoDetailPage::actionWidth(10), 64) << "at least 64";
    EXPECT_EQ(VipInfoDetailPage::actionWidth(60), 60 + 18 + 8 + 16);
    // With all five in W − 232 there is no menu. Otherwise the menu's 48 comes off the room first
    // and buttons are taken from the left while their sum fits. At W = 232 + 489 the room is 441
    // and holds the first four, 420 together; at 232 + 467 it is 419, so the fourth drops out and
    // 300 stays.
    const QList<double> widths{100, 110, 90, 120, 70}; // 490 together
    struct Case
    {
        double W;
        int inBar;
    };
    const Case cases[] = {
        {232 + 490, 5}, // all five fit W - 232: no menu
        {232 + 489, 4}, // one short: the last goes and the menu's 48 comes in
        {232 + 467, 3}, // 420 + 48 no longer fits
        {232 + 300 + 48, 3}, // 100 + 110 + 90 + 48
        {232 + 299 + 48, 2},
        {232 + 100 + 48, 1},
        {232 + 99 + 48, 0}, // below the first width with the menu: everything in the menu
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W);
        EXPECT_EQ(VipInfoDetailPage::fittingActions(widths, c.W), c.inBar);
    }
}

// Follows the count of reloads through three appearances: the first opening, the return from a
// pushed page, and the closing of a dialog. Each step waits for its number before the next one
// starts, or a late reload could be counted for the wrong cause.
TEST_F(VipInfoDetailPageTest, ReloadsWithItsIdOnEveryAppearance)
{
    answerReloads(JsonMap{{u"ID"_s, u"V7"_s}, {u"NAME"_s, u"王"_s}, {u"PAYMONEY"_s, 12.345}});
    auto* page = open(JsonMap{{u"ID"_s, u"V7"_s}, {u"NAME"_s, u"王"_s}});
    ASSERT_TRUE(waitReloads(1));
    EXPECT_EQ(server.requestsFor(VipRequests::kVipReloadCode).first().param(u"ID"_s), u"V7"_s);
    // The opening record has no PAYMONEY, so this text can come from the reload alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value(u"spend"_s) == u"12.35"_s; }, kBound));

    nav->push(u"Cover"_s, page);
    AppNavigator::pop(nav->window->findChild<QWidget*>(u"Cover"_s));
    NavHarness::settle();
    ASSERT_TRUE(waitReloads(2)) << "back from a pushed page";

    click(u"vipDetail.compactAction.0"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == u"VipIntegralChanagePage"_s; }, kBound));
    // Checked while the dialog is still up, so that the third reload below can be put down to its
    // closing.
    EXPECT_EQ(reloads(), 2) << "a dialog over the page reloads nothing yet";
    AppNavigator::pop(nav->window->findChild<QWidget*>(u"VipIntegralChanagePage"_s));
    NavHarness::settle();
    EXPECT_TRUE(waitReloads(3)) << "an adjustment dialog closing reloads the member";
}

// The page is opened with nothing but an ID, so the expected texts have to come from the reload or
// from the page's defaults for missing keys, such as 0.00 for money.
TEST_F(VipInfoDetailPageTest, RowsShowTheRecordsFigures)
{
    LanguageScope en(S::Kind::En);
    struct Case
    {
        const char* name;
        JsonMap record;
        QString row;
        QString value;
    };
    const JsonList oneCard{JsonMap{{u"GOODSID"_s, u"G1"_s}}};
    // Money passes through a float before rounding to two places. The nearest float to 2.675 lies
    // just below it, hence 2.67. Around 1234567 floats stand 0.125 apart, so 1234567.89 becomes
    // 1234567.875 and shows as 1234567.88.
    const Case cases[] = {
        {"money half to even through float", JsonMap{{u"PAYMONEY"_s, 2.675}}, u"spend"_s, u"2.67"_s},
        {"recharges", JsonMap{{u"ADDMONEY"_s, 1234567.89}}, u"recharge"_s, u"1234567.88"_s},
        {"owed money missing", JsonMap{}, u"owe"_s, u"0.00"_s},
        {"redeemed points whole", JsonMap{{u"EXCHANGEINTEGRAL"_s, 36}}, u"exchange"_s, u"36"_s},
        {"no count cards", JsonMap{}, u"countCards"_s, u"0 cards"_s},
        {"one time card", JsonMap{{u"timeServicList"_s, oneCard}}, u"timeCards"_s, u"1 card"_s},
        {"password on", JsonMap{{u"ISUSEPASSWD"_s, true}}, u"payPassword"_s, u"Enabled"_s},
        {"password off", JsonMap{}, u"payPassword"_s, u"Disabled"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonMap record = c.record;
        record.insert(u"ID"_s, u"V7"_s);
        answerReloads(record);
        // Makes the wait below count this case's reload and not those of the cases before it.
        server.clearRequests();
        open(JsonMap{{u"ID"_s, u"V7"_s}});
        ASSERT_TRUE(waitReloads(1));
        // The request being recorded does not mean its answer is on the page yet, so the text is
        // polled; the value streamed after it shows what stood there instead.
        EXPECT_TRUE(QTest::qWaitFor([&] { return value(c.row) == c.value; }, kBound)) << value(c.row).toStdString();
    }
}

// A hostile answer: 10 MB in the member's texts and figures no field can hold. Laid out whole the
// page held the window for over a minute; now it stands at once, and no figure shows a raw value.
TEST_F(VipInfoDetailPageTest, AHostileAnswerStandsAtOnceAndShowsNoRawFigure)
{
    LanguageScope zh(S::Kind::Zh);
    // One repeat is two three-byte characters and a space, 7 bytes, so 1,572,864 repeats come to
    // about 11 million bytes; the text is used for both the name and the remark.
    const QString huge = QString(u"会员 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    JsonMap record{{u"ID"_s, u"V7"_s},
                   {u"NAME"_s, huge},
                   {u"REMARK"_s, huge},
                   {u"PAYMONEY"_s, std::numeric_limits<double>::infinity()},
                   {u"ADDMONEY"_s, u"NaN"_s},
                   {u"OWEMONEY"_s, std::numeric_limits<qint64>::max()},
                   {u"EXCHANGEINTEGRAL"_s, std::numeric_limits<qint64>::max()}};
    answerReloads(record);
    // The clock covers two layouts of the same huge record, the one the page opens with and the
    // one its reload brings.
    QElapsedTimer clock;
    clock.start();
    open(record);
    ASSERT_TRUE(waitReloads(1));
    NavHarness::settle();
    EXPECT_LE(clock.elapsed(), 2000) << "ms";
    for (const QString& row : {u"spend"_s, u"recharge"_s, u"owe"_s, u"exchange"_s}) {
        SCOPED_TRACE(row.toStdString());
        const QString shown = value(row);
        // Either dash will do as the mark for a figure that cannot be shown.
        EXPECT_TRUE(shown == u"-"_s || shown == u"\u2014"_s) << shown.toStdString();
    }
    // Looks at all the labels in the window, hidden ones included. The source text has 4,718,592
    // characters, so a label that took it uncut fails here by far.
    for (QLabel* label : nav->window->findChildren<QLabel*>())
        EXPECT_LE(label->text().size(), 4001) << label->objectName().toStdString();
}

TEST_F(VipInfoDetailPageTest, AFailedReloadKeepsTheRecordAndSaysWhy)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(VipRequests::kVipReloadCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"会员已停用"_s); });
    open(JsonMap{{u"ID"_s, u"V7"_s}, {u"PAYMONEY"_s, 5}});
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"会员已停用"_s); }, kBound));
    // Read after the message has been seen, so the failure has been handled and 5.00 is still the
    // figure the page was opened with.
    EXPECT_EQ(value(u"spend"_s), u"5.00"_s);
}

// Two reloads are in flight together and the first one asked for is answered last. The page shows
// 2.00 and then 1.00: it applies answers in the order they arrive, not the order they were
// requested.
TEST_F(VipInfoDetailPageTest, TheLaterReloadAnswerWins)
{
    int n = 0;
    server.on(VipRequests::kVipReloadCode, [&n](const LoopbackRequest&) {
        // The first answer comes after the second.
        const bool first = n++ == 0;
        LoopbackReply reply =
            LoopbackReply::ok(Json(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"V7"_s}, {u"PAYMONEY"_s, first ? 1 : 2}}}}));
        // The 300 ms hold back the first answer long enough for the second to land and be seen.
        return first ? reply.after(300) : reply;
    });
    auto* page = open(JsonMap{{u"ID"_s, u"V7"_s}});
    // Called directly to start a second reload without covering and uncovering the page, which
    // would take time the first answer might use.
    page->viewWillAppear();
    ASSERT_TRUE(waitReloads(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return value(u"spend"_s) == u"2.00"_s; }, kBound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(u"spend"_s) == u"1.00"_s; }, kBound))
        << "the answer that came last replaces the record";
}

// The answer is held back for 200 ms so that the page can be popped and deleted before it lands.
TEST_F(VipInfoDetailPageTest, ClosingMidReloadIsHarmless)
{
    server.on(VipRequests::kVipReloadCode, [](const LoopbackRequest& r) {
        return LoopbackReply::ok(Json(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, r.param(u"ID"_s)}, {u"PAYMONEY"_s, 3}}}}))
            .after(200);
    });
    auto* page = open(JsonMap{{u"ID"_s, u"V7"_s}});
    ASSERT_TRUE(waitReloads(1));
    // Turns null when the page is deleted; page itself must not be touched after the pop.
    QPointer<VipInfoDetailPage> watched = page;
    AppNavigator::pop(page);
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kBound));
    // A second page's answer comes after the first one's, which met a page that is gone.
    open(JsonMap{{u"ID"_s, u"V8"_s}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(u"spend"_s) == u"3.00"_s; }, kBound));
}

// A missing OPENID and a null one both count as unlinked. An empty text counts as linked, so the
// row offers the unlink, and the request must then carry that empty text as the old id.
TEST_F(VipInfoDetailPageTest, LinkStateAndUnlinking)
{
    LanguageScope zh(S::Kind::Zh);
    struct Case
    {
        const char* name;
        JsonMap record;
        QString label;
    };
    const Case cases[] = {
        {"no key", JsonMap{{u"ID"_s, u"V7"_s}}, u"绑定微信"_s},
        {"null", JsonMap{{u"ID"_s, u"V7"_s}, {u"OPENID"_s, Json()}}, u"绑定微信"_s},
        {"empty text", JsonMap{{u"ID"_s, u"V7"_s}, {u"OPENID"_s, u""_s}}, u"解绑微信"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerReloads(c.record);
        server.clearRequests();
        open(c.record);
        EXPECT_EQ(label(u"wx"_s), c.label);
        ASSERT_TRUE(waitReloads(1));
        // Lets the reload's answer land before the next round replaces the window.
        NavHarness::settle();
    }

    // Goes on with the window the loop left open, the one for the empty OPENID, since that is the
    // case whose row offers to unlink. The order of the cases therefore matters.
    server.on(VipRequests::kUnlinkWxCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // The reload made on opening is dropped here, so the one awaited at the end must come from the
    // unlink.
    server.clearRequests();
    tapRow(u"wx"_s);
    click(u"dialogConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(VipRequests::kUnlinkWxCode).isEmpty(); }, kBound));
    const LoopbackRequest sent = server.requestsFor(VipRequests::kUnlinkWxCode).first();
    EXPECT_EQ(Json(VipRequests::unlinkWxParams(VipInfoModel(cases[2].record))).encodeText(),
              uR"({"ID":"V7","OldOpenID":""})"_s);
    EXPECT_EQ(sent.param(u"ID"_s), u"V7"_s);
    // Checks that the key was sent at all, which comparing its value with an empty text might not
    // show.
    EXPECT_TRUE(sent.hasParam(u"OldOpenID"_s));
    EXPECT_EQ(sent.param(u"OldOpenID"_s), u""_s);
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"已解除绑定微信"_s); }, kBound));
    EXPECT_TRUE(waitReloads(1)) << "an unlink reloads at once";
}

TEST_F(VipInfoDetailPageTest, DecliningTheUnlinkSendsNothing)
{
    const JsonMap record{{u"ID"_s, u"V7"_s}, {u"OPENID"_s, u"wx-1"_s}};
    answerReloads(record);
    open(record);
    tapRow(u"wx"_s);
    click(u"dialogCancel"_s);
    // Nothing can be waited for when nothing should be sent, so events get their time before the
    // check.
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(VipRequests::kUnlinkWxCode).isEmpty());
}

// In each round the record sets where the switch starts, flip clicks it, and the entry is typed
// before Confirm. The expected digest is the entry's own when six digits were typed and the stored
// one when the entry is empty and the switch is off. Where md5 has no value the entry is refused
// on the page and no request goes out.
TEST_F(VipInfoDetailPageTest, PaymentPasswordDialogSendsWhatTheSwitchAndEntrySay)
{
    LanguageScope zh(S::Kind::Zh);
    struct Case
    {
        const char* name;
        bool startOn;
        bool flip;
        QString entry;
        std::optional<QString> md5; // none: refused, nothing sent
        QString isUse;
    };
    const Case cases[] = {
        {"on with an empty entry", false, true, u""_s, std::nullopt, {}},
        {"off with an empty entry keeps the stored digest", true, true, u""_s, u"stored-digest"_s, u"false"_s},
        {"off with six digits", true, true, u"654321"_s, ApiSign::md5Hex(u"654321"_s), u"false"_s},
        {"on with six digits", false, true, u"123456"_s, ApiSign::md5Hex(u"123456"_s), u"true"_s},
        {"five digits", true, false, u"12345"_s, std::nullopt, {}},
    };
    server.on(VipRequests::kPayPasswordCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap record{{u"ID"_s, u"V7"_s}, {u"ISUSEPASSWD"_s, c.startOn}, {u"PASSWORD"_s, u"stored-digest"_s}};
        answerReloads(record);
        open(record);
        ASSERT_TRUE(waitReloads(1));
        NavHarness::settle();
        // Done after the opening reload has been answered, so the count of 0 at the end speaks for
        // what the dialog caused.
        server.clearRequests();
        // The Hud's history carries over from round to round and two cases expect the same
        // refusal, so the search starts after the notices already there. Without it the last case
        // could pass on the first one's message.
        const qsizetype notices = Hud::history().size();
        tapRow(u"payPassword"_s);
        auto* toggle = find<SevenSwitch>(u"vip-pay-password-switch"_s);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->value(), c.startOn);
        if (c.flip)
            QTest::mouseClick(toggle, Qt::LeftButton);
        auto* field = find<AppTextField>(u"vip-pay-password"_s);
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), c.entry);
        click(u"vip-pay-password-confirm"_s);
        if (!c.md5) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return Hud::history().mid(notices).contains(u"消费密码只能是6位数字"_s); }, kBound));
            EXPECT_TRUE(server.requestsFor(VipRequests::kPayPasswordCode).isEmpty());
            EXPECT_NE(find<QWidget>(u"vip-pay-password-dialog"_s), nullptr) << "the dialog stays";
            continue;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !server.requestsFor(VipRequests::kPayPasswordCode).isEmpty(); }, kBound));
        const LoopbackRequest sent = server.requestsFor(VipRequests::kPayPasswordCode).first();
        EXPECT_EQ(sent.param(u"VipId"_s), u"V7"_s);
        EXPECT_EQ(sent.param(u"IsUsePasswd"_s), c.isUse);
        EXPECT_EQ(sent.param(u"Md5Pass"_s), *c.md5);
        // The row is read once the dialog has gone, which is the sign that the page has taken in
        // the server's success.
        EXPECT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(u"vip-pay-password-dialog"_s) == nullptr; }, kBound));
        EXPECT_EQ(value(u"payPassword"_s), c.isUse == u"true"_s ? u"启用"_s : u"未启用"_s)
            << "the row follows without a reload";
        EXPECT_EQ(reloads(), 0);
    }
}

// The refusal comes from the server this time, after the entry passed the page's own check. The
// dialog must keep the typed entry, and Confirm must work again: two requests in all, one for each
// click.
TEST_F(VipInfoDetailPageTest, APasswordRefusalKeepsTheDialogOpen)
{
    LanguageScope zh(S::Kind::Zh);
    const JsonMap record{{u"ID"_s, u"V7"_s}};
    answerReloads(record);
    server.on(VipRequests::kPayPasswordCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"会员不存在"_s); });
    open(record);
    tapRow(u"payPassword"_s);
    QTest::keyClicks(find<AppTextField>(u"vip-pay-password"_s)->lineEdit(), u"123456"_s);
    click(u"vip-pay-password-confirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"会员不存在"_s); }, kBound));
    ASSERT_NE(find<AppTextField>(u"vip-pay-password"_s), nullptr);
    EXPECT_EQ(find<AppTextField>(u"vip-pay-password"_s)->text(), u"123456"_s);
    click(u"vip-pay-password-confirm"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(VipRequests::kPayPasswordCode).size() == 2; }, kBound))
        << "a refusal lets Confirm send again";
}

// Tapping a figure opens its record list. Each list must ask for its own code with the member's
// ID, the session's shop and page 1, and show the summary the server sent.
TEST_F(VipInfoDetailPageTest, RecordRowsOpenTheirListsForTheMemberAndShop)
{
    LanguageScope zh(S::Kind::Zh);
    const JsonMap record{{u"ID"_s, u"V7"_s}};
    answerReloads(record);
    struct Case
    {
        QString row;
        QString code;
        QString title;
    };
    const Case cases[] = {
        {u"spend"_s, VipRequests::kSpendRecordsCode, u"历史消费"_s},
        {u"recharge"_s, VipRequests::kRechargeRecordsCode, u"历史充值"_s},
        {u"exchange"_s, VipRequests::kExchangeRecordsCode, u"历史兑换"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // One page holding one record out of a total of one, with a summary text to look for.
        server.on(c.code, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                Json(JsonMap{{u"PN"_s, 1},
                             {u"PageNumber"_s, 1},
                             {u"PageSize"_s, 20},
                             {u"TotalNumber"_s, 1},
                             {u"DataArr"_s, JsonList{JsonMap{{u"RN"_s, 1}, {u"BILLID"_s, u"B1"_s}}}},
                             {u"SumText"_s, u"共1笔"_s}}));
        });
        open(record);
        tapRow(c.row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(c.code).isEmpty(); }, kBound));
        const LoopbackRequest sent = server.requestsFor(c.code).first();
        EXPECT_EQ(sent.param(u"VipId"_s), u"V7"_s);
        EXPECT_EQ(sent.param(u"ShopId"_s), u"S1"_s);
        EXPECT_EQ(sent.param(u"PN"_s), u"1"_s);
        // Looks for the page by name and type first, then by type alone, so the test does not
        // depend on the page carrying that object name.
        auto* report = find<ReportSimplePage>(u"ReportSimplePage"_s);
        if (!report)
            report = nav->window->findChild<ReportSimplePage*>();
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return report->sumText() == u"共1笔"_s; }, kBound)) << "the summary is on";
    }
}

// At 700 the page has an edit action and a grid of four buttons, and no wide bar. At the wider
// sizes the bar takes the grid's place, and what does not fit in it goes to the menu.
TEST_F(VipInfoDetailPageTest, WideWindowsMeasureTheBarAndNarrowOnesShowTheGrid)
{
    LanguageScope en(S::Kind::En);
    const JsonMap record{{u"ID"_s, u"V7"_s}};
    answerReloads(record);
    open(record, QSize(700, 900));
    EXPECT_NE(find<NavAction>(u"vipDetail.edit"_s), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(find<QWidget>(u"vipDetail.compactAction."_s + QString::number(i)), nullptr) << i;
    EXPECT_EQ(find<QWidget>(u"vipDetail.wideBar"_s), nullptr);

    struct Case
    {
        int width;
        double scale;
        bool allInBar;
    };
    // The English labels take about 630 together at scale 1: a 1440 bar holds them, an 860 one
    // at large text does not.
    for (const Case c : {Case{1440, 1.0, true}, Case{860, 1.5, false}, Case{1200, 1.0, true}}) {
        SCOPED_TRACE(c.width);
        // Set before the page opens, so that its buttons are measured and laid out at this scale.
        UiText::setScale(c.scale);
        open(record, QSize(c.width, 900));
        QWidget* bar = find<QWidget>(u"vipDetail.wideBar"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(find<QWidget>(u"vipDetail.actionGrid"_s), nullptr) << "no grid beside the bar";
        NavBar* navBar = nullptr;
        // The split goes by the width of the whole navigation bar, not of the button strip inside
        // it, so the enclosing NavBar is looked for up the parents.
        for (QWidget* p = bar->parentWidget(); p && !navBar; p = p->parentWidget())
            navBar = qobject_cast<NavBar*>(p);
        ASSERT_NE(navBar, nullptr);
        const AppTheme& t = AppTheme::of(bar);
        // Measured with the label font at the scale still in force. The expected split is worked
        // out from the page's own rules and real text widths, so it holds whatever fonts the
        // machine has.
        const QFontMetricsF fm(UiText::font(t, t.textTheme.labelLarge));
        QList<double> widths;
        for (int i = 0; i < 5; ++i)
            widths << VipInfoDetailPage::actionWidth(fm.horizontalAdvance(VipInfoDetailPage::actionLabel(i)));
        const int n = VipInfoDetailPage::fittingActions(widths, navBar->width());
        // Put back once the widths have been measured, so that later rounds and tests start from
        // the normal size.
        UiText::setScale(1.0);
        EXPECT_EQ(n == 5, c.allInBar);
        // The buttons in the bar must be the first n, with the rest hidden there; the menu button
        // shows exactly when something was left over.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(find<QPushButton>(u"vipDetail.action."_s + QString::number(i))->isVisible(), i < n) << i;
        EXPECT_EQ(find<QToolButton>(u"vipDetail.more"_s)->isVisible(), n < 5);
    }
}
