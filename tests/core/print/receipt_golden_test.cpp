/*
 * Builds the goods-sale receipt from one JSON bill for each mix of paper, language and switch set,
 * 2 x 2 x 2 = 8 receipts, and holds each against its own stored file. The bill is read once and
 * shared, while the options are made afresh for each receipt. In update mode the bytes are written
 * and not compared, so such a run proves nothing about the layout.
 */
#include "core/print/receipt_template.h"
#include "print_test_support.h"
#include "shared/models/bill_models.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// Whole receipts of one goods-sale bill, byte for byte. The files were produced by this code,
// read back line by line against the receipt layout, and are now fixed: a change to any byte of
// a receipt has to be made on purpose. TESSARO_UPDATE_GOLDEN=1 writes them anew.
namespace {

const QString kDir = QStringLiteral(TESSARO_FIXTURES_DIR "/print/");

PrintBillModel billFixture()
{
    QFile f(kDir + u"goods_sale_bill.json"_s);
    // ADD_FAILURE marks the test failed but lets the function go on, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing bill fixture";
    return PrintBillModel(Json::parse(QString::fromUtf8(f.readAll())));
}

ReceiptOptions switches(bool on, int paperMm, const char* language)
{
    ReceiptOptions o;
    o.paperMm = paperMm;
    o.language = QString::fromLatin1(language);
    if (on) {
        o.payIntegral = true;
        o.header = u"云店连锁·会员店"_s;
        o.footer = u"Thank you · 欢迎再来"_s;
        o.shopQr = u"https://shop.example/vip/join?shop=1001"_s;
        return o;
    }
    // Switches not named in a branch keep the defaults of ReceiptOptions, so changing a default
    // can change these receipts too.
    o.tailFeedLines = 0;
    o.isBillNo = o.isBillDate = o.isUserName = o.isRemark = o.isShopTel = o.isShopAddress = o.isQR = false;
    o.isVipCode = o.isVipName = o.isMoney = o.isIntegral = false;
    return o;
}

TEST(ReceiptGolden, GoodsSaleBillOnBothPapersInBothLanguages)
{
    const PrintBillModel bill = billFixture();
    const bool update = qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN");
    for (int paper : {58, 80}) {
        for (const char* language : {"zh", "en"}) {
            for (bool on : {true, false}) {
                // For 58, "zh" and on, this gives receipt_goods_sale_58_zh_on.bin.
                const QString name = u"receipt_goods_sale_%1_%2_%3.bin"_s.arg(paper).arg(QLatin1String(language),
                                                                                         on ? u"on"_s : u"off"_s);
                SCOPED_TRACE(name.toStdString());
                const QByteArray bytes = buildReceipt(ReceiptMode::goodsSale, bill, switches(on, paper, language));
                QFile file(kDir + name);
                if (update) {
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(bytes);
                    continue;
                }
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run with TESSARO_UPDATE_GOLDEN=1 once";
                const QByteArray golden = file.readAll();
                // Sizes are compared first, so the loop below can index both arrays by one
                // counter. A failed ASSERT leaves the whole test, so later combinations are not
                // reached.
                ASSERT_EQ(bytes.size(), golden.size());
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    ASSERT_EQ(quint8(bytes[i]), quint8(golden[i])) << "first difference at byte " << i;
            }
        }
    }
}

} // namespace
