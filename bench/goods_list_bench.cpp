// The goods list and the label page with a thousand loaded rows: appending one more page of 20 to
// the list, and ticking one row of the label page. Pages are served by a small HTTP responder on
// the loopback interface, so the pages run their own requests as they do in the shop.
#include "bench_run.h"
#include "bench_server.h"
#include "bench_window.h"
#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "features/goods/goods_page.h"
#include "features/goods/tag_goods_page.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 20;
constexpr int kLoaded = 1000;

// Answers every form post by its interface code with an endless catalogue, 20 rows a page; any
// other request gets a 404.
class CatalogueResponder : public QObject
{
public:
    CatalogueResponder()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(server_.serverPort()); }
    // Requests answered so far, photos included.
    int answered() const { return answered_; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            respond(socket, head.startsWith("POST") ? answer(QUrlQuery(QString::fromUtf8(body))) : QByteArray());
        }
    }
    static QByteArray answer(const QUrlQuery& form)
    {
        const QString code = form.queryItemValue(u"InterfaceCode"_s, QUrl::FullyDecoded);
        JsonList rows;
        if (code == u"21002030104"_s) {
            rows.append(JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}, {u"FULLNAME"_s, u"饮料"_s}});
        } else {
            const int page = form.queryItemValue(u"PN"_s).toInt();
            for (int i = 0; i < kPageSize; ++i) {
                const int n = (page - 1) * kPageSize + i;
                rows.append(benchGoodsRow(n));
            }
        }
        const JsonMap data{{u"PN"_s, form.queryItemValue(u"PN"_s).toInt()},
                           {u"PageNumber"_s, 100000},
                           {u"PageSize"_s, kPageSize},
                           {u"TotalNumber"_s, 2000000},
                           {u"DataArr"_s, rows},
                           {u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 123456}}}};
        return Json(JsonMap{{u"success"_s, true}, {u"message"_s, QString()}, {u"data"_s, data}}).encode();
    }
    void respond(QTcpSocket* socket, const QByteArray& body)
    {
        ++answered_;
        QByteArray out = body.isEmpty() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
        out += "Content-Type: application/json;charset=UTF-8\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: keep-alive\r\n\r\n" + body;
        socket->write(out);
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int answered_ = 0;
};

// The page beneath, as the shell's home is in the shop.
class HomePage : public AppPage
{
public:
    QString routeName() const override { return QStringLiteral("HomePage"); }
};

// Runs events until the condition holds, for at most 30 seconds.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    FrameScheduler::settle();
    return condition();
}

// A window with a navigator showing one page, its list loaded to a thousand rows.
struct Shop
{
    CatalogueResponder responder;
    QWidget window;
    Navigator* navigator = nullptr;
    AppPage* page = nullptr;
    PagedListNotifier* list = nullptr;

    explicit Shop(AppPage* shown)
    {
        bench::useServer(responder.baseUrl());
        // The list loads on its appearance too, whatever the type bar does.
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"CompanyConfig"_s, JsonMap{{u"ISREFRESHGOODS"_s, true}}}}),
            u"sid"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1280, 800);
        window.show();
        AppNavigator::install(navigator);
        page = shown;
        AppNavigator::setRoot(new HomePage);
        AppNavigator::push(page);
        FrameScheduler::settle();
        list = page->findChild<PagedListNotifier*>();
        if (!list || !waitFor([this] { return list->itemCount() >= kPageSize && !list->loading(); }))
            return;
        while (list->itemCount() < kLoaded)
            if (!loadMore())
                return;
    }
    ~Shop() { DeploySettings::clearOverrides(); }
    bool loadMore()
    {
        const int before = list->itemCount();
        QCoro::waitFor(list->loadMore());
        return waitFor([&] { return list->itemCount() == before + kPageSize; });
    }
    void trimTo(int rows)
    {
        // Back to a thousand rows without a reload: the next page appends to them.
        auto* goods = dynamic_cast<PagedListController<GoodsModel>*>(list);
        if (!goods || goods->items.size() <= rows)
            return;
        goods->items.resize(rows);
        list->notify();
        FrameScheduler::settle();
        // The rows dropped go now, not inside the timed step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameScheduler::settle();
        // Every rebuilt row asks for its photo; the timed page must not queue behind a thousand of them.
        QElapsedTimer quiet, limit;
        quiet.start();
        limit.start();
        for (int seen = responder.answered(); quiet.elapsed() < 200 && limit.elapsed() < 30000;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (responder.answered() != seen) {
                seen = responder.answered();
                quiet.restart();
            }
        }
    }
};

std::vector<double> appendMs, tickMs;
bool rowsKept = true;

void BM_AppendAPageToAThousandGoods(benchmark::State& state)
{
    Shop shop(new GoodsPage);
    if (!shop.list || shop.list->itemCount() != kLoaded) {
        std::printf("goods list: %d rows loaded\n", shop.list ? shop.list->itemCount() : -1);
        state.SkipWithError("the goods did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        shop.trimTo(kLoaded);
        state.ResumeTiming();
        // Timed from the page's answer to the page drawn: the wait for the server in between is
        // the network's, not a stall of the window.
        QElapsedTimer timer;
        bool answered = false;
        PullRefreshController* indicator = shop.list->refreshController();
        std::optional<bench::CountedStep> counted;
        const auto watch = QObject::connect(indicator, &PullRefreshController::footerChanged, [&] {
            if (!answered && indicator->footer() != RefreshIndicator::processing) {
                answered = true;
                timer.start();
                counted.emplace();
            }
        });
        const bool appended = shop.loadMore();
        shop.window.repaint();
        counted.reset();
        QObject::disconnect(watch);
        appendMs.push_back(answered ? double(timer.nsecsElapsed()) / 1e6 : 1e9);
        rowsKept = rowsKept && appended;
    }
}
BENCHMARK(BM_AppendAPageToAThousandGoods)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_TickARowOfAThousandLabels(benchmark::State& state)
{
    Shop shop(new TagGoodsPage);
    if (!shop.list || shop.list->itemCount() != kLoaded) {
        state.SkipWithError("the goods did not load");
        return;
    }
    QList<QCheckBox*> boxes;
    for (int i = 0; i < 8; ++i)
        if (auto* box = shop.page->findChild<QCheckBox*>(u"tag-goods-row-G%1"_s.arg(i)))
            boxes << box;
    if (boxes.isEmpty()) {
        state.SkipWithError("no row in view");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        QCheckBox* box = boxes[n++ % boxes.size()];
        const bool was = box->isChecked();
        QElapsedTimer timer;
        timer.start();
        box->click();
        FrameScheduler::settle();
        shop.window.repaint();
        tickMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        rowsKept = rowsKept && box->isChecked() != was && shop.list->itemCount() == kLoaded;
    }
}
BENCHMARK(BM_TickARowOfAThousandLabels)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double a = bench::median(appendMs);
        const double t = bench::median(tickMs);
        std::printf("goods list with %d rows, median append of a page: %.3f ms; label page, median tick: %.3f ms "
                    "(budget %.0f ms each); rows kept: %s\n",
                    kLoaded, a, t, bench::kFrameBudgetMs, rowsKept ? "yes" : "no");
        return a < bench::kFrameBudgetMs && t < bench::kFrameBudgetMs && rowsKept ? 0 : 1;
    });
}
