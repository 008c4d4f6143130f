// Long answers in the lists that can receive them, under the program's own style and sheet in a
// 1366 x 768 window: a bill list (daily sales) given 100,000 rows in one answer and then paged 20 at
// a time, a wide table of 18 columns given 100,000 rows, scrolled one step right after a jump into
// its middle, and the member list paged 20 at a time a thousand times (a page must cost the same
// at the end as at the start). Each timed step is a bench::CountedStep, so bench/instructions.sh counts its
// instructions where the times swing with the machine's load.
#include "core/report/report_simple_page.h"
#include "features/reports/report_bill_lists.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_view.h"
#include "report_table_bench.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHundredThousand = 100'000;

// The process's resident memory now, in bytes.
double residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

JsonMap billRow(qint64 n)
{
    return JsonMap{{u"RN"_s, n + 1},
                   {u"BILLID"_s, u"B%1"_s.arg(n)},
                   {u"DATESTR"_s, u"2026-05-06 10:%1"_s.arg(n % 60, 2, 10, QChar(u'0'))},
                   {u"CAPTION"_s, u"零售单"_s},
                   {u"CAPTION1"_s, u"¥%1.50"_s.arg(n % 300)},
                   {u"SM"_s, u"商品 %1 件"_s.arg(n % 9 + 1)},
                   {u"CAPTION2"_s, u"¥%1.00"_s.arg(n % 500)},
                   {u"USERNAME"_s, u"收银员"_s},
                   {u"CAPTION3"_s, u"XS%1"_s.arg(n, 8, 10, QChar(u'0'))},
                   {u"REMARK"_s, n % 5 ? QString() : u"备注"_s}};
}

Json billPage(qint64 page, int rows, qint64 total)
{
    JsonList list;
    for (int i = 0; i < rows; ++i)
        list.append(billRow((page - 1) * rows + i));
    return JsonMap{{u"PageData"_s,
                    JsonMap{{u"PN"_s, page},
                            {u"PageNumber"_s, (total + rows - 1) / rows},
                            {u"PageSize"_s, rows},
                            {u"TotalNumber"_s, total},
                            {u"DataArr"_s, list}}}};
}

struct Figures
{
    double firstRowsMs = -1;
    double bytesPerRow = 0;
    int widgets = 0;
    std::vector<double> pageMs;
    double jumpMs = -1;
    std::vector<double> stepMs;
    int itemsHeld = 0;
};
Figures bill, wide, members;

PageResult<VipInfoModel> memberPage(int serial)
{
    JsonList rows;
    for (int i = 0; i < 20; ++i) {
        const int n = serial * 20 + i;
        rows.append(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                            {u"NAME"_s, u"会员 %1"_s.arg(n)},
                            {u"MOBILENODISPLAY"_s, u"138****%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                            {u"CODE"_s, u"V%1"_s.arg(n, 5, 10, QChar(u'0'))},
                            {u"MONEY"_s, (n % 7) * 12.5},
                            {u"STATUS"_s, 1}});
    }
    return PageResult<VipInfoModel>::fromData(Json(JsonMap{{u"PN"_s, serial + 1},
                                                           {u"PageNumber"_s, 1000000},
                                                           {u"PageSize"_s, 20},
                                                           {u"TotalNumber"_s, 1000000},
                                                           {u"DataArr"_s, rows}}));
}

void BM_MemberListAThousandPagesOfTwenty(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        int served = 0;
        auto* list = new PagedListController<VipInfoModel>(
            [&served](int) -> QCoro::Task<PageResult<VipInfoModel>> { co_return memberPage(served++); });
        list->setParent(&window);
        auto* view = new VipListView(
            list, [list](int index) { return new VipListCell(list->items.at(index), {}); }, nullptr);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1366, 768);
        window.show();
        list->loadData();
        FrameScheduler::settle();
        for (int page = 1; page < 1000; ++page) {
            QElapsedTimer timer;
            timer.start();
            {
                bench::CountedStep counted;
                list->loadMore();
                FrameScheduler::settle();
                window.repaint();
            }
            members.pageMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        members.widgets = int(window.findChildren<QWidget*>().size());
    }
}
BENCHMARK(BM_MemberListAThousandPagesOfTwenty)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BillListOneAnswerOfAHundredThousandRows(benchmark::State& state)
{
    const Json answer = billPage(1, kHundredThousand, kHundredThousand);
    for (auto _ : state) {
        bench::ReportBenchWindow window([&answer](qint64) { return answer; });
        const double before = residentBytes();
        const int widgetsBefore = int(QApplication::allWidgets().size());
        QElapsedTimer timer;
        timer.start();
        ReportSimplePage* page = nullptr;
        {
            bench::CountedStep counted;
            page = reportBillDetailPage(ReportBillKind::daySale, [] { return JsonMap(); });
            window.open(page);
            while (page->rows().size() < kHundredThousand && timer.elapsed() < 120'000)
                QCoreApplication::processEvents();
            FrameScheduler::settle();
            window.window.repaint();
        }
        bill.firstRowsMs = double(timer.nsecsElapsed()) / 1e6;
        bill.bytesPerRow = (residentBytes() - before) / kHundredThousand;
        bill.widgets = int(QApplication::allWidgets().size()) - widgetsBefore;
    }
}
BENCHMARK(BM_BillListOneAnswerOfAHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BillListAPageOfTwentyAfterAThousand(benchmark::State& state)
{
    bench::ReportBenchWindow window([](qint64 page) { return billPage(page, 20, 2'000'000); });
    auto* page = reportBillDetailPage(ReportBillKind::daySale, [] { return JsonMap(); });
    window.open(page);
    while (page->rows().size() < 1000)
        QCoro::waitFor(page->loadMore());
    FrameScheduler::settle();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            QCoro::waitFor(page->loadMore());
            FrameScheduler::settle();
            window.window.repaint();
        }
        bill.pageMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(BM_BillListAPageOfTwentyAfterAThousand)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_WideTableOfAHundredThousandRows(benchmark::State& state)
{
    constexpr int kColumns = 18;
    PageResult<DynamicModel> answer;
    answer.items.reserve(kHundredThousand);
    for (int i = 0; i < kHundredThousand; ++i)
        answer.items.append(DynamicModel(billRow(i)));
    answer.pageData = PageData(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, kHundredThousand}});
    for (auto _ : state) {
        QWidget window;
        window.resize(1366, 768);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* list = new PagedListController<DynamicModel>(
            [&answer](int) -> QCoro::Task<PageResult<DynamicModel>> { co_return answer; });
        list->setParent(&window);
        QList<PagedTableColumn> columns;
        for (int c = 0; c < kColumns; ++c)
            columns << PagedTableColumn{u"列 %1"_s.arg(c)};
        auto* table = PagedDataTable::of<DynamicModel>(list, columns, [](const DynamicModel& m, int i) {
            QStringList cells{QString::number(i + 1), m.str(u"DATESTR"_s), m.str(u"CAPTION"_s)};
            while (cells.size() < kColumns)
                cells << m.str(u"CAPTION3"_s);
            return cells;
        });
        column->addWidget(table);
        window.show();
        FrameScheduler::settle();
        const double before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            QCoro::waitFor(list->loadData());
            FrameScheduler::settle();
            window.repaint();
        }
        wide.firstRowsMs = double(timer.nsecsElapsed()) / 1e6;
        wide.bytesPerRow = (residentBytes() - before) / kHundredThousand;
        QScrollBar* bar = table->verticalScrollBar();
        timer.restart();
        {
            bench::CountedStep counted;
            bar->setValue(bar->maximum() / 2);
            FrameScheduler::settle();
            window.repaint();
        }
        wide.jumpMs = double(timer.nsecsElapsed()) / 1e6;
        for (int step = 0; step < 20; ++step) {
            timer.restart();
            {
                bench::CountedStep counted;
                bar->setValue(bar->value() + bar->singleStep() * 3);
                FrameScheduler::settle();
                window.repaint();
            }
            wide.stepMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        QTableWidget* grid = table->table();
        wide.itemsHeld = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            wide.itemsHeld += grid->item(r, 0) != nullptr;
    }
}
BENCHMARK(BM_WideTableOfAHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

double medianOf(const std::vector<double>& all, std::size_t from, std::size_t count)
{
    if (from >= all.size())
        return -1;
    return bench::median(
        std::vector<double>(all.begin() + long(from), all.begin() + long(std::min(all.size(), from + count))));
}

double largest(const std::vector<double>& all)
{
    return all.empty() ? -1 : *std::max_element(all.begin(), all.end());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        std::printf("bill list, 100,000 rows in one answer: first rows %.0f ms, %.0f bytes a row, %d widgets\n",
                    bill.firstRowsMs, bill.bytesPerRow, bill.widgets);
        std::printf("bill list, a page of 20 after 1,000 rows: first ten %.2f ms, last ten %.2f ms, largest %.2f ms "
                    "(budget %.0f ms)\n",
                    medianOf(bill.pageMs, 0, 10), medianOf(bill.pageMs, bill.pageMs.size() - 10, 10),
                    largest(bill.pageMs), bench::kFrameBudgetMs);
        std::printf("wide table of 18 columns, 100,000 rows: first rows %.0f ms, %.0f bytes a row, rows holding items "
                    "%d; jump to the middle %.2f ms, then a scroll step median %.2f ms, largest %.2f ms\n",
                    wide.firstRowsMs, wide.bytesPerRow, wide.itemsHeld, wide.jumpMs, bench::median(wide.stepMs),
                    largest(wide.stepMs));
        const std::size_t pages = members.pageMs.size();
        std::printf("member list, 1,000 pages of 20: a page %.2f ms (first ten) -> %.2f ms (middle ten) -> %.2f ms "
                    "(last ten), largest %.2f ms, %d widgets at 20,000 rows\n",
                    medianOf(members.pageMs, 0, 10), medianOf(members.pageMs, pages / 2, 10),
                    medianOf(members.pageMs, pages >= 10 ? pages - 10 : 0, 10), largest(members.pageMs),
                    members.widgets);
        const bool flat = medianOf(bill.pageMs, bill.pageMs.size() - 10, 10) < bench::kFrameBudgetMs;
        return flat && largest(wide.stepMs) < bench::kFrameBudgetMs ? 0 : 1;
    });
}
