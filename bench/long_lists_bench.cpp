// The seven lists that can receive an unbounded answer, each the real page in a 1366 x 768 window
// under the program's own style and sheet, against a loopback server on a thread of its own (its
// answers built before the timed steps): 100,000 rows in one answer (first rows, the largest stall
// a 10 ms timer saw, heap a loaded row), 1,000 pages of 20 (the main thread's processor time a page
// at the first ten, the middle and the last ten, once the page has come in) and a scroll step
// right after a jump into the middle (the longest turn of the event loop a step takes: what a
// frame waits for; "jump all" adds up its turns; the jump comes once the page's zoom has ended).
// Under each list it prints where the first rows' wall time went (the server, the transfer, the
// parse and the records on the readers' pool, the window's thread), the jump's longest turn as
// processor time, waits and page faults of the window's thread, and BM_ReadAnswer times the
// long answer's parse alone. Each timed step is a bench::CountedStep, so bench/instructions.sh
// counts its instructions (e.g. `bench/instructions.sh long_lists_bench 'BM_FirstRows/bill'`; with
// LONG_LISTS_COUNT=first only the first rows are counted, not the jump and the scroll steps after
// them; with LONG_LISTS_COUNT=steps only the jump and the steps, with LONG_LISTS_COUNT=jump only the jump). The readers' pool is counted with
// callgrind's --collect-atstart=yes --separate-threads=yes on one list, its threads' files summed.
#include "bench_run.h"
#include "bench_window.h"
#include "core/app/app_navigator.h"
#include "core/net/answer_parse.h"
#include "core/report/report_chart_page.h"
#include "core/report/report_simple_page.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view.h"
#include "features/account/account_page.h"
#include "features/account/account_requests.h"
#include "features/goods/goods_page.h"
#include "features/goods/goods_requests.h"
#include "features/reports/hycztj_report_page.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/report_bill_lists.h"
#include "features/reports/reports_requests.h"
#include "features/vip/vip_info_page.h"
#include "features/vip/vip_requests.h"
#include "frame_probe.h"
#include "shared/models/login_model.h"
#include "shared/widgets/goods_requests.h"
#include "thread_cpu_clock.h"
#include "threaded_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHundredThousand = 100'000;
constexpr int kPageRows = 20;
constexpr int kPages = 1000;

// The heap in use now, in bytes.
double heapBytes()
{
    return double(mallinfo2().uordblks);
}

JsonMap pageData(qint64 page, const JsonList& rows, qint64 total, int pageSize)
{
    return JsonMap{{u"PN"_s, page},
                   {u"PageNumber"_s, (total + pageSize - 1) / pageSize},
                   {u"PageSize"_s, pageSize},
                   {u"TotalNumber"_s, total},
                   {u"DataArr"_s, rows}};
}

// ---- the rows of each list, as the server sends them --------------------------------------------

Json memberRow(qint64 n)
{
    return JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                   {u"NAME"_s, u"会员 %1"_s.arg(n)},
                   {u"MOBILENODISPLAY"_s, u"138****%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                   {u"CODE"_s, u"V%1"_s.arg(n, 6, 10, QChar(u'0'))},
                   {u"MONEY"_s, double(n % 7) * 12.5},
                   {u"INTEGRAL"_s, n % 3 ? 0 : n},
                   {u"STATUS"_s, n % 13 ? 1 : 2}};
}

Json goodsRow(qint64 n)
{
    return benchGoodsRow(n);
}

Json balanceRow(qint64 n)
{
    return JsonMap{{u"ID"_s, QString::number(n)},
                   {u"NAME"_s, u"会员 %1"_s.arg(n)},
                   {u"CODE"_s, u"V%1"_s.arg(n, 6, 10, QChar(u'0'))},
                   {u"VIPFLAG"_s, n % 3 ? u"金卡"_s : u""_s},
                   {u"MOBILENO"_s, u"1380000%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                   {u"LASTMODE"_s, u"消费"_s},
                   {u"LASTTIME"_s, qint64(1796472000000) - n * 3600000},
                   {u"OWEMONEY"_s, double(n % 7)},
                   {u"ADDMONEY"_s, 1000.5 + double(n)},
                   {u"GIFTMONEY"_s, 50.25},
                   {u"PAYCOUNT"_s, n % 40},
                   {u"PAYMONEY"_s, 123456.78},
                   {u"MONEY"_s, 99.9 + double(n)},
                   {u"GETINTEGRAL"_s, 1200},
                   {u"INTEGRAL"_s, 900}};
}

Json billRow(qint64 n)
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

Json accountRow(qint64 n)
{
    return JsonMap{{u"PAYTYPEID"_s, QString::number(n + 1)},
                   {u"PAYTYPENAME"_s, u"账户 %1"_s.arg(n)},
                   {u"FIRSTMONEY"_s, double(n % 100)},
                   {u"CURMONEY"_s, double(n % 997) - 20}};
}

Json rechargeRow(qint64 n)
{
    return JsonMap{{u"BILLID"_s, u"C%1"_s.arg(n)},
                   {u"VIPNAME"_s, u"会员 %1"_s.arg(n)},
                   {u"VIPCODE"_s, u"V%1"_s.arg(n)},
                   {u"GETINTEGRAL"_s, double(n % 40)},
                   {u"ADDMONEY"_s, 100 + n % 900}};
}

Json billLine(qint64 n)
{
    return JsonMap{{u"GOODSNAME"_s, u"商品 %1"_s.arg(n)},
                   {u"PRICE"_s, 10 + n % 40},
                   {u"PAYPRICE"_s, 8 + n % 40},
                   {u"QTY"_s, 1 + n % 3},
                   {u"DISCOUNT"_s, 0.85}};
}

// ---- the lists ----------------------------------------------------------------------------------

// One list: its request, the answer of a page of `rows` rows out of `total`, the page, how many
// rows it holds, and (for a paged list) how it asks for one more page.
struct ListCase
{
    const char* key;
    const char* title;
    QString code;
    std::function<Json(qint64 page, int rows, qint64 total)> answer;
    std::function<AppPage*()> make;
    std::function<qsizetype(AppPage*)> held;
    std::function<QCoro::Task<void>(AppPage*)> more = {};
    // What else the page asks before its list (the goods page's types).
    std::function<void(bench::ThreadedServer&)> alsoServe = {};
};

template <class RowOf> JsonList rowsOf(qint64 page, int rows, qint64 total, RowOf rowOf)
{
    JsonList list;
    for (qint64 n = (page - 1) * rows; n < std::min(total, page * rows); ++n)
        list.append(rowOf(n));
    return list;
}

qsizetype notifierCount(AppPage* page)
{
    auto* list = page->findChild<PagedListNotifier*>();
    return list ? list->itemCount() : -1;
}

QCoro::Task<void> notifierMore(AppPage* page)
{
    if (auto* list = page->findChild<PagedListNotifier*>())
        co_await list->loadMore();
}

ReportTab* chartTab(AppPage* page)
{
    return static_cast<ReportChartPage*>(page)->tab(0);
}

QList<QWidget*> billLines(AppPage* page)
{
    return page->findChildren<QWidget*>(u"bill-line"_s);
}

const std::vector<ListCase>& cases()
{
    static const std::vector<ListCase> all{
        {"member", "member management", VipRequests::kVipListCode,
         [](qint64 p, int n, qint64 t) {
             JsonMap data = pageData(p, rowsOf(p, n, t, memberRow), t, n);
             data.insert(u"VipCount"_s, t);
             return Json(data);
         },
         [] { return static_cast<AppPage*>(new VipInfoPage); }, notifierCount, notifierMore},
        {"goods", "goods management", GoodsCatalogRequests::kGoodsListCode,
         [](qint64 p, int n, qint64 t) {
             JsonMap data = pageData(p, rowsOf(p, n, t, goodsRow), t, n);
             data.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 123456}});
             return Json(data);
         },
         [] { return static_cast<AppPage*>(new GoodsPage); }, notifierCount, notifierMore,
         [](bench::ThreadedServer& server) {
             server.serve(GoodsRequests::kGoodsTypesCode, [](qint64 page) {
                 JsonList types;
                 if (page == 1)
                     types.append(JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"FULLNAME"_s, u"饮料"_s}});
                 return Json(pageData(page, types, 1, 20));
             });
         }},
        {"balance", "balance inquiry", ReportsRequests::kBalanceInquiryCode,
         [](qint64 p, int n, qint64 t) {
             return Json(JsonMap{{u"PageData"_s, pageData(p, rowsOf(p, n, t, balanceRow), t, n)},
                                 {u"TotalMoney"_s, 1234567.89},
                                 {u"TotalIntegral"_s, 900000},
                                 {u"TotalOweMoney"_s, 3000}});
         },
         [] { return static_cast<AppPage*>(new HYYECXReportPage); }, notifierCount, notifierMore},
        {"bill", "bill list (daily sales)", ReportBill::code(ReportBillKind::daySale),
         [](qint64 p, int n, qint64 t) {
             return Json(JsonMap{{u"PageData"_s, pageData(p, rowsOf(p, n, t, billRow), t, n)}});
         },
         [] { return static_cast<AppPage*>(reportBillDetailPage(ReportBillKind::daySale, [] { return JsonMap(); })); },
         [](AppPage* page) { return static_cast<ReportSimplePage*>(page)->rows().size(); },
         [](AppPage* page) -> QCoro::Task<void> { co_await static_cast<ReportSimplePage*>(page)->loadMore(); }},
        {"accounts", "funding accounts", AccountRequests::kBalancesCode,
         [](qint64, int, qint64 t) {
             return Json(JsonMap{{u"List"_s, rowsOf(1, int(t), t, accountRow)}});
         },
         [] { return static_cast<AppPage*>(new AccountPage); },
         [](AppPage* page) { return static_cast<AccountPage*>(page)->rows().size(); }},
        {"recharge", "recharge report (chart and table)", ReportsRequests::kRechargesCode,
         [](qint64 p, int n, qint64 t) {
             JsonList sums;
             // A point a day, as many as the rows.
             const QDate first(2000, 1, 1);
             for (qint64 d = 0; d < t && p == 1; ++d)
                 sums.append(JsonMap{{u"DATESTR"_s, first.addDays(d).toString(Qt::ISODate)}, {u"ADDMONEY"_s, d % 500}});
             return Json(
                 JsonMap{{u"PageData"_s, pageData(p, rowsOf(p, n, t, rechargeRow), t, n)}, {u"SumList"_s, sums}});
         },
         [] { return static_cast<AppPage*>(new HYCZTJReportPage); },
         [](AppPage* page) { return chartTab(page) ? chartTab(page)->rows().size() : -1; },
         [](AppPage* page) -> QCoro::Task<void> {
             if (ReportTab* tab = chartTab(page))
                 co_await tab->loadMore();
         }},
        {"detail", "bill detail (lines)", BillInfoPage::kLoadCode,
         [](qint64, int, qint64 t) {
             JsonMap bill{{u"BILLID"_s, u"B7"_s},
                          {u"BILLNO"_s, u"XS001"_s},
                          {u"BILLTYPE"_s, 1},
                          {u"BILLTYPENAME"_s, u"商品消费"_s},
                          {u"PAYTYPENAME"_s, u"现金"_s},
                          {u"PAYMONEY"_s, 8.0},
                          {u"USERNAME"_s, u"管理员"_s},
                          {u"ISCANCEL"_s, false}};
             bill.insert(u"GoodsList"_s, rowsOf(1, int(t), t, billLine));
             return Json(JsonMap{{u"obj"_s, bill}});
         },
         [] { return static_cast<AppPage*>(new BillInfoPage(0, u"B7"_s)); },
         // Lines shown: the page builds only those near the view.
         [](AppPage* page) { return billLines(page).isEmpty() ? 0 : qsizetype(kHundredThousand); }},
    };
    return all;
}

// Signed in as an administrator of one shop, whose requests go to the threaded server.
class ListWindow : public BenchWindow
{
public:
    ListWindow()
        : BenchWindow(JsonMap{{u"UserID"_s, u"u-7"_s},
                              {u"CompanyID"_s, u"c-77"_s},
                              {u"ShopID"_s, u"900101"_s},
                              {u"ShopName"_s, u"一号店"_s},
                              {u"IsAdmin"_s, true},
                              {u"CompanyConfig"_s, JsonMap()}})
    {}
};

// The page's longest vertical scroll bar: the one its rows scroll with.
QScrollBar* rowsBar(AppPage* page)
{
    if (auto* table = page->findChild<PagedDataTable*>())
        return table->scrollsRows() ? table->table()->verticalScrollBar() : table->verticalScrollBar();
    QScrollBar* best = nullptr;
    for (QScrollBar* bar : page->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical && (!best || bar->maximum() > best->maximum()))
            best = bar;
    return best;
}

// Turns the event loop until `done` or the bound; false on the bound. It sleeps while nothing is
// due (a short timer wakes it to look again): a spinning wait counted the time the server's and the
// parser's threads took as the window's processor time, and under callgrind as its instructions,
// more or fewer with every run.
bool turnUntil(const std::function<bool()>& done, int boundMs = 120'000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// FrameScheduler::settle with each of its rounds timed, `step` run at the start of the first. A
// round is one turn of the event loop, which is what a frame waits for: a step that leaves work to
// later turns (a list building the rows beyond the view a run a turn) keeps each frame short, and
// its longest turn is what the user can see stall. The turns paint what the step changed, as the
// window's own updates ask.
// Beside each turn's wall time, the window's thread's processor time and how often it gave the
// processor up to wait (a lock, the system's memory, a sleep): a turn much longer than its processor
// time waited for something, or for a machine too busy to run it.
struct ThreadUse
{
    double cpuMs = 0;
    double systemMs = 0; // of it in the system's own code (page faults, memory handed back)
    long waits = 0;
    long faults = 0; // pages the system had to give the thread

    static ThreadUse now()
    {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return {double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
                double(use.ru_stime.tv_sec) * 1e3 + double(use.ru_stime.tv_usec) / 1e3, use.ru_nvcsw, use.ru_minflt};
    }
    ThreadUse since(const ThreadUse& before) const
    {
        return {cpuMs - before.cpuMs, systemMs - before.systemMs, waits - before.waits, faults - before.faults};
    }
    std::string text() const
    {
        char out[96];
        std::snprintf(out, sizeof out, "%.2f ms cpu (%.2f system), %ld waits, %ld faults", cpuMs, systemMs, waits,
                      faults);
        return out;
    }
};

struct Turns
{
    double longestMs = 0;
    double allMs = 0;
    ThreadUse longest; // the longest turn's
    ThreadUse all;
};
Turns settleInTurns(const std::function<void()>& step)
{
    Turns turns;
    QElapsedTimer all;
    all.start();
    const ThreadUse allFrom = ThreadUse::now();
    QElapsedTimer turn;
    turn.start();
    ThreadUse turnFrom = allFrom;
    step();
    FrameScheduler& frames = FrameScheduler::instance();
    int quiet = 0;
    for (int round = 0; round < 50 && quiet < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (frames.hasPendingCallbacks()) {
            frames.runFrame();
            quiet = 0;
        } else {
            ++quiet;
        }
        const double ms = double(turn.nsecsElapsed()) / 1e6;
        const ThreadUse now = ThreadUse::now();
        if (ms > turns.longestMs) {
            turns.longestMs = ms;
            turns.longest = now.since(turnFrom);
        }
        turn.restart();
        turnFrom = now;
    }
    turns.allMs = double(all.nsecsElapsed()) / 1e6;
    turns.all = ThreadUse::now().since(allFrom);
    return turns;
}

// Whether a route of the window is still moving in (a pushed page zooms in over a few hundred ms).
bool transitionRunning(QWidget& window)
{
    for (RouteView* view : window.findChildren<RouteView*>())
        if (view->transition())
            return true;
    return false;
}

// ---- where the wait for the first rows goes ----------------------------------------------------

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When each step of the long answer's way happened, stamped by the server's thread, the readers'
// pool and the window's thread (0: not seen).
enum Stamp {
    kPushed, // the page was made and pushed: the clock starts
    kRequestBegun, // the server saw the first bytes of the request
    kRequestRead, // ... all of it
    kAnswered, // ... checked its signature and had the answer (built before the clock started)
    kWritten, // ... handed the answer to its socket
    kSent, // ... and its socket the last byte to the system
    kAsked, // the window's thread had the reply in one byte array and asked for it to be read
    kParseBegun,
    kParsed,
    kParseHanded, // the window's thread had the tree
    kWorkBegun, // records made from the tree (the first work begun, the last done)
    kWorkDone,
    kWorkHanded,
    kShown, // the page held all the rows
    kPainted, // settled and painted
    kStamps
};
std::atomic<qint64> stamps[kStamps];

void stamp(Stamp s, bool first = true)
{
    qint64 unset = 0;
    if (first)
        stamps[s].compare_exchange_strong(unset, nowNs());
    else
        stamps[s].store(nowNs());
}

// Only the long answer's parse is stamped, not the small answers read in place meanwhile.
constexpr qsizetype kLongAnswerBytes = 1 << 20;

void answerStep(AnswerParse::Step step, qsizetype bytes)
{
    using S = AnswerParse::Step;
    if ((step == S::Asked || step == S::ParseBegun || step == S::Parsed || step == S::ParseHanded)
        && bytes < kLongAnswerBytes)
        return;
    switch (step) {
    case S::Asked:
        return stamp(kAsked);
    case S::ParseBegun:
        return stamp(kParseBegun);
    case S::Parsed:
        return stamp(kParsed);
    case S::ParseHanded:
        return stamp(kParseHanded);
    case S::WorkBegun:
        return stamp(kWorkBegun);
    case S::WorkDone:
        return stamp(kWorkDone, false);
    case S::WorkHanded:
        return stamp(kWorkHanded, false);
    }
}

// Stamps the steps of the requests of `code` (on the server's thread).
LoopbackServer::StepWatcher serverSteps(const QString& code)
{
    auto begun = std::make_shared<std::map<const void*, qint64>>();
    return [begun, code](LoopbackServer::Step step, const void* connection, const QString& interfaceCode) {
        using S = LoopbackServer::Step;
        if (step == S::RequestBegun) {
            (*begun)[connection] = nowNs();
            return;
        }
        if (interfaceCode != code)
            return;
        switch (step) {
        case S::RequestBegun:
            return;
        case S::RequestRead: {
            qint64 unset = 0;
            stamps[kRequestBegun].compare_exchange_strong(unset, (*begun)[connection]);
            return stamp(kRequestRead);
        }
        case S::Answered:
            return stamp(kAnswered);
        case S::Written:
            return stamp(kWritten);
        case S::Sent:
            return stamp(kSent);
        }
    };
}

// One line of where the wall time went, in ms: each span from the step before it to its own.
std::string breakdown()
{
    qint64 at[kStamps];
    for (int i = 0; i < kStamps; ++i)
        at[i] = stamps[i].load();
    auto span = [&](Stamp from, Stamp to) {
        if (!at[from] || !at[to])
            return std::string("  -  ");
        char text[32];
        std::snprintf(text, sizeof text, "%5.1f", double(at[to] - at[from]) / 1e6);
        return std::string(text);
    };
    return "page and request " + span(kPushed, kRequestBegun) + " | server read " + span(kRequestBegun, kRequestRead)
        + " sign+answer " + span(kRequestRead, kAnswered) + " write " + span(kAnswered, kWritten) + " send "
        + span(kWritten, kSent) + " | transfer+read " + span(kSent, kAsked) + " | parse wait "
        + span(kAsked, kParseBegun) + " parse " + span(kParseBegun, kParsed) + " hand " + span(kParsed, kParseHanded)
        + " | records wait " + span(kParseHanded, kWorkBegun) + " make " + span(kWorkBegun, kWorkDone) + " hand "
        + span(kWorkDone, kWorkHanded) + " | rows " + span(kWorkHanded, kShown) + " paint " + span(kShown, kPainted);
}

struct Figures
{
    double firstRowsMs = -1, firstRowsCpuMs = -1, stallMs = -1, bytesPerRow = -1;
    std::string breakdown;
    double readMs = -1, firstReadMs = -1, answerBytes = -1;
    std::vector<double> pageCpuMs;
    double jumpMs = -1, jumpAllMs = -1, firstStepMs = -1, largestStepMs = -1;
    ThreadUse jumpLongest, jumpAll, stepLongest;
    std::string missing;
};
std::map<std::string, Figures> figures;

// Which of the first rows, the jump and the steps after it are counted.
bool countJump()
{
    return qEnvironmentVariable("LONG_LISTS_COUNT") != u"first"_s;
}
bool countSteps()
{
    return countJump() && qEnvironmentVariable("LONG_LISTS_COUNT") != u"jump"_s;
}
bool countFirstRows()
{
    const QString only = qEnvironmentVariable("LONG_LISTS_COUNT");
    return only != u"steps"_s && only != u"jump"_s;
}

const ListCase* caseOf(const benchmark::State& state)
{
    return &cases().at(std::size_t(state.range(0)));
}

void BM_FirstRows(benchmark::State& state)
{
    const ListCase& c = *caseOf(state);
    Figures& f = figures[c.key];
    for (auto _ : state) {
        bench::ThreadedServer server;
        server.serve(
            c.code, [c](qint64 page) { return c.answer(page, kHundredThousand, kHundredThousand); }, 1);
        if (c.alsoServe)
            c.alsoServe(server);
        server.watch(serverSteps(c.code));
        for (auto& s : stamps)
            s.store(0);
        AnswerParse::setStepWatcher(answerStep);
        ListWindow window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double before = heapBytes();
        AppPage* page = nullptr;
        FrameProbe probe;
        QElapsedTimer clock;
        clock.start();
        const ThreadCpuClock cpu;
        bool shown = false;
        {
            std::optional<bench::CountedStep> counted;
            if (countFirstRows())
                counted.emplace();
            stamp(kPushed);
            page = c.make();
            AppNavigator::push(page);
            shown = turnUntil([&] { return c.held(page) >= kHundredThousand; });
            stamp(kShown);
            FrameScheduler::settle();
            window.window.repaint();
            stamp(kPainted);
        }
        AnswerParse::setStepWatcher(nullptr);
        f.breakdown = breakdown();
        f.firstRowsMs = double(clock.nsecsElapsed()) / 1e6;
        f.firstRowsCpuMs = cpu.elapsedMs();
        f.stallMs = double(probe.largestGapMs());
        f.bytesPerRow = (heapBytes() - before) / kHundredThousand;
        if (!shown)
            f.missing = "the rows did not come";
        // The jump is the list's, not the page's opening: rows that came before the page's zoom had
        // ended were jumped while each turn also drew a frame of the zoom (the whole page to a
        // picture, scaled on Qt's pool, whose threads the window's thread then waited for).
        turnUntil([&] { return !transitionRunning(window.window); }, 5'000);
        FrameScheduler::settle();
        QScrollBar* bar = rowsBar(page);
        if (!bar || bar->maximum() <= 0) {
            f.missing += " (no scroll bar)";
            continue;
        }
        {
            std::optional<bench::CountedStep> counted;
            if (countJump())
                counted.emplace();
            const Turns jump = settleInTurns([bar] { bar->setValue(bar->maximum() / 2); });
            f.jumpMs = jump.longestMs;
            f.jumpAllMs = jump.allMs;
            f.jumpLongest = jump.longest;
            f.jumpAll = jump.all;
        }
        std::vector<double> steps;
        for (int step = 0; step < 20; ++step) {
            std::optional<bench::CountedStep> counted;
            if (countSteps())
                counted.emplace();
            const Turns turns = settleInTurns([bar] { bar->setValue(bar->value() + bar->singleStep() * 3); });
            if (steps.empty() || turns.longestMs > *std::max_element(steps.begin(), steps.end()))
                f.stepLongest = turns.longest;
            steps.push_back(turns.longestMs);
        }
        f.firstStepMs = steps.front();
        f.largestStepMs = *std::max_element(steps.begin(), steps.end());
    }
}

// The long answer's reading alone, on the calling thread (the readers' pool does the same work): its
// bytes are made before the clock runs, so under callgrind its instructions are the reader's own.
void BM_ReadAnswer(benchmark::State& state)
{
    const ListCase& c = *caseOf(state);
    const QByteArray body = LoopbackReply::ok(c.answer(1, kHundredThousand, kHundredThousand)).body;
    Figures& f = figures[c.key];
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::optional<Json> read;
        {
            bench::CountedStep counted;
            read = Json::parse(QByteArrayView(body));
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!read)
            f.missing = "the answer did not read";
        // Freed outside the clock: the page keeps its answer.
        read.reset();
    }
    f.firstReadMs = ms.front();
    f.readMs = bench::median(ms);
    f.answerBytes = double(body.size());
}

void BM_PagesOfTwenty(benchmark::State& state)
{
    const ListCase& c = *caseOf(state);
    Figures& f = figures[c.key];
    // Under callgrind a hundred pages tell the instructions a page; a thousand would take an hour.
    const int pages = RUNNING_ON_VALGRIND ? 100 : kPages;
    for (auto _ : state) {
        bench::ThreadedServer server;
        server.serve(
            c.code, [c](qint64 page) { return c.answer(page, kPageRows, qint64(kPages) * kPageRows); }, pages);
        if (c.alsoServe)
            c.alsoServe(server);
        ListWindow window;
        AppPage* page = c.make();
        AppNavigator::push(page);
        if (!turnUntil([&] { return c.held(page) >= kPageRows; })) {
            f.missing = "the first page did not come";
            continue;
        }
        // The pages are timed once the page has come in: its zoom paints the whole page a frame at
        // a time, which is the opening's cost, not a further page's.
        turnUntil([&] { return !transitionRunning(window.window); }, 5'000);
        FrameScheduler::settle();
        for (int p = 2; p <= pages; ++p) {
            const qsizetype before = c.held(page);
            // A list asks for its next page by itself when its end comes near the view's: the
            // pages it took so count as taken.
            if (before >= qsizetype(pages) * kPageRows)
                break;
            const ThreadCpuClock cpu;
            {
                bench::CountedStep counted;
                QCoro::waitFor(c.more(page));
                turnUntil([&] { return c.held(page) > before; }, 10'000);
                FrameScheduler::settle();
                window.window.repaint();
            }
            f.pageCpuMs.push_back(cpu.elapsedMs());
            if (c.held(page) < before + kPageRows || (c.held(page) - before) % kPageRows != 0) {
                f.missing = "page " + std::to_string(p) + " did not add its rows (" + std::to_string(c.held(page))
                    + " held after " + std::to_string(before) + ")";
                break;
            }
        }
    }
}

void registerAll()
{
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const std::string key = cases()[i].key;
        benchmark::RegisterBenchmark(("BM_FirstRows/" + key).c_str(), BM_FirstRows)
            ->Arg(int(i))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ReadAnswer/" + key).c_str(), BM_ReadAnswer)
            ->Arg(int(i))
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        if (cases()[i].more)
            benchmark::RegisterBenchmark(("BM_PagesOfTwenty/" + key).c_str(), BM_PagesOfTwenty)
                ->Arg(int(i))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
}

double medianOf(const std::vector<double>& all, std::size_t from, std::size_t count)
{
    if (all.empty() || from >= all.size())
        return -1;
    return bench::median(
        std::vector<double>(all.begin() + long(from), all.begin() + long(std::min(all.size(), from + count))));
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return bench::runWidgetBench(argc, argv, [] {
        bool met = true;
        std::printf("%-34s %9s %9s %8s %8s | %24s | %8s %8s %8s\n", "list", "first ms", "cpu ms", "stall", "B/row",
                    "page cpu ms first/mid/last", "jump ms", "step ms", "jump all");
        for (const ListCase& c : cases()) {
            const auto it = figures.find(c.key);
            if (it == figures.end())
                continue;
            const Figures& f = it->second;
            const std::size_t n = f.pageCpuMs.size();
            const double first = medianOf(f.pageCpuMs, 0, 10), middle = medianOf(f.pageCpuMs, n / 2, 10),
                         last = medianOf(f.pageCpuMs, n >= 10 ? n - 10 : 0, 10);
            std::printf("%-34s %9.0f %9.0f %8.0f %8.0f | %7.2f %7.2f %7.2f    | %8.2f %8.2f %8.2f%s%s\n", c.title,
                        f.firstRowsMs, f.firstRowsCpuMs, f.stallMs, f.bytesPerRow, first, middle, last, f.jumpMs,
                        f.largestStepMs, f.jumpAllMs, f.missing.empty() ? "" : "  ", f.missing.c_str());
            if (!f.breakdown.empty())
                std::printf("    %s\n", f.breakdown.c_str());
            if (f.jumpMs >= 0)
                std::printf("    jump: longest turn %.2f ms: %s | all turns: %s | longest step turn: %s\n", f.jumpMs,
                            f.jumpLongest.text().c_str(), f.jumpAll.text().c_str(), f.stepLongest.text().c_str());
            if (f.readMs >= 0)
                std::printf("    the answer (%.1f MB) read on one thread: %.1f ms (the first time %.1f ms)\n",
                            f.answerBytes / 1e6, f.readMs, f.firstReadMs);
            met = met && f.missing.empty() && f.firstRowsMs >= 0 && f.firstRowsMs < 300 && f.stallMs <= 50
                && f.bytesPerRow <= 2048 && (n == 0 || last < bench::kFrameBudgetMs) && f.jumpMs < bench::kFrameBudgetMs
                && f.largestStepMs < bench::kFrameBudgetMs;
        }
        return met ? 0 : 1;
    });
}
