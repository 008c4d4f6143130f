// Cost of one keystroke in a money field of a purchase bill of two hundred lines: the exact
// totals, the line amounts and the number cells follow, and the page repaints.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view_transition.h"
#include "features/stock/purchase/pur_bill_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 200;

// A shown window with a purchase page that already holds its two hundred lines when the
// constructor returns.
struct Bill
{
    QWidget window;
    Navigator* navigator = nullptr;
    PurBillEditor* page = nullptr;

    Bill()
    {
        JsonMap login{{u"UserID"_s, u"u-7"_s},
                      {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},
                      {u"TradeType"_s, u"2"_s},
                      {u"IsAdmin"_s, true}};
        // The login comes before the page is created, so the page is built inside a running
        // session.
        Session::instance().beginLogin(LoginModel(login), u"sid"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        // The navigator was created without a parent; adding it to the layout makes it a child of
        // the window, which then deletes it.
        layout->addWidget(navigator);
        window.resize(1300, 860);
        AppNavigator::install(navigator);
        window.show();
        page = new AddPurInStockPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        // The picker hands the goods back one by one, as the manual add would.
        int next = 0;
        // The hook captures the local counter by reference, so it may be called only while this
        // constructor runs. Call 40 returns goods G40 with code 6900000040 and price 0.1 + 40 % 37
        // = 3.1.
        PurBillEditor::chooseGoods = [&next](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
            const int i = next++;
            co_return GoodsModel(JsonMap{{u"ID"_s, u"G%1"_s.arg(i)},
                                         {u"CODE"_s, u"69%1"_s.arg(i, 8, 10, QChar(u'0'))},
                                         {u"NAME"_s, u"商品 %1"_s.arg(i)},
                                         {u"PURPRICE"_s, 0.1 + i % 37},
                                         {u"UNITNAME"_s, u"件"_s}});
        };
        auto* manual = page->findChild<QAbstractButton*>(u"purBill.manual"_s);
        for (int i = 0; i < kLines; ++i) {
            manual->click();
            // The line is let in completely before the next click, so the picker calls do not
            // overlap.
            FrameScheduler::settle();
            QApplication::processEvents();
        }
        // Cleared here because the counter it refers to dies with the constructor.
        PurBillEditor::chooseGoods = nullptr;
    }
    ~Bill()
    {
        // The window is hidden and pending frame work is run while the members still exist.
        window.hide();
        FrameScheduler::settle();
    }
    // The lookup goes by object name, so the page must keep a control named purBill.favor.
    QLineEdit* favor() const { return page->findChild<AppTextField*>(u"purBill.favor"_s)->lineEdit(); }
};

std::vector<double> samplesMs;

void type(QLineEdit* field, Qt::Key key, const QString& text)
{
    // sendEvent delivers at once, so both events can live on the stack. A digit travels in the
    // text, while Backspace is recognised by its key code and has empty text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

void BM_MoneyKeystrokeOnTwoHundredLines(benchmark::State& state)
{
    Bill bill;
    if (bill.page->lines().size() != kLines) {
        state.SkipWithError("the bill did not fill");
        return;
    }
    QLineEdit* favor = bill.favor();
    favor->setFocus(Qt::OtherFocusReason);
    int n = 0;
    for (auto _ : state) {
        // Three digits, then one Backspace: from an empty field that takes each digit, the length
        // runs 1, 2, 3, 2, then 3, 4, 5, 4.
        const bool erase = n++ % 4 == 3;
        QElapsedTimer timer;
        timer.start();
        if (erase)
            type(favor, Qt::Key_Backspace, QString());
        else
            type(favor, Qt::Key_1, u"1"_s);
        FrameScheduler::settle();
        // repaint paints immediately instead of queueing an update, which puts the painting inside
        // the sample.
        bill.window.repaint();
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(bill.page->totals().totalMoney);
        // Keeps the amount short over the 60 keystrokes; the sample is already taken, so clearing
        // is not part of it.
        if (favor->text().size() > 6)
            favor->clear();
    }
}
BENCHMARK(BM_MoneyKeystrokeOnTwoHundredLines)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is constructed, so this must come first.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    RouteTransitions::setDurationScale(0);
    bench::runAll(argc, argv);
    const double median = bench::median(samplesMs);
    std::printf("median of one money keystroke on %d lines: %.3f ms (budget %.0f ms)\n", kLines, median,
                bench::kFrameBudgetMs);
    // The exit code is 1 once the median reaches the frame budget, which lets a script notice a
    // slowdown.
    return median < bench::kFrameBudgetMs ? 0 : 1;
}
