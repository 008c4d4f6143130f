// Sideways scroll bars of the themed widgets run as the content does: the handle stands at the
// left while the first columns show, and the left arrow scrolls towards them.

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Asks the bar's style where a part stands, in the bar's own coordinates. The option is filled by
// hand from the bar's public state, because the method QScrollBar fills it with is protected.
QRect partOf(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    // Must come first: initFrom sets the state afresh and would wipe the horizontal flag added
    // below.
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    // A style may read the direction from this flag as well as from the orientation, so the two
    // have to agree.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// The mean grey of a part of the bar as it is drawn in its window.
double greyOf(const QImage& window, QWidget* bar, const QRect& part)
{
    // Moves the part from the bar's coordinates to the window's, where the picture was taken, then
    // trims one pixel from each side to keep borders out of the mean. The picture must hold one
    // pixel per window coordinate.
    const QRect r = part.translated(bar->mapTo(bar->window(), QPoint())).adjusted(1, 1, -1, -1);
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++n)
            sum += qGray(window.pixel(x, y));
    // A part too small to survive the trimming gives -1, which no real grey (0 to 255) can equal.
    return n ? sum / n : -1;
}

} // namespace

// A handle drawn lighter than its groove makes the groove read as the handle: the bar then seems to
// stand at the right while the first columns show and to run the wrong way. The sideways bar is
// drawn as the upright one is, its handle standing out from the groove the same way.
TEST(SideScroll, TheSidewaysHandleIsDrawnAsTheUprightOne)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(std::string(lookName(style)) + (b == Brightness::dark ? " dark" : " light"));
            LookScope look(style, b);
            QWidget window;
            // Twenty columns of 120 make 2400 pixels in a 400 wide table, and thirty rows overflow
            // its height, so both bars have somewhere to scroll.
            auto* table = new QTableWidget(30, 20, &window);
            table->setProperty("tessaroTable", true);
            for (int c = 0; c < 20; ++c)
                table->setColumnWidth(c, 120);
            table->setGeometry(0, 0, 400, 240);
            table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            window.resize(400, 240);
            window.show();
            // Lets the layout settle; the bars' ranges and sizes are read right after.
            QApplication::processEvents();
            QScrollBar* across = table->horizontalScrollBar();
            QScrollBar* upright = table->verticalScrollBar();
            ASSERT_GT(across->maximum(), 0);
            EXPECT_EQ(across->height(), upright->width()) << "as thick as the upright bar";
            const QImage shot = window.grab().toImage();
            const QRect handle = partOf(across, QStyle::SC_ScrollBarSlider);
            // The bar stands at its start, so the free groove lies right of the handle. The sample
            // keeps 4 pixels away from the handle and from the bar's end: in a bar 400 wide with
            // the handle's right edge at 66 it covers 70 to 395.
            const QRect groove(handle.right() + 4, 0, across->width() - handle.right() - 8, across->height());
            ASSERT_GT(groove.width(), 20);
            const double handleGrey = greyOf(shot, across, handle);
            const double grooveGrey = greyOf(shot, across, groove);
            const double uprightGrey = greyOf(shot, upright, partOf(upright, QStyle::SC_ScrollBarSlider));
            EXPECT_NEAR(handleGrey, uprightGrey, 12) << "the same handle as the upright bar";
            // Which part is darker turns with the brightness. The gap of 20 grey levels keeps a
            // barely visible handle from passing: in light, a handle of 180 needs a groove above
            // 200.
            if (b == Brightness::light)
                EXPECT_LT(handleGrey, grooveGrey - 20) << "the handle is the darker part";
            else
                EXPECT_GT(handleGrey, grooveGrey + 20) << "the handle is the lighter part";
        }
    }
}

TEST(SideScroll, TheHandleAndTheArrowsRunWithTheContentInEveryLook)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            // Each look is reached in two ways: in force before the table exists, or applied to a
            // table already on screen, which has to take on the new style in place.
            for (const bool switched : {false, true}) {
                SCOPED_TRACE(std::string(lookName(style)) + (b == Brightness::dark ? " dark" : " light")
                             + (switched ? ", switched to while shown" : ""));
                LookScope look(switched ? UiStyle::modern : style, switched ? Brightness::light : b);
                QTableWidget table(3, 20);
                table.setProperty("tessaroTable", true);
                for (int c = 0; c < 20; ++c)
                    table.setColumnWidth(c, 120);
                table.resize(400, 200);
                table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                table.show();
                QApplication::processEvents();
                if (switched) {
                    LookScope::apply(style, b);
                    QApplication::processEvents();
                }
                QScrollBar* bar = table.horizontalScrollBar();
                ASSERT_GT(bar->maximum(), 0);
                // Either a right-to-left layout or an inverted appearance would mirror the bar, so
                // both are ruled out before positions are compared.
                EXPECT_EQ(table.layoutDirection(), Qt::LeftToRight);
                EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
                EXPECT_FALSE(bar->invertedAppearance());
                bar->setValue(0);
                const QRect atStart = partOf(bar, QStyle::SC_ScrollBarSlider);
                bar->setValue(bar->maximum());
                const QRect atEnd = partOf(bar, QStyle::SC_ScrollBarSlider);
                EXPECT_LT(atStart.center().x(), atEnd.center().x());
                // The order of the two positions alone does not say where the handle starts; this
                // places it in the left half.
                EXPECT_LT(atStart.center().x(), bar->width() / 2);

                // A click on the left arrow scrolls back towards the first columns.
                bar->setValue(bar->maximum() / 2);
                // Half way along there is room on both sides, so a click that ran the wrong way
                // would raise the value instead of being stopped at an end.
                const int before = bar->value();
                // A look without arrows gives a part of no width. The arrow checks are then
                // skipped, and the page click below lands 2 pixels from the bar's left edge.
                const QRect sub = partOf(bar, QStyle::SC_ScrollBarSubLine);
                if (sub.width() > 0) {
                    EXPECT_LT(sub.center().x(), bar->width() / 2) << "the back arrow stands at the left";
                    QTest::mouseClick(bar, Qt::LeftButton, {}, sub.center());
                    EXPECT_LT(bar->value(), before);
                }
                // Taken before the click, which moves the handle. The last check uses it to show
                // that the click fell on the groove and not on the handle: with an arrow 16 wide
                // the click is at 18, so the handle must begin beyond that.
                const QRect before_handle = partOf(bar, QStyle::SC_ScrollBarSlider);
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2 + sub.width(), bar->height() / 2));
                EXPECT_LT(bar->value(), before) << "a click left of the handle pages back";
                EXPECT_GT(before_handle.left(), 2 + sub.width());
            }
        }
    }
}
