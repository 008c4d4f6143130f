// The goods editor's picture load ends at its limit even while the server keeps sending.

#include "features/goods/goods_images.h"

#include "support/await_task.h"
#include "support/frame_probe.h"
#include "support/picture_limit_scope.h"
#include "support/trickling_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// Loads one picture through netLoader from a server that never stops sending, with the limit
// lowered to 300 ms, and expects no bytes, one request answered and an event loop that was not
// held up meanwhile.
TEST(GoodsImageLoad, APictureThatTricklesIsNoPictureOnceItsLimitPasses)
{
    constexpr int kLimitMs = 300;
    TricklingServer trickle(40);
    PictureLimitScope limit{std::chrono::milliseconds(kLimitMs)};
    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> bytes =
        awaitTask(GoodsImagesController::netLoader(trickle.baseUrl() + QStringLiteral("/resources/goodsimage/G1.png")),
                  std::chrono::milliseconds(10 * kLimitMs));
    EXPECT_FALSE(bytes.has_value());
    EXPECT_EQ(trickle.answering(), 1);
    // Ending no sooner than 270 ms shows that the limit stopped the load, not an early failure.
    EXPECT_GE(clock.elapsed(), kLimitMs * 9 / 10);
    EXPECT_LT(clock.elapsed(), kLimitMs + 600);
    EXPECT_LE(probe.largestGapMs(), 50);
}
