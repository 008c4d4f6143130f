/*
 * Checks receipts, mode codes, value formatting and label commands against expected bytes or text
 * put together by hand. The receipt tests share one bill and a set of options with the optional
 * lines off; each changes a copy, builds the receipt and compares it whole or looks for a run of
 * adjacent lines. Such a run is joined into one byte string before the search, so it checks order
 * and adjacency as well as content. The later tests call the mode, format and label helpers
 * directly.
 */
#include "core/print/gbk_text_encoder.h"
#include "core/print/legacy_format.h"
#include "core/print/receipt_template.h"
#include "core/print/tspl_builder.h"
#include "print_test_support.h"
#include "shared/models/bill_models.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray g(const QString& s)
{
    // Expected text goes through the same encoder as the receipt, so these comparisons check
    // layout and wording but would not notice a wrong character code.
    return GbkTextEncoder::encode(s);
}
// The lines of a receipt written out by hand: ESC a n, GS ! n, the text and its feeds.
QByteArray center(const QString& s)
{
    return bytes({27, 97, 1, 29, 33, 0}) + g(s) + "\n";
}
QByteArray big(const QString& s)
{
    return bytes({27, 97, 1, 29, 33, 0x11}) + g(s) + "\n\n";
}
QByteArray left(const QString& s)
{
    return bytes({27, 97, 0, 29, 33, 0}) + g(s) + "\n";
}
const QString kDashes58 = u"- - - - - - - - - - - - - - - -"_s;

ReceiptOptions allOff()
{
    // Paper, language and payIntegral are left at their defaults. Tests that use this with
    // kDashes58 and Chinese text therefore rely on 58 mm and Chinese being the defaults.
    ReceiptOptions o;
    o.tailFeedLines = 0;
    o.isBillNo = o.isBillDate = o.isUserName = o.isRemark = o.isShopTel = o.isShopAddress = o.isQR = false;
    o.isVipCode = o.isVipName = o.isMoney = o.isIntegral = false;
    return o;
}

JsonMap goodsSaleBill()
{
    // There is a card code, name and balance but no VIPID, so a goods sale treats this bill as
    // having no member. Numbers and numeric strings are mixed on purpose of coverage: PAYMONEY
    // "25" has to print as 25.00, just as GOODSMONEY 25 does.
    return JsonMap{
        {"COMPANYNAME", "云店"},
        {"SHOPNAME", "一号店"},
        {"BILLNO", "XS001"},
        {"BILLDATE", "2024-03-05 09:08:07"},
        {"USERNAME", "王"},
        {"GOODSQTY", 2},
        {"GOODSMONEY", 25},
        {"FAVORMONEY", 0},
        {"PAYMONEY", "25"},
        {"PAYTYPENAME", "现金"},
        {"INTEGRALMONEY", 1.5},
        {"PAYINTEGRAL", 30},
        {"GETINTEGRAL", 10.9},
        {"VIPCODE", "V9"},
        {"VIPNAME", "李"},
        {"VIPMONEY", 100.005},
        {"CURRINTEGRAL", 88},
        {"SHOPTEL", "123"},
        {"GOODSLIST",
         JsonList{JsonMap{{"GOODSNAME", "Tea"}, {"GOODSPRICE", 12.5}, {"QTY", 2}, {"DISCOUNT", 1}, {"MONEY", 25}}}}};
}

TEST(Receipt, AllSwitchesOffGoodsSaleWithoutMemberIsExactlyItsSections)
{
    // The comparison is for equality, so an extra line or section fails it as surely as a missing
    // one. Two separators stand together near the end: the first closes the payment section and
    // the second opens the footer, with no member section between them.
    const QByteArray expected = bytes({27, 64, 27, 50, 27, 77, 0}) + big(u"云店"_s) + center(u"一号店_消费小票"_s)
        + center(kDashes58) +
        // column heads: name at the margin, values at x 130, 190, 250 and 310 (= 54 + 256)
        bytes({27, 97, 0, 29, 33, 0}) + g(u"商品"_s) + bytes({27, 36, 130, 0}) + g(u"单价"_s) + bytes({27, 36, 190, 0})
        + g(u"数量"_s) + bytes({27, 36, 250, 0}) + g(u"折扣"_s) + bytes({27, 36, 54, 1}) + g(u"小计"_s) + "\n" +
        // the goods row: price in %g form, whole quantity, two-decimal discount, %g total
        bytes({27, 97, 0, 29, 33, 0}) + "Tea" + bytes({27, 36, 130, 0}) + "12.5" + bytes({27, 36, 190, 0}) + "2"
        + bytes({27, 36, 250, 0}) + "1.00" + bytes({27, 36, 54, 1}) + "25" + "\n" + center(kDashes58)
        + left(u"商品总数: 2"_s) + left(u"金额合计: 25.00"_s) + left(u"优惠金额: 0.00"_s) + left(u"应付金额: 25.00"_s)
        + left(u"支付方式: 现金"_s) + center(kDashes58) +
        // footer: separator and the thanks line, exactly two feeds, then the cut
        center(kDashes58) + center(u"谢谢惠顾，欢迎下次光临！"_s) + "\n\n" + bytes({29, 86, 66, 0});
    EXPECT_EQ(buildReceipt(ReceiptMode::goodsSale, PrintBillModel(goodsSaleBill()), allOff()), expected);
}

TEST(Receipt, MemberLinesFollowTheMemberAndThePointsSwitch)
{
    // Starts from the defaults rather than allOff(), because the bill and member lines expected
    // below need their switches on.
    ReceiptOptions o;
    o.isQR = false;
    // An absent VIPID and a null one both have to count as no member. The points lines need a
    // member and payIntegral together: the first two cases have the switch without a member, the
    // third a member without the switch.
    const struct
    {
        const char* name;
        std::optional<Json> vipId;
        bool payIntegral;
        bool points;
        bool member;
    } cases[] = {
        {"no member", std::nullopt, true, false, false},
        {"null member", Json(nullptr), true, false, false},
        {"member without points pay", Json("7"), false, false, true},
        {"member with points pay", Json("7"), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonMap bill = goodsSaleBill();
        if (c.vipId)
            bill.insert("VIPID", *c.vipId);
        o.payIntegral = c.payIntegral;
        const QByteArray out = buildReceipt(ReceiptMode::goodsSale, PrintBillModel(bill), o);
        EXPECT_EQ(out.contains(left(u"积分抵现: 1.50"_s) + left(u"消耗积分: 30"_s)), c.points);
        // GETINTEGRAL is 10.9 and has to print as 10, so points are cut to a whole number and not
        // rounded to 11.
        EXPECT_EQ(out.contains(left(u"获得积分: 10"_s)), c.member);
        // The four member lines and their closing separator stand or fall together. VIPMONEY
        // 100.005 is expected as 100.00.
        EXPECT_EQ(out.contains(left(u"会员卡号: V9"_s) + left(u"会员姓名: 李"_s) + left(u"储值余额: 100.00"_s)
                               + left(u"剩余积分: 88"_s) + center(kDashes58)),
                  c.member);
        // The bill lines do not depend on the member, so they are expected in all the cases.
        EXPECT_TRUE(out.contains(left(u"单据编号: XS001"_s) + left(u"单据日期: 2024-03-05 09:08:07"_s)
                                 + left(u"收 银 员: 王"_s)));
    }
}

TEST(Receipt, LanguageAndPaperChooseTextsAndProfile)
{
    ReceiptOptions o = allOff();
    o.language = u"en"_s;
    o.paperMm = 80;
    const QByteArray en = buildReceipt(ReceiptMode::fastSale, PrintBillModel(goodsSaleBill()), o);
    EXPECT_TRUE(en.contains(center(u"一号店_Sales Receipt"_s)));
    EXPECT_TRUE(en.contains(center(u"- - - - - - - - - - - - - - - - - - - - - - - -"_s)));
    // the quick sale prints the points earned for every bill
    EXPECT_TRUE(en.contains(left(u"Points Earned: 10"_s)));
    // The language code is matched with its case: "EN" is not "en" and falls back to Chinese. The
    // paper is still 80 mm here, but the title line has the same bytes on both papers.
    o.language = u"EN"_s;
    EXPECT_TRUE(buildReceipt(ReceiptMode::rechargeMoney, PrintBillModel(goodsSaleBill()), o)
                    .contains(center(u"一号店_充值小票"_s)));
}

TEST(Receipt, QrSectionPrintsItsCaptionEvenWithoutAnImage)
{
    ReceiptOptions o = allOff();
    o.isQR = true;
    // No shopQr is set yet, so the caption is followed by two blank feeds and the separator, with
    // no image commands.
    const QByteArray without = buildReceipt(ReceiptMode::countSale, PrintBillModel(goodsSaleBill()), o);
    EXPECT_TRUE(without.contains(center(u"扫描二维码成为会员"_s) + "\n\n" + center(kDashes58)));
    o.shopQr = u"https://shop.example/j/1"_s;
    o.tailFeedLines = 4;
    const QByteArray with = buildReceipt(ReceiptMode::countSale, PrintBillModel(goodsSaleBill()), o);
    // With a link set, one feed follows the caption, then the image begins: centring, line spacing
    // 0 so that the strips of the image join, and the ESC * bit-image command. Only the start of
    // the image is checked, not its dots.
    EXPECT_TRUE(with.contains(center(u"扫描二维码成为会员"_s) + "\n" + bytes({27, 97, 1, 27, 51, 0, 27, 42, 33})));
    // Six feeds follow the thanks line's own: the footer's fixed two and the four of
    // tailFeedLines.
    EXPECT_TRUE(with.endsWith(center(u"谢谢惠顾，欢迎下次光临！"_s) + "\n\n\n\n\n\n" + bytes({29, 86, 66, 0})));
}

TEST(Receipt, ExchangeAlwaysPrintsTheMemberSectionAndEndsTheShopWithoutSeparator)
{
    ReceiptOptions o = allOff();
    o.isMoney = true;
    o.isShopTel = true;
    // The bill has no VIPID, yet the balance is expected, unlike in a goods sale. After the phone
    // number comes a single separator, the one that opens the footer; a shop section that closed
    // itself would put two there.
    const QByteArray out = buildReceipt(ReceiptMode::exchange, PrintBillModel(goodsSaleBill()), o);
    EXPECT_TRUE(out.contains(left(u"储值余额: 100.00"_s) + center(kDashes58) + left(u"联系电话: 123"_s)
                             + center(kDashes58) + center(u"谢谢惠顾，欢迎下次光临！"_s)));
}

// Every receipt ends in one cut, after its feeds, so a printer with a cutter hands it over cut.
TEST(Receipt, EveryModeEndsWithOneCut)
{
    const QByteArray cut = bytes({29, 86, 66, 0});
    // Going through values() means a mode added to that list is tested without a change here. The
    // count of one also rules out a cut in the middle of a receipt.
    for (const ReceiptMode mode : ReceiptMode::values()) {
        SCOPED_TRACE(mode.code());
        const QByteArray out = buildReceipt(mode, PrintBillModel(goodsSaleBill()), ReceiptOptions());
        EXPECT_TRUE(out.endsWith(QByteArray("\n") + cut));
        EXPECT_EQ(out.count(cut), 1);
    }
}

// The amount paid of a top-up, from its bill, in each top-up receipt (a card top-up's is ADDSUMMONEY).
TEST(Receipt, TopUpsPrintTheAmountPaid)
{
    // ADDMONEY and ADDSUMMONEY hold the same 300, so one bill serves the three modes; what differs
    // between them is the caption before 300.00.
    const PrintBillModel bill(JsonMap{{"ADDMONEY", 300}, {"GIFTMONEY", 0}, {"ADDSUMMONEY", 300}, {"ADDQTY", 10}});
    const struct
    {
        ReceiptMode mode;
        QString line;
    } cases[] = {
        {ReceiptMode::rechargeMoney, u"充值合计: 300.00"_s},
        {ReceiptMode::rechargeCount, u"充值金额: 300.00"_s},
        {ReceiptMode::rechargeTime, u"支付金额: 300.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.code());
        EXPECT_TRUE(buildReceipt(c.mode, bill, allOff()).contains(left(c.line)));
    }
}

TEST(ReceiptMode, CodesAndBillQueries)
{
    // Modes 3 and 4 share one query and modes 5 to 7 another, so a query code does not identify a
    // mode. The numeric code does, and it has to equal the mode's index.
    const std::pair<int, const char*> cases[] = {{0, "210020533_v1"}, {1, "210020530_v1"}, {2, "210020531_v1"},
                                                 {3, "210020532_v1"}, {4, "210020532_v1"}, {5, "210020150_v1"},
                                                 {6, "210020150_v1"}, {7, "210020150_v1"}};
    for (const auto& [code, query] : cases) {
        const auto mode = ReceiptMode::fromCode(code);
        // fromCode gives an optional, so it is checked before the lines below dereference it. The
        // codes just outside the range, 8 and -1, have to give an empty one.
        ASSERT_TRUE(mode) << code;
        EXPECT_EQ(mode->interfaceCode(), query);
        EXPECT_EQ(mode->index(), code);
    }
    EXPECT_FALSE(ReceiptMode::fromCode(8));
    EXPECT_FALSE(ReceiptMode::fromCode(-1));
}

TEST(LegacyFormat, TextAndDateHelpers)
{
    EXPECT_TRUE(LegacyFormat::blank(u"  \t "_s));
    EXPECT_FALSE(LegacyFormat::blank(u" a "_s));
    EXPECT_EQ(LegacyFormat::s(Json(12.0)), "12");
    EXPECT_EQ(LegacyFormat::s(Json()), "");
    EXPECT_EQ(LegacyFormat::s(Json(true)), "1");
    // The time is built in local time, so the helpers have to convert back in local time. Read as
    // UTC, 23:30 would already be March 6 in a zone west of Greenwich. The same number is also
    // accepted as a string of digits.
    const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(23, 30)).toMSecsSinceEpoch();
    EXPECT_EQ(LegacyFormat::d(Json(ms)), "2024-03-05");
    EXPECT_EQ(LegacyFormat::d(Json(QString::number(ms))), "2024-03-05");
    EXPECT_EQ(LegacyFormat::d(Json("2024-03-05 09:08:07")), "2024-03-05");
    EXPECT_EQ(LegacyFormat::dt(Json("2024-03-05 09:08:07")), "2024-03-05 09:08:07");
    // Null, empty, unreadable and far out-of-range values have to give an empty text rather than a
    // made-up date.
    for (const Json& none : {Json(), Json(""), Json("not a date"), Json(1e300)})
        EXPECT_EQ(LegacyFormat::dt(none), "") << none.encodeText().toStdString();
}

TEST(Tspl, SampleLabelLinesAreExactAndGbkEncoded)
{
    TsplBuilder b;
    // The arguments run density, gap, size, while the commands come out as SIZE, GAP, DENSITY.
    b.setup(8, u"3 mm,0"_s, u"40 mm, 30 mm"_s);
    b.text(48, 10, u"打印测试"_s);
    b.text(48, 50, u"价格:12.50/个"_s);
    b.text(48, 90, u"规格:500ml"_s);
    // The 70 and the two 2s are passed on to the command; the 1,0 between them is added by the
    // builder.
    b.barcode128(48, 130, u"6901234567892"_s, 70, 2, 2);
    b.printCopies(1);
    const QString lines = u"SIZE 40 mm, 30 mm\nGAP 3 mm,0\nDENSITY 8\nCLS\n"
                          u"TEXT 48,10,\"TSS24.BF2\",0,1,1,\"打印测试\"\n"
                          u"TEXT 48,50,\"TSS24.BF2\",0,1,1,\"价格:12.50/个\"\n"
                          u"TEXT 48,90,\"TSS24.BF2\",0,1,1,\"规格:500ml\"\n"
                          u"BARCODE 48,130,\"128\",70,1,0,2,2,\"6901234567892\"\n"
                          u"PRINT 1\n"_s;
    EXPECT_EQ(b.build(), g(lines));
    // This check uses raw bytes, as both sides of the comparison above go through the same
    // encoder.
    EXPECT_TRUE(b.build().contains(bytes({0xB4, 0xF2, 0xD3, 0xA1}))); // 打印 in GBK
}

TEST(Tspl, EscapingKeepsTheQuotedStringAndTheLineWhole)
{
    // A bare quote would end the string early and a line break would end the command. CR and LF
    // each become one space, so "\r\n" gives two, and the other control characters tried here
    // become "?".
    const std::pair<QString, QString> cases[] = {
        {u"a\"b"_s, u"a\\[\"]b"_s},
        {u"x\r\ny"_s, u"x  y"_s},
        {u"\x1B!\x7F\t"_s, u"?!??"_s},
        {u"😀名"_s, u"😀名"_s}, // left for the encoder, which writes "?"
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TsplBuilder::escape(in), out) << in.toStdString();
    TsplBuilder b;
    // Escaping and encoding together: the quote is escaped, the line feed becomes a space, and the
    // emoji, two UTF-16 units, comes out as a single "?".
    b.text(1, 2, u"A\"\n😀"_s);
    EXPECT_EQ(b.build(), "TEXT 1,2,\"TSS24.BF2\",0,1,1,\"A\\[\"] ?\"\n");
}

} // namespace
