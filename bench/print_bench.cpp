#include "core/print/receipt_template.h"
#include "shared/models/bill_models.h"

#include <benchmark/benchmark.h>

namespace {

// A goods-sale bill of 50 lines with a member, printed with every switch on and the shop QR.
PrintBillModel fiftyLineBill()
{
    JsonList goods;
    for (int i = 0; i < 50; ++i) {
        goods.append(JsonMap{{"GOODSNAME", QStringLiteral("商品名称%1号特价").arg(i)},
                             {"GOODSPRICE", 12.5 + i},
                             {"QTY", 1 + i % 3},
                             {"DISCOUNT", 0.95},
                             {"MONEY", (12.5 + i) * (1 + i % 3)}});
    }
    return PrintBillModel(JsonMap{{"COMPANYNAME", "云店"},
                                  {"SHOPNAME", "一号店"},
                                  {"BILLNO", "XS20240305001"},
                                  {"BILLDATE", "2024-03-05 09:08:07"},
                                  {"USERNAME", "收银员甲"},
                                  {"VIPID", "7"},
                                  {"VIPCODE", "V0009"},
                                  {"VIPNAME", "李四"},
                                  {"VIPMONEY", 100.5},
                                  {"CURRINTEGRAL", 880},
                                  {"GOODSQTY", 100},
                                  {"GOODSMONEY", 2000},
                                  {"PAYMONEY", 1980},
                                  {"PAYTYPENAME", "现金"},
                                  {"SHOPTEL", "0571-88888888"},
                                  {"SHOPADDRESS", "某路1号"},
                                  {"REMARK", "谢谢"},
                                  {"GOODSLIST", goods}});
}

void receiptOfFiftyLinesWithQr(benchmark::State& state)
{
    const PrintBillModel bill = fiftyLineBill();
    ReceiptOptions options;
    options.payIntegral = true;
    options.shopQr = QStringLiteral("https://shop.example/vip/join?shop=1001&code=ABCDEF");
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceipt(ReceiptMode::goodsSale, bill, options));
}
BENCHMARK(receiptOfFiftyLinesWithQr)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
