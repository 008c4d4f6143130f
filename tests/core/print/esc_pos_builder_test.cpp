/*
 * Pins the exact bytes a receipt is made of: text encoded to GBK, lines and columns laid out by
 * EscPosBuilder, and bitmaps and QR codes turned into raster bands. The encoder is checked against
 * literal bytes first, because later expectations use it to spell out Chinese text. The builder
 * tests start from a new builder and look at what their calls appended after the initialisation
 * bytes. Images are checked in stages, from scaling through bands to the complete QR block, whose
 * expected bytes come from the band function.
 */
#include "core/print/esc_pos_builder.h"
#include "core/print/gbk_text_encoder.h"
#include "print_test_support.h"

using namespace Qt::StringLiterals;

namespace {

// ESC @ resets the printer, ESC 2 selects the default line spacing and ESC M 0 selects the font,
// so settings left by an earlier job do not carry over.
const QByteArray kInit = bytes({27, 64, 27, 50, 27, 77, 0});
// ESC a 0 (left), GS ! 0 (normal): the start of every left-aligned normal line.
const QByteArray kLeftNormal = bytes({27, 97, 0, 29, 33, 0});

// Drops the prefix by length without comparing it. A changed prefix therefore shows up in the
// tests that compare build() with kInit itself.
QByteArray after(const EscPosBuilder& b)
{
    return b.build().mid(kInit.size());
}

TEST(GbkTextEncoder, EncodesByCodePointWithQuestionMarksForTheRest)
{
    const struct
    {
        QString text;
        QByteArray expected;
    } cases[] = {
        {u"Ab1 :"_s, "Ab1 :"},
        {u"中文"_s, bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        {u"€"_s, "?"}, // a single byte in GBK, outside the two-byte range
        {u"😀"_s, "?"}, // one code point beyond the basic plane: one "?"
        {QString(QChar(0xD800)) + u"x"_s, "?x"}, // an unpaired surrogate
        {u"\uE7B3"_s, bytes({0xA7, 0xF6})}, // the one character that may use this pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GbkTextEncoder::encode(c.text), c.expected);
    }
}

TEST(EscPosBuilder, StartsWithInitialisationAndWritesSizedText)
{
    EscPosBuilder b(PaperProfile::mm58());
    // build() can be called before the text is complete: the same builder goes on to take text
    // below.
    EXPECT_EQ(b.build(), kInit);
    b.text("AB", PosAlign::center, PosFontSize::middle);
    // ESC a 1 centres. GS ! 17 is 0x11, one step up in both width and height, so the letters are
    // twice as large each way. Two line feeds follow the text.
    EXPECT_EQ(after(b), bytes({27, 97, 1, 29, 33, 17, 65, 66, 10, 10}));
}

TEST(EscPosBuilder, ControlCharactersInTextNeverReachThePrinter)
{
    EscPosBuilder b(PaperProfile::mm58());
    // ESC p (drawer kick), GS V (cut) and DEL inside a member name.
    b.titleValue(u"会员姓名:"_s, u"A\x1Bp\x00\x19\x1DV\x7F"_s);
    // The _s suffix keeps the literal's full length, so the NUL does not end the name. Eight
    // characters go in and eight come out, with a question mark for each control character and the
    // p and V left as plain letters.
    const QByteArray line = after(b).mid(kLeftNormal.size());
    EXPECT_EQ(line, GbkTextEncoder::encode(u"会员姓名: A?p???V?"_s) + "\n");
    EscPosBuilder row(PaperProfile::mm58());
    row.columns4(u"\x1B@"_s, {u"\n"_s});
    // The line feed given as a value becomes a question mark at x 130, so the one real line break
    // is the one that ends the row.
    EXPECT_EQ(after(row), kLeftNormal + "?@" + bytes({27, 36, 130, 0}) + "?\n");
}

TEST(EscPosBuilder, SeparatorsFollowThePaper)
{
    EXPECT_EQ(PaperProfile::mm58().separatorLine.size(), 31);
    EXPECT_EQ(PaperProfile::mm80().separatorLine.size(), 47);
    EscPosBuilder b(PaperProfile::mm58());
    b.footer("Bye");
    // The separator and the footer text are both centred, and alignment and size are written again
    // before the second line.
    EXPECT_EQ(after(b),
              bytes({27, 97, 1, 29, 33, 0}) + "- - - - - - - - - - - - - - - -\n" + bytes({27, 97, 1, 29, 33, 0})
                  + "Bye\n");
}

TEST(EscPosBuilder, SplitColumnBytesCutsAtCharacterBoundaries)
{
    const QByteArray a5 = GbkTextEncoder::encode(u"A中文测试打"_s); // 11 bytes
    const struct
    {
        QByteArray in;
        int limit;
        int headBytes;
    } cases[] = {
        {"abc", 3, 3},
        {GbkTextEncoder::encode(u"中文测试打"_s), 10, 10}, // exactly ten bytes: no tail
        {a5, 10, 9}, // the fifth character straddles the limit
        {"abcdefgh", 6, 6},
        {GbkTextEncoder::encode(u"中文测"_s), 4, 4},
        {GbkTextEncoder::encode(u"a中文"_s), 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toHex().toStdString());
        // For the eleven-byte name and a limit of 10, A takes one byte and four characters take
        // eight, which makes 9. The fifth would end at byte 11, so it moves to the tail.
        const auto [head, tail] = EscPosBuilder::splitColumnBytes(c.in, c.limit);
        EXPECT_EQ(head, c.in.left(c.headBytes));
        // A tail exists exactly when the head is shorter than the input. Together with the two
        // content checks this proves that no byte is lost or repeated.
        EXPECT_EQ(tail.has_value(), c.headBytes < c.in.size());
        if (tail) {
            EXPECT_EQ(*tail, c.in.mid(c.headBytes));
        }
    }
}

TEST(EscPosBuilder, LongNameContinuesAtTheLeftMargin)
{
    EscPosBuilder b(PaperProfile::mm58());
    b.columns5(u"A中文测试打"_s, {});
    const QByteArray name = GbkTextEncoder::encode(u"A中文测试打"_s);
    // The rest of the name follows the line feed with no ESC $ position command, which is what
    // puts it at the left margin.
    EXPECT_EQ(after(b), kLeftNormal + name.left(9) + "\n" + name.mid(9) + "\n");
}

TEST(EscPosBuilder, ValuesGoToAbsolutePositionsAndWrapAtTheirColumn)
{
    EscPosBuilder b(PaperProfile::mm58());
    // Three columns on 58 mm: x 130/200/270 with six bytes, wrapping at 140/210/280.
    b.columns4(std::nullopt, {u"ABCDEFG"_s, std::nullopt, u"9"_s});
    // ESC $ takes the low byte first: 14 + 1 * 256 is 270. The first line is finished, with the 9
    // in its third column, before the overflowing G is placed at 140. The empty second column
    // writes no position at all.
    EXPECT_EQ(after(b),
              kLeftNormal + bytes({27, 36, 130, 0}) + "ABCDEF" + bytes({27, 36, 14, 1}) + "9\n"
                  + bytes({27, 36, 140, 0}) + "G\n");

    EscPosBuilder wide(PaperProfile::mm80());
    // Four columns on 80 mm wrap where they start: x 492 is 236 + 1 * 256.
    wide.columns5(u"X"_s, {std::nullopt, std::nullopt, std::nullopt, u"ABCDEFGH"_s});
    EXPECT_EQ(after(wide), kLeftNormal + "X" + bytes({27, 36, 236, 1}) + "ABCDEFG\n" + bytes({27, 36, 236, 1}) + "H\n");
}

// A number cut in two reads as two numbers ("46.9" over "5"), and a name cut inside a word loses
// it ("可口可乐 3" over "30ml"): a number too wide goes whole to the next line, a name breaks
// before the word when something comes before it.
TEST(EscPosBuilder, NumbersNeverSplitAndNamesBreakBeforeAWord)
{
    // The spaced name is 8 + 1 + 5 = 14 bytes. A cut at the limit of 10 would leave a lone 3
    // behind, so the break moves back to 9, after the space. Without the space it moves back to 8.
    const QByteArray cola = GbkTextEncoder::encode(u"可口可乐 330ml"_s);
    const QByteArray glued = GbkTextEncoder::encode(u"可口可乐330ml"_s);
    const struct
    {
        const char* name;
        std::optional<QString> goods;
        QList<std::optional<QString>> values;
        QByteArray expected;
    } cases[] = {
        {"a price wider than its column",
         u"AB"_s,
         {u"46.95"_s, u"1"_s, u"0.90"_s, u"42.26"_s},
         kLeftNormal + "AB" + bytes({27, 36, 190, 0}) + "1" + bytes({27, 36, 250, 0}) + "0.90" + bytes({27, 36, 54, 1})
             + "42.26\n" + bytes({27, 36, 130, 0}) + "46.95\n"},
        {"a price that fits", u"AB"_s, {u"9.95"_s}, kLeftNormal + "AB" + bytes({27, 36, 130, 0}) + "9.95\n"},
        {"a negative amount",
         std::nullopt,
         {std::nullopt, std::nullopt, std::nullopt, u"-100.50"_s},
         kLeftNormal + "\n" + bytes({27, 36, 54, 1}) + "-100.50\n"},
        {"a word at the cut", u"可口可乐 330ml"_s, {}, kLeftNormal + cola.left(9) + "\n" + cola.mid(9) + "\n"},
        {"a word right after Chinese",
         u"可口可乐330ml"_s,
         {},
         kLeftNormal + glued.left(8) + "\n" + glued.mid(8) + "\n"},
        {"one word longer than the column", u"Cappuccino-XL"_s, {}, kLeftNormal + "Cappuccino\n-XL\n"},
        {"a word that ends at the cut", u"ABCDEFGHIJ K"_s, {}, kLeftNormal + "ABCDEFGHIJ\n K\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EscPosBuilder b(PaperProfile::mm58());
        // The four value columns start at x 130, 190, 250 and 310 (54 + 256) and wrap at the same
        // x. In the negative amount case nothing fits on the first line, so it is just a line
        // feed.
        b.columns5(c.goods, c.values);
        EXPECT_EQ(after(b), c.expected);
    }
}

TEST(MonoBitmap, ScalesOnlyWhatIsWiderThan250)
{
    const auto stripes = [](int x, int) { return x % 2 == 0; };
    const MonoBitmap exact = MonoBitmap::fromPredicate(250, 10, stripes);
    // A width of exactly 250 is inside the limit and the pixels stay as they are.
    EXPECT_EQ(exact.scaledToMaxWidth().pixels, exact.pixels);
    const MonoBitmap wide = MonoBitmap::fromPredicate(251, 251, [](int x, int) { return x >= 125; });
    const MonoBitmap scaled = wide.scaledToMaxWidth();
    EXPECT_EQ(scaled.width, 250);
    EXPECT_EQ(scaled.height, 250);
    // Column 124 maps to 124 * 251 / 250 = 124.496, so it reads source column 124, the last white
    // one.
    EXPECT_FALSE(scaled.black(124, 0));
    EXPECT_TRUE(scaled.black(125, 0)); // 125 / (250/251) = 125.5 -> source column 125
}

TEST(EscStarBands, TwentyFiveRowsMakeTwoBandsAndTheSecondCarriesRow25)
{
    const MonoBitmap bitmap =
        MonoBitmap::fromPredicate(2, 25, [](int x, int y) { return x == 0 && (y == 0 || y == 24); });
    // ESC 3 0 sets the line spacing to zero so that bands join without a gap. ESC * 33 starts a
    // 24-dot band, here 2 columns wide, with three bytes per column and the top row in the highest
    // bit.
    const QByteArray header = bytes({27, 51, 0, 27, 42, 33, 2, 0});
    const QByteArray expected =
        header + bytes({0x80, 0, 0, 0, 0, 0}) + "\r\n" + header + bytes({0x80, 0, 0, 0, 0, 0}) + "\r\n";
    // Row index 24 is the top row of the second band, so both bands hold the same bytes. The 23
    // rows missing below it are padded with white.
    EXPECT_EQ(escStarBands(bitmap), expected);
}

TEST(QrImage, NoTextWritesNothingAndTextDrawsA250SquareBand)
{
    EscPosBuilder b(PaperProfile::mm58());
    b.qrImage(QString());
    b.qrImage(std::nullopt);
    EXPECT_EQ(b.build(), kInit);

    const auto qr = qrBitmap(u"https://shop.example/vip?id=42"_s);
    ASSERT_TRUE(qr);
    // Both widths are accepted, so the checks below compute with the actual width instead of a
    // fixed 250.
    EXPECT_TRUE(qr->width == 250 || qr->width == 249);
    EXPECT_EQ(qr->width, qr->height);
    EXPECT_FALSE(qr->black(0, 0)); // quiet zone
    b.qrImage(u"https://shop.example/vip?id=42"_s);
    const QByteArray out = after(b);
    EXPECT_TRUE(out.startsWith(bytes({27, 97, 1, 27, 51, 0, 27, 42, 33, char(qr->width), 0})));
    // ESC 2 brings back the default line spacing, which the bands set to zero. Without it the text
    // after the code would be printed line over line.
    EXPECT_TRUE(out.endsWith(QByteArray("\r\n\n") + bytes({27, 50})));
    const int bands = (qr->height + 23) / 24;
    // Three bytes of alignment come first. A band has 8 bytes of header, 3 per column and a CR LF,
    // and one line feed and ESC 2 close the block. At width 250 there are 273 / 24 = 11 bands, so
    // 3 + 11 * 760 + 3 = 8366 bytes.
    EXPECT_EQ(out.size(), 3 + bands * (8 + qr->width * 3 + 2) + 1 + 2);
    EXPECT_EQ(out.mid(3, out.size() - 6), escStarBands(*qr));
}

TEST(QrImage, TheRememberedDrawingFollowsTheText)
{
    // Alternating texts: each receipt must carry its own code, never the previous one's.
    const QString texts[] = {u"https://shop.example/a"_s, u"https://shop.example/b"_s, u"https://shop.example/a"_s};
    QByteArray previous;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray bands = qrBands(text);
        const auto drawn = qrBitmap(text);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(bands, escStarBands(*drawn));
        // On the first pass previous is still empty, so this only shows that something was drawn.
        // From the second pass on it catches a drawing kept from the text before.
        EXPECT_NE(bands, previous);
        previous = bands;
    }
    // Empty text must give no bands even though a drawing from the loop may still be remembered.
    EXPECT_TRUE(qrBands(QString()).isEmpty());
}

} // namespace
