/*
 * Checks the printer commands that goods labels are made of, both as whole jobs and as the steps
 * behind them. The label size fixes the row positions and the widths available, the width
 * estimates decide what fits, and the fitting rules then cut text, drop parts of the price line or
 * turn a barcode into text. Goods come from a JSON map, so a test names just the fields it is
 * about. Most job checks decode the GBK bytes into lines first, so that an expectation can point
 * at one command.
 */
#include "core/print/gbk_text_encoder.h"
#include "core/print/goods_label.h"
#include "print_test_support.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

GoodsModel goods(JsonMap values)
{
    return GoodsModel(std::move(values));
}

// Fills the fields the label prints. The stock of 3 must not show in the jobs below: without
// printing by stock, the number of copies comes from the argument.
GoodsModel sampleGoods()
{
    return goods(JsonMap{{"NAME", "打印测试"},
                         {"PRICE", 12.5},
                         {"UNITNAME", "个"},
                         {"SPECS", "500ml"},
                         {"CODE", "6901234567892"},
                         {"STOCKQTY", 3}});
}

// The job's lines, read back from GBK.
QStringList linesOf(const QByteArray& job)
{
    // GBK is looked up by name because it is not among the encodings QStringConverter has an enum
    // value for.
    QStringDecoder gbk("GBK");
    QStringList lines = QString(gbk.decode(job)).split(u'\n');
    // A job ends with a line feed, so split() leaves an empty last entry. Dropping it makes the
    // list size equal the number of commands, and turns an empty job into an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(GoodsLabel, SampleItemOnDefaultStockIsTheExactJob)
{
    const QString expected = u"SIZE 40 mm, 30 mm\nGAP 3 mm,0\nDENSITY 8\nCLS\n"
                             u"TEXT 48,10,\"TSS24.BF2\",0,1,1,\"打印测试\"\n"
                             u"TEXT 48,50,\"TSS24.BF2\",0,1,1,\"价格:12.50/个\"\n"
                             u"TEXT 48,90,\"TSS24.BF2\",0,1,1,\"规格:500ml\"\n"
                             u"BARCODE 48,130,\"128\",70,1,0,2,2,\"6901234567892\"\n"
                             u"PRINT 1\n"_s;
    // The default profile gives the same rows as the 40 by 30 mm case below: y 10, 50, 90 and 130.
    // The price 12.5 is written with two decimals.
    EXPECT_EQ(buildGoodsLabel(sampleGoods(), u"zh"_s, LabelProfile{}), GbkTextEncoder::encode(expected));

    const QByteArray en = buildGoodsLabel(sampleGoods(), u"en"_s, LabelProfile{}, 4);
    // The English check stops at the slash because the unit after it is still Chinese and stands
    // in the job as GBK bytes.
    EXPECT_TRUE(en.contains("\"Price:12.50/") && en.endsWith("PRINT 4\n")) << en.toStdString();
}

TEST(GoodsLabel, LayoutRowsFollowTheLabelSize)
{
    const struct
    {
        LabelProfile profile;
        int x, textMax, barcodeMax, nameY, priceY;
        std::optional<int> specsY;
        int codeY, barcodeHeight;
    } cases[] = {
        {{40, 30, 3, 8}, 48, 256, 272, 10, 50, 90, 130, 70},
        {{30, 20, 2, 8}, 24, 200, 216, 6, 36, std::nullopt, 68, 60},
        {{30, 15, 2, 8}, 24, 200, 216, 6, 36, std::nullopt, 68, 40}, // 120 - 100 = 20, raised to 40
        {{50, 29, 2, 8}, 48, 336, 352, 6, 36, std::nullopt, 68, 70}, // 232 - 100 = 132, cut to 70
        {{39, 37, 2, 8}, 24, 272, 288, 10, 50, 90, 130, 70},
        {{60, 38, 2, 8}, 48, 416, 432, 12, 60, 108, 160, 104},
        {{60, 50, 2, 8}, 48, 416, 432, 12, 60, 108, 160, 140}, // 400 - 200 = 200, cut to 140
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.toString().toStdString());
        // The widths follow from 8 dots per mm: 40 mm is 320 dots, less the margin of 48 gives 272
        // for the barcode, and 16 less gives 256 for text. The margin is 24 dots at 39 mm and 48
        // at 40 mm. The rows change between heights of 29 and 30 mm and again between 37 and 38
        // mm, and the lowest ones leave out the specs row.
        const LabelLayout l = LabelLayout::of(c.profile);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.textMaxDots, c.textMax);
        EXPECT_EQ(l.barcodeMaxDots, c.barcodeMax);
        EXPECT_EQ(l.nameY, c.nameY);
        EXPECT_EQ(l.priceY, c.priceY);
        EXPECT_EQ(l.specsY, c.specsY);
        EXPECT_EQ(l.codeY, c.codeY);
        EXPECT_EQ(l.barcodeHeight, c.barcodeHeight);
    }
}

TEST(GoodsLabel, CopiesComeFromTheCountOrTheStockAndStopAt999)
{
    const struct
    {
        const char* name;
        Json stock;
        int copies;
        bool byStock;
        int expected;
    } cases[] = {
        {"given copies", Json(50), 2, false, 2},    {"1000 copies", Json(0), 1000, false, 999},
        {"negative copies", Json(0), -3, false, 0}, {"stock truncated", Json(2.9), 1, true, 2},
        {"stock as text", Json("7.5"), 1, true, 7}, {"stock of a thousand and more", Json(1e12), 1, true, 999},
        {"negative stock", Json(-4), 1, true, 0},   {"unreadable stock", Json("n/a"), 5, true, 0},
        {"no stock", Json(), 5, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // When printing by stock the copies argument is no fallback: unreadable or missing stock
        // gives 0 although 5 copies were asked for. A stock of 1e12 does not fit an int, so the
        // cap has to apply before the number is narrowed.
        EXPECT_EQ(labelCopiesFor(goods(JsonMap{{"STOCKQTY", c.stock}}), c.copies, c.byStock), c.expected);
    }
}

TEST(GoodsLabel, JobsAreOnePerItemWithLabelsAndNoneWhenNoItemHasAny)
{
    const QList<GoodsModel> list{goods(JsonMap{{"NAME", "A"}, {"STOCKQTY", 2}}),
                                 goods(JsonMap{{"NAME", "B"}, {"STOCKQTY", -1}}),
                                 goods(JsonMap{{"NAME", "C"}, {"STOCKQTY", 1500}})};
    const QStringList byStock = linesOf(buildGoodsLabels(list, 1, u"zh"_s, LabelProfile{}, true));
    // CLS opens the drawing of one label, so counting it counts the items that got a job. B has
    // negative stock and gets none.
    EXPECT_EQ(byStock.filter(u"CLS"_s).size(), 2);
    EXPECT_EQ(byStock.filter(u"PRINT "_s), (QStringList{u"PRINT 2"_s, u"PRINT 999"_s}));
    // The quotes matter in this search: a bare B would also match the word BARCODE.
    EXPECT_FALSE(byStock.join(u'\n').contains(u"\"B\""_s));
    // The cap applies per item and not to the sum: 2 + 999 is 1001.
    EXPECT_EQ(totalLabelCopies(list, true), 1001);

    const QList<GoodsModel> empty{goods(JsonMap{{"STOCKQTY", 0}}), goods(JsonMap{{"STOCKQTY", "x"}})};
    EXPECT_EQ(totalLabelCopies(empty, true), 0);
    EXPECT_TRUE(buildGoodsLabels(empty, 1, u"zh"_s, LabelProfile{}, true).isEmpty());
    // With a fixed number of copies the stock plays no part, so both items get 3 labels although
    // neither has usable stock.
    EXPECT_EQ(linesOf(buildGoodsLabels(empty, 3, u"zh"_s, LabelProfile{}, false)).filter(u"PRINT 3"_s).size(), 2);
}

TEST(GoodsLabel, WidthEstimates)
{
    // ASCII characters count 12 dots and the others 24. The emoji counts once, although it takes
    // two UTF-16 units.
    EXPECT_EQ(textDots(u"aB中😀"_s), 12 + 12 + 24 + 24);
    const struct
    {
        QString code;
        int dots1;
    } codes[] = {
        {u""_s, 0},
        {u"7"_s, 46}, // one symbol
        {u"12"_s, 46}, // a digit pair
        {u"6901234567892"_s, 123}, // 13 digits: 8 symbols
        {u"ABCDEFGHIJKLMNOPQRST"_s, 255}, // 20 single characters
        {u"A123B"_s, 90}, // a run of three digits stays single characters
        {u"A12345"_s, 101}, // 1 + (5 / 2 + 1 + 2)
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code.toStdString());
        // A Code 128 symbol is 11 modules wide. Start, check and stop add 11 + 11 + 13 = 35, so
        // one symbol needs 46 and the 8 symbols of a 13-digit code need 35 + 88 = 123. An empty
        // code counts 0 and not 35.
        EXPECT_EQ(barcode128Dots(c.code, 1), c.dots1);
        EXPECT_EQ(barcode128Dots(c.code, 2), 2 * c.dots1);
    }
}

TEST(GoodsLabel, LongTextIsCutAndThePriceNeverIs)
{
    // Text that fills the width exactly is left whole: two characters of 24 dots in 48.
    EXPECT_EQ(fitText(u"奶茶"_s, 48), u"奶茶"_s);
    // 12 CJK characters are 288 dots; 9 of them and ".." fill 240 of 256.
    EXPECT_EQ(fitText(QString(12, QChar(0x8336)), 256), QString(9, QChar(0x8336)) + u".."_s);
    // Cutting goes by code point: one emoji and the two dots take 48 of 50 dots, and no half of a
    // surrogate pair is left behind.
    EXPECT_EQ(fitText(u"😀😀😀"_s, 50), u"😀.."_s);
    // The two dots alone take 24 dots and are returned even when the width is smaller than that.
    EXPECT_EQ(fitText(u"abc"_s, 10), u".."_s);

    // The label takes 60 dots, the price 60 and the unit 36, together 156. At 130 the unit goes,
    // leaving 120. In the last case the label goes too, and the price stays whole although its 108
    // dots exceed 100.
    EXPECT_EQ(fitPriceLine(u"价格:"_s, u"12.50"_s, u"/个"_s, 200), u"价格:12.50/个"_s);
    EXPECT_EQ(fitPriceLine(u"价格:"_s, u"12.50"_s, u"/个"_s, 130), u"价格:12.50"_s);
    EXPECT_EQ(fitPriceLine(u"价格:"_s, u"123456.50"_s, u"/个"_s, 100), u"123456.50"_s);
}

TEST(GoodsLabel, CodeIsABarcodeOrTextAsItFits)
{
    const struct
    {
        const char* name;
        LabelProfile profile;
        Json code;
        QString codeLine;
    } cases[] = {
        {"13 digits on 40 mm: wide modules",
         {40, 30, 3, 8},
         Json("6901234567892"),
         u"BARCODE 48,130,\"128\",70,1,0,2,2,\"6901234567892\""_s},
        {"13 digits on 30 mm: narrow modules",
         {30, 30, 3, 8},
         Json("6901234567892"),
         u"BARCODE 24,130,\"128\",70,1,0,1,1,\"6901234567892\""_s},
        {"20 letters on 30 mm: text",
         {30, 20, 3, 8},
         Json("ABCDEFGHIJKLMNOPQRST"),
         u"TEXT 24,68,\"TSS24.BF2\",0,1,1,\"ABCDEFGHIJKLMNOPQRST\""_s},
        {"no code: empty barcode", {40, 30, 3, 8}, Json(), u"BARCODE 48,130,\"128\",70,1,0,2,2,\"\""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = linesOf(buildGoodsLabel(goods(JsonMap{{"CODE", c.code}}), u"zh"_s, c.profile));
        // Guards the index below, which would be negative for a job of fewer than two lines.
        ASSERT_GE(lines.size(), 2);
        // The code is the last thing drawn, just before PRINT. Thirteen digits need 246 dots with
        // double modules: that fits the 272 of a 40 mm label but not the 216 of a 30 mm one, where
        // single modules need 123. Twenty letters need 255 even then, so they become text.
        EXPECT_EQ(lines.at(lines.size() - 2), c.codeLine);
    }
}

TEST(GoodsLabel, MissingFieldsAndUnsafeNames)
{
    // A null unit drops the slash as well, a missing price reads as 0.00 and missing specs as a
    // dash.
    const QStringList plain = linesOf(buildGoodsLabel(goods(JsonMap{{"UNITNAME", Json()}}), u"zh"_s, LabelProfile{}));
    EXPECT_TRUE(plain.contains(u"TEXT 48,50,\"TSS24.BF2\",0,1,1,\"价格:0.00\""_s)) << plain.join(u'|').toStdString();
    EXPECT_TRUE(plain.contains(u"TEXT 48,90,\"TSS24.BF2\",0,1,1,\"规格:-\""_s));

    // A name must not end the quoted string, break the line or carry a printer command.
    const QStringList lines =
        linesOf(buildGoodsLabel(goods(JsonMap{{"NAME", "A\"B\nC\x1B"}}), u"zh"_s, LabelProfile{}));
    // Index 4 is the name, after SIZE, GAP, DENSITY and CLS. The quote is written in its escaped
    // form, the line feed becomes a space and ESC a question mark.
    EXPECT_EQ(lines.at(4), u"TEXT 48,10,\"TSS24.BF2\",0,1,1,\"A\\[\"]B C?\""_s);
    // Four setup lines, three texts, the barcode and PRINT make 9, so the name added no line of
    // its own.
    EXPECT_EQ(lines.size(), 9);

    const LabelProfile p{50, 40, 2, 12};
    EXPECT_EQ(p.toString(), u"LabelProfile(50 mm, 40 mm, gap 2, density 12)"_s);
    EXPECT_EQ(qHash(p), qHash(LabelProfile{50, 40, 2, 12}));
    // The two profiles differ in density alone, so equality has to include it.
    EXPECT_NE(p, (LabelProfile{50, 40, 2, 8}));
}

} // namespace
