// Scan mode of the stock bill editors: begin, stop and dispose, and who hears of them.

#include "features/stock/stock_bill_scan.h"

#include "core/utils/detached_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Starts begin() and runs the event loop until the coroutine has stored its answer or five seconds
// have passed. An empty optional means that it did not finish, which differs from an answer of
// false.
std::optional<bool> runBegin(StockScanController& c)
{
    std::optional<bool> answer;
    launchDetached([&]() -> QCoro::Task<void> { answer = co_await c.begin(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer;
}

} // namespace

TEST(StockScanController, BeginAndStopNotifyEveryTime)
{
    StockScanController c;
    int notices = 0;
    QObject::connect(&c, &StockScanController::changed, [&] { ++notices; });
    c.stop();
    EXPECT_EQ(notices, 1) << "stopping while idle still rebuilds the editor";
    EXPECT_FALSE(c.scanning());
    EXPECT_EQ(runBegin(c), std::optional<bool>(true));
    EXPECT_TRUE(c.scanning());
    // A successful begin gives exactly one notice, taking the count from 1 to 2. The stop below
    // makes it 3.
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(c.torchOn());
    c.stop();
    EXPECT_FALSE(c.scanning());
    EXPECT_EQ(notices, 3);
}

TEST(StockScanController, DisposedControllerStaysIdleAndSilent)
{
    StockScanController c;
    int notices = 0;
    QObject::connect(&c, &StockScanController::changed, [&] { ++notices; });
    c.dispose();
    // After dispose, begin must still finish, with false, so that a caller awaiting it is not left
    // hanging.
    EXPECT_EQ(runBegin(c), std::optional<bool>(false));
    EXPECT_FALSE(c.scanning());
    c.stop();
    // Zero covers the dispose itself as well as the begin and the stop that followed it.
    EXPECT_EQ(notices, 0);
}
