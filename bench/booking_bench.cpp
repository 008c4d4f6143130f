// The employee picker of a booking with 100 employees, 2,400 hour cells in all: its first layout,
// from the page made to its first frame with the rows in view, and the frames of scrolling through
// all of them with the wheel.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/service/choose_service_employee_page.h"
#include "features/service/service_requests.h"
#include "server/loopback_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEmployees = 100;

// Builds one employee with three or four bookings. For n = 1 the hours start at 8 + 1 % 3 = 9 and
// step by 4, giving HH09 = 105, HH13 = 165 and HH17 = 45 minutes; for n = 3 they start at 8 and
// reach HH20.
Json employeeRow(int n)
{
    JsonMap row{{u"ID"_s, u"E%1"_s.arg(n)},
                {u"NAME"_s, u"员工 %1"_s.arg(n)},
                {u"CODE"_s, u"E%1"_s.arg(n, 3, 10, QChar(u'0'))},
                {u"MOBILENO"_s, u"1390002%1"_s.arg(n, 4, 10, QChar(u'0'))},
                {u"POSITION"_s, n % 3 ? u"发型师"_s : u""_s}};
    // A few bookings a day each, of one to three hours.
    for (int h = 8 + n % 3; h < 21; h += 4)
        row.insert(u"HH"_s + QString::number(h).rightJustified(2, u'0'), 45 + (n + h) % 3 * 60);
    return row;
}

struct Picker
{
    LoopbackServer server;
    QWidget window;
    ChooseServiceEmployeePage* page = nullptr;
    QScrollArea* list = nullptr;

    Picker()
    {
        server.start();
        server.setSecret(bench::kSecret);
        // One page carries the whole list: page size and total are both 100, so the count open()
        // waits for is reached with a single answer.
        server.on(ServiceRequests::kServiceEmployeesCode, [](const LoopbackRequest&) {
            JsonList rows;
            for (int n = 0; n < kEmployees; ++n)
                rows.append(employeeRow(n));
            return LoopbackReply::ok(JsonMap{{u"PN"_s, 1},
                                             {u"PageNumber"_s, 1},
                                             {u"PageSize"_s, kEmployees},
                                             {u"TotalNumber"_s, kEmployees},
                                             {u"DataArr"_s, rows}});
        });
        bench::useServer(server.baseUrl());
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900201"_s}}), u"sid"_s);
        window.resize(1000, 760);
        window.show();
    }
    ~Picker()
    {
        // The page goes first, while the window and the server it talks to still exist; both are
        // members and are destroyed only after this body.
        delete page;
        DeploySettings::clearOverrides();
    }
    // Makes the page and waits for the employees; returns the time from the answer at hand to
    // the first frame of the rows.
    double open()
    {
        // Each call measures a fresh page. On the first call the pointer is null and the delete
        // does nothing; later it also takes the old page out of the layout.
        delete page;
        page = new ChooseServiceEmployeePage(QDateTime(QDate(2025, 4, 2), QTime(10, 0)));
        // A widget holds one layout, so the one made by the first call is reused.
        auto* layout = window.layout() ? window.layout() : new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        page->show();
        // Looked up again on each call, because the previous scroll area died with its page.
        list = page->findChild<QScrollArea*>(u"service-employee-list"_s);
        page->viewWillAppear();
        (void)QTest::qWaitFor([this] { return page->list()->itemCount() == kEmployees; }, 30000);
        // Starts only after the wait for the items, which keeps the request and its answer out of
        // the sample.
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            FrameScheduler::settle();
            // repaint() paints synchronously, so the frame is finished before the timer is read.
            page->repaint();
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

std::vector<double> layoutMs;
std::vector<double> scrollMs;
// Holds the outcome of the last scroll run, and stays false if that benchmark does not run, which
// fails the verdict.
bool reachedTheEnd = false;

void BM_FirstLayoutOfAHundredEmployees(benchmark::State& state)
{
    Picker p;
    for (auto _ : state)
        layoutMs.push_back(p.open());
}
BENCHMARK(BM_FirstLayoutOfAHundredEmployees)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollThroughAHundredEmployees(benchmark::State& state)
{
    Picker p;
    for (auto _ : state) {
        // Making the page is left out of the benchmark's time, and the layout time that open()
        // returns is dropped, so layoutMs holds samples from the other benchmark only.
        state.PauseTiming();
        p.open();
        state.ResumeTiming();
        QScrollBar* bar = p.list->verticalScrollBar();
        // The cap of 5000 steps ends the loop even if the bar stops advancing.
        for (int step = 0; step < 5000 && bar->value() < bar->maximum(); ++step) {
            QElapsedTimer timer;
            timer.start();
            {
                bench::CountedStep counted;
                // Three single steps make one wheel notch at Qt's default setting. setValue()
                // clamps to the maximum, so the last step may be shorter and the bar still lands
                // exactly on its end.
                bar->setValue(bar->value() + 3 * bar->singleStep());
                QCoreApplication::processEvents();
                p.list->repaint();
            }
            scrollMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        reachedTheEnd = bar->value() == bar->maximum();
    }
}
BENCHMARK(BM_ScrollThroughAHundredEmployees)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double layout = bench::median(layoutMs);
        const double scroll = bench::median(scrollMs);
        std::printf("median first layout of %d employees (%d hour cells): %.3f ms (budget 50 ms)\n", kEmployees,
                    kEmployees * 24, layout);
        std::printf("median scroll frame over %zu frames: %.3f ms (budget %.0f ms); reached the end: %s\n",
                    scrollMs.size(), scroll, bench::kFrameBudgetMs, reachedTheEnd ? "yes" : "no");
        // Both benchmarks must have run: a median without samples is 1e9 and misses its budget.
        return layout < 50 && scroll <= bench::kFrameBudgetMs && reachedTheEnd ? 0 : 1;
    });
}
