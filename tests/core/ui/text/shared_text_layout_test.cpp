// A text laid out once answers as Qt's own calls do: the size QFontMetrics::boundingRect gives and
// the pixels QPainter::drawText paints, for the boxes and flags the painted texts use, and each
// text is laid out once however often it is measured and painted.

#include "core/ui/text/shared_text_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One text with its flags, box and font, used for measuring as well as for painting. The flags are
// a plain int because they mix alignments with text flags, as QPainter::drawText takes them.
struct Case
{
    const char* name;
    QString text;
    int flags;
    QSize box; // where it is painted
    int pixelSize = 14;
    int weight = 400;
};

const int kLeft = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextForceLeftToRight;
const int kWrap = kLeft | Qt::TextWordWrap;

// GoogleTest prints a failing parameter through this operator, so the case appears by its name
// instead of as bytes.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

QFont fontOf(const Case& c)
{
    QFont f;
    f.setPixelSize(c.pixelSize);
    f.setWeight(QFont::Weight(c.weight));
    return f;
}

// Paints the text either through the shared layout or through Qt, with everything else alike. The
// image is 20 pixels larger than the box each way and the box starts at (10, 10), so a 60 by 20
// box sits in an 80 by 40 image. The margin of 10 on each side shows whether anything is painted
// beyond the box.
QImage painted(const Case& c, bool shared)
{
    QImage image(c.box + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(fontOf(c));
    p.setPen(QColor(30, 40, 50));
    const QRect box(QPoint(10, 10), c.box);
    if (shared)
        SharedTextLayout::draw(p, box, c.flags, c.text);
    else
        p.drawText(box, c.flags, c.text);
    return image;
}

class SharedTextLayoutTest : public ::testing::TestWithParam<Case>
{};

// Each case is measured at three widths and then painted once each way. Equal sizes alone wouldn't
// show a text placed wrongly in its box, and equal pixels wouldn't show a wrong measure.
TEST_P(SharedTextLayoutTest, MeasuresAndPaintsAsQtDoes)
{
    const Case& c = GetParam();
    const QFont font = fontOf(c);
    // As a label measures: the flags without the centring ones, in boxes wide and narrow.
    const int measureFlags = c.flags & ~(Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextForceLeftToRight);
    // 2000 leaves room for these texts on their own lines, the case's width is the one it is
    // painted in, and 40 forces the wrapping cases to break.
    for (const int boxWidth : {2000, c.box.width(), 40}) {
        const QSize expected =
            QFontMetrics(font).boundingRect(QRect(0, 0, boxWidth, 2000), measureFlags, c.text).size();
        EXPECT_EQ(SharedTextLayout::boundingSize(font, boxWidth, measureFlags, c.text), expected) << boxWidth;
    }
    EXPECT_EQ(painted(c, true), painted(c, false));
}

// The boxes include some that are too narrow or too low for their texts, since what is cut off has
// to match as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, SharedTextLayoutTest,
    ::testing::Values(
        Case{"latin", u"Alice Wong"_s, kLeft, {200, 30}},
        Case{"chinese bold", u"会员 张小明"_s, kLeft, {200, 30}, 16, 600},
        Case{"mixed digits", u"138 0013 8000 · VIP00012"_s, kLeft, {260, 24}, 12},
        Case{"cut at the right edge", u"A name far longer than its box"_s, kLeft, {60, 20}},
        Case{"right aligned", u"手工添加"_s, Qt::AlignRight | Qt::AlignVCenter | Qt::TextForceLeftToRight, {132, 24}},
        Case{"centred", u"Points"_s, Qt::AlignCenter | Qt::TextForceLeftToRight, {90, 40}},
        Case{"at the bottom", u"Balance"_s, Qt::AlignLeft | Qt::AlignBottom, {90, 40}},
        Case{"trailing spaces", u"Balance   "_s, kLeft, {200, 30}},
        Case{"two lines", u"first line\nsecond line"_s, kLeft, {200, 60}},
        Case{"two lines in one line's box", u"first line\nsecond line"_s, kLeft, {200, 16}},
        Case{"one line", u"first\nsecond"_s, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, {200, 30}},
        Case{"wrapped", u"2026-03-01 12:30:45 收银员 王小红 备注很长的一段文字"_s, kWrap, {96, 90}},
        Case{"wrapped words", u"a report column with several words to wrap"_s, kWrap, {80, 120}},
        Case{"wrapped into a short box", u"a report column with several words to wrap"_s, kWrap, {80, 20}},
        Case{"wrapped and right aligned",
             u"a column of words aligned right"_s,
             Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
             {70, 80}},
        Case{"a word wider than its column", u"VIP000000000123456789"_s, kWrap, {50, 40}},
        Case{"wrapped with trailing spaces", u"wrap me please   "_s, kWrap, {50, 80}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts letters, digits and underscores in a test name, so spaces and
        // apostrophes are replaced: "two lines in one line's box" becomes
        // two_lines_in_one_line_s_box. The results must stay distinct.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '\'', '_');
        return name;
    });

// What Qt lays out its own way still answers as Qt does (it is Qt's own answer).
TEST(SharedTextLayoutPassThrough, TextsLaidOutByQtAnswerAsQt)
{
    // A tab, right-to-left letters, a mnemonic's ampersand and an empty text, each measured and
    // painted with flags that expand tabs and show mnemonics.
    for (const QString& text : {u"tab\there"_s, u"שלום world"_s, u"&Save"_s, QString()}) {
        const Case c{"", text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, {120, 30}};
        EXPECT_EQ(SharedTextLayout::boundingSize(fontOf(c), 2000, c.flags, text),
                  QFontMetrics(fontOf(c)).boundingRect(QRect(0, 0, 2000, 2000), c.flags, text).size())
            << text.toStdString();
        EXPECT_EQ(painted(c, true), painted(c, false)) << text.toStdString();
    }
}

TEST(SharedTextLayoutReuse, ATextIsLaidOutOnceForItsMeasureAndEveryPaint)
{
    const Case c{"", u"Member 20260301-7"_s, kLeft, {200, 30}};
    // The count runs on across the tests of the process, so differences from this value are
    // compared. The text must not be laid out in this font by another test first, or the first
    // call would add nothing.
    const int before = SharedTextLayout::layoutCount();
    // Width and alignment differ from those of the two paints, yet one layout has to serve all
    // three, as neither changes how an unwrapped text is laid out.
    const QSize size = SharedTextLayout::boundingSize(fontOf(c), 2000, Qt::AlignLeft | Qt::TextExpandTabs, c.text);
    painted(c, true);
    painted(c, true);
    EXPECT_EQ(SharedTextLayout::layoutCount() - before, 1);
    EXPECT_GT(size.width(), 0);
    // Another font, or another width for a wrapped text, is another layout.
    QFont bold = fontOf(c);
    bold.setBold(true);
    SharedTextLayout::boundingSize(bold, 2000, Qt::AlignLeft, c.text);
    SharedTextLayout::boundingSize(fontOf(c), 80, Qt::AlignLeft | Qt::TextWordWrap, c.text);
    SharedTextLayout::boundingSize(fontOf(c), 90, Qt::AlignLeft | Qt::TextWordWrap, c.text);
    // One layout from before, one for the bold font, and one for each of the wrap widths 80 and
    // 90: 1 + 1 + 2 = 4.
    EXPECT_EQ(SharedTextLayout::layoutCount() - before, 4);
}

TEST(SharedTextLayoutReuse, TellsWhetherALineWasBrokenShort)
{
    QFont f;
    f.setPixelSize(14);
    bool wrapped = false;
    // The text has two lines, but its own line break makes them and 400 pixels hold each whole, so
    // this doesn't count as wrapped. At 40 pixels the three words below have to be broken by the
    // layout.
    SharedTextLayout::boundingSize(f, 400, Qt::AlignLeft | Qt::TextWordWrap, u"one\ntwo"_s, &wrapped);
    EXPECT_FALSE(wrapped);
    SharedTextLayout::boundingSize(f, 40, Qt::AlignLeft | Qt::TextWordWrap, u"several words here"_s, &wrapped);
    EXPECT_TRUE(wrapped);
}

} // namespace
