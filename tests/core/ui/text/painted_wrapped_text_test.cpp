// Wrapping painted texts stand where the wrapping labels they replace stood and give the same
// pixels: the same layouts of label and value pairs, once with a QLabel and an ElidedLabel per
// pair and once with the painted texts of one widget.

#include "core/ui/text/elided_label.h"
#include "core/ui/text/painted_wrapped_text.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The cases fill this by position, so the order of the fields matters: {label, value, false, 0,
// true} is a struck value side by side with its label.
struct PairSetup
{
    QString label;
    QString value;
    bool stacked = false; // the value under its label, aligned left
    // With 0 the number of lines is not limited here, and the value wraps as its width requires;
    // the case with 2 ends in an ellipsis after its second line.
    int maxLines = 0; // the value's
    bool struck = false;
};

QFont labelFont()
{
    QFont f;
    f.setPixelSize(14);
    return f;
}

// Larger and heavier than the label's font, so the two texts of a pair differ in line height and
// their alignment at the top matters.
QFont valueFont(const PairSetup& s)
{
    QFont f;
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    f.setStrikeOut(s.struck);
    return f;
}

const QColor kLabelInk(90, 90, 110);
const QColor kValueInk(20, 20, 20);

// One pair as a line of the bill lays it out: label 2, a gap of 8, value 3, 4 above and below.
QBoxLayout* pairRow(const PairSetup& s)
{
    // The caller adds exactly two items, the label and then the value, and hands the row to
    // finishRow. No spacing is set here, so the row takes that of the column it is added to.
    auto* row = new QBoxLayout(s.stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setContentsMargins(0, 4, 0, 4);
    return row;
}

// To be called once the label and the value are in the row, at 0 and 1. The inserted gap takes
// index 1 and moves the value to 2, which the last line relies on. Side by side, a host 420 wide
// leaves 420 - 12 for the column's margins - 8 for the gap = 400 pixels, shared 2 to 3 as 160 and
// 240 where the texts' own sizes allow it.
void finishRow(QBoxLayout* row, const PairSetup& s)
{
    row->setStretch(0, s.stacked ? 0 : 2);
    row->insertSpacing(1, 0);
    // The gap gets its width or its height according to the row's direction: 8 by 0 side by side,
    // 0 by 4 when stacked. The row is not in its column yet, so this happens before the first
    // layout pass.
    row->itemAt(1)->spacerItem()->changeSize(s.stacked ? 0 : 8, s.stacked ? 4 : 0);
    row->setStretch(2, s.stacked ? 0 : 3);
}

Qt::Alignment valueAlignment(const PairSetup& s)
{
    return (s.stacked ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop;
}

// The reference side: a wrapping QLabel and an ElidedLabel for each pair. The two lists keep them
// in the order of the setups, so that pair i can be compared by index; the widgets themselves
// belong to the host.
class LabelHost : public QWidget
{
public:
    explicit LabelHost(const QList<PairSetup>& setups)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(6, 0, 6, 0);
        // The rows inherit this 0, so finishRow's gap is the whole distance between a label and
        // its value.
        column->setSpacing(0);
        for (const PairSetup& s : setups) {
            QBoxLayout* row = pairRow(s);
            auto* label = new QLabel(s.label, this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(labelFont());
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, kLabelInk);
            label->setPalette(p);
            auto* value = new ElidedLabel(s.value, s.maxLines, this);
            value->setFont(valueFont(s));
            // The label's palette is used again with just the ink exchanged, since the label
            // already holds its own copy.
            p.setColor(QPalette::WindowText, kValueInk);
            value->setPalette(p);
            value->setAlignment(valueAlignment(s));
            // Aligned at the top, each widget gets the height it needs instead of the row's full
            // height. The painted texts are given the same alignment in their constructor.
            row->addWidget(label, 0, Qt::AlignTop);
            row->addWidget(value, 0, Qt::AlignTop);
            finishRow(row, s);
            column->addLayout(row);
            labels << label;
            values << value;
        }
        column->addStretch(1);
    }
    QList<QLabel*> labels;
    QList<ElidedLabel*> values;
};

// The side under test: the same rows, filled with layout items that are no widgets. The rows take
// ownership of the items through addItem, while the list holds plain pointers for painting and
// comparing, valid as long as the layout keeps the items.
class PaintedHost : public QWidget
{
public:
    explicit PaintedHost(const QList<PairSetup>& setups)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(6, 0, 6, 0);
        column->setSpacing(0);
        for (const PairSetup& s : setups) {
            QBoxLayout* row = pairRow(s);
            // The alignment is passed here because addItem, unlike addWidget, has no parameter for
            // it.
            auto* label =
                new PaintedWrappedText(u"label"_s, s.label, this, PaintedWrappedText::Wrap::label, Qt::AlignTop);
            label->setFont(labelFont());
            label->setColor(kLabelInk);
            auto* value = new PaintedWrappedText(u"value"_s, s.value, this, PaintedWrappedText::Wrap::elided,
                                                 Qt::AlignTop, s.maxLines);
            value->setFont(valueFont(s));
            value->setColor(kValueInk);
            value->setTextAlignment(valueAlignment(s));
            row->addItem(label);
            row->addItem(value);
            finishRow(row, s);
            column->addLayout(row);
            // Label and value alternate, so pair i stands at 2 * i and 2 * i + 1. The test finds
            // them by that rule.
            texts << label << value;
        }
        column->addStretch(1);
    }
    QList<PaintedWrappedText*> texts;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (const PaintedWrappedText* t : texts) {
            // A child widget can't paint outside its own rectangle, and the clip gives the painted
            // texts the same limit. Saving and restoring keeps one text's clip, and whatever its
            // painting changes, from reaching the next.
            p.save();
            p.setClipRect(t->geometry());
            t->paint(p);
            p.restore();
        }
    }
};

QImage shot(QWidget& w, int width)
{
    // As high as the pairs need at that width, as a row of a list is.
    w.resize(width, w.heightForWidth(width));
    w.show();
    QCoreApplication::processEvents();
    return w.grab().toImage();
}

struct Case
{
    const char* name;
    QList<PairSetup> pairs;
    QList<int> widths;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PaintedWrappedTextLikeLabels : public ::testing::TestWithParam<Case>
{};

// Checks the sizes first, which need no shown widget, and then the rectangles, lines and pixels,
// which need the layout that the two shots bring about. Agreement on heightForWidth matters most,
// because shot takes each host's height from it.
TEST_P(PaintedWrappedTextLikeLabels, SameHeightsRectanglesAndPixels)
{
    const Case& c = GetParam();
    for (const int width : c.widths) {
        SCOPED_TRACE(testing::Message() << "at " << width);
        // New hosts for each width, so that nothing measured at an earlier width can affect the
        // next one.
        LabelHost labels(c.pairs);
        PaintedHost painted(c.pairs);
        EXPECT_EQ(painted.sizeHint(), labels.sizeHint());
        EXPECT_EQ(painted.minimumSizeHint(), labels.minimumSizeHint());
        EXPECT_EQ(painted.heightForWidth(width), labels.heightForWidth(width));
        const QImage expected = shot(labels, width);
        const QImage actual = shot(painted, width);
        for (int i = 0; i < c.pairs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(painted.texts[2 * i]->geometry(), labels.labels[i]->geometry()) << "the label";
            EXPECT_EQ(painted.texts[2 * i + 1]->geometry(), labels.values[i]->geometry()) << "the value";
            // The label has to be told the width to count its lines for, and gets that of its
            // contents; the painted text answers for the rectangle it has been given.
            EXPECT_EQ(painted.texts[2 * i + 1]->shownLines(),
                      labels.values[i]->shownLines(labels.values[i]->contentsRect().width()));
            EXPECT_EQ(painted.texts[2 * i + 1]->isElided(), labels.values[i]->isElided());
        }
        EXPECT_EQ(actual, expected) << "the painted texts differ from the labels' pixels";
    }
}

// Has no spaces, so it can break between any of its characters, while the English text below
// breaks between words.
const QString kLongName = u"进口特级初榨橄榄油礼盒装五百毫升两瓶配精美木质托盘与手提袋"_s;
const QString kWords = u"Imported extra virgin olive oil gift box, two bottles of 500 ml with a wooden tray"_s;

// The widths run from cramped to ample. At 150, the texts of a pair share 150 - 12 - 8 = 130
// pixels, about 52 for the label and 78 for the value. The last case repeats two characters 3000
// times, and its 6000 characters have to end in an ellipsis although no line limit is set.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PaintedWrappedTextLikeLabels,
    ::testing::Values(Case{"short pairs side by side",
                           {{u"单价"_s, u"¥10.00"_s, false, 0, true}, {u"数量"_s, u"×2"_s}, {u"小计"_s, u"¥18.00"_s}},
                           {200, 420, 900}},
                      Case{"a long name wraps anywhere, a long label by its words",
                           {{u"商品/服务"_s, kLongName}, {u"Count after recharge"_s, kWords}},
                           {150, 300, 640}},
                      Case{"stacked pairs put the value under the label",
                           {{u"Product/service"_s, kWords, true}, {u"Code"_s, u"6901234567890"_s, true}},
                           {120, 236}},
                      Case{"paragraphs, an empty value and a limit of two lines",
                           {{u"备注"_s, u"第一行\n第二行\n\n第四行"_s},
                            {u"编号"_s, QString()},
                            {u"Remark"_s, kWords + kWords, false, 2}},
                           {180, 500}},
                      Case{"a text longer than any label shows ends in an ellipsis",
                           {{u"提成说明"_s, u"提成"_s.repeated(3000)}},
                           {400}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

// Around the width a value needs on one line, where one line turns into two, the painted value is
// as high as the label at every width.
TEST(PaintedWrappedText, AtTheEdgeOfOneLineTheHeightIsTheLabels)
{
    // Declared before the painted texts that point to it, so it outlives each of them.
    QWidget host;
    const PairSetup setup{};
    for (const QString& text :
         {u"¥1,234.56"_s, u"×2"_s, u"商品 12345"_s, u"85.00%"_s, u"Remaining count"_s, u"trailing space "_s}) {
        ElidedLabel label(text, 0);
        label.setFont(valueFont(setup));
        PaintedWrappedText painted(u"value"_s, text, &host, PaintedWrappedText::Wrap::elided, Qt::AlignTop, 0);
        painted.setFont(valueFont(setup));
        // Measured in fractions, because the edge usually lies between two whole widths. With an
        // advance of 62.4, say, the loop tries 60 to 64: 62 is just too narrow and 63 just wide
        // enough, which is where a different rounding would show as a different height.
        const qreal advance = QFontMetricsF(painted.font()).horizontalAdvance(text);
        for (int width = int(advance) - 2; width <= int(advance) + 2; ++width) {
            SCOPED_TRACE(testing::Message() << text.toStdString() << " at " << width);
            EXPECT_EQ(painted.heightForWidth(width), label.heightForWidth(width));
        }
    }
}

// A painted text is no widget, so it has to merge its font with its host's by its own means. The
// test checks the merge when the font is set, and again after the host's font has changed.
TEST(PaintedWrappedText, AFontLeftPartlyUnsetTakesTheRestFromItsHostAsALabelDoes)
{
    QWidget host;
    QFont hostFont;
    hostFont.setPixelSize(22);
    hostFont.setItalic(true);
    host.setFont(hostFont);
    PaintedWrappedText text(u"t"_s, u"单价"_s, &host, PaintedWrappedText::Wrap::label);
    // Just the weight is set on this font. Size and slant stay unset, which is what lets the
    // host's 22 pixels and italic come through.
    QFont bold;
    bold.setWeight(QFont::Bold);
    text.setFont(bold);
    EXPECT_EQ(text.font().pixelSize(), 22);
    EXPECT_TRUE(text.font().italic());
    EXPECT_EQ(text.font().weight(), QFont::Bold);
    // Asked before the host's font changes, so that a height remembered from this call would be
    // caught below.
    const int before = text.heightForWidth(200);

    hostFont.setPixelSize(30);
    host.setFont(hostFont);
    // The item has to be told: changing the host's font is followed by this call before the new
    // size is expected.
    text.hostFontChanged();
    EXPECT_EQ(text.font().pixelSize(), 30);
    EXPECT_GT(text.heightForWidth(200), before) << "a width asked before is measured again in the new font";
}

} // namespace
