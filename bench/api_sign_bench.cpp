/*
 * Times ApiSign::sign on its own: the parameters and the secret are built once before the loop, so
 * no map building enters the measurement, and DoNotOptimize keeps the otherwise unused signature
 * from being optimized away.
 */
#include "core/net/api_sign.h"

#include <benchmark/benchmark.h>

// Signing a typical list request of twenty parameters of mixed kinds.
static void BM_ApiSignTwentyParameters(benchmark::State& state)
{
    JsonMap params;
    for (int i = 0; i < 20; ++i) {
        // Keys count down from Param19 to Param0, so they are inserted against their numeric
        // order.
        const QString key = QStringLiteral("Param%1").arg(19 - i);
        switch (i % 4) {
        case 0:
            params.insert(key, QStringLiteral("value-%1").arg(i));
            break;
        case 1:
            params.insert(key, i * 1000);
            break;
        case 2:
            params.insert(key, i + 0.25);
            break;
        default:
            params.insert(key, i % 2 == 0);
            break;
        }
    }
    const QString secret = QStringLiteral("fedcba9876543210fedcba9876543210");
    for (auto _ : state)
        benchmark::DoNotOptimize(ApiSign::sign(params, secret));
}
BENCHMARK(BM_ApiSignTwentyParameters);

BENCHMARK_MAIN();
