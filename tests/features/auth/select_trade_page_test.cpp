#include "features/auth/select_trade_page.h"

#include "core/ui/hud.h"
#include "core/ui/nav_harness.h"
#include "loopback_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class SelectTradeTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        nav->setRoot(QStringLiteral("RegistPage"));
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Opens the picker as the registration page does and waits for its first answer.
    SelectTradePage* open()
    {
        picked = std::make_unique<QCoro::Task<PageResultValue>>(
            AppNavigator::pushAdaptive(new SelectTradePage, PresentKind::dialog));
        NavHarness::settle();
        auto* page = qobject_cast<SelectTradePage*>(nav->navigator->top()->content());
        return page;
    }
    static void waitLoaded(SelectTradePage* page)
    {
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        NavHarness::settle();
    }
    QStringList names(SelectTradePage* page) const
    {
        QStringList out;
        for (const TradeModel& t : page->trades())
            out << t.NAME();
        return out;
    }
    QStringList types() const
    {
        QStringList out;
        for (const auto& r : server.requestsFor(SelectTradePage::kTradesCode))
            out << r.param(QStringLiteral("Type"));
        return out;
    }

    std::unique_ptr<NavHarness> nav;
    std::unique_ptr<QCoro::Task<PageResultValue>> picked;
};

} // namespace

TEST_F(SelectTradeTest, OpensOnServicesThenSwitchesToRetail)
{
    server.onFixture(SelectTradePage::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isLoading()) << "the first frame shows the progress";
    waitLoaded(page);
    EXPECT_EQ(types(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("美容美发"), QStringLiteral("汽车服务"), QStringLiteral("宠物店")}));

    page->select(page->trades().at(1));
    server.onFixture(SelectTradePage::kTradesCode, fixture(QStringLiteral("auth/trades_retail.json")));
    page->changeType(1);
    EXPECT_EQ(names(page).size(), 3) << "the services cards stay while retail loads";
    page->select(page->trades().at(0));
    EXPECT_EQ(page->selected()->NAME(), QStringLiteral("汽车服务")) << "taps while loading change nothing";
    waitLoaded(page);
    EXPECT_EQ(types(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("便利店"), QStringLiteral("服装鞋帽")}));
    EXPECT_FALSE(page->selected().has_value()) << "an answer clears the selection";

    page->changeType(1);
    NavHarness::settle();
    EXPECT_EQ(types().size(), 2) << "the current kind again sends nothing";
}

// A slow answer of the first kind must not land under the kind chosen meanwhile.
TEST_F(SelectTradeTest, StaleAnswerOfTheOtherKindIsDropped)
{
    server.on(SelectTradePage::kTradesCode, [this](const LoopbackRequest& r) {
        const bool services = r.param(QStringLiteral("Type")) == u"1";
        LoopbackReply reply = LoopbackReply::file(
            fixture(services ? QStringLiteral("auth/trades_services.json") : QStringLiteral("auth/trades_retail.json")));
        return services ? reply.after(400) : reply;
    });
    SelectTradePage* page = open();
    page->changeType(1);
    waitLoaded(page);
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("便利店"), QStringLiteral("服装鞋帽")}));
    // Let the slow services answer arrive too.
    QTest::qWait(600);
    NavHarness::settle();
    EXPECT_EQ(page->segment(), 1);
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("便利店"), QStringLiteral("服装鞋帽")}));
    EXPECT_FALSE(page->isLoading());
}

TEST_F(SelectTradeTest, FailedLoadKeepsTheListAndShowsTheMessage)
{
    server.onFixture(SelectTradePage::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    waitLoaded(page);
    server.once(SelectTradePage::kTradesCode, LoopbackReply::fail(QStringLiteral("行业加载失败")));
    awaitTask(page->initData());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(names(page).size(), 3);
    EXPECT_TRUE(Hud::history().contains(QStringLiteral("行业加载失败")));
}

TEST_F(SelectTradeTest, ConfirmNeedsASelectionAndReturnsIt)
{
    server.onFixture(SelectTradePage::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    waitLoaded(page);
    page->confirm();
    NavHarness::settle();
    EXPECT_EQ(Hud::history().last(), QStringLiteral("请选择一个行业"));
    EXPECT_EQ(nav->navigator->top()->content(), page) << "the picker stays open";

    page->select(page->trades().at(2));
    page->confirm();
    const PageResultValue result = awaitTask(std::move(*picked));
    ASSERT_TRUE(result.canConvert<TradeModel>());
    EXPECT_EQ(result.value<TradeModel>().ID(), QStringLiteral("13"));
    EXPECT_EQ(result.value<TradeModel>().NAME(), QStringLiteral("宠物店"));
}

TEST(SelectTradeLayout, ClassicCardsPairUpWhenThereIsRoom)
{
    struct Case
    {
        int available;
        double scale;
        int width;
    };
    for (const Case c : {Case{600, 1.0, 290}, Case{280, 1.0, 130}, Case{279, 1.0, 279}, Case{600, 1.5, 600}}) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(SelectTradePage::classicCardWidth(c.available, c.scale), c.width);
    }
}
