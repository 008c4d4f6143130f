// The template editor counts and checks the body on every keystroke: one count and one pass of
// the content checks over a 500-character body of mixed text must stay far inside a keystroke.

#include "bench_run.h"
#include "features/sms_group/sms_group_calc.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr double kBudgetMs = 0.2;

// Chinese, Latin letters, digits, punctuation and an emoji, as campaign bodies mix them.
QString mixedBody()
{
    const QString piece = QStringLiteral("周末会员日全场8折，满100减20，新品上架 New arrivals! 😀 到店有礼；");
    QString body;
    while (body.toUcs4().size() < 500)
        body += piece;
    while (body.toUcs4().size() > 500)
        body.chop(1);
    return body;
}

std::vector<double> stepMs;

void countAndCheck(benchmark::State& state)
{
    const QString body = mixedBody();
    const QString sign = QStringLiteral("演示便利店");
    const SmsGroupRules rules;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            benchmark::DoNotOptimize(SmsGroupCalc::count(sign, body, rules.suffixText));
            benchmark::DoNotOptimize(SmsGroupCalc::issues(body, rules));
        }
        stepMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(countAndCheck);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAll(argc, argv);
    const double median = bench::median(stepMs);
    std::printf("median count and checks of a 500-character body: %.4f ms (budget %.1f ms)\n", median, kBudgetMs);
    return median < kBudgetMs ? 0 : 1;
}
