// The balance inquiry's 18-column table holding a thousand members (50 pages of 20), and the sales
// analysis's 7-column table of a thousand items with their pictures: appending one more page, and
// one scroll step of each table.
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/spxsfx_report_page.h"
#include "report_table_bench.h"

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using bench::kReportPageSize;
using bench::kReportRowsLoaded;

// Answers one page of members. Pages count from 1 and members from 0, so with 20 rows a page, page
// 2 holds members 20 to 39 and no member appears twice.
Json memberPage(qint64 page)
{
    JsonList rows;
    for (int i = 0; i < kReportPageSize; ++i) {
        const qint64 n = (page - 1) * kReportPageSize + i;
        // Some cells vary with n so that rows differ: VIPFLAG is empty when n is a multiple of
        // three, OWEMONEY cycles from 0 to 6, and LASTTIME goes back by 3,600,000 ms, one hour,
        // per member.
        rows.append(JsonMap{{u"ID"_s, QString::number(n)},
                            {u"NAME"_s, u"会员 %1"_s.arg(n)},
                            {u"CODE"_s, u"V%1"_s.arg(n, 6, 10, QChar(u'0'))},
                            {u"VIPFLAG"_s, n % 3 ? u"金卡"_s : u""_s},
                            {u"MOBILENO"_s, u"1380000%1"_s.arg(n, 4, 10, QChar(u'0'))},
                            {u"LASTMODE"_s, u"消费"_s},
                            {u"LASTTIME"_s, qint64(1796472000000) - n * 3600000},
                            {u"OWEMONEY"_s, double(n % 7)},
                            {u"ADDMONEY"_s, 1000.5 + n},
                            {u"GIFTMONEY"_s, 50.25},
                            {u"CHANGEMONEY"_s, 0},
                            {u"PAYCOUNT"_s, n % 40},
                            {u"PAYMONEY"_s, 123456.78},
                            {u"MONEY"_s, 99.9 + n},
                            {u"CHANGECOUNT"_s, 1},
                            {u"GETINTEGRAL"_s, 1200},
                            {u"CHANGEINTEGRAL"_s, 0},
                            {u"EXCHANGECOUNT"_s, 2},
                            {u"EXCHANGEINTEGRAL"_s, 300},
                            {u"INTEGRAL"_s, 900}});
    }
    // The totals are the same whichever page is asked for.
    return bench::reportPageAnswer(
        page, rows, JsonMap{{u"TotalMoney"_s, 1234567.89}, {u"TotalIntegral"_s, 900000}, {u"TotalOweMoney"_s, 3000}});
}

Json itemPage(qint64 page)
{
    JsonList rows;
    for (int i = 0; i < kReportPageSize; ++i) {
        const qint64 n = (page - 1) * kReportPageSize + i;
        // The cells mix kinds of value. Item 11 has GOODSMODE 1, since 11 % 4 is 3, and IMAGECOUNT
        // 2; as 11 % 6 is 5, its purchase price and gross profit are the text *** instead of
        // numbers. Wrapping both branches in Json gives the conditional a single type.
        rows.append(JsonMap{{u"GOODSID"_s, u"G%1"_s.arg(n)},
                            {u"GOODSNAME"_s, u"商品 %1"_s.arg(n)},
                            {u"GOODSCODE"_s, u"C%1"_s.arg(n, 6, 10, QChar(u'0'))},
                            {u"GOODSMODE"_s, n % 4 == 3 ? 1 : 0},
                            {u"SALEMONEY"_s, 1234.5 + n},
                            {u"DETAILPRICE"_s, 61.73},
                            {u"PRICE"_s, 80},
                            {u"PURPRICE"_s, n % 6 == 5 ? Json(u"***"_s) : Json(45.5)},
                            {u"GROSSPROFITMONEY"_s, n % 6 == 5 ? Json(u"***"_s) : Json(300.25)},
                            {u"DETAILQTY"_s, 20},
                            {u"IMAGECOUNT"_s, n % 3}});
    }
    return bench::reportPageAnswer(
        page, rows,
        JsonMap{{u"GrossProfitData"_s,
                 JsonMap{{u"SALEQTY"_s, 20000}, {u"SALEMONEY"_s, 1734000.5}, {u"GROSSPROFITMONEY"_s, 300250}}}});
}

// The balance inquiry on a wide window, filled to a thousand members; its rows are cut back to the
// thousand before each timed append, so every sample adds the same page.
struct Shop
{
    bench::ReportBenchWindow window{memberPage};
    HYYECXReportPage* page = new HYYECXReportPage;
    // Holds the operations the shared timing helpers need for this table: append a page, count the
    // rows, find the table widget, cut the rows back.
    bench::BenchedTable table;

    Shop()
    {
        window.open(page);
        auto* list = page->list();
        // The lambdas keep the list pointer, and one keeps this, so a Shop must stay where it was
        // constructed and its page must outlive the table's use.
        table = {[list] {
                     const int before = list->itemCount();
                     // waitFor blocks until the load has finished, so the count below already
                     // includes the new rows. Success means exactly one page was added, for
                     // example 1000 to 1020; a short or empty answer gives false.
                     QCoro::waitFor(list->loadMore());
                     FrameScheduler::settle();
                     return list->itemCount() == before + kReportPageSize;
                 },
                 [list] { return qsizetype(list->itemCount()); }, [this] { return page->findChild<PagedDataTable*>(); },
                 [list] {
                     // Nothing to cut while the table is still at or below the thousand, so
                     // filling is not disturbed.
                     if (list->items.size() <= kReportRowsLoaded)
                         return;
                     // Drops the tail and keeps the first thousand. Changing the items directly
                     // tells nobody, hence the notify that follows.
                     list->items.resize(kReportRowsLoaded);
                     list->notify();
                     FrameScheduler::settle();
                     // Objects given to deleteLater normally wait for the event loop. Deleting
                     // them here keeps that work out of the next sample.
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 }};
        // Filling comes last, because it needs the page open and the operations above in place.
        table.fill();
    }
};

// The sales analysis on a wide window, its first tab filled to a thousand items. Its tab keeps one
// list for its life, so each sample appends a further page of the same load.
struct Sales : bench::FilledReportTab<SPXSFXReportPage>
{
    // The object name picks the table to be measured on the page.
    Sales() : FilledReportTab(itemPage, u"spxsfx-table"_s) {}
};

// The samples live outside the benchmarks because the closing lambda in main takes their medians
// after the fixtures are gone.
std::vector<double> appendMs, scrollMs, salesAppendMs, salesScrollMs;
bool kept = true;

void BM_AppendAPageToAThousandMembers(benchmark::State& state)
{
    Shop shop;
    // The last argument is true here and false for the sold items: the member list is cut back
    // between samples, while the sales list grows by a page with each one.
    bench::timeAppends(state, shop.window, shop.table, appendMs, kept, true);
}
BENCHMARK(BM_AppendAPageToAThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheMemberTableOneStep(benchmark::State& state)
{
    // A fresh Shop is built, so scrolling does not depend on what the append benchmark left
    // behind.
    Shop shop;
    bench::timeScrolls(state, shop.window, shop.table, scrollMs, kept);
}
BENCHMARK(BM_ScrollTheMemberTableOneStep)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_AppendAPageToAThousandSoldItems(benchmark::State& state)
{
    Sales sales;
    bench::timeAppends(state, sales.window, sales.table, salesAppendMs, kept, false);
}
BENCHMARK(BM_AppendAPageToAThousandSoldItems)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheSoldItemsOneStep(benchmark::State& state)
{
    Sales sales;
    bench::timeScrolls(state, sales.window, sales.table, salesScrollMs, kept);
}
BENCHMARK(BM_ScrollTheSoldItemsOneStep)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        // The medians can be taken only after the benchmarks have run, since until then the
        // vectors are empty.
        const double a = bench::median(appendMs);
        const double s = bench::median(scrollMs);
        const double sa = bench::median(salesAppendMs);
        const double ss = bench::median(salesScrollMs);
        std::printf(
            "balance inquiry table of %d members, median append of a page: %.3f ms; median scroll step: %.3f ms; "
            "sales analysis table of %d items, median append of a page: %.3f ms; median scroll step: %.3f ms "
            "(budget %.0f ms each); rows kept: %s\n",
            kReportRowsLoaded, a, s, kReportRowsLoaded, sa, ss, bench::kFrameBudgetMs, kept ? "yes" : "no");
        const double b = bench::kFrameBudgetMs;
        // The whole && chain is the condition: 0 needs four medians below the budget and the rows
        // kept, so one slow table is enough for 1.
        return a < b && s < b && sa < b && ss < b && kept ? 0 : 1;
    });
}
