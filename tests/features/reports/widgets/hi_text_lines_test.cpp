// The painted report text's lines are kept for every text of equal runs, fonts and limit: what
// one text asks must never answer another that breaks differently.

#include "features/reports/widgets/hi_text.h"

#include "core/ui/text/ui_text.h"

#include <QApplication>
#include <QChar>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kWords = QString(u"很长的文字"_s).repeated(6);

TextStyle sized(double size)
{
    TextStyle s = HiText::defaultStyle();
    s.size = size;
    return s;
}

SpanText* spanText(const QString& text, const TextStyle& style, int maxLines = 0)
{
    return new SpanText([text, style](const QWidget*) { return QList<HiSpan>{{text, style}}; }, maxLines);
}

// Texts of the same words asked in turn at the same widths: a size, a limit or a width left out
// of what is kept would hand one of them the lines of the one asked before it.
TEST(SpanTextLines, EqualWordsKeepTheLinesOfTheirOwnFontLimitAndWidth)
{
    std::unique_ptr<SpanText> small(spanText(kWords, sized(14)));
    std::unique_ptr<SpanText> large(spanText(kWords, sized(22)));
    std::unique_ptr<SpanText> oneLine(spanText(kWords, sized(14), 1));
    std::unique_ptr<SpanText> twin(spanText(kWords, sized(14)));
    const int narrow = 120;
    const int wide = small->sizeHint().width();

    const QStringList smallNarrow = small->shownLines(narrow);
    ASSERT_GT(smallNarrow.size(), 2);
    EXPECT_GT(large->shownLines(narrow).size(), smallNarrow.size()) << "a larger size breaks into more lines";
    EXPECT_GT(large->heightForWidth(narrow), small->heightForWidth(narrow));

    const QStringList cut = oneLine->shownLines(narrow);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().endsWith(QChar(0x2026))) << cut.first().toStdString();
    EXPECT_LT(oneLine->heightForWidth(narrow), small->heightForWidth(narrow));

    EXPECT_EQ(small->shownLines(wide), QStringList{kWords}) << "at the width it asks for, one line";
    EXPECT_EQ(oneLine->shownLines(wide), QStringList{kWords}) << "nothing to cut there";
    EXPECT_EQ(twin->shownLines(narrow), smallNarrow) << "an equal text breaks where the first did";
    EXPECT_EQ(twin->heightForWidth(narrow), small->heightForWidth(narrow));
}

// A text on one line at the width it asks for stays on one line wider, and breaks when narrower:
// the width it asks for is the edge, on both sides of it and for each limit.
TEST(SpanTextLines, TheWidthATextAsksForIsTheEdgeOfItsOneLine)
{
    for (int maxLines : {0, 1, 2}) {
        SCOPED_TRACE(maxLines);
        const QString text = u"期初 ¥123,456.78 余额"_s.repeated(2) + QString::number(maxLines);
        std::unique_ptr<SpanText> span(spanText(text, sized(16), maxLines));
        const int natural = span->sizeHint().width();
        const int oneLineHeight = span->heightForWidth(natural);
        for (int width : {natural, natural + 1, natural * 3}) {
            EXPECT_EQ(span->shownLines(width), QStringList{text}) << width;
            EXPECT_EQ(span->heightForWidth(width), oneLineHeight) << width;
        }
        const QStringList below = span->shownLines(natural * 2 / 3);
        if (maxLines == 1) {
            ASSERT_EQ(below.size(), 1);
            EXPECT_TRUE(below.first().endsWith(QChar(0x2026))) << below.first().toStdString();
        } else {
            EXPECT_EQ(below.size(), 2) << "narrower than it asks, the text breaks";
            EXPECT_GT(span->heightForWidth(natural * 2 / 3), oneLineHeight);
        }
    }
}

// The width a text asks for is its advance in its font, rounded up, and a pixel: for short texts of
// one run, of any script, size and weight, with the pairs a font kerns.
TEST(SpanTextLines, TheWidthATextAsksForIsItsAdvance)
{
    const QString texts[] = {u"账户 17"_s,   u"期初 ¥100.50"_s, u"¥-20.00"_s,    u"AVA Tea office"_s,
                             u"Wave fi 7"_s, u"  leading"_s,    u"trailing  "_s, u"两行\n文字"_s};
    for (double size : {13.0, 16.0, 19.5}) {
        for (int weight : {400, 600}) {
            TextStyle style = sized(size);
            style.weight = weight;
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << size << " " << weight << " " << text.toStdString());
                std::unique_ptr<SpanText> span(spanText(text, style));
                const double advance = QFontMetricsF(UiText::font(span.get(), style)).horizontalAdvance(text);
                EXPECT_EQ(span->sizeHint().width(), int(std::ceil(advance)) + 1);
            }
        }
    }
}

} // namespace
