/*
 * Opens the full-window picture browser on made-up, trickling or loopback addresses and checks its
 * grid, pager, bars and animations. Showing the browser returns a task that lasts as long as the
 * page, so tests that see it through press the back button and then finish that task. Timers and
 * slides are mostly driven by hand, by firing the timeout or setting the animation's time, so
 * exact positions can be checked without real waiting.
 */
#include "core/platform/photo_browser.h"
#include "platform_fakes.h"

#include "language_scope.h"
#include "picture_limit_scope.h"
#include "trickling_server.h"

#include "server/loopback_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

namespace {

class PhotoBrowserTest : public PlatformTest
{
protected:
    PhotoBrowserPage* open(int count)
    {
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls << QStringLiteral("file:///nowhere/%1.png").arg(i); // never fetched
        // Kept in a member because the browser's coroutine goes on after this helper returns.
        task = std::make_unique<QCoro::Task<void>>(PhotoBrowser::show(nav.window.get(), urls));
        settle();
        return top<PhotoBrowserPage>();
    }
    static void fireHideTimer(PhotoBrowserPage* page)
    {
        // ASSERT macros return from the enclosing function, which must therefore be void, and a
        // failure here leaves only the helper.
        ASSERT_TRUE(page->hideTimer()->isActive());
        EXPECT_EQ(page->hideTimer()->interval(), 5000);
        page->hideTimer()->stop();
        // Emits the timer's signal by name instead of waiting five seconds. It is stopped first,
        // so the real timeout cannot follow.
        QMetaObject::invokeMethod(page->hideTimer(), "timeout");
    }
    // Says whether Qt counts the widget as shown, which stays true for a bar that has slid out of
    // the page. Use onScreen() where position matters.
    bool visible(const char* name) const { return find<QWidget>(QString::fromLatin1(name))->isVisible(); }
    // Runs the bars' slide to its end; true when the bar is then inside the page.
    bool onScreen(PhotoBrowserPage* page, const char* name) const
    {
        QVariantAnimation* slide = page->barAnimation();
        if (slide->state() == QAbstractAnimation::Running)
            slide->setCurrentTime(slide->duration());
        const QWidget* bar = find<QWidget>(QString::fromLatin1(name));
        // Both conditions are needed, as a hidden bar may still have a place inside the page and a
        // shown one may lie outside it.
        return bar->isVisible() && page->rect().intersects(bar->geometry());
    }
    std::unique_ptr<QCoro::Task<void>> task;
};

} // namespace

// With no pictures no route is pushed, so the home page stays the only one.
TEST_F(PhotoBrowserTest, EmptyListOpensNothing)
{
    EXPECT_EQ(open(0), nullptr);
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
}

// A lone picture skips the grid, and with nothing to turn to it has no bottom bar.
TEST_F(PhotoBrowserTest, SinglePictureOpensInThePagerAndTheBarsHide)
{
    auto* page = open(1);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isGridMode());
    EXPECT_EQ(page->title(), QStringLiteral("1 / 1"));
    EXPECT_TRUE(onScreen(page, "photo_top_bar"));
    EXPECT_FALSE(visible("photo_bottom_bar"));
    fireHideTimer(page);
    EXPECT_FALSE(page->controlsVisible());
    EXPECT_FALSE(onScreen(page, "photo_top_bar"));
    // A tap while hidden shows them and starts a new wait; a tap while shown hides at once.
    page->tapPicture();
    EXPECT_TRUE(onScreen(page, "photo_top_bar"));
    EXPECT_TRUE(page->hideTimer()->isActive());
    page->tapPicture();
    EXPECT_FALSE(onScreen(page, "photo_top_bar"));
}

// A picture that trickles in is given up at its limit rather than held open while the page is.
TEST_F(PhotoBrowserTest, APictureThatTricklesIsGivenUpAtItsLimit)
{
    constexpr int kLimitMs = 300;
    TricklingServer trickle(40);
    PictureLimitScope limit{std::chrono::milliseconds(kLimitMs)};
    QElapsedTimer clock;
    clock.start();
    const QStringList urls{trickle.baseUrl() + QStringLiteral("/resources/goodsimage/G1.png")};
    task = std::make_unique<QCoro::Task<void>>(PhotoBrowser::show(nav.window.get(), urls));
    settle();
    ASSERT_NE(top<PhotoBrowserPage>(), nullptr);
    // Waits for the request first, because zero open connections is also true before anything has
    // been asked for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickle.answering() == 1; }, 5000)) << "the picture was never asked for";
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickle.openConnections() == 0; }, 10 * kLimitMs))
        << "the picture was still loading";
    // The wait above allows 3000 ms, so this tighter bound of 900 ms is what ties the end of
    // loading to the limit.
    EXPECT_LT(clock.elapsed(), kLimitMs + 600);
    find(QStringLiteral("photo_back"))->click();
    finish(*task);
}

TEST_F(PhotoBrowserTest, SeveralPicturesOpenOnTheGrid)
{
    LanguageScope english(S::Kind::En);
    auto* page = open(5);
    ASSERT_TRUE(page->isGridMode());
    EXPECT_TRUE(page->title().isEmpty());
    // The bars do not time out on the grid, only over a single picture.
    EXPECT_FALSE(page->hideTimer()->isActive());
    EXPECT_TRUE(onScreen(page, "photo_top_bar"));
    EXPECT_FALSE(visible("photo_bottom_bar"));
    ASSERT_NE(find<QWidget>(QStringLiteral("photo_grid_4")), nullptr);
    // Object names count from 0 and spoken labels from 1, so tile 2 is "Photo 3 of 5".
    EXPECT_EQ(find<QWidget>(QStringLiteral("photo_grid_2"))->accessibleName(), QStringLiteral("Photo 3 of 5"));
    saveShot(nav.window.get(), QStringLiteral("photo_browser_grid"));

    page->openFromGrid(2);
    EXPECT_FALSE(page->isGridMode());
    EXPECT_EQ(page->title(), QStringLiteral("3 / 5"));
    EXPECT_EQ(page->pagerLabel(), QStringLiteral("Photo 3 of 5"));
    EXPECT_TRUE(onScreen(page, "photo_bottom_bar"));
    EXPECT_EQ(page->pageTurnAnimation()->state(), QAbstractAnimation::Stopped) << "opening from the grid jumps";
    saveShot(nav.window.get(), QStringLiteral("photo_browser_pager"));
    fireHideTimer(page);
    EXPECT_FALSE(onScreen(page, "photo_bottom_bar"));

    // Returns to the grid while the bars are hidden. They must come back and the timer must stay
    // off, or the grid would be left without its back button.
    page->showGrid();
    EXPECT_TRUE(page->isGridMode());
    EXPECT_TRUE(page->controlsVisible());
    EXPECT_FALSE(page->hideTimer()->isActive());
    find(QStringLiteral("photo_back"))->click();
    finish(*task);
}

TEST_F(PhotoBrowserTest, PreviousAndNextStopAtTheEnds)
{
    auto* page = open(3);
    page->openFromGrid(0);
    EXPECT_FALSE(find(QStringLiteral("photo_prev"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("photo_next"))->isEnabled());
    // Valid positions are 0 to 2. Going to -1 or 3 is ignored and leaves the current picture as it
    // is, without wrapping round.
    page->goTo(-1);
    EXPECT_EQ(page->currentIndex(), 0);
    find(QStringLiteral("photo_next"))->click();
    find(QStringLiteral("photo_next"))->click();
    EXPECT_EQ(page->currentIndex(), 2);
    EXPECT_FALSE(find(QStringLiteral("photo_next"))->isEnabled());
    page->goTo(3);
    EXPECT_EQ(page->currentIndex(), 2);
    EXPECT_TRUE(find(QStringLiteral("photo_prev"))->isEnabled());
}

TEST_F(PhotoBrowserTest, BarsSlideOutOfViewAndPagesSlideWhenTurned)
{
    auto* page = open(3);
    page->openFromGrid(1);
    QWidget* top = find<QWidget>(QStringLiteral("photo_top_bar"));
    QWidget* bottom = find<QWidget>(QStringLiteral("photo_bottom_bar"));
    // The resting place of the bottom bar: its top edge sits 48 pixels above the page's lower
    // edge.
    const int bottomY = page->height() - 48;
    fireHideTimer(page);
    QVariantAnimation* slide = page->barAnimation();
    ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(slide->duration(), 200);
    slide->setCurrentTime(100); // halfway: 60 of the 120 pixels
    // The bars move in opposite directions over the same distance, so at half time the top one is
    // at -60 and the bottom one 60 below its resting place.
    EXPECT_EQ(top->y(), -60);
    EXPECT_EQ(bottom->y(), bottomY + 60);
    // A tap halfway turns the bars back from where they are.
    page->tapPicture();
    ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
    // The animated value runs between 0 and 1. Starting the return at 0.5 keeps the bars from
    // jumping to an end before they turn back.
    EXPECT_DOUBLE_EQ(slide->startValue().toDouble(), 0.5);
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(top->y(), 0);
    EXPECT_EQ(bottom->y(), bottomY);
    page->tapPicture();
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(top->y(), -120);
    EXPECT_EQ(bottom->y(), bottomY + 120);
    // The grid brings its bar back at once.
    page->showGrid();
    // Stopped without any time being set by hand, so the bar is placed directly and not slid in.
    EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(top->y(), 0);

    find(QStringLiteral("photo_back"))->click();
    finish(*task);
}

TEST_F(PhotoBrowserTest, TurningAPageSlidesTheNextPictureIn)
{
    // Two plain pictures, red and blue, from a loopback server.
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    QStringList urls;
    for (const auto& [name, colour] : {std::pair{"red", Qt::red}, {"blue", Qt::blue}}) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        // PNG keeps colours exactly, which lets the pixel checks below compare for equality.
        image.save(&buffer, "PNG");
        const QString path = QStringLiteral("/%1.png").arg(QLatin1String(name));
        // The reply captures the bytes by value, since the local array is gone when the round ends
        // and requests come later.
        server.onPath("GET", path, [png](const LoopbackRequest&) { return LoopbackReply::raw(png, 200, "image/png"); });
        urls << server.baseUrl() + path;
    }
    task = std::make_unique<QCoro::Task<void>>(PhotoBrowser::show(nav.window.get(), urls));
    settle();
    auto* page = top<PhotoBrowserPage>();
    ASSERT_NE(page, nullptr);
    page->openFromGrid(0);
    QWidget* pager = find<QWidget>(QStringLiteral("photo_pager"));
    // Renders the pager and reads one pixel at the given fraction of its width, half way down. The
    // pictures are plain, so one pixel tells which of them is there.
    const auto colourAt = [&](double fx) {
        return pager->grab().toImage().pixelColor(int(pager->width() * fx), pager->height() / 2);
    };
    // The red picture has to arrive from the server before any slide is judged by its colours.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourAt(0.5) == QColor(Qt::red); }, 5000));

    QVariantAnimation* turn = page->pageTurnAnimation();
    page->goTo(0); // no move, no slide
    EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped);
    page->goTo(1);
    ASSERT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_EQ(turn->duration(), 250);
    // The index changes as soon as the slide starts, not when it ends.
    EXPECT_EQ(page->currentIndex(), 1);
    // Ease in and out: slow at both ends, half way at half time.
    EXPECT_LT(turn->easingCurve().valueForProgress(0.1), 0.1);
    EXPECT_NEAR(turn->easingCurve().valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_GT(turn->easingCurve().valueForProgress(0.9), 0.9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourAt(0.5) == QColor(Qt::blue); }, 5000));

    // Back again, held half way: blue is leaving to the right, red coming in from the left.
    page->goTo(0);
    ASSERT_EQ(turn->state(), QAbstractAnimation::Running);
    // Paused so that real time cannot move the slide between the two grabs.
    turn->pause();
    // Half of 250 ms, where the curve is also at one half, so the pictures meet in the middle: 0.3
    // of the width falls on red and 0.7 on blue.
    turn->setCurrentTime(125);
    EXPECT_EQ(colourAt(0.3), QColor(Qt::red));
    EXPECT_EQ(colourAt(0.7), QColor(Qt::blue));
    saveShot(nav.window.get(), QStringLiteral("photo_browser_turning"));
    turn->setCurrentTime(turn->duration());
    turn->stop();
    // At the end red also covers the side that was blue half way.
    EXPECT_EQ(colourAt(0.7), QColor(Qt::red));
    find(QStringLiteral("photo_back"))->click();
    finish(*task);
}

TEST(PhotoBrowserGrid, ColumnsByWindowWidth)
{
    // The step lies exactly at 600: a width of 599 still gives 3 columns and 600 gives 4. The far
    // values show no further step at 320 or 1280.
    for (auto [width, columns] : {std::pair{599, 3}, {600, 4}, {320, 3}, {1280, 4}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(PhotoBrowserPage::gridColumnsFor(width), columns);
    }
}
