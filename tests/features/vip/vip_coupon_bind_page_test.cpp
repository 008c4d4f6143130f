// The member coupons page (title, cards in record order, no request) and the WeChat binding page
// (its query, which answers give a code, and the words of each GET failure against the loopback
// server, a silent endpoint included).

#include "features/vip/vip_bind_wx_page.h"
#include "features/vip/vip_coupon_page.h"

#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "shared/widgets/coupon_cards.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds allowed for something expected to happen. Checks that nothing happens use a much
// shorter wait of their own.
constexpr int kBound = 5000;

class VipCouponBindTest : public LoopbackTest
{
protected:
    // The base set-up comes first because the server's address is needed below. The shop is given
    // as a number on purpose: the query test expects it back as the text 900101.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(
            LoginModel(
                JsonMap{{u"CompanyID"_s, u"9001"_s}, {u"CompanyName"_s, u"演示便利店"_s}, {u"ShopID"_s, 900101}}),
            u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // Sends the binding page's GET to the loopback server; its address comes from a deploy
        // setting and not from the page.
        DeploySettings::override(DeploySettings::kWechatQrCallbackBase, server.baseUrl());
    }
    // The page's timeout is a static that one test sets to 100 ms, so it is reset here and does
    // not carry over to the tests that follow. The window is dropped before the base fixture is
    // taken down.
    void TearDown() override
    {
        VipBindWXPage::resetForTests();
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Hands back the page under its own type so a test can ask it questions directly. Each call
    // replaces the previous window, so a page pointer from an earlier call must not be used
    // afterwards.
    template <class P> P* open(P* page)
    {
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"HomePage"_s);
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
        return page;
    }
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(VipCouponBindTest, CouponsShowWhatTheRecordCarried)
{
    LanguageScope zh(S::Kind::Zh);
    struct Case
    {
        const char* name;
        JsonMap member;
        QString title;
        QStringList numbers;
    };
    // C-2 stands before C-1 so that any sorting by code or by amount would show as a wrong order.
    const JsonList two{JsonMap{{u"COUPONCODE"_s, u"C-2"_s}, {u"MONEY"_s, 5}},
                       JsonMap{{u"COUPONCODE"_s, u"C-1"_s}, {u"MONEY"_s, 10}}};
    // A missing list and a text in place of a list both count as no coupons. A missing name leaves
    // the title with its separator and nothing behind it.
    const Case cases[] = {
        {"no couponList", JsonMap{{u"NAME"_s, u"李丽"_s}}, u"会员优惠券 - 李丽"_s, {}},
        {"not a list", JsonMap{{u"NAME"_s, u"李丽"_s}, {u"couponList"_s, u"x"_s}}, u"会员优惠券 - 李丽"_s, {}},
        {"no name", JsonMap{{u"couponList"_s, JsonList()}}, u"会员优惠券 - "_s, {}},
        {"two coupons in order",
         JsonMap{{u"NAME"_s, u"张晓明"_s}, {u"couponList"_s, two}},
         u"会员优惠券 - 张晓明"_s,
         {u"C-2"_s, u"C-1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared for each case, so the final check speaks only about the page opened
        // in this round.
        server.clearRequests();
        auto* page = open(new VipCouponPage(VipInfoModel(c.member)));
        EXPECT_EQ(VipCouponPage::titleFor(VipInfoModel(c.member)), c.title);
        QStringList numbers;
        for (VipCouponCard* card : page->findChildren<VipCouponCard*>())
            numbers << card->numberText();
        // Stops before the loop below could index past the shorter list.
        ASSERT_EQ(numbers.size(), c.numbers.size());
        // Looks for the code inside the text, since the card may set other words around it.
        for (int i = 0; i < numbers.size(); ++i)
            EXPECT_TRUE(numbers[i].contains(c.numbers[i])) << numbers[i].toStdString();
        EXPECT_TRUE(server.requests().isEmpty()) << "the page never reloads";
    }
}

// Compares the encoded text, so key order counts as well as content. The numeric ID 7 goes out as
// the text "7", and a member without a name loses the VipName key instead of sending it empty.
TEST_F(VipCouponBindTest, TheBindingQueryLeavesOutWhatIsMissing)
{
    EXPECT_EQ(
        Json(VipBindWXPage::queryOf(VipInfoModel(JsonMap{{u"ID"_s, 7}, {u"NAME"_s, u"张晓明"_s}}))).encodeText(),
        uR"({"CompanyID":"9001","CompanyName":"演示便利店","ShopID":"900101","VipID":"7","VipName":"张晓明","BarCodeType":"2"})"_s);
    EXPECT_FALSE(VipBindWXPage::queryOf(VipInfoModel(JsonMap{{u"ID"_s, 7}})).contains(u"VipName"_s));
}

TEST_F(VipCouponBindTest, OnlyADataTextOfTwoCharactersBecomesTheCode)
{
    struct Case
    {
        const char* name;
        LoopbackReply reply;
        std::optional<QString> code;
    };
    // Only a JSON object whose data is a text of sufficient length gives a code. The nine
    // characters of wx-bind-1 pass, while one character, the number 12 and a body that is not JSON
    // all leave the page without one.
    const Case cases[] = {
        {"a binding text", LoopbackReply::json(Json(JsonMap{{u"data"_s, u"wx-bind-1"_s}})), u"wx-bind-1"_s},
        {"one character", LoopbackReply::json(Json(JsonMap{{u"data"_s, u"w"_s}})), std::nullopt},
        {"a number", LoopbackReply::json(Json(JsonMap{{u"data"_s, 12}})), std::nullopt},
        {"plain text", LoopbackReply::raw("wx-bind-2"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Registered again in each round with that case's reply copied into the handler.
        server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s,
                      [reply = c.reply](const LoopbackRequest&) { return reply; });
        // The history runs on across cases, so its size is noted here and compared afterwards
        // rather than expected to be zero.
        const qsizetype notices = Hud::history().size();
        auto* page = open(new VipBindWXPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"李丽"_s}})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, kBound));
        NavHarness::settle();
        // A code that should come gets the full limit. One that should not come can only be shown
        // by letting time pass, so those cases wait 200 ms and expect the wait to fail.
        EXPECT_EQ(QTest::qWaitFor([&] { return page->qrText().has_value(); }, c.code ? kBound : 200),
                  c.code.has_value());
        EXPECT_EQ(page->qrText(), c.code);
        EXPECT_EQ(Hud::history().size(), notices) << "no message for an unusable answer";
        const LoopbackRequest r = server.requests().first();
        EXPECT_EQ(r.path, u"/WeChatQrcodeCallBackApi"_s);
        EXPECT_TRUE(r.cookies.isEmpty()) << "a plain GET, without the business client's cookies";
    }
}

// Takes three failures in turn: an error status, an answer that comes too late and a server that
// is gone. Each has its own words, so a message left in the history by an earlier step cannot
// satisfy a later wait.
TEST_F(VipCouponBindTest, GetFailuresShowTheirWordsAndThePageStays)
{
    LanguageScope zh(S::Kind::Zh);
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s,
                  [](const LoopbackRequest&) { return LoopbackReply::raw("x", 502); });
    auto* page = open(new VipBindWXPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}})));
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"请求失败: 502"_s); }, kBound));
    EXPECT_FALSE(page->qrText().has_value());

    // The answer takes 3000 ms against a timeout of 100 ms, so the timeout is certain to come
    // first.
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s, [](const LoopbackRequest&) {
        return LoopbackReply::json(Json(JsonMap{{u"data"_s, u"late"_s}})).after(3000);
    });
    // Set before the page is opened, because opening it starts the request.
    VipBindWXPage::timeout = std::chrono::milliseconds(100);
    page = open(new VipBindWXPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}})));
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"请求超时。"_s); }, kBound));
    EXPECT_FALSE(page->qrText().has_value());
    EXPECT_NE(page->findChild<QWidget*>(u"vip-bind.save"_s), nullptr);

    // Has to be the last step, since nothing is answered after it. The callback address still
    // points at the stopped server, which makes the connection itself fail.
    server.stop();
    page = open(new VipBindWXPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}})));
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"未能连接到服务器。"_s); }, kBound));
}

// Calls the layout rule directly with plain numbers, so its limits can be tested to the single
// pixel without opening a window.
TEST_F(VipCouponBindTest, TheCodeStandsBesideTheTextOnlyWhenThereIsRoom)
{
    struct Case
    {
        const char* name;
        bool classic;
        WindowClass windowClass;
        double width;
        double windowWidth;
        double p, s;
        bool wide;
    };
    // The narrower modern rows fit s = width - 2 * p: 368 - 48 = 320 and 300 - 32 = 268. From
    // there on s stays at 320, even where 632 - 48 would allow 584. Classic compact gives 296,
    // which is 360 - 64 and so follows the window and not the width of 500. The pair 631 and 632
    // marks the exact point where the modern layout turns wide.
    const Case cases[] = {
        {"modern expanded, s reaches 320 at 368", false, WindowClass::expanded, 368, 1000, 24, 320, false},
        {"modern expanded, wide from 632", false, WindowClass::expanded, 632, 1000, 24, 320, true},
        {"modern expanded, 631 stays a column", false, WindowClass::expanded, 631, 1000, 24, 320, false},
        {"modern medium never side by side", false, WindowClass::medium, 900, 800, 24, 320, false},
        {"modern compact", false, WindowClass::compact, 300, 360, 16, 268, false},
        {"classic: the inset is at most half the width", true, WindowClass::expanded, 30, 1000, 15, 0, false},
        {"classic compact: the window bounds the code", true, WindowClass::compact, 500, 360, 16, 296, false},
        {"classic large", true, WindowClass::large, 720, 1400, 24, 320, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VipBindWXPage::Layout l = VipBindWXPage::layoutFor(c.classic, c.windowClass, c.width, c.windowWidth);
        EXPECT_DOUBLE_EQ(l.p, c.p);
        EXPECT_DOUBLE_EQ(l.s, c.s);
        EXPECT_EQ(l.wide, c.wide);
    }
}

TEST_F(VipCouponBindTest, ThePageTakesTheLayoutOfItsWindow)
{
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s, [](const LoopbackRequest&) {
        return LoopbackReply::json(Json(JsonMap{{u"data"_s, u"wx-bind-1"_s}}));
    });
    const std::pair<S::Kind, const char*> languages[] = {
        {S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zht"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& [kind, language] : languages) {
            LanguageScope scope(kind);
            // One width on each side of the 840 used below, so both layouts are built in each
            // language and style.
            for (const QSize size : {QSize(1200, 800), QSize(700, 900)}) {
                SCOPED_TRACE(std::string(lookName(style)) + " " + language + " " + std::to_string(size.width()));
                // The old window is destroyed before the new one is built. Assigning alone would
                // construct the new harness while the old one still existed.
                nav.reset();
                nav = std::make_unique<NavHarness>(size);
                nav->setRoot(u"HomePage"_s);
                auto* page = new VipBindWXPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"李丽"_s}}));
                AppNavigator::push(page, nav->navigator);
                NavHarness::settle();
                // The picture should show the code, so the page is given time to receive it; the
                // settle that follows lets the layout take it in.
                ASSERT_TRUE(QTest::qWaitFor([&] { return page->qrText().has_value(); }, kBound));
                NavHarness::settle();
                EXPECT_EQ(page->layoutKey(),
                          size.width() >= 840 ? u"vip-bind-wide-layout"_s : u"vip-bind-vertical-layout"_s);
                auto* qr = page->findChild<QWidget*>(u"vip-bind.qr-surface"_s);
                ASSERT_NE(qr, nullptr);
                // 320 for the code and 24 on either side make 368, the most the surface may take
                // at both window sizes.
                EXPECT_LE(qr->width(), 320 + 2 * 24);
                saveShot(nav->window->grab(),
                         u"vip-bind-%1-%2-%3"_s.arg(QString::number(size.width()), QLatin1String(language),
                                                    QLatin1String(lookName(style))));
            }
        }
    }
}
