/*
 * Times the two halves of using a server answer of a thousand rows: parsing its text into a Json
 * tree, and reading typed fields from a tree parsed beforehand.
 */
#include "core/model/json_model.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray thousandRows()
{
    QByteArray text = "{\"success\":1,\"data\":{\"DataArr\":[";
    for (int i = 0; i < 1000; ++i) {
        if (i)
            text += ',';
        // Field types are mixed on purpose of the reads: PRICE and ISDEL are quoted texts, ID and
        // STOCK plain numbers. Row 2 has PRICE "2.5" and STOCK 2.5. The highest price, 1248.75,
        // fits the six significant digits that number() keeps by default.
        text += QByteArray("{\"ID\":") + QByteArray::number(i) + ",\"NAME\":\"商品" + QByteArray::number(i)
            + "\",\"PRICE\":\"" + QByteArray::number(i * 1.25) + "\",\"STOCK\":" + QByteArray::number(i % 7)
            + ".5,\"ISDEL\":\"0\",\"CREATETIME\":1717171717000}";
    }
    text += "]}}";
    return text;
}

class Row : public JsonModel
{
public:
    using JsonModel::JsonModel;
    qint64 ID() const { return integer(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    double STOCK() const { return dbl(u"STOCK"_s); }
    bool ISDEL() const { return boolean(u"ISDEL"_s); }
};

void BM_DecodeThousandRows(benchmark::State& state)
{
    const QByteArray text = thousandRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(QByteArrayView(text)));
}
BENCHMARK(BM_DecodeThousandRows)->Unit(benchmark::kMicrosecond);

void BM_ReadThousandRows(benchmark::State& state)
{
    const auto answer = Json::parse(QByteArrayView(thousandRows()));
    const Json rows = answer->mapValue().value(u"data"_s).mapValue().value(u"DataArr"_s);
    for (auto _ : state) {
        double sum = 0;
        // Making the list of Row objects is timed along with the reads. Every field goes into the
        // sum, so none of the reads can be dropped as unused.
        for (const Row& r : J::list<Row>(rows))
            sum += r.ID() + r.PRICE() + r.STOCK() + r.ISDEL() + r.NAME().size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadThousandRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
