// The report row kit: the highlight rule, theme defaults against explicit values, the width
// rule, the strip length, the remark line, the summary bar's shapes and the segment bar.

#include "core/report/report_row_shell.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/reports/widgets/report_tone.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/thread_cpu_clock.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Sets the colour alone and leaves the other fields at their defaults, so two such styles differ
// in nothing else and comparing them tells which one a span received.
TextStyle styled(QRgb rgb)
{
    TextStyle s;
    s.color = QColor::fromRgba(rgb);
    return s;
}

// Restores the theme's own style choice after a test forces one.
struct StyleScope
{
    explicit StyleScope(bool classic)
    {
        UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
    }
    // Runs on every way out of a test, including the early return of a failed ASSERT, so a forced
    // style does not reach the next test.
    ~StyleScope() { UiStyleProbe::setProbe({}); }
};

} // namespace

TEST(HiTextSpan, OnlyTheFirstCaseSensitiveOccurrenceIsHighlighted)
{
    const TextStyle base = styled(0xFF000001), hi = styled(0xFF000002);
    // The term is matched literally: "[12]" is found as four characters and not read as a pattern.
    // A missing, empty or unmatched term gives the whole text as one unmarked span, and no empty
    // span is made when the match touches an end of the text.
    const struct
    {
        const char* text;
        std::optional<QString> term;
        QStringList parts;
        QList<bool> marked;
    } cases[] = {
        {"最后操作时间:2024-01-02", u"最后操作时间:"_s, {u"最后操作时间:"_s, u"2024-01-02"_s}, {true, false}},
        {"ABC abc abc", u"abc"_s, {u"ABC "_s, u"abc"_s, u" abc"_s}, {false, true, false}},
        {"x[12]", u"[12]"_s, {u"x"_s, u"[12]"_s}, {false, true}},
        {"whole", u""_s, {u"whole"_s}, {false}},
        {"whole", std::nullopt, {u"whole"_s}, {false}},
        {"whole", u"none"_s, {u"whole"_s}, {false}},
        {"term", u"term"_s, {u"term"_s}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QList<HiSpan> spans = HiText::highlightSpan(QString::fromUtf8(c.text), c.term, base, hi);
        // This one has to stop the test, because the loop below indexes parts and marked by the
        // number of spans.
        ASSERT_EQ(spans.size(), c.parts.size());
        for (int i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.parts[i]);
            EXPECT_EQ(spans[i].highlighted, c.marked[i]);
            EXPECT_EQ(spans[i].style, c.marked[i] ? hi : base);
        }
    }
}

TEST(HiText, DefaultsStandForTheThemeAndExplicitValuesAreKept)
{
    QWidget host;
    const AppTheme& t = AppTheme::of(&host);
    // With neither style nor highlight colour given, the plain part takes the theme's text colour
    // at size 14 and the highlighted part the money tone. Span 0 is the highlight here, because
    // the term opens the text.
    const QList<HiSpan> themed = HiText::build(&host, {.text = u"a:b"_s, .highlight = u"a:"_s});
    ASSERT_EQ(themed.size(), 2);
    EXPECT_EQ(themed[1].style.color, t.scheme.onSurface);
    EXPECT_EQ(themed[1].style.size, 14);
    EXPECT_EQ(themed[0].style.color, ReportToneStyle::colorOf(&host, ReportTone::money));

    TextStyle own = styled(0xFF112233);
    // The highlight changes the colour and nothing more: it inherits the size of 18 from the given
    // style.
    own.size = 18;
    const QList<HiSpan> mine = HiText::build(
        &host, {.text = u"a:b"_s, .highlight = u"a:"_s, .style = own, .highlightColor = QColor(0x44, 0x55, 0x66)});
    EXPECT_EQ(mine[1].style, own);
    EXPECT_EQ(mine[0].style.color, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(mine[0].style.size, 18);
}

TEST(HiText, ALineLimitEndsInAnEllipsis)
{
    HiText text({.text = QString(u"很长的文字"_s).repeated(30), .highlight = u"很长"_s, .maxLines = 2});
    const QStringList lines = text.shownLines(120);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    // The same text without a limit needs more than two lines at this width, which proves that the
    // limit made the cut above.
    HiText unlimited({.text = QString(u"很长的文字"_s).repeated(30)});
    EXPECT_GT(unlimited.shownLines(120).size(), 2);
    EXPECT_GT(unlimited.heightForWidth(120), text.heightForWidth(120));
}

// The breaks of a width are remembered, so they must follow what they were made of: the runs' text
// and the text scale, asked again at the same width.
TEST(SpanText, RememberedLinesFollowTheTextAndTheTextScale)
{
    // The text is shared with the test so that it can change behind the widget's back. No setter
    // or update call announces the change, so the widget has to compare its remembered lines with
    // the runs by itself.
    auto words = std::make_shared<QString>(QString(u"很长的文字"_s).repeated(12));
    SpanText text([words](const QWidget*) { return QList<HiSpan>{{*words, HiText::defaultStyle()}}; });
    const int tall = text.heightForWidth(120);
    EXPECT_EQ(text.heightForWidth(120), tall);
    ASSERT_GT(text.shownLines(120).size(), 1);

    *words = u"短"_s;
    EXPECT_EQ(text.shownLines(120), QStringList{u"短"_s});
    EXPECT_LT(text.heightForWidth(120), tall);

    *words = QString(u"很长的文字"_s).repeated(12);
    // The long text is put back before the scale changes, so the growth below can come from the
    // scale alone.
    const qsizetype lines = text.shownLines(120).size();
    UiText::setScale(1.6);
    EXPECT_GT(text.shownLines(120).size(), lines) << "a larger text breaks into more lines";
    EXPECT_GT(text.heightForWidth(120), tall);
    // The scale is global to the process, so it must return to 1.0 for later tests. The last check
    // also shows that lines made for 1.6 are not reused.
    UiText::setScale(1.0);
    EXPECT_EQ(text.heightForWidth(120), tall);
}

// A server text of 10 MB in a row's runs: shaped whole it held the window for over a minute; only
// what a label shows is laid out, the last shown line says more follows, and the runs keep it all.
TEST(SpanText, ATenMegabyteRunIsLaidOutOnlyAsFarAsItShows)
{
    const QString huge(10 * 1024 * 1024, u'商');
    // A limit of 0 means no line limit, so there the bound on the laid-out text must come from
    // elsewhere. In the third case the huge text is not the first run, so looking at the first run
    // alone would miss it.
    const struct
    {
        const char* name;
        QList<HiSpan> spans;
        int maxLines;
    } cases[] = {
        {"one run, no line limit", {{huge, HiText::defaultStyle()}}, 0},
        {"one run, two lines", {{huge, HiText::defaultStyle()}}, 2},
        {"a short run before the huge one", {{u"单号 "_s, HiText::defaultStyle()}, {huge, styled(0xFFFF0000)}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 600);
        auto* column = new QVBoxLayout(&window);
        // Copying the list shares the string data, so the function given to the widget owns its
        // spans without duplicating ten million characters.
        const QList<HiSpan> spans = c.spans;
        // The clock starts before the widget is made, so the 500 ms cover building it, both size
        // hints, the first paint and the pending events.
        const ThreadCpuClock cpu;
        auto* text = new SpanText([spans](const QWidget*) { return spans; }, c.maxLines, &window);
        column->addWidget(text);
        window.show();
        (void)text->minimumSizeHint();
        (void)text->sizeHint();
        window.repaint();
        QCoreApplication::processEvents();
        EXPECT_LE(cpu.elapsedMs(), 500) << "ms";

        const QStringList lines = text->shownLines(380);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
        if (c.maxLines > 0) {
            EXPECT_EQ(lines.size(), c.maxLines);
        }
        qsizetype shown = 0;
        for (const QString& l : lines)
            shown += l.size();
        // The extra 1 leaves room for the ellipsis, which is added to the shown text and is not
        // part of the runs.
        EXPECT_LE(shown, ShownText::kMaxChars + 1);
        EXPECT_GT(text->text().size(), huge.size() - 1) << "the runs keep the whole text";
    }
}

TEST(ReportRowInset, RowsStayAtMost960Wide)
{
    // Wide rows are centred: at 1400 each side gets (1400 - 960) / 2 = 220 in both styles.
    // Otherwise the style's own inset holds, 0 in the classic one and 12, 24 or 32 by window class
    // in the modern one. At 1000 the centring would give 20, so the larger 24 or 32 wins.
    const struct
    {
        bool classic;
        WindowClass::Value window;
        double width;
        double inset;
    } cases[] = {
        {true, WindowClass::large, 1400, 220},
        {false, WindowClass::large, 1400, 220},
        {true, WindowClass::medium, 700, 0},
        {false, WindowClass::medium, 700, 24},
        {false, WindowClass::compact, 500, 12},
        {false, WindowClass::expanded, 1000, 24},
        {false, WindowClass::large, 1000, 32},
        {true, WindowClass::compact, std::numeric_limits<double>::infinity(), 0},
        {false, WindowClass::compact, std::numeric_limits<double>::quiet_NaN(), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // An infinite or NaN width can't be centred and falls back to the style's own inset, 0 for
        // the classic case and 12 for the modern compact one.
        EXPECT_DOUBLE_EQ(reportRowInsetFor(c.classic, c.window, c.width), c.inset);
    }
}

TEST(ProgressStrip, LengthIsTheMagnitudeRaisedTo1AndCut)
{
    // The sign is dropped, so -30 draws 30, and fractions such as 55.5 are kept. NaN and infinity
    // give the minimum of 1; infinity does not fill the strip.
    const struct
    {
        double value, max, length;
    } cases[] = {{0, 100, 1},
                 {-30, 100, 30},
                 {250, 100, 100},
                 {0.4, 100, 1},
                 {55.5, 200, 55.5},
                 {std::numeric_limits<double>::quiet_NaN(), 100, 1},
                 {std::numeric_limits<double>::infinity(), 100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(ProgressStrip::lengthOf(c.value, c.max), c.length);
    }
    QWidget host;
    // A strip without a colour takes the theme's primary; an explicit colour passes through
    // unchanged.
    ProgressStrip themed({.value = 10});
    EXPECT_EQ(themed.barColor(), AppTheme::of(&themed).scheme.primary);
    ProgressStrip own({.value = 10, .color = QColor(9, 8, 7)});
    EXPECT_EQ(own.barColor(), QColor(9, 8, 7));
}

TEST(RemarkLine, NoRemarkTakesNoHeight)
{
    // Null and empty differ: a null remark gives no text at all, while an empty one still shows
    // the label. A number is turned into text, so 12 reads "Remarks:12". The label follows the
    // language.
    const struct
    {
        Json remark;
        S::Kind kind;
        const char* text;
    } cases[] = {
        {Json(), S::Kind::Zh, ""},
        {Json(u""_s), S::Kind::Zh, "备注说明:"},
        {Json(u"加急"_s), S::Kind::Zh, "备注说明:加急"},
        {Json(qint64(12)), S::Kind::En, "Remarks:12"},
        {Json(u"x"_s), S::Kind::ZhHant, "備註說明:x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageScope scope(c.kind);
        RemarkLine line(c.remark);
        EXPECT_EQ(line.text(), QString::fromUtf8(c.text));
        // Either way of taking no room passes: a size hint of height 0, or a maximum height of 0
        // that overrules the hint in a layout.
        if (c.remark.isNull())
            EXPECT_EQ(line.sizeHint().height() > 0 ? line.maximumHeight() : 0, 0);
        else
            EXPECT_GT(line.sizeHint().height(), 5);
    }
}

TEST(ReportSummaryBar, ClassicStacksWhenNarrowOrWithLargeText)
{
    // The limits lie between the tested pairs: 339 stacks and 340 does not, a text scale of 1.5
    // still fits and 1.6 stacks even at 600. The modern bar stays on one row at 200 with a scale
    // of 2.
    EXPECT_TRUE(ReportSummaryBar::stacksAt(true, 339, 1.0));
    EXPECT_FALSE(ReportSummaryBar::stacksAt(true, 340, 1.0));
    EXPECT_TRUE(ReportSummaryBar::stacksAt(true, 600, 1.6));
    EXPECT_FALSE(ReportSummaryBar::stacksAt(true, 600, 1.5));
    EXPECT_FALSE(ReportSummaryBar::stacksAt(false, 200, 2.0));

    StyleScope classic(true);
    ReportSummaryBar bar({.title = u"合计商品数:3"_s, .value = u"数量:2 ¥5"_s, .inset = 5});
    bar.resize(339, 80);
    bar.show();
    EXPECT_TRUE(bar.stacked());
    // The two labels are looked up once and used again after the bar is widened, so changing shape
    // has to move these labels and not replace them.
    QLabel* title = bar.findChild<QLabel*>(u"summaryTitle"_s);
    QLabel* value = bar.findChild<QLabel*>(u"summaryValue"_s);
    ASSERT_TRUE(title && value);
    // Label positions are settled by the layout, so the events are processed before they are
    // compared.
    QApplication::processEvents();
    EXPECT_GT(value->y(), title->y());
    bar.resize(500, 80);
    QApplication::processEvents();
    EXPECT_FALSE(bar.stacked());
    EXPECT_GT(value->x(), title->x());
    EXPECT_EQ(bar.textOf(u"title"_s), u"合计商品数:3"_s);
    EXPECT_EQ(bar.textOf(u"value"_s), u"数量:2 ¥5"_s);
}

// A classic total with all the room it needs is shown whole: rounded to whole pixels, the bold
// "合计积分:54" lost its last glyph to an ellipsis.
TEST(ReportSummaryBar, AClassicTotalWithRoomIsNotCut)
{
    StyleScope classic(true);
    ReportSummaryBar bar({.title = u"合计单据数:7笔"_s, .value = u"合计积分:54"_s});
    bar.resize(600, 50);
    bar.show();
    QApplication::processEvents();
    auto* value = bar.findChild<ElidedLabel*>(u"summaryValue"_s);
    ASSERT_NE(value, nullptr);
    // The advance is measured in fractions and then rounded up: a text 80.3 wide needs 81 pixels,
    // and a label of 80 would already cut it.
    const double needed = QFontMetricsF(value->font()).horizontalAdvance(value->text());
    EXPECT_GE(value->contentsRect().width(), std::ceil(needed));
}

// The classic bar keeps each text on one line, even where a narrow bar has to cut it (the empty
// tab's zero totals included).
TEST(ReportSummaryBar, ClassicTextsKeepToOneLine)
{
    StyleScope classic(true);
    // The widths fall on both sides of the stacking limit: 600, 360 and 340 put the texts side by
    // side, 300 and 200 stack them. The one-line rule must hold in both shapes.
    for (int width : {600, 360, 340, 300, 200}) {
        SCOPED_TRACE(width);
        ReportSummaryBar bar({.title = u"合计单据数:0笔"_s, .value = u"合计金额:¥0.00"_s, .inset = 10});
        bar.resize(width, 50);
        bar.show();
        QApplication::processEvents();
        for (const char* name : {"summaryTitle", "summaryValue"}) {
            auto* label = bar.findChild<ElidedLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->maxLines(), 1) << name;
            EXPECT_LE(label->shownLines(label->width()).size(), 1) << name;
        }
    }
}

TEST(ReportSummaryBar, ModernIsFiftyHighOnTheLowSurface)
{
    StyleScope modern(false);
    ReportSummaryBar bar({.title = u"t"_s, .upper = u"u"_s, .lower = u"l"_s});
    // The height is read before the bar is shown or resized, so it has to be set while the bar is
    // being built.
    EXPECT_EQ(bar.height(), 50);
    const AppTheme& t = AppTheme::of(&bar);
    // The theme may leave the low container colour unset, in which case the bar falls back to the
    // ordinary surface.
    EXPECT_EQ(bar.background(),
              t.scheme.surfaceContainerLow.isValid() ? t.scheme.surfaceContainerLow : t.scheme.surface);
    EXPECT_EQ(bar.textOf(u"upper"_s), u"u"_s);
    EXPECT_EQ(bar.textOf(u"lower"_s), u"l"_s);

    // The totals stay whole; a long title is the part that is cut.
    for (int width : {1280, 500}) {
        ReportSummaryBar totals({.title = u"合计商品数:2"_s, .value = u"数量:1.23458e+06 ¥31.295"_s, .inset = 5});
        totals.resize(width, 50);
        totals.show();
        QApplication::processEvents();
        auto* value = totals.findChild<ElidedLabel*>(u"summaryValue"_s);
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(value->isElided()) << width;
    }
}

TEST(ReportSegmentBar, TitlesDecideWhatIsShown)
{
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "modern");
        StyleScope style(classic);
        // No titles give an empty bar and a single title a plain label, both without a control, so
        // callers must expect control() to be null. The bar still keeps its minimum height of 48
        // in the classic style and 40 in the modern one.
        ReportSegmentBar none({});
        EXPECT_EQ(none.control(), nullptr);
        EXPECT_EQ(none.findChild<QLabel*>(), nullptr);
        ReportSegmentBar one({.titles = {u"正常"_s}});
        EXPECT_EQ(one.control(), nullptr);
        ASSERT_NE(one.findChild<QLabel*>(u"segmentOnly"_s), nullptr);
        EXPECT_GE(none.barHeight(), classic ? 48 : 40);
        EXPECT_GE(one.barHeight(), classic ? 48 : 40);

        QList<int> chosen;
        // The handler writes to the list by reference, so the list is declared before the bar and
        // destroyed after it.
        ReportSegmentBar three({.titles = {u"正常"_s, u"盘盈"_s, u"盘亏"_s},
                                .index = 0,
                                .onChanged = [&](int i) { chosen.append(i); },
                                .width = 320});
        ASSERT_NE(three.control(), nullptr);
        EXPECT_EQ(three.control()->count(), 3);
        EXPECT_EQ(three.control()->width(), 320);
        three.resize(600, 60);
        three.show();
        QApplication::processEvents();
        EXPECT_GE(three.height(), three.control()->minimumSizeHint().height()) << "segments are not clipped";
        QTest::mouseClick(three.control()->segment(2), Qt::LeftButton);
        // Comparing the whole list shows that one click reports its index exactly once and that
        // building the bar with index 0 reported nothing.
        EXPECT_EQ(chosen, QList<int>{2});
        three.hide();
    }
    // The width grows with the text scale, 320 * 1.3 = 416, but a scale below 1 does not shrink
    // it.
    EXPECT_DOUBLE_EQ(ReportSegmentBar::controlWidth(320, 1.3), 416);
    EXPECT_DOUBLE_EQ(ReportSegmentBar::controlWidth(320, 0.9), 320);
}

TEST(ReportSegmentBar, TwoTitlesSlideAsASwitchInTheClassicLookOnly)
{
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "modern");
        StyleScope style(classic);
        QList<int> chosen;
        ReportSegmentBar two({.titles = {u"调拨入库"_s, u"调拨出库"_s},
                              .index = 1,
                              .onChanged = [&](int i) { chosen.append(i); },
                              .width = 320});
        two.resize(600, 60);
        two.show();
        QApplication::processEvents();
        // The modern look keeps the segmented control for two titles as well, so segmentSwitch()
        // is null there and the switch checks below are skipped.
        if (!classic) {
            EXPECT_EQ(two.segmentSwitch(), nullptr);
            ASSERT_NE(two.control(), nullptr);
            EXPECT_EQ(two.control()->selected(), 1);
            continue;
        }
        EXPECT_EQ(two.control(), nullptr);
        SegmentSwitch* sw = two.segmentSwitch();
        ASSERT_NE(sw, nullptr);
        EXPECT_TRUE(sw->selectedRight()) << "index 1 is the right segment";
        EXPECT_EQ(sw->leftSegment()->text(), u"调拨入库"_s);
        QTest::mouseClick(sw->leftSegment(), Qt::LeftButton);
        // The list holds the click alone, so starting at index 1 did not call the handler. The
        // click must also move the switch itself, without the caller setting the index again.
        EXPECT_EQ(chosen, QList<int>{0});
        EXPECT_FALSE(sw->selectedRight());
    }
}

// The classic switch sizes itself from the theme: the bar's width must hold against its own 100.
TEST(ReportSegmentBar, TheClassicSwitchTakesTheBarsWidth)
{
    LookScope look(UiStyle::classic);
    ReportSegmentBar two({.titles = {u"调拨入库"_s, u"调拨出库"_s}, .index = 0, .width = 320});
    two.resize(600, 60);
    two.show();
    QApplication::processEvents();
    ASSERT_NE(two.segmentSwitch(), nullptr);
    // Checked once the bar is shown and its events have run, so a width the switch takes from the
    // theme at that stage would be caught.
    EXPECT_EQ(two.segmentSwitch()->width(), 320);
    two.resize(640, 60);
    QApplication::processEvents();
    EXPECT_EQ(two.segmentSwitch()->width(), 320) << "a resize keeps it";
}

TEST(ReportRowShell, TapsByMouseAndKeyboard)
{
    int taps = 0;
    // The handler makes the row tappable, and the row then keeps a minimum height of 48 whatever
    // the size of its child.
    ReportRowShell row({.child = new QLabel(u"行"_s), .chevron = true, .onTap = [&] { ++taps; }});
    EXPECT_TRUE(row.hasDisclosure());
    EXPECT_GE(row.minimumHeight(), 48);
    row.resize(400, 60);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    row.setFocus();
    // Return and Space must each count as one tap, which with the mouse click makes three.
    QTest::keyClick(&row, Qt::Key_Return);
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(taps, 3);
    ReportRowShell still({.child = new QLabel(u"行"_s)});
    // Without a handler the row also refuses the focus, so moving through the page by keyboard
    // passes over it.
    EXPECT_FALSE(still.isTappable());
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
}

TEST(CardLine, TheValueGetsAtMost65PercentOfTheRow)
{
    // A hundred characters are far wider than the row, so the value would take all of it if its
    // width were not limited.
    auto* end = new QLabel(QString(u"很长的数值"_s).repeated(20));
    CardLine line({.start = new QLabel(u"标签"_s), .end = end, .top = 8});
    line.show();
    // The resize comes after show(), so the limit must follow the current width and not the one
    // the row was first laid out with.
    line.resize(400, 40);
    QApplication::processEvents();
    ASSERT_GT(line.width(), 0);
    // The limit is cut to whole pixels, 260 for a row of 400. It is computed from the row's actual
    // width, as a window may not get exactly the size it asked for.
    EXPECT_EQ(end->maximumWidth(), int(line.width() * 0.65));
    EXPECT_LE(end->width(), int(line.width() * 0.65));
    EXPECT_GT(line.startView()->width(), 0) << "the label keeps its share";
    EXPECT_EQ(line.layout()->contentsMargins().top(), 8);
}

TEST(ReportToneStyle, ToneStylesTakeTheirColourAndPlainStylesStay)
{
    QWidget host;
    const AppTheme& t = AppTheme::of(&host);
    EXPECT_EQ(ReportToneStyle::colorOf(&host, ReportTone::dark), t.scheme.onSurface);
    // A theme without semantic colours shows money in the scheme's error colour, so the tone has a
    // colour either way.
    EXPECT_EQ(ReportToneStyle::colorOf(&host, ReportTone::money),
              t.semanticColors ? t.semanticColors->money : t.scheme.error);
    const TextStyle plain = styled(0xFF010203);
    // A plain style carries no tone and comes back unchanged, so callers can pass both kinds of
    // style through resolve().
    EXPECT_EQ(ReportToneStyle::resolve(&host, plain), plain);
    const ReportToneStyle money = ReportToneStyle::of(16, ReportTone::money, 700);
    // Resolving fills in the colour of the tone for this widget's theme and leaves size and weight
    // as given.
    const TextStyle resolved = ReportToneStyle::resolve(&host, money);
    EXPECT_EQ(resolved.color, ReportToneStyle::colorOf(&host, ReportTone::money));
    EXPECT_EQ(resolved.size, 16);
    EXPECT_EQ(resolved.weight, 700);
}
