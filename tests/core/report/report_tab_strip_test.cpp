/*
 * Runs one five-tab strip in its classic and its modern look and checks taps, selection, layout
 * and painting. A style scope fixes the look before a strip is built; the strip is then resized,
 * shown and given a round of events, and only after that are geometry and pixels read. Taps come
 * back through the callback given at construction, while a selection set by code is read from the
 * strip alone.
 */
#include "core/report/report_tab_strip.h"

#include "core/ui/controls/segmented_control.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/ui_style_probe.h"
#include "shots.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Overrides the probe that decides the look for as long as it lives. The destructor installs an
// empty probe rather than the earlier one, so two of these must not be nested.
struct StyleScope
{
    explicit StyleScope(bool classic)
    {
        UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
    }
    ~StyleScope() { UiStyleProbe::setProbe({}); }
};

const QStringList kTitles = {u"今天"_s, u"昨天"_s, u"7天"_s, u"30天"_s, u"自定义"_s};

} // namespace

TEST(ReportTabStrip, EveryTapIsReportedAndShowsItsTabSelected)
{
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "modern");
        StyleScope style(classic);
        QList<int> taps;
        // The callback writes to taps by reference, so taps is declared first and outlives the
        // strip.
        ReportTabStrip strip(kTitles, [&](int i) { taps << i; });
        strip.resize(700, strip.height());
        strip.show();
        QApplication::processEvents();
        EXPECT_EQ(strip.classic(), classic);
        ASSERT_EQ(strip.count(), 5);
        EXPECT_EQ(strip.tabText(4), u"自定义"_s);
        if (!classic) {
            EXPECT_GE(strip.height(), 48);
            EXPECT_GE(strip.height(), strip.tab(0)->geometry().bottom() + 1) << "the segments are not cut";
            EXPECT_NE(qobject_cast<SegmentButton*>(strip.tab(0)), nullptr) << "the modern tabs are segments";
        }
        QTest::mouseClick(strip.tab(3), Qt::LeftButton);
        QTest::mouseClick(strip.tab(3), Qt::LeftButton);
        EXPECT_EQ(taps, QList<int>({3, 3})) << "a tap on the selected tab is reported too";
        EXPECT_EQ(strip.current(), 3);
        strip.setCurrent(1);
        EXPECT_EQ(strip.current(), 1);
        EXPECT_EQ(taps.size(), 2) << "the page's own choice is not reported back";
        if (classic) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(strip.tab(i)->isChecked(), i == 1) << i;
        } else {
            auto* segments = strip.findChild<SegmentedControl*>();
            ASSERT_NE(segments, nullptr);
            EXPECT_EQ(segments->selected(), 1);
        }
        saveShot(strip.grab(), classic ? u"report-tab-strip-classic"_s : u"report-tab-strip-modern"_s);
    }
}

TEST(ReportTabStrip, ClassicTabsShareTheWidthOrScrollWhenItIsShort)
{
    StyleScope style(true);
    const double below = ReportTabStrip::scrollBelow(5, UiText::scale());
    // The widths are taken from the computed threshold, so the cases hold at other text scales: a
    // threshold of 500.6 would give 460, which scrolls, and 700, which does not.
    const struct
    {
        int width;
        bool scrolls;
    } cases[] = {{int(below) - 40, true}, {int(below) + 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ReportTabStrip strip(kTitles, {});
        strip.resize(c.width, strip.height());
        strip.show();
        QApplication::processEvents();
        EXPECT_EQ(strip.scrolls(), c.scrolls);
        EXPECT_GE(strip.height(), int(16 * UiText::scale() + 30));
        if (!c.scrolls) {
            // One pixel of slack covers widths that five does not divide: 701 leaves tabs of 140
            // and 141.
            for (int i = 1; i < 5; ++i)
                EXPECT_NEAR(strip.tab(i)->width(), strip.tab(0)->width(), 1) << i;
        } else {
            for (int i = 0; i < 5; ++i)
                EXPECT_GE(strip.tab(i)->width(), strip.tab(i)->sizeHint().width()) << "labels are not cut";
        }
    }
}

TEST(ReportTabStrip, TheClassicIndicatorStandsUnderTheSelectedTabOnly)
{
    StyleScope style(true);
    ReportTabStrip strip(kTitles, {});
    strip.resize(700, strip.height());
    strip.show();
    QApplication::processEvents();
    strip.setCurrent(2);
    const QImage image = strip.grab().toImage();
    const QColor fg = strip.foreground();
    ASSERT_NE(fg.rgb(), strip.background().rgb());
    auto bottomCentre = [&](int i) {
        const QRect r = strip.tab(i)->geometry();
        // QRect::bottom() is the last row inside the tab, so this samples the row above it: a tab
        // from 0 with height 48 is read at row 46.
        return image.pixelColor(r.center().x(), r.bottom() - 1).rgb();
    };
    EXPECT_EQ(bottomCentre(2), fg.rgb());
    EXPECT_EQ(bottomCentre(0), strip.background().rgb());
    EXPECT_EQ(bottomCentre(4), strip.background().rgb());
}
