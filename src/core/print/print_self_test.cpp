/*
 * Builds the bytes of two test prints and sends neither. The receipt page runs through one
 * EscPosBuilder in print order, from title to tail feed, while the label fills a GoodsModel with
 * sample values and leaves the layout to buildGoodsLabel.
 */
#include "core/print/print_self_test.h"

#include "core/print/receipt_strings.h"

using namespace Qt::StringLiterals;

namespace {

// The printer's ASCII font is 12 dots wide.
constexpr int kAsciiDots = 12;

} // namespace

// A count of zero or less skips the loop and gives an empty string; 12 gives 123456789012.
QString selfTestRuler(int count)
{
    QString out;
    out.reserve(qMax(count, 0));
    for (int i = 1; i <= count; ++i)
        out.append(QChar(u'0' + i % 10));
    return out;
}

QStringList receiptSelfTestTextLines(const ReceiptStrings& strings, const PaperProfile& profile)
{
    // Whole characters only: 384 dots / 12 gives a ruler of 32, and a remainder is dropped.
    return {selfTestRuler(profile.dots / kAsciiDots), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, u"abcdefghijklmnopqrstuvwxyz"_s,
            u"0123456789 !\"#$%&()*+,-./"_s, strings.cjkTest};
}

QByteArray buildReceiptSelfTest(const QString& language, const PaperProfile& profile, int tailFeedLines)
{
    const ReceiptStrings& s = ReceiptStrings::forLanguage(language);
    EscPosBuilder b(profile);
    b.text(s.selfTestTitle, PosAlign::center, PosFontSize::middle);
    b.text(QString::number(profile.paperMm) + u"mm / "_s + QString::number(profile.dots) + u" dots"_s,
           PosAlign::center);
    b.separator();
    for (const QString& line : receiptSelfTestTextLines(s, profile))
        b.text(line);
    b.separator();
    b.columns4(s.testItem, {u"1.00"_s, u"2"_s, u"2.00"_s});
    b.columns5(s.testItem, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    b.footer(s.thanks);
    b.newLine();
    b.newLine();
    // Comes on top of the two fixed blank lines; zero or less adds nothing.
    for (int i = 0; i < tailFeedLines; ++i)
        b.newLine();
    return b.build();
}

QByteArray buildLabelSelfTest(const QString& language, const LabelProfile& profile)
{
    const ReceiptStrings& s = ReceiptStrings::forLanguage(language);
    JsonMap values;
    values.insert(u"NAME"_s, s.testLabelName);
    values.insert(u"PRICE"_s, 12.5);
    values.insert(u"UNITNAME"_s, s.unitPiece);
    values.insert(u"SPECS"_s, u"500ml"_s);
    values.insert(u"CODE"_s, u"6901234567892"_s);
    return buildGoodsLabel(GoodsModel(values), language, profile, 1);
}
