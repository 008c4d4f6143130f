// The sideways scroller: a strip narrower than its place stands centred and does not scroll; a
// wider one starts at its leading edge and scrolls to its far end; the height stays the strip's
// and the room under it either way.

#include "core/ui/controls/horizontal_scroller.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A strip of a fixed size that says so in its size hint, as a segment bar does.
class Strip : public QWidget
{
public:
    explicit Strip(QSize size) : size_(size) { setFixedSize(size); }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

QWidget* stripOf(int width, int height)
{
    return new Strip(QSize(width, height));
}

} // namespace

TEST(HorizontalScroller, CentresANarrowStripAndScrollsAWideOne)
{
    const struct
    {
        int place, strip;
        int left; // the strip's left edge in the viewport, unscrolled
        int scrollRange;
    } cases[] = {
        {400, 200, 100, 0},
        {400, 300, 50, 0},
        {400, 400, 0, 0},
        {400, 640, 0, 240},
    };
    for (const auto& c : cases) {
        HorizontalScroller scroller(stripOf(c.strip, 36), 8);
        scroller.resize(c.place, scroller.height());
        scroller.show();
        scroller.grab(); // lays the content out at its size
        const QWidget* strip = scroller.strip();
        EXPECT_EQ(scroller.height(), 36 + 8) << c.strip;
        EXPECT_EQ(strip->mapTo(scroller.viewport(), QPoint()).x(), c.left) << c.strip;
        EXPECT_EQ(scroller.horizontalScrollBar()->maximum(), c.scrollRange) << c.strip;
        if (c.scrollRange > 0) {
            scroller.horizontalScrollBar()->setValue(c.scrollRange);
            EXPECT_EQ(strip->mapTo(scroller.viewport(), QPoint(c.strip, 0)).x(), scroller.viewport()->width())
                << "the far end comes into view";
        }
    }
}

TEST(HorizontalScroller, AParentCannotStretchItsHeight)
{
    HorizontalScroller scroller(stripOf(640, 30));
    scroller.resize(300, 200);
    EXPECT_EQ(scroller.height(), 30);
}
