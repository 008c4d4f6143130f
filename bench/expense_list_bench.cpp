// The shop expense list's wide table holding a thousand expenses (50 pages of 20): the table
// built for one more page, and one scroll step of it.
#include "features/expense/shop_money_out_page.h"
#include "report_table_bench.h"

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using bench::kReportPageSize;

// Pages count from 1 and the row number runs on across them: page 3 holds n = 40 to 59, shown as
// RN 41 to 60, so bill ids never repeat between pages. The amounts repeat every 500 rows; n = 523
// gives 20.5 + 23 = 43.5.
Json expensePage(qint64 page)
{
    static const QStringList items = {u"房租"_s, u"水电费"_s, u"员工餐"_s, u"办公用品"_s, u"维修费"_s};
    JsonList rows;
    for (int i = 0; i < kReportPageSize; ++i) {
        const qint64 n = (page - 1) * kReportPageSize + i;
        rows.append(JsonMap{{u"RN"_s, n + 1},
                            {u"BILLID"_s, u"ZC%1"_s.arg(n)},
                            {u"SHOPID"_s, u"900101"_s},
                            {u"SHOPNAME"_s, u"演示便利店 · 中山路店"_s},
                            {u"DATESTR"_s, u"2026-12-16 09:20:00"_s},
                            {u"ITEMNAME"_s, items.at(int(n % items.size()))},
                            {u"EXPENDMONEY"_s, 20.5 + double(n % 500)},
                            {u"PAYTYPENAME"_s, n % 2 ? u"现金"_s : u"微信"_s},
                            {u"USERNAME"_s, u"店长"_s},
                            {u"EMPNAME"_s, u"李静"_s},
                            {u"REMARK"_s, n % 3 ? QString() : u"月度"_s}});
    }
    return bench::reportPageAnswer(page, rows, JsonMap{{u"SumText"_s, u"共2000000笔  合计支出:¥123456.78"_s}});
}

// The list on a wide window, its first tab filled to a thousand expenses.
struct Expenses : bench::FilledReportTab<ShopMoneyOutPage>
{
    // Hands the base the function that answers each page and the object name of the table to
    // measure.
    Expenses() : FilledReportTab(expensePage, u"shop-money-out-table"_s) {}
};

std::vector<double> buildMs, scrollMs;
// Shared by both benchmarks and required by the verdict.
bool kept = true;

void BM_BuildTheTableForOneMorePage(benchmark::State& state)
{
    // The list is filled before the timing helper runs, and each benchmark fills its own, so rows
    // appended by one do not enlarge the table of the other.
    Expenses list;
    bench::timeAppends(state, list.window, list.table, buildMs, kept, false);
}
BENCHMARK(BM_BuildTheTableForOneMorePage)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheTableOneStep(benchmark::State& state)
{
    Expenses list;
    bench::timeScrolls(state, list.window, list.table, scrollMs, kept);
}
BENCHMARK(BM_ScrollTheTableOneStep)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double b = bench::median(buildMs);
        const double s = bench::median(scrollMs);
        std::printf("expense table of %d rows, median build for one more page: %.3f ms; median scroll step: %.3f ms "
                    "(budget %.0f ms each); rows kept: %s\n",
                    bench::kReportRowsLoaded, b, s, bench::kFrameBudgetMs, kept ? "yes" : "no");
        // Running only one of the benchmarks fails, since the other's median is then 1e9.
        return b < bench::kFrameBudgetMs && s < bench::kFrameBudgetMs && kept ? 0 : 1;
    });
}
