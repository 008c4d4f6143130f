/*
 * Exercises the member page of the till against a loopback server, mainly the reload it sends when
 * it appears. A test queues its replies, opens the page over a small navigation stack and watches
 * the balance on the member card. Replies are used up in the order the requests arrive, so they
 * must be queued before the page opens. The first test needs no page: it checks the request
 * parameters and the reading of the answer directly.
 */
#include "features/pos/pos_vip_page.h"

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_info_view.h"
#include "features/vip/vip_requests.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. The waits end as soon as their condition holds, so the full bound is spent only on
// a failure.
constexpr int kBound = 5000;

TEST(PosVipRequests, ReloadSendsTheIdAndTakesOnlyAMapObj)
{
    const JsonMap byId = VipRequests::vipReloadParams(VipInfoModel(JsonMap{{u"ID"_s, 42}}).raw(u"ID"_s));
    EXPECT_EQ(byId.keys(), QStringList{u"ID"_s});
    EXPECT_TRUE(byId.value(u"ID"_s).isString()) << "the identifier goes out as text";
    EXPECT_EQ(J::str(byId.value(u"ID"_s)), u"42"_s);
    EXPECT_TRUE(VipRequests::vipReloadParams(VipInfoModel(JsonMap{{u"NAME"_s, u"x"_s}}).raw(u"ID"_s)).isEmpty());
    // Only an "obj" that is itself a map counts as a member; text, null, a missing key or a
    // top-level list gives an empty result.
    const struct
    {
        const char* answer;
        bool taken;
    } cases[] = {{R"({"obj": {"ID": "1", "MONEY": 5}})", true},
                 {R"({"obj": "1"})", false},
                 {R"({})", false},
                 {R"([1])", false},
                 {R"({"obj": null})", false}};
    for (const auto& c : cases) {
        const auto got = VipRequests::vipReloadFrom(Json::parse(QString::fromUtf8(c.answer)).value());
        EXPECT_EQ(got.has_value(), c.taken) << c.answer;
    }
}

class PosVipPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        server.on(PosRequests::kVipReloadCode, [this](const LoopbackRequest&) {
            // Counts a request when the server handles it, which can be well before a delayed
            // reply reaches the page.
            ++answered;
            // With the queue used up, the reply is a success without "obj", so an extra reload
            // brings no new member data.
            LoopbackReply reply = answers.isEmpty() ? LoopbackReply::ok(JsonMap{}) : answers.takeFirst();
            return reply;
        });
    }
    void TearDown() override
    {
        // The pages go first, while the server set up by the base class is still there.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Builds the stack RootPage, PosPage, member page. The member starts with MONEY 10, so a
    // balance of 10.00 means that no reload has been applied.
    void open(int width = 1000)
    {
        nav = std::make_unique<NavHarness>(QSize(width, 800));
        nav->setRoot(u"RootPage"_s);
        AppNavigator::push(new PosListStandIn);
        NavHarness::settle();
        page = new PosVipPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张三"_s}, {u"MONEY"_s, 10}}));
        AppNavigator::push(page);
        NavHarness::settle();
    }
    QList<LoopbackRequest> reloads() const { return server.requestsFor(PosRequests::kVipReloadCode); }
    QString balance() const
    {
        // Looks the button up on every call, so no widget pointer is held across a reload.
        return page->findChild<VipInfoView*>()->findChild<QAbstractButton*>(u"VipInfoView.stat.0"_s)->text();
    }
    static LoopbackReply withMoney(double money)
    {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"V1"_s}, {u"MONEY"_s, money}}}});
    }
    struct PosListStandIn : PlainPage
    {
        PosListStandIn() : PlainPage(u"PosPage"_s) {}
    };

    std::unique_ptr<NavHarness> nav;
    PosVipPage* page = nullptr;
    QList<LoopbackReply> answers;
    int answered = 0;
};

TEST_F(PosVipPageTest, ReloadsOnEveryAppearanceAndKeepsTheCardWithoutObj)
{
    answers = {withMoney(25), LoopbackReply::ok(JsonMap{{u"obj"_s, u"none"_s}})};
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance() == u"25.00"_s; }, kBound));
    EXPECT_EQ(reloads().first().param(u"ID"_s), u"V1"_s);
    // Back from the count-card page: one more reload, whose answer has no map "obj".
    QTest::mouseClick(page->findChild<QWidget*>(u"pos-vip-method-card-1"_s), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(nav->names().last(), u"CalcSalePage"_s);
    AppNavigator::pop(nav->navigator->top()->content());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(reloads().size(), 2);
    // The second answer carried text as "obj", so the 25.00 from the first reload has to stay.
    EXPECT_EQ(balance(), u"25.00"_s);
}

TEST_F(PosVipPageTest, NewestOfOverlappingReloadsWins)
{
    // The first answer comes after the second; a later third one marks the end of the watch.
    answers = {withMoney(1).after(300), withMoney(2), withMoney(3).after(900)};
    open();
    // Called directly to send a second reload while the first, held back 300 ms, is still out.
    page->viewWillAppear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance() == u"2.00"_s; }, kBound));
    page->viewWillAppear();
    QStringList seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll notes the balance. The third answer is held 900 ms, so a stale 1.00
            // applied at about 300 ms would stay on screen long enough to be noted.
            seen << balance();
            return balance() == u"3.00"_s;
        },
        kBound));
    EXPECT_FALSE(seen.contains(u"1.00"_s)) << "the stale answer replaced a newer one";
}

TEST_F(PosVipPageTest, RowsOrGridByWidth)
{
    const struct
    {
        int width;
        const char* entry;
        const char* other;
    } cases[] = {{700, "pos-vip-method-list-", "pos-vip-method-card-"},
                 {1000, "pos-vip-method-card-", "pos-vip-method-list-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width);
        for (int i = 0; i < 4; ++i) {
            QWidget* entry = page->findChild<QWidget*>(QString::fromLatin1(c.entry) + QString::number(i));
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->isVisible() && entry->isEnabled());
            // The other layout's entries must not exist at all, not merely be hidden.
            EXPECT_EQ(page->findChild<QWidget*>(QString::fromLatin1(c.other) + QString::number(i)), nullptr);
            if (c.width == 1000) {
                EXPECT_GE(entry->width(), 240);
                EXPECT_GE(entry->height(), 88);
            }
        }
        // Closes this width's pages so that the next case builds its own from scratch.
        nav.reset();
    }
}

TEST_F(PosVipPageTest, BackToHomePopsToTheRoot)
{
    // Set before the page is built, because the tooltip is compared with its English text.
    LanguageScope english(S::Kind::En);
    open();
    auto* home = page->findChild<QAbstractButton*>(u"PosVipPage.home"_s);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->toolTip(), u"Back to home"_s);
    home->click();
    NavHarness::settle();
    // PosPage lies between the member page and the root, so going back a single page would fail
    // here.
    EXPECT_EQ(nav->names(), QStringList{u"RootPage"_s});
}

TEST_F(PosVipPageTest, FailedReloadShowsTheMessageAndKeepsTheMember)
{
    answers = {LoopbackReply::fail(u"会员不存在"_s)};
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 1; }, kBound));
    // Waiting for the message shows that the failure has reached the page before the balance is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"会员不存在"_s); }, kBound));
    EXPECT_EQ(balance(), u"10.00"_s);
}

} // namespace
