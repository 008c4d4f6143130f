// The line-limited label: as many wrapped lines as the limit allows, the last one cut with an
// ellipsis only when text is left over; its height is the lines it shows.

#include "core/ui/text/elided_label.h"
#include "core/ui/text/shown_text.h"
#include "support/thread_cpu_clock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kEllipsis = u"\u2026"_s;

TEST(ElidedLabel, ShowsAtMostTheLimitAndCutsOnlyWhatDoesNotFit)
{
    const QString longText =
        u"Headquarters flagship store on Riverside Road, second floor, next to the north entrance"_s;
    struct Case
    {
        const char* name;
        QString text;
        int maxLines;
        int width;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {"short text on one line", u"Main shop"_s, 1, 400, 1, false},
        {"long text cut at one line", longText, 1, 160, 1, true},
        {"long text cut at two lines", longText, 2, 160, 2, true},
        {"no limit wraps it all", longText, 0, 160, -1, false},
        {"a limit the text stays within", u"Main shop"_s, 3, 400, 1, false},
        {"paragraphs count as lines", u"First\nSecond\nThird"_s, 2, 400, 2, true},
        {"paragraphs within the limit", u"First\nSecond"_s, 2, 400, 2, false},
        {"empty text", QString(), 2, 400, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(c.text, c.maxLines);
        label.resize(c.width, 200);
        label.show();
        const QStringList lines = label.shownLines(c.width);
        if (c.lines >= 0)
            EXPECT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        else
            EXPECT_GT(lines.size(), 2);
        EXPECT_EQ(label.isElided(), c.elided);
        EXPECT_EQ(!lines.isEmpty() && lines.last().endsWith(kEllipsis), c.elided) << lines.join(u'|').toStdString();
        EXPECT_EQ(label.text(), c.text) << "text() stays the whole text";
        EXPECT_EQ(label.toolTip(), c.elided ? c.text : QString()) << "a cut text shows whole on hover";
        const QFontMetrics fm(label.font());
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), c.width) << line.toStdString();
        const int shown = std::max<int>(1, int(lines.size()));
        EXPECT_EQ(label.heightForWidth(c.width), shown * fm.lineSpacing()) << "no room for lines it does not show";
    }
}

TEST(ElidedLabel, ALaterTextOrLimitChangesWhatItShows)
{
    ElidedLabel label(u"Main shop"_s, 1);
    label.resize(120, 40);
    label.show();
    EXPECT_FALSE(label.isElided());
    label.setText(u"Headquarters flagship store on Riverside Road"_s);
    EXPECT_TRUE(label.isElided());
    EXPECT_FALSE(label.toolTip().isEmpty());
    label.setMaxLines(0);
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ElidedLabel, HandPaintedLinesAreCutInTheFontTheyAreGiven)
{
    const QString text = u"Riverside Road flagship store"_s;
    struct Case
    {
        const char* name;
        int pixelSize;
        int maxLines;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {"small type fits on one line", 10, 1, 1, false},
        {"large type is cut on one line", 40, 1, 1, true},
        {"large type is cut on the second line", 40, 2, 2, true},
    };
    constexpr int width = 220;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font;
        font.setPixelSize(c.pixelSize);
        const QStringList lines = ElidedLabel::elidedLines(text, font, width, c.maxLines);
        ASSERT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.last().endsWith(kEllipsis), c.elided) << lines.join(u'|').toStdString();
        if (!c.elided) {
            EXPECT_EQ(lines.join(u' '), text);
        }
        const QFontMetrics fm(font);
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
    }
}

TEST(ElidedLabel, HandPaintedLinesSitInTheBoxWhereItsAlignmentPutsThem)
{
    QFont font;
    font.setPixelSize(14);
    const int spacing = QFontMetrics(font).lineSpacing();
    const QRect box(10, 10, 120, 3 * spacing);
    struct Case
    {
        const char* name;
        Qt::Alignment alignment;
        int band; // which third of the box holds the one line
    };
    const Case cases[] = {
        {"top", Qt::AlignLeft | Qt::AlignTop, 0},
        {"middle", Qt::AlignLeft | Qt::AlignVCenter, 1},
        {"bottom", Qt::AlignLeft | Qt::AlignBottom, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(160, box.bottom() + 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::black);
            ElidedLabel::paintLines(&p, box, c.alignment, u"Headquarters flagship store on Riverside Road"_s);
        }
        int top = img.height(), bottom = -1, right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0) {
                    top = std::min(top, y), bottom = std::max(bottom, y), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "something was drawn";
        EXPECT_GE(top, box.top() + c.band * spacing);
        EXPECT_LT(bottom, box.top() + (c.band + 1) * spacing);
        EXPECT_LE(right, box.right()) << "the cut line stays inside the box";
    }
}

// A height asked again at a width is remembered, since a list asks every row on each pass; any
// change of what the label shows is measured afresh, so a remembered height is never stale.
TEST(ElidedLabel, ARememberedHeightFollowsEveryChangeOfTextFontLimitAndWidth)
{
    const QString shortText = u"Main shop"_s;
    const QString longText =
        u"Headquarters flagship store on Riverside Road, second floor, next to the north entrance"_s;
    struct Case
    {
        const char* name;
        std::function<void(ElidedLabel&)> change;
        // The same label made afresh, to say what the height must be after the change.
        std::function<void(ElidedLabel&)> fresh;
    };
    const auto bigFont = [] {
        QFont font;
        font.setPixelSize(30);
        return font;
    };
    const Case cases[] = {
        {"a longer text", [&](ElidedLabel& l) { l.setText(longText); }, [&](ElidedLabel& l) { l.setText(longText); }},
        // QLabel::setText is not virtual: a caller holding a QLabel* goes past ElidedLabel::setText.
        {"a text set through QLabel", [&](ElidedLabel& l) { static_cast<QLabel&>(l).setText(longText); },
         [&](ElidedLabel& l) { l.setText(longText); }},
        {"a larger font", [&](ElidedLabel& l) { l.setFont(bigFont()); }, [&](ElidedLabel& l) { l.setFont(bigFont()); }},
        {"a larger font from the parent", [&](ElidedLabel& l) { l.parentWidget()->setFont(bigFont()); },
         [&](ElidedLabel& l) { l.parentWidget()->setFont(bigFont()); }},
        {"a style sheet font", [&](ElidedLabel& l) { l.setStyleSheet(u"font-size: 30px"_s); },
         [&](ElidedLabel& l) { l.setStyleSheet(u"font-size: 30px"_s); }},
        {"a limit of one line", [&](ElidedLabel& l) { l.setMaxLines(1); }, [&](ElidedLabel& l) { l.setMaxLines(1); }},
    };
    constexpr int narrow = 150;
    constexpr int wide = 600;
    // Without the application's sheet, which may fix the labels' font whatever their parent's is.
    struct NoSheet
    {
        const QString kept = qApp->styleSheet();
        NoSheet() { qApp->setStyleSheet(QString()); }
        ~NoSheet() { qApp->setStyleSheet(kept); }
    } noSheet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* label = new ElidedLabel(shortText, 3, &parent);
        label->setText(longText.left(40));
        parent.resize(wide, 400);
        parent.show();
        const int before = label->heightForWidth(narrow);
        label->heightForWidth(wide);
        const int measured = label->measureCount();
        EXPECT_EQ(label->heightForWidth(narrow), before);
        EXPECT_EQ(label->heightForWidth(wide), label->heightForWidth(wide));
        EXPECT_EQ(label->measureCount(), measured) << "a width asked again was measured again";

        QList<int> remembered;
        for (const int width : {narrow, wide, narrow - 40})
            remembered << label->heightForWidth(width);
        c.change(*label);
        QWidget freshParent;
        auto* fresh = new ElidedLabel(longText.left(40), 3, &freshParent);
        c.fresh(*fresh);
        freshParent.resize(wide, 400);
        freshParent.show();
        QList<int> after;
        for (const int width : {narrow, wide, narrow - 40}) {
            after << label->heightForWidth(width);
            EXPECT_EQ(after.last(), fresh->heightForWidth(width)) << "at " << width;
        }
        EXPECT_NE(after, remembered) << "the change must show in the height for the case to hold anything";
        EXPECT_EQ(label->isElided(), fresh->isElided());
    }
}

// What a widget shows of a text it did not write: all of a short one; of a long one the first
// characters and an ellipsis, never half of a character drawn from two code units.
TEST(ShownText, CutsOnlyBeyondItsLimitAndKeepsCharactersWhole)
{
    const QString face = QString::fromUtf8("😀");
    const struct
    {
        const char* name;
        QString text;
        qsizetype limit;
        QString shown;
    } cases[] = {
        {"empty", QString(), 4, QString()},
        {"at the limit", u"abcd"_s, 4, u"abcd"_s},
        {"past the limit", u"abcde"_s, 4, u"abcd"_s + kEllipsis},
        {"a pair across the limit", u"abc"_s + face + u"x"_s, 4, u"abc"_s + kEllipsis},
        {"a pair inside the limit", u"ab"_s + face + u"xy"_s, 4, u"ab"_s + face + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::cut(c.text, c.limit), c.shown);
    }
    const QString huge(10 * 1024 * 1024, u'商');
    const QString cut = ShownText::cut(huge);
    EXPECT_EQ(cut.size(), ShownText::kMaxChars + 1);
    EXPECT_TRUE(cut.endsWith(kEllipsis));
}

// Eliding to a width keeps what elidedText keeps of a short text, and never shapes more of a long
// one than is shown: however wide the room, what comes back is the cut text.
TEST(ShownText, ElidedCutsBeforeItShapes)
{
    const QFontMetrics fm(QApplication::font());
    const QString shortText = u"会员充值活动 第一期"_s;
    for (const int width : {0, 20, 60, 2000}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(ShownText::elided(fm, shortText, width), fm.elidedText(shortText, Qt::ElideRight, width));
    }
    const QString huge(10 * 1024 * 1024, u'商');
    const QString wide = ShownText::elided(fm, huge, 100'000'000);
    EXPECT_EQ(wide, ShownText::cut(huge));
    const QString narrow = ShownText::elided(fm, huge, 60);
    EXPECT_LT(narrow.size(), 20);
    EXPECT_TRUE(narrow.endsWith(kEllipsis));
}

// A server text of 10 MB: only what can reach the lines is laid out, so showing, measuring and
// painting it cost no long frame, and what shows still ends in an ellipsis.
TEST(ElidedLabel, ATenMegabyteTextCostsNoLongFrame)
{
    const qsizetype size = 10 * 1024 * 1024;
    QString words;
    words.reserve(size);
    while (words.size() < size)
        words += u"word "_s;
    QString lines;
    lines.reserve(size);
    while (lines.size() < size)
        lines += u"行\n"_s;
    const struct
    {
        const char* name;
        QString text;
        int maxLines;
    } cases[] = {
        {"one paragraph without spaces, one line", QString(size, u'商'), 1},
        {"words, two lines", words, 2},
        {"words, no line limit", words, 0},
        {"a line per character, three lines", lines, 3},
        {"a line per character, no line limit", lines, 0},
    };
    {
        // The first window of a process loads its fonts; that is no cost of the label.
        QWidget first;
        new ElidedLabel(u"商品"_s, 1, &first);
        first.show();
        first.repaint();
        QCoreApplication::processEvents();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        // Copying megabytes is the test's own cost, not the label's: done before the clock starts.
        const QString changed = c.text + u"!"_s;
        const ThreadCpuClock cpu;
        auto* label = new ElidedLabel(c.text, c.maxLines, &window);
        column->addWidget(label);
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        label->setText(changed);
        window.repaint();
        QCoreApplication::processEvents();
        // Laid out whole, such a text took seconds; cut first, showing and changing it cost less than
        // two long frames of processor time (wall time swings with the machine's load).
        EXPECT_LE(cpu.elapsedMs(), 100) << "ms";

        EXPECT_EQ(label->text().size(), c.text.size() + 1) << "the label keeps the whole text";
        EXPECT_TRUE(label->isElided());
        const QStringList shown = label->shownLines(label->contentsRect().width());
        ASSERT_FALSE(shown.isEmpty());
        if (c.maxLines > 0) {
            EXPECT_EQ(shown.size(), c.maxLines);
        }
        EXPECT_TRUE(shown.last().endsWith(kEllipsis)) << shown.last().toStdString();
        EXPECT_LE(label->toolTip().size(), ElidedLabel::kMaxTipChars + 1);
        EXPECT_TRUE(c.text.startsWith(label->toolTip().chopped(1)));
    }
}

// The lines of a text are kept for every label and painted text that shows it: asked in turn, texts
// of the same words in another size, limit or width must each get their own lines, never those of
// the one asked before.
TEST(ElidedLabel, EqualTextsKeepTheLinesOfTheirOwnFontLimitAndWidth)
{
    const QString words = u"Headquarters flagship store on Riverside Road, second floor"_s;
    QFont small = QApplication::font();
    small.setPixelSize(13);
    QFont large = small;
    large.setPixelSize(26);
    const int narrow = 150;
    const int wide = QFontMetrics(small).horizontalAdvance(words) + 40;

    const QStringList smallNarrow = ElidedLabel::elidedLines(words, small, narrow, 0);
    ASSERT_GT(smallNarrow.size(), 1);
    EXPECT_GT(ElidedLabel::elidedLines(words, large, narrow, 0).size(), smallNarrow.size())
        << "a larger size breaks into more lines";
    const QStringList cut = ElidedLabel::elidedLines(words, small, narrow, 1);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().endsWith(kEllipsis)) << cut.first().toStdString();
    EXPECT_EQ(ElidedLabel::elidedLines(words, small, wide, 0), QStringList{words});
    EXPECT_EQ(ElidedLabel::elidedLines(words, small, narrow, 0), smallNarrow) << "asked again, the same lines";

    // Two labels of one text but different sizes, each measured where the other was.
    ElidedLabel a(words, 0);
    ElidedLabel b(words, 0);
    a.setFont(small);
    b.setFont(large);
    EXPECT_LT(a.heightForWidth(narrow), b.heightForWidth(narrow));
    EXPECT_EQ(a.shownLines(narrow), smallNarrow);
}

// A text on one line is answered without the line breaker when it fits; at the edge of its width
// and below it, the lines are still the breaker's: one line where it fits, a cut or a break where
// it does not.
TEST(ElidedLabel, ATextAtTheEdgeOfItsWidthBreaksOnlyWhereItDoesNotFit)
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    for (const QString& text : {u"Main shop, Riverside Road"_s, u"可口可乐 500ml 瓶装"_s, u" padded text "_s}) {
        SCOPED_TRACE(text.toStdString());
        const int advance = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
        for (int width : {advance + 2, advance + 1, advance}) {
            EXPECT_EQ(ElidedLabel::elidedLines(text, font, width, 1), QStringList{text.trimmed()}) << width;
            EXPECT_EQ(ElidedLabel::elidedLines(text, font, width, 0), QStringList{text.trimmed()}) << width;
        }
        const int narrower = advance * 2 / 3;
        const QStringList cut = ElidedLabel::elidedLines(text, font, narrower, 1);
        ASSERT_EQ(cut.size(), 1);
        EXPECT_TRUE(cut.first().endsWith(kEllipsis)) << cut.first().toStdString();
        EXPECT_EQ(ElidedLabel::elidedLines(text, font, narrower, 0).size(), 2);
    }
}

// A label's width comes from the advance it keeps for its lines, rounded as the metrics round it:
// the same width the metrics give, for every text, size and weight.
TEST(ElidedLabel, ItsPreferredWidthIsTheMetricsOwn)
{
    const QString texts[] = {
        u"商品 17"_s, u"库存 3 件"_s, u"Main shop, Riverside Road"_s, u"i"_s, u"第一行\n第二行更长一些"_s,
        u"W W W W"_s};
    for (int pixels : {11, 13, 14, 17, 23}) {
        for (bool bold : {false, true}) {
            QFont font = QApplication::font();
            font.setPixelSize(pixels);
            font.setBold(bold);
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << pixels << (bold ? " bold " : " ") << text.toStdString());
                for (int maxLines : {0, 1}) {
                    ElidedLabel label(text, maxLines);
                    label.setFont(font);
                    const QMargins m = label.contentsMargins();
                    EXPECT_EQ(label.sizeHint().width(),
                              ElidedLabel::preferredTextWidth(text, QFontMetrics(font), maxLines) + m.left()
                                  + m.right());
                }
            }
        }
    }
}

} // namespace
