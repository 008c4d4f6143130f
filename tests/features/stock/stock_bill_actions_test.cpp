// The shared save / void steps of the stock bill editors: one step at a time, the question
// before the call, failures that leave the editor usable, and answers after the owner went.

#include "features/stock/stock_bill_actions.h"

#include "core/ui/dialogs/hud.h"
#include "core/utils/detached_task.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kCode = u"21002030252"_s;

// Runs one StockBillActions in a harness window against the loopback server. A test starts a step
// with start(), answers the question with answer(), then reads the result slot, the recorded
// requests and the redraw count.
class StockBillActionsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The scale is shared by all Hud messages, so TearDown sets it back to 1 for the tests
        // that follow.
        Hud::setDurationScale(0.01);
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        nav->setRoot(u"Root"_s);
        // Held through a QPointer, which turns null once the object is deleted; the owner test
        // relies on that.
        actions = new StockBillActions([this] { ++redraws; }, nav->window.get());
    }
    void TearDown() override
    {
        nav.reset();
        Hud::setDurationScale(1);
        LoopbackTest::TearDown();
    }
    // Starts a step; its result lands in the returned slot when it ends.
    std::shared_ptr<std::optional<bool>> start(const QString& question = u"是否要挂单？"_s)
    {
        // Empty while the step runs, so a test can tell "not ended yet" from "ended with false".
        // The coroutine and the test share it, and it outlives whichever finishes first.
        auto result = std::make_shared<std::optional<bool>>();
        QPointer<StockBillActions> target = actions;
        launchDetached([target, result, question]() -> QCoro::Task<void> {
            if (!target)
                co_return;
            // From here on the coroutine touches just the task and the slot, never target again,
            // so the actions object may be deleted while the question is still open.
            QCoro::Task<bool> running = target->run({.question = question,
                                                     .interfaceCode = kCode,
                                                     .params = JsonMap{{u"BillID"_s, u"T1"_s}},
                                                     .done = u"挂单成功"_s});
            *result = co_await std::move(running);
        });
        return result;
    }
    QWidget* find(const QString& name) const { return nav->window->findChild<QWidget*>(name); }
    bool dialogOpen() const { return find(u"dialogConfirm"_s) != nullptr; }
    // Presses yes or no once the question is up. An ASSERT that fails here leaves this helper
    // alone; the test itself runs on.
    void answer(bool yes)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(); }, 5000));
        auto* b = qobject_cast<QAbstractButton*>(find(yes ? u"dialogConfirm"_s : u"dialogCancel"_s));
        ASSERT_NE(b, nullptr);
        b->click();
        NavHarness::settle();
    }

    std::unique_ptr<NavHarness> nav;
    QPointer<StockBillActions> actions;
    int redraws = 0;
};

TEST_F(StockBillActionsTest, ASecondPressWhileAskingIsDroppedAndSuccessStaysBusy)
{
    server.on(kCode, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"T1"_s}}); });
    auto first = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(); }, 5000));
    EXPECT_FALSE(actions->idle());
    auto second = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->has_value(); }, 5000));
    EXPECT_FALSE(**second) << "a press while the question is open is no new step";

    answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value(); }, 5000));
    EXPECT_TRUE(**first);
    // One request for two presses: the second step ended without reaching the server.
    ASSERT_EQ(server.requestsFor(kCode).size(), 1);
    EXPECT_EQ(server.requestsFor(kCode).first().param(u"BillID"_s), u"T1"_s);
    EXPECT_TRUE(Hud::history().contains(u"挂单成功"_s));
    EXPECT_TRUE(actions->busy()) << "the editor leaves after a success, its actions stay off";
    EXPECT_FALSE(actions->idle());
    // One redraw for busy going on. A failed step makes two, because busy goes off again.
    EXPECT_EQ(redraws, 1);
}

TEST_F(StockBillActionsTest, DecliningOrFailingLeavesTheEditorUsable)
{
    server.on(kCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"单据已被修改"_s); });
    // A declined question never sets busy, so nothing is sent and nothing redraws. A confirmed
    // step sends one request, and the failure turns busy on and off: two redraws.
    const struct
    {
        bool confirm;
        int calls;
        int redraws;
        const char* what;
    } cases[] = {{false, 0, 0, "declined"}, {true, 1, 2, "failed"}};
    // Both cases use the same actions object, so the second also shows that declining left it
    // ready for a new step. Requests and redraws are counted from zero per case.
    for (const auto& c : cases) {
        server.clearRequests();
        redraws = 0;
        auto result = start();
        answer(c.confirm);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 5000)) << c.what;
        EXPECT_FALSE(**result) << c.what;
        EXPECT_EQ(server.requestsFor(kCode).size(), c.calls) << c.what;
        EXPECT_EQ(redraws, c.redraws) << c.what << ": busy on and off again";
        EXPECT_TRUE(actions->idle()) << c.what << ": the next press asks again";
    }
    EXPECT_TRUE(Hud::history().contains(u"单据已被修改"_s)) << "the server's message is shown";
}

TEST_F(StockBillActionsTest, AnAnswerAfterTheOwnerWentCallsNothing)
{
    server.on(kCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    auto result = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(); }, 5000));
    // The question outlives the actions object: the yes below still finds its button and must end
    // the step with false, without a request or a redraw.
    delete actions.data();
    answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    EXPECT_FALSE(**result);
    EXPECT_TRUE(server.requestsFor(kCode).isEmpty());
    EXPECT_EQ(redraws, 0);
}

} // namespace
