/*
 * Lays text prepared by ShownText out with a QTextLayout and checks where the lines break. Each
 * case pairs the shown string with its plain form and the pieces that must stay whole; the wrap
 * test sweeps a range of widths and matches the resulting lines against the pieces in order. A
 * separate test strips the invisible characters and compares what is left with the plain string.
 */
#include "core/ui/text/shown_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The lines a word-wrapping label lays `text` out in at `width`, without the invisible joiners.
QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so textStart and textLength are read only
        // after it.
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        // Line offsets count the invisible characters too, so the part is cut from the full text
        // first and stripped afterwards.
        part.remove(QChar(0x2060)).remove(QChar(0x200B));
        lines << part.trimmed().replace(QChar(0x00A0), u' ');
    }
    layout.endLayout();
    return lines;
}

struct WrapCase
{
    const char* what;
    QString shown;
    QString plain;
    QStringList pieces; // a line is made of whole pieces only
};

class WholeTextWrap : public ::testing::TestWithParam<WrapCase>
{};

} // namespace

// At every width from the widest piece up, each line holds whole pieces and together they give the
// whole text back.
TEST_P(WholeTextWrap, LinesBreakOnlyBetweenPieces)
{
    const WrapCase& c = GetParam();
    QFont font;
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& piece : c.pieces)
        widest = std::max(widest, metrics.horizontalAdvance(piece) + 4);
    const int whole = metrics.horizontalAdvance(c.plain) + 8;
    ASSERT_GT(whole, widest);
    // The sweep may stop up to 2 px short of `whole`, which still leaves at least 6 px beyond the
    // plain text's measured width.
    for (int width = widest; width <= whole; width += 3) {
        SCOPED_TRACE(width);
        const QStringList lines = wrappedLines(c.shown, font, width);
        // Carried across the lines of one width, so a piece lost, repeated or out of order fails.
        // In the names case a line "滨江店,北门店" takes pieces 1 and 2 in turn.
        qsizetype next = 0;
        for (const QString& line : lines) {
            QString rest = line;
            while (!rest.isEmpty()) {
                // Ends the test before at(next) could run past the list when a line holds extra
                // text.
                ASSERT_LT(next, c.pieces.size()) << line.toStdString();
                ASSERT_TRUE(rest.startsWith(c.pieces.at(next))) << "a piece broken: " << lines.join(u'|').toStdString();
                rest = rest.mid(c.pieces.at(next).size()).trimmed();
                ++next;
            }
        }
        EXPECT_EQ(next, c.pieces.size()) << lines.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShownText, WholeTextWrap,
    ::testing::Values(WrapCase{"names with spaces",
                               ShownText::wholeNames({u"演示便利店 · 中山路店"_s, u"滨江店"_s, u"北门店"_s}, u','),
                               u"演示便利店 · 中山路店,滨江店,北门店"_s,
                               {u"演示便利店 · 中山路店,"_s, u"滨江店,"_s, u"北门店"_s}},
                      WrapCase{"Chinese terms",
                               ShownText::wholeWords(u"充值次数:180 有效天数:180天"_s),
                               u"充值次数:180 有效天数:180天"_s,
                               {u"充值次数:180"_s, u"有效天数:180天"_s}},
                      WrapCase{"English words",
                               ShownText::wholeWords(u"Uses: 3 · Valid for 180 days"_s),
                               u"Uses: 3 · Valid for 180 days"_s,
                               {u"Uses:"_s, u"3"_s, u"·"_s, u"Valid"_s, u"for"_s, u"180"_s, u"days"_s}}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.what);
        // googletest takes letters, digits and underscores in these names, so "English words"
        // becomes "English_words"; punctuation in `what` would not be valid.
        name.replace(u' ', u'_');
        return name.toStdString();
    });

// The joiners are all that is added: the shown text reads as the plain one.
TEST(ShownTextWhole, AddsOnlyInvisibleJoiners)
{
    QString names = ShownText::wholeNames({u"中山 路店"_s, u"滨江店"_s}, u',');
    names.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(0x00A0), u' ');
    EXPECT_EQ(names, u"中山 路店,滨江店"_s);
    QString words = ShownText::wholeWords(u"有效天数:180天 😀x"_s);
    words.remove(QChar(0x2060));
    EXPECT_EQ(words, u"有效天数:180天 😀x"_s) << "a surrogate pair stays one character";
}
