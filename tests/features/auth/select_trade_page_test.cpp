/*
 * Checks the trade picker: which kind it loads, how it treats late or failed answers, and what it
 * returns. open() pushes the picker and keeps its pending result in the fixture, and waitLoaded()
 * then lets the first list arrive. From there the tests reload, switch kinds, select or confirm,
 * mostly holding replies back or replacing them to catch the picker in the middle of a load. The
 * Type values recorded by the server show which loads were really sent.
 */
#include "features/auth/auth_requests.h"
#include "features/auth/select_trade_page.h"

#include "core/ui/dialogs/hud.h"
#include "loopback_fixture.h"
#include "support/nav_harness.h"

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
        // The result arrives only when the picker closes, so the task is kept in the fixture while
        // the test works on the open page.
        picked = std::make_unique<QCoro::Task<PageResultValue>>(
            AppNavigator::pushAdaptive(new SelectTradePage, PresentKind::dialog));
        NavHarness::settle();
        // The load may still be running on return, so callers use waitLoaded() before they touch
        // the list. The cast gives null if something other than the picker is on top.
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
    // Lists the kinds asked for since the test began, in order of arrival, so a repeated or
    // needless load shows up as an extra entry.
    QStringList types() const
    {
        QStringList out;
        for (const auto& r : server.requestsFor(AuthRequests::kTradesCode))
            out << r.param(QStringLiteral("Type"));
        return out;
    }

    std::unique_ptr<NavHarness> nav;
    std::unique_ptr<QCoro::Task<PageResultValue>> picked;
};

} // namespace

TEST_F(SelectTradeTest, OpensOnServicesThenSwitchesToRetail)
{
    server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isLoading()) << "the first frame shows the progress";
    waitLoaded(page);
    EXPECT_EQ(types(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(names(page),
              (QStringList{QStringLiteral("美容美发"), QStringLiteral("汽车服务"), QStringLiteral("宠物店")}));

    // Chooses the second trade before the switch. The attempt to choose the first one during the
    // load can then be recognised as ignored, because the second stays selected.
    page->select(page->trades().at(1));
    server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_retail.json")));
    page->changeType(1);
    // No events have been processed since changeType(), so the retail answer cannot have been
    // handled and the old cards must still be there.
    EXPECT_EQ(names(page).size(), 3) << "the services cards stay while retail loads";
    page->select(page->trades().at(0));
    EXPECT_EQ(page->selected()->NAME(), QStringLiteral("汽车服务")) << "taps while loading change nothing";
    waitLoaded(page);
    // Segment 1 asks the server for Type "2", one higher than its index.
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
    bool slowServices = false;
    // The delay depends on a flag that is still false for the first load. That load is therefore
    // quick, and only the services request made after the flag is set comes back 400 ms late,
    // behind the retail answer.
    server.on(AuthRequests::kTradesCode, [this, &slowServices](const LoopbackRequest& r) {
        const bool services = r.param(QStringLiteral("Type")) == u"1";
        LoopbackReply reply = LoopbackReply::file(fixture(services ? QStringLiteral("auth/trades_services.json")
                                                                   : QStringLiteral("auth/trades_retail.json")));
        return services && slowServices ? reply.after(400) : reply;
    });
    SelectTradePage* page = open();
    waitLoaded(page);
    slowServices = true;
    // The test holds the services load, so it knows when its late answer has been handled.
    auto stale = page->initData();
    page->changeType(1);
    waitLoaded(page);
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("便利店"), QStringLiteral("服装鞋帽")}));
    // Waiting for the held load makes sure its late answer has come in. Without this the checks
    // below could pass simply because nothing had arrived yet.
    awaitTask(std::move(stale));
    NavHarness::settle();
    // The first load, the held reload and the switch to retail were all sent, so the stale answer
    // was dropped on arrival and not avoided.
    EXPECT_EQ(types(), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(page->segment(), 1);
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("便利店"), QStringLiteral("服装鞋帽")}));
    EXPECT_FALSE(page->isLoading());
}

// A modern card selects wherever it is clicked, not only on its radio; while loading it does not.
TEST_F(SelectTradeTest, ClickingAnywhereOnACardSelectsIt)
{
    server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    waitLoaded(page);
    // Searches the page anew on each call, so no card pointer is carried over a reload. It gives
    // null when no card has the id.
    auto cardOf = [page](const QString& id) -> QWidget* {
        for (QWidget* card : page->findChildren<QWidget*>(QStringLiteral("tradeCard")))
            if (card->property("tradeId").toString() == id)
                return card;
        return nullptr;
    };
    struct Case
    {
        const char* where;
        std::function<QPoint(QWidget*)> point;
    };
    // Each point is in the card's own coordinates. On a card of 300x60 the first click lands at
    // (4, 30) and the second at (100, 30), while the third follows the radio wherever it sits.
    const Case cases[] = {
        {"left edge", [](QWidget* c) { return QPoint(4, c->height() / 2); }},
        {"middle of the name", [](QWidget* c) { return QPoint(c->width() / 3, c->height() / 2); }},
        {"radio",
         [](QWidget* c) {
             QWidget* radio = c->findChild<QWidget*>(QStringLiteral("tradeRadio"));
             return radio->mapTo(c, radio->rect().center());
         }},
    };
    // Every click aims at a different trade, so a choice left from the click before cannot satisfy
    // the wait. The last one, 11, is the choice that must survive the reload below.
    const QStringList ids = {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("11")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].where);
        QWidget* card = cardOf(ids[i]);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, cases[i].point(card));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->selected() && page->selected()->ID() == ids[i]; }, 5000));
    }

    // While a reload runs the cards stay but take no choice; the answer is held back meanwhile.
    server.once(AuthRequests::kTradesCode,
                LoopbackReply::file(fixture(QStringLiteral("auth/trades_services.json"))).after(1000));
    auto reload = page->initData();
    QWidget* card = cardOf(QStringLiteral("12"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, card->height() / 2));
    NavHarness::settle();
    // Confirms that the click fell within the load. Had the answer already come, an unchanged
    // selection would prove nothing.
    ASSERT_TRUE(page->isLoading());
    // With no selection the comparison uses an empty string, so a lost choice fails the check
    // without reading an empty optional.
    EXPECT_EQ(page->selected() ? page->selected()->ID() : QString(), QStringLiteral("11"));
    awaitTask(std::move(reload));
}

TEST_F(SelectTradeTest, FailedLoadKeepsTheListAndShowsTheMessage)
{
    server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    waitLoaded(page);
    server.once(AuthRequests::kTradesCode, LoopbackReply::fail(QStringLiteral("行业加载失败")));
    // The single failing reply is used up by this reload, and the list from the first load must
    // still have its three trades.
    awaitTask(page->initData());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(names(page).size(), 3);
    EXPECT_TRUE(Hud::history().contains(QStringLiteral("行业加载失败")));
}

TEST_F(SelectTradeTest, ConfirmNeedsASelectionAndReturnsIt)
{
    server.onFixture(AuthRequests::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    SelectTradePage* page = open();
    waitLoaded(page);
    page->confirm();
    NavHarness::settle();
    EXPECT_EQ(Hud::history().last(), QStringLiteral("请选择一个行业"));
    EXPECT_EQ(nav->navigator->top()->content(), page) << "the picker stays open";

    page->select(page->trades().at(2));
    page->confirm();
    // Moves the task out of the fixture, so its result can be taken only once. It completes
    // because confirm() closed the picker with a trade selected.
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
    // Widths of 600 and 280 give cards of 290 and 130, so a pair leaves 20 over in both cases. One
    // pixel less, 279, keeps a single card at full width, and at scale 1.5 even 600 is not split.
    for (const Case c : {Case{600, 1.0, 290}, Case{280, 1.0, 130}, Case{279, 1.0, 279}, Case{600, 1.5, 600}}) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(SelectTradePage::classicCardWidth(c.available, c.scale), c.width);
    }
}
