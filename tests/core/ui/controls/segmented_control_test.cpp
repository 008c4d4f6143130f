// The segmented control: taps report and select, page values are not reported back, labels wrap
// onto at most their line limit, segments share the width, and the selected fill follows the theme.

#include "core/ui/controls/segmented_control.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds a three-segment control in the look given by the parameter and records each reported tap.
// The control is not shown or sized here; tests that click or measure do that themselves.
class SegmentedControlTest : public ::testing::TestWithParam<UiStyle>
{
protected:
    // The order of the members matters: the look is set before the control is built, and taps
    // exists before the callback that writes to it. They are destroyed the other way round.
    LookScope look{GetParam()};
    QList<int> taps;
    SegmentedControl control{{.labels = {u"快速销售"_s, u"商品销售"_s, u"扫码销售"_s},
                              .selected = 0,
                              .onSelected = [this](int i) { taps << i; }}};

    // One flag per segment, in order, so a single comparison shows both that the right segment is
    // checked and that no other one is.
    QList<bool> checked() const
    {
        QList<bool> out;
        for (int i = 0; i < control.count(); ++i)
            out << control.segment(i)->isChecked();
        return out;
    }
};

TEST_P(SegmentedControlTest, TapSelectsAndReportsPageValueDoesNotReport)
{
    control.resize(360, 48);
    control.show();
    QTest::mouseClick(control.segment(2), Qt::LeftButton);
    EXPECT_EQ(taps, QList<int>({2}));
    EXPECT_EQ(control.selected(), 2);
    EXPECT_EQ(checked(), QList<bool>({false, false, true}));
    // The selected segment tapped again stays selected (a check button would have unchecked itself).
    QTest::mouseClick(control.segment(2), Qt::LeftButton);
    EXPECT_EQ(checked(), QList<bool>({false, false, true}));
    // Tapping the selected segment is reported again, so a page that listens must accept the same
    // index twice.
    EXPECT_EQ(taps, QList<int>({2, 2}));

    // Setting the value from the page moves the check mark to the middle segment but leaves taps
    // as it was; otherwise a page that sets the value in its own callback could go round in a
    // loop.
    control.setSelected(1);
    EXPECT_EQ(checked(), QList<bool>({false, true, false}));
    EXPECT_EQ(taps, QList<int>({2, 2})) << "page updates are not reported back";
}

TEST_P(SegmentedControlTest, SegmentsShareTheWidthWithoutGapsOrOverlap)
{
    control.show();
    // The three widths are tried on the same shown control, so the segments must be laid out anew
    // on each resize.
    for (int width : {301, 360, 540}) {
        SCOPED_TRACE(width);
        control.resize(width, 48);
        QApplication::processEvents();
        // x walks along the strip: each segment must start where the one before ended, and after
        // the last x must be at the inset on the right. Together this rules out gaps, overlap and
        // unused width.
        int x = SegmentedControl::kTrackInset;
        for (int i = 0; i < control.count(); ++i) {
            const QRect g = control.segment(i)->geometry();
            EXPECT_EQ(g.left(), x);
            // Dividing the inner width by 3 leaves up to 2 pixels over, which may all go to one
            // segment, hence the tolerance.
            EXPECT_LE(std::abs(g.width() - (width - 2 * SegmentedControl::kTrackInset) / 3), 2);
            x = g.right() + 1;
        }
        EXPECT_EQ(x, width - SegmentedControl::kTrackInset);
    }
}

// Turning the control stacks the segments at the full width and back into equal shares, with
// the control's height following each time and the selection kept.
TEST_P(SegmentedControlTest, OrientationChangeRearrangesTheSegments)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* held = new SegmentedControl({.labels = {u"蓝牙"_s, u"USB"_s, u"网络"_s}, .selected = 2});
    column->addWidget(held);
    // The stretch takes the rest of the 400, so the held control gets the height it asks for in
    // either orientation.
    column->addStretch(1);
    window.resize(300, 400);
    window.show();
    QApplication::processEvents();
    // The height as a row is kept to show later that turning the control back restores it exactly.
    const int rowHeight = held->height();
    const int inner = 300 - 2 * SegmentedControl::kTrackInset;

    held->setOrientation(Qt::Vertical);
    QApplication::processEvents();
    EXPECT_EQ(held->orientation(), Qt::Vertical);
    // The same walk as for the row, now downwards: y ends at the bottom of the last segment, and
    // with one more inset it must be the control's height.
    int y = SegmentedControl::kTrackInset;
    for (int i = 0; i < held->count(); ++i) {
        const QRect g = held->segment(i)->geometry();
        EXPECT_EQ(g.top(), y) << i;
        EXPECT_EQ(g.left(), SegmentedControl::kTrackInset) << i;
        EXPECT_EQ(g.width(), inner) << i;
        y = g.bottom() + 1;
    }
    EXPECT_EQ(held->height(), y + SegmentedControl::kTrackInset) << "the column gets the height of its segments";
    // Three stacked segments are more than twice as high as one row, so the layout above really
    // has given the control more room.
    EXPECT_GT(held->height(), 2 * rowHeight);

    held->setOrientation(Qt::Horizontal);
    QApplication::processEvents();
    EXPECT_EQ(held->height(), rowHeight);
    for (int i = 0; i < held->count(); ++i) {
        EXPECT_EQ(held->segment(i)->geometry().top(), SegmentedControl::kTrackInset) << i;
        EXPECT_LE(std::abs(held->segment(i)->width() - inner / 3), 2) << i;
    }
    EXPECT_EQ(held->selected(), 2);
    EXPECT_TRUE(held->segment(2)->isChecked());
}

TEST_P(SegmentedControlTest, NoCheckMarkOnTheSelectedSegment)
{
    for (int i = 0; i < control.count(); ++i)
        EXPECT_TRUE(control.segment(i)->icon().isNull());
}

INSTANTIATE_TEST_SUITE_P(Looks, SegmentedControlTest, ::testing::Values(UiStyle::classic, UiStyle::modern),
                         [](const auto& info) { return std::string(lookName(info.param)); });

TEST(SegmentButtonLines, WrapsToTheLimitAndElidesTheRest)
{
    LookScope look(UiStyle::modern);
    SegmentButton b(u"Scan sale with a very long label"_s);
    const QFontMetrics fm(b.font());
    struct Case
    {
        int maxLines;
        int width;
        int lines;
    };
    // Widths are measured in the button's own font, so the cases hold whatever font the machine
    // has. The wide one fits the whole text; the narrow one fits just its first three words.
    const int wide = fm.horizontalAdvance(b.text()) + 10;
    const int narrow = fm.horizontalAdvance(u"Scan sale with"_s) + 2;
    // In the narrow width the text needs three lines. With limits of 2 and 1 it is cut, with a
    // limit of 3 it fits whole, and in the wide width the limit of 2 does not force a second line.
    for (const Case& c : {Case{2, wide, 1}, Case{2, narrow, 2}, Case{1, narrow, 1}, Case{3, narrow, 3}}) {
        SCOPED_TRACE(testing::Message() << c.maxLines << " lines in " << c.width);
        b.setMaxLines(c.maxLines);
        const QStringList lines = b.labelLines(c.width);
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), c.width) << line.toStdString();
        // When cut, the last line ends in an ellipsis. Otherwise the lines joined by spaces must
        // give back the text; simplified() drops doubled spaces where a line kept its own at the
        // break.
        if (c.width == narrow && c.maxLines < 3)
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << "the rest is elided, not dropped";
        else
            EXPECT_EQ(lines.join(u' ').remove(QChar(0x2026)).simplified(), b.text());
    }
}

TEST(SegmentedControlHeight, GrowsForTwoLineLabelsAndStacksVertically)
{
    LookScope look(UiStyle::modern);
    SegmentedControl h({.labels = {u"Quick sale"_s, u"Product sale"_s, u"Scan sale"_s}});
    const int oneLine = h.heightForWidth(900);
    // At 900 each segment gets about 300 less its share of the insets. The label is on one line at
    // either width, so the heights agree, and the strip adds an inset above and below.
    EXPECT_EQ(oneLine, h.segment(0)->heightForWidth(300) + 2 * SegmentedControl::kTrackInset);
    // The label still fits at 250, which shows that the height taken at 900 is that of a single
    // line.
    EXPECT_EQ(h.segment(0)->labelLines(250).size(), 1);
    // At 150 each segment has less than 50, too little for these labels on one line.
    EXPECT_GT(h.heightForWidth(150), oneLine) << "labels that must wrap make the strip taller";

    SegmentedControl v({.labels = {u"A"_s, u"B"_s, u"C"_s}, .orientation = Qt::Vertical});
    v.resize(120, v.sizeHint().height());
    v.show();
    QApplication::processEvents();
    // Starts at 1 because each segment is compared with the one above it: no gap between them, and
    // all as wide as the first.
    for (int i = 1; i < v.count(); ++i) {
        EXPECT_EQ(v.segment(i)->geometry().top(), v.segment(i - 1)->geometry().bottom() + 1);
        EXPECT_EQ(v.segment(i)->width(), v.segment(0)->width());
    }
}

// The selected segment takes the secondary container of the theme in force, unselected ones do
// not; a brightness change repaints without a style sheet.
TEST(SegmentedControlLook, SelectedSegmentInSecondaryContainer)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        QWidget window;
        window.resize(500, 200);
        // The window is the parent, but the control is a local declared after it, so it is
        // destroyed first and leaves the window's children before the window goes.
        SegmentedControl control({.labels = {u"快速销售"_s, u"商品销售"_s, u"扫码销售"_s}, .selected = 1}, &window);
        control.setGeometry(60, 100, 360, 48);
        window.show();
        for (Brightness brightness : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(std::string(lookName(style)) + (brightness == Brightness::dark ? " dark" : " light"));
            // The theme changes while the same control stays on show, so the second round proves
            // that it repaints from the new theme and is not just built with it.
            ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, brightness));
            QApplication::processEvents();
            EXPECT_TRUE(control.styleSheet().isEmpty());
            const ColorScheme& scheme = LookScope::theme().scheme;
            const QImage image = control.grab().toImage();
            // Reads the fill in the middle of a segment but 5 below its top edge, away from the
            // label in the centre, whose strokes would give the text colour instead.
            const auto at = [&](int i) {
                const QRect g = control.segment(i)->geometry();
                return image.pixelColor(g.center().x(), g.top() + 5).rgb();
            };
            // The neighbours on both sides are checked as well, so a fill spread over the whole
            // strip would fail.
            EXPECT_EQ(at(1), scheme.secondaryContainer.rgb());
            EXPECT_NE(at(0), scheme.secondaryContainer.rgb());
            EXPECT_NE(at(2), scheme.secondaryContainer.rgb());
            // The name carries both look and brightness, so the four pictures do not overwrite
            // each other.
            saveShot(image,
                     u"segmented_control_%1_%2"_s.arg(QString::fromLatin1(lookName(style)),
                                                      brightness == Brightness::dark ? u"dark"_s : u"light"_s));
        }
    }
}

} // namespace
