/*
 * Checks the test pages a user can print: a receipt page, with the ruler and text lines it is made
 * of, and a sample label. The ruler and text lines are tested on their own first, then looked for
 * inside the whole page. The receipt page is checked by its start, its end and chosen pieces,
 * while the default label is compared in full. Expected strings come partly from literals and
 * partly from ReceiptStrings, so a changed wording there moves both sides of some checks.
 */
#include "core/print/gbk_text_encoder.h"
#include "core/print/print_self_test.h"
#include "core/print/receipt_strings.h"
#include "print_test_support.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray gbk(const QString& text)
{
    return GbkTextEncoder::encode(text);
}

// Centred text in the given size, as the builder writes a line.
QByteArray centred(const QString& text, char size)
{
    // The length 5 is given for the fixed bytes, and the size is added as a single char because
    // 0x00 is one of the sizes and would be lost at the end of a C string.
    return QByteArray("\x1B\x61\x01\x1D\x21", 5) + size + gbk(text) + '\n';
}

TEST(SelfTestRuler, DigitsOneToNineThenZeroCutToTheCount)
{
    // Counts of zero or less give an empty ruler. The digits start again after the 0, so 12 gives
    // 1 to 9, 0, 1, 2. The last two lengths, 32 and 48, are those expected for the 58 mm and 80 mm
    // papers.
    const struct
    {
        int count;
        QString ruler;
    } cases[] = {{-3, u""_s},
                 {0, u""_s},
                 {1, u"1"_s},
                 {10, u"1234567890"_s},
                 {12, u"123456789012"_s},
                 {32, u"12345678901234567890123456789012"_s},
                 {48, u"123456789012345678901234567890123456789012345678"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(selfTestRuler(c.count), c.ruler) << c.count;
}

TEST(SelfTestReceipt, TextLinesFitTheFontOfEachPaper)
{
    const struct
    {
        // rulerEnd is the last digit of the length, 2 for 32 and 8 for 48, so the last digit on
        // the paper confirms how many characters fit on a line.
        const PaperProfile& profile;
        const ReceiptStrings& strings;
        int rulerLength;
        QChar rulerEnd;
    } cases[] = {{PaperProfile::mm58(), ReceiptStrings::zh(), 32, u'2'},
                 {PaperProfile::mm80(), ReceiptStrings::en(), 48, u'8'}};
    for (const auto& c : cases) {
        const QStringList lines = receiptSelfTestTextLines(c.strings, c.profile);
        // An ASSERT, because the lines are indexed right below.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], selfTestRuler(c.rulerLength));
        EXPECT_EQ(lines[0].size(), c.rulerLength);
        EXPECT_EQ(lines[0].back(), c.rulerEnd);
        EXPECT_EQ(lines[1], u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s);
        EXPECT_EQ(lines[2], u"abcdefghijklmnopqrstuvwxyz"_s);
        EXPECT_EQ(lines[3], u"0123456789 !\"#$%&()*+,-./"_s);
        EXPECT_EQ(lines[4], c.strings.cjkTest);
    }
    // The English page keeps Chinese characters in this line, since it is there to test how the
    // printer handles them.
    EXPECT_EQ(receiptSelfTestTextLines(ReceiptStrings::en(), PaperProfile::mm58())[4], u"CJK test: 中文字符测试"_s);
}

TEST(SelfTestReceipt, PageShowsTheProfileRulerAndStringsOfItsLanguage)
{
    const struct
    {
        const char* language;
        const PaperProfile& profile;
        QString profileLine;
        QString title;
        QString cjk;
        int rulerLength;
    } cases[] = {
        {"zh", PaperProfile::mm58(), u"58mm / 384 dots"_s, u"打印测试"_s, ReceiptStrings::zh().cjkTest, 32},
        {"zh", PaperProfile::mm80(), u"80mm / 576 dots"_s, u"打印测试"_s, ReceiptStrings::zh().cjkTest, 48},
        {"en", PaperProfile::mm58(), u"58mm / 384 dots"_s, u"Print test"_s, u"CJK test: 中文字符测试"_s, 32},
        // Anything but exactly "en" prints the Chinese page.
        {"EN", PaperProfile::mm58(), u"58mm / 384 dots"_s, u"打印测试"_s, ReceiptStrings::zh().cjkTest, 32},
    };
    for (const auto& c : cases) {
        const QByteArray page = buildReceiptSelfTest(QString::fromLatin1(c.language), c.profile, 3);
        const std::string label = std::string(c.language) + " " + std::to_string(c.profile.paperMm);
        // The page opens with the same setup bytes as an ordinary receipt.
        EXPECT_TRUE(page.startsWith(bytes({0x1B, 0x40, 0x1B, 0x32, 0x1B, 0x4D, 0x00}))) << label;
        // The title in double size with the feed that clears it, then the profile line.
        EXPECT_TRUE(page.contains(centred(c.title, 0x11) + '\n' + centred(c.profileLine, 0x00))) << label;
        EXPECT_TRUE(page.contains(gbk(selfTestRuler(c.rulerLength)) + '\n')) << label;
        // The check above is not enough alone: a 42-digit ruler ends in the same 32 digits as a
        // 32-digit one. Such a ruler begins with the 33-digit one, so this line catches it.
        EXPECT_FALSE(page.contains(gbk(selfTestRuler(c.rulerLength + 1)))) << label;
        EXPECT_TRUE(page.contains(gbk(c.cjk) + '\n')) << label;
        EXPECT_TRUE(page.contains(gbk(c.profile.separatorLine))) << label;
        // The same lookup by language code is used here, so "EN" gives the Chinese strings on both
        // sides.
        const ReceiptStrings& s = ReceiptStrings::forLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(page.count(gbk(s.testItem)), 2) << label;
        EXPECT_TRUE(page.contains("1.00") && page.contains("2.00")) << label;
    }
}

TEST(SelfTestReceipt, PageEndsWithTheThanksAndTheTailFeeds)
{
    // For a tail of 3, five feeds follow the thanks line's own. The page has to end with those
    // feeds, so no cut command comes after them, unlike in the receipts of buildReceipt.
    for (int tail : {0, 3, 10}) {
        for (const char* language : {"zh", "en"}) {
            const QByteArray page = buildReceiptSelfTest(QString::fromLatin1(language), PaperProfile::mm58(), tail);
            const QString thanks = ReceiptStrings::forLanguage(QString::fromLatin1(language)).thanks;
            // The footer's separator and thanks line, two more feeds, then the tail.
            const QByteArray end =
                centred(PaperProfile::mm58().separatorLine, 0x00) + centred(thanks, 0x00) + QByteArray(2 + tail, '\n');
            EXPECT_TRUE(page.endsWith(end)) << language << " " << tail;
        }
    }
}

TEST(SelfTestLabel, DefaultStockGivesTheNineLinesOfTheSample)
{
    const QString expected = u"SIZE 40 mm, 30 mm\nGAP 3 mm,0\nDENSITY 8\nCLS\n"
                             u"TEXT 48,10,\"TSS24.BF2\",0,1,1,\"打印测试\"\n"
                             u"TEXT 48,50,\"TSS24.BF2\",0,1,1,\"价格:12.50/个\"\n"
                             u"TEXT 48,90,\"TSS24.BF2\",0,1,1,\"规格:500ml\"\n"
                             u"BARCODE 48,130,\"128\",70,1,0,2,2,\"6901234567892\"\n"
                             u"PRINT 1\n"_s;
    // The empty braces take the default stock, which has to be 40 x 30 mm with a 3 mm gap and
    // density 8 for this text to match.
    EXPECT_EQ(buildLabelSelfTest(u"zh"_s, LabelProfile{}), gbk(expected));
}

TEST(SelfTestLabel, EnglishSampleAndOtherStocks)
{
    const QByteArray en = buildLabelSelfTest(u"en"_s, LabelProfile{});
    EXPECT_TRUE(en.contains("0,1,1,\"Print test\"\n")) << en.toStdString();
    EXPECT_TRUE(en.contains("0,1,1,\"Price:12.50/pcs\"\n")) << en.toStdString();
    EXPECT_TRUE(en.contains("BARCODE 48,130,\"128\",70,1,0,2,2,\"6901234567892\"\n")) << en.toStdString();
    // The count is case-sensitive, so the title "Print test" does not add to it.
    EXPECT_EQ(en.count("PRINT "), 1);

    // A small stock has no specification line and a lower barcode.
    const QByteArray small = buildLabelSelfTest(u"zh"_s, LabelProfile{30, 20, 2, 10});
    EXPECT_TRUE(small.startsWith("SIZE 30 mm, 20 mm\nGAP 2 mm,0\nDENSITY 10\nCLS\n")) << small.toStdString();
    EXPECT_FALSE(small.contains(gbk(u"规格"_s)));
    // Compared with the default stock, the barcode moves from 48,130 to 24,68 and its height drops
    // from 70 to 60. The check stops before the bar widths, so it leaves them open.
    EXPECT_TRUE(small.contains("BARCODE 24,68,\"128\",60,1,0,")) << small.toStdString();
}

} // namespace
