/*
 * Times Fmt::money on plain doubles, Json texts with two decimals and Json integers, one amount
 * per iteration, so the items per second are amounts formatted per second.
 */
#include "core/utils/fmt.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Amounts as lists and receipts show them: prices, totals, change, refunds.
const std::vector<double> kAmounts = {0.0,  1.0,  12.5,  99.99,  1234.56, 0.1 + 0.2, -45.3, 2.675,      100000.01,
                                      19.9, 0.05, 388.0, -0.001, 7.125,   5280.4,    66.66, 1999999.99, 3.3};

void moneyOfReals(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fmt::money(kAmounts[i]));
        i = (i + 1) % kAmounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(moneyOfReals);

void moneyOfServerTexts(benchmark::State& state)
{
    std::vector<Json> texts;
    // The texts are made before the timed loop, so turning 0.1 + 0.2 into "0.30" is not part of
    // the figure.
    for (double a : kAmounts)
        texts.emplace_back(QString::number(a, 'f', 2));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fmt::money(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(moneyOfServerTexts);

void moneyOfIntegers(benchmark::State& state)
{
    qint64 n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Fmt::money(Json(n)));
        // 137 shares no factor with 100000, so n takes every value from 0 to 99999 before it
        // repeats; 99873 is followed by 10.
        n = (n + 137) % 100000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(moneyOfIntegers);

} // namespace

BENCHMARK_MAIN();
