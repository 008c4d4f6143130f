// Paged loading: stale answers, the last-page rule, errors, disposal and the paging label.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/l10n/s_zh_hant.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "support/await_task.h"
#include "support/held_page_server.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <deque>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using Row = DynamicModel;
using Result = PageResult<Row>;

// Without an envelope the result's pageData stays unset, which is a case of its own: the
// controller then has only the rows to go by.
Result page(QStringList names, std::optional<JsonMap> envelope = std::nullopt)
{
    Result r;
    for (const QString& n : names)
        r.items.append(Row(JsonMap{{u"NAME"_s, Json(n)}}));
    if (envelope)
        r.pageData = PageData(*envelope);
    return r;
}

// pn is the page's own number and pageNumber the count of pages: envelope(2, 3) says more follow,
// envelope(3, 3) marks the last page, and envelope(5, 0) sets no end.
JsonMap envelope(qint64 pn, qint64 pageNumber)
{
    return JsonMap{{u"PN"_s, Json(pn)}, {u"PageNumber"_s, Json(pageNumber)}};
}

// "Row 0", "Row 1", ...
QStringList namesFrom(int first, int count)
{
    QStringList out;
    for (int i = first; i < first + count; ++i)
        out.append(u"Row %1"_s.arg(i));
    return out;
}

QStringList names(const PagedListController<Row>& c)
{
    QStringList out;
    for (const Row& r : c.items)
        out.append(r.str(u"NAME"_s));
    return out;
}

class PagedListTest : public ::testing::Test
{
protected:
    // The order of these members matters: the controller takes its fetch from the server and its
    // callback writes to errors, so both are declared before it and outlive it.
    HeldPageServer<Row> server;
    std::vector<std::exception_ptr> errors;
    PagedListController<Row> controller{server.fetch(), [this](std::exception_ptr e) { errors.push_back(e); }};
    int notifications = 0;
    void SetUp() override
    {
        // The count starts here, after the controller is built. The connection has no context
        // object and ends with the controller, which belongs to the same fixture.
        QObject::connect(&controller, &PagedListNotifier::changed, [this] { ++notifications; });
    }
};

TEST_F(PagedListTest, ReloadsAnsweredInReverseOrderKeepTheNewerRows)
{
    auto first = controller.loadData();
    auto second = controller.loadData();
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0]->page, 1);
    EXPECT_EQ(server.requests[1]->page, 1);
    // Answers the second load while the first is still open. This alone ends the loading state,
    // since only the newest load counts for it.
    server.answer(1, page({u"new"_s}));
    EXPECT_EQ(names(controller), QStringList{u"new"_s});
    EXPECT_FALSE(controller.loading());
    EXPECT_EQ(controller.refreshController()->header(), RefreshIndicator::processed);
    server.answer(0, page({u"old"_s}));
    EXPECT_EQ(names(controller), QStringList{u"new"_s});
    // The late answer leaves both numbers as they were: the applied generation stays that of the
    // second load, and the load count takes in only answers that were applied.
    EXPECT_EQ(controller.appliedGeneration(), 2);
    EXPECT_EQ(controller.loadCount(), 1);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
}

TEST_F(PagedListTest, ReloadsAnsweredInOrderShowTheFirstThenTheSecond)
{
    auto first = controller.loadData();
    auto second = controller.loadData();
    // An older answer is dropped only once a newer one has been applied. Here it comes first, so
    // its rows are shown meanwhile, but the controller goes on loading for the second.
    server.answer(0, page({u"old"_s}));
    EXPECT_EQ(names(controller), QStringList{u"old"_s});
    EXPECT_TRUE(controller.loading());
    EXPECT_NE(controller.refreshController()->header(), RefreshIndicator::processed);
    server.answer(1, page({u"new"_s}));
    EXPECT_EQ(names(controller), QStringList{u"new"_s});
    EXPECT_FALSE(controller.loading());
    EXPECT_EQ(controller.loadCount(), 2);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
}

TEST_F(PagedListTest, AReloadNobodyAwaitsStartsAgainFromTheFirstPage)
{
    auto first = controller.loadData();
    // Page 1 of 2, so the further load below has a page left to ask for.
    server.answer(0, page({u"a"_s}, envelope(1, 2)));
    auto more = controller.loadMore();
    server.answer(1, page({u"b"_s}, envelope(2, 2)));
    ASSERT_EQ(names(controller), (QStringList{u"a"_s, u"b"_s}));
    ASSERT_TRUE(controller.isLastPage());

    // Returns no task to hold. The request is already there when the call returns, so it can be
    // checked without turning the event loop.
    controller.reload();
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[2]->page, 1);
    EXPECT_TRUE(controller.loading());
    EXPECT_FALSE(controller.isLastPage()) << "the footer may load again";
    server.answer(2, page({u"c"_s}, envelope(1, 2)));
    EXPECT_EQ(names(controller), QStringList{u"c"_s});
    EXPECT_FALSE(controller.loading());
    EXPECT_EQ(controller.page(), 1);
    awaitTask(std::move(first));
    awaitTask(std::move(more));
}

TEST_F(PagedListTest, LastPageRule)
{
    struct Case
    {
        const char* name;
        Result result;
        bool last;
    };
    // With rows present the list ends once PN reaches a PageNumber above 0: 3 of 3 and 4 of 3 end
    // it, 2 of 3 does not. An empty page ends it without any envelope.
    const Case cases[] = {
        {"empty page", page({}), true},
        {"PN equals PageNumber", page({u"a"_s}, envelope(3, 3)), true},
        {"PN beyond PageNumber", page({u"a"_s}, envelope(4, 3)), true},
        {"PN below PageNumber", page({u"a"_s}, envelope(2, 3)), false},
        {"PageNumber 0 never ends", page({u"a"_s}, envelope(5, 0)), false},
        {"no envelope", page({u"a"_s}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller runs through all the cases, so a case that expects false after one that
        // ended the list also checks that a reload clears the mark.
        auto task = controller.loadData();
        // Each round adds one request, so the newest is the one to answer.
        server.answer(server.requests.size() - 1, c.result);
        awaitTask(std::move(task));
        EXPECT_EQ(controller.isLastPage(), c.last);
    }
}

TEST_F(PagedListTest, LoadMoreAppendsAndKeepsTheEnvelopeWhenThePageHasNone)
{
    auto reload = controller.loadData();
    server.answer(0, page({u"a"_s}, envelope(1, 3)));
    awaitTask(std::move(reload));
    auto more = controller.loadMore();
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1]->page, 2);
    // This page has no envelope, so the one from page 1 stays: PN still reads 1 while the
    // controller's own page has moved on to 2.
    server.answer(1, page({u"b"_s}));
    awaitTask(std::move(more));
    EXPECT_EQ(names(controller), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(controller.page(), 2);
    ASSERT_TRUE(controller.pageData());
    EXPECT_EQ(controller.pageData()->PN(), 1);
    EXPECT_EQ(controller.refreshController()->footer(), RefreshIndicator::processed);

    auto last = controller.loadMore();
    // The envelope kept from page 1 speaks of three pages and a PN of 1, so it is the empty page
    // that ends the list here.
    server.answer(2, page({}));
    awaitTask(std::move(last));
    EXPECT_TRUE(controller.isLastPage());
    EXPECT_EQ(controller.refreshController()->footer(), RefreshIndicator::noMore);
}

TEST_F(PagedListTest, LoadMoreDuringAReloadDoesNothingAndAReloadDropsARunningLoadMore)
{
    auto reload = controller.loadData();
    // Refused while the reload is open. It sends no request, yet its task still has to finish,
    // which is awaited further down.
    auto ignored = controller.loadMore();
    EXPECT_EQ(server.requests.size(), 1u);
    server.answer(0, page({u"a"_s}, envelope(1, 5)));
    awaitTask(std::move(reload));
    awaitTask(std::move(ignored));

    // The further page is request 1 and the reload request 2. The reload makes the further page
    // stale at once, although its own answer has not come yet.
    auto more = controller.loadMore();
    auto again = controller.loadData();
    server.answer(1, page({u"stale"_s}, envelope(2, 5)));
    EXPECT_EQ(names(controller), QStringList{u"a"_s});
    server.answer(2, page({u"fresh"_s}, envelope(1, 5)));
    EXPECT_EQ(names(controller), QStringList{u"fresh"_s});
    EXPECT_EQ(controller.page(), 1);
    awaitTask(std::move(more));
    awaitTask(std::move(again));
}

TEST_F(PagedListTest, FailuresOfTheCurrentLoadAreReportedAndStaleOnesDropped)
{
    auto first = controller.loadData();
    auto second = controller.loadData();
    // The first load has been overtaken by the second, so its failure concerns nobody and must not
    // reach the callback.
    server.fail(0, "stale failure");
    EXPECT_TRUE(errors.empty());
    server.fail(1, "current failure");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(PagedListNotifier::errorText(errors[0]), u"current failure"_s);
    EXPECT_EQ(controller.refreshController()->header(), RefreshIndicator::failed);
    // A failed load counts as loaded too: the flag tells that a load has come to its end, not that
    // there are rows.
    EXPECT_TRUE(controller.loaded());
    EXPECT_FALSE(controller.loading());
    awaitTask(std::move(first));
    awaitTask(std::move(second));
}

TEST_F(PagedListTest, AfterDisposeNothingIsAppliedNotifiedOrReported)
{
    auto task = controller.loadData();
    // Taken after the load has started, so that the notifications of its start are not counted
    // against the late answer.
    const int before = notifications;
    // Disposed of but not deleted, so the controller's items can still be read after the answer
    // has come.
    controller.dispose();
    server.answer(0, page({u"late"_s}));
    EXPECT_TRUE(controller.items.isEmpty());
    EXPECT_EQ(notifications, before);
    EXPECT_TRUE(errors.empty());
    awaitTask(std::move(task));
}

// A refresh whose list goes before the answer ends with it instead of waiting for good, whether
// the list is deleted outright or disposed of by its page and its indicator deleted later.
TEST(PagedListRefreshTest, ARefreshEndsWhenItsListGoesBeforeTheAnswer)
{
    struct Case
    {
        const char* name;
        bool disposeFirst;
    };
    // Both ways run through the same steps; only the second calls dispose() and expects the
    // refresh to end before the controller itself is deleted.
    for (const Case& c : {Case{"deleted", false}, Case{"disposed", true}}) {
        SCOPED_TRACE(c.name);
        HeldPageServer<Row> server;
        auto* controller = new PagedListController<Row>(server.fetch(), [](std::exception_ptr) {});
        QCoro::Task<void> refresh = controller->beginRefresh();
        ASSERT_EQ(server.requests.size(), 1u);
        // The answer is held, so the refresh is still open here; otherwise the waits below would
        // prove nothing.
        EXPECT_FALSE(refresh.isReady());
        // The waiter resumes in a later turn of the event loop, as every signal awaiter does.
        if (c.disposeFirst) {
            controller->dispose();
            // Carries out the posted deferred deletes now, the indicator's among them, so that the
            // wait below does not depend on when the event loop would get to them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(QTest::qWaitFor([&] { return refresh.isReady(); }, 5000))
                << "the disposed list's indicator is gone";
        }
        delete controller;
        EXPECT_TRUE(QTest::qWaitFor([&] { return refresh.isReady(); }, 5000));
        // The request is still open and is answered after its controller has gone, so the resumed
        // load must cope without it.
        server.answer(0, page({u"late"_s}));
        awaitTask(std::move(refresh));
    }
}

TEST(PagedListDefaultError, WithoutOnErrorTheMessageGoesToHud)
{
    NavHarness nav(QSize(800, 600));
    nav.setRoot(u"HomePage"_s);
    HeldPageServer<Row> server;
    // Built without an error callback, which sends failures down the default path.
    PagedListController<Row> controller(server.fetch());
    auto task = controller.loadData();
    server.fail(0, "网络连接失败");
    awaitTask(std::move(task));
    ASSERT_FALSE(Hud::history().isEmpty());
    // Only the last entry is compared, because the history is shared by the whole program and may
    // already hold other messages.
    EXPECT_EQ(Hud::history().last(), u"网络连接失败"_s);
    ASSERT_NE(Hud::snackBar(), nullptr);
    EXPECT_EQ(Hud::snackBar()->property("visibleDurationMs").toInt(), 3000);
    // Takes the message down again, since what the Hud shows is not tied to this test's objects.
    Hud::dismiss();
}

TEST(PageDataTest, FromUnwrapsTheNestedEnvelope)
{
    // The fields are read from the inner PageData object, not from the one around it. Of the two
    // entries in DataArr only the map is kept, as "x" is no record, which gives a size of 1.
    const Json nested = Json::parse(uR"({"PageData":{"PN":2,"PageNumber":4,"DataArr":[{"A":1},"x"]},"Other":1})"_s);
    PageData inner = PageData::from(nested);
    EXPECT_EQ(inner.PN(), 2);
    EXPECT_EQ(inner.PageNumber(), 4);
    EXPECT_EQ(inner.DataArr().size(), 1);
    // A value that is no map gives an envelope of zeros and no records instead of failing.
    const PageData empty = PageData::from(Json(u"not a map"_s));
    EXPECT_EQ(empty.PN(), 0);
    EXPECT_EQ(empty.TotalNumber(), 0);
    EXPECT_TRUE(empty.DataArr().isEmpty());
}

TEST(PageDataTest, LabelInEveryLanguage)
{
    struct Case
    {
        S::Kind language;
        qint64 total;
        QString expected;
    };
    // The comparison is exact, down to the space that ends the Zh text. A total of 1 is there for
    // the singular, which the English label words differently.
    const Case cases[] = {
        {S::Kind::Zh, 42, u"记录数:42条 页大小:20 1/3页 "_s},
        {S::Kind::ZhHant, 42, u"記錄數：42 筆 每頁筆數：20 1/3 頁"_s},
        {S::Kind::En, 42, u"42 records · page size 20 · page 1 of 3"_s},
        {S::Kind::En, 1, u"1 record · page size 20 · page 1 of 3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Lives for one round of the loop, so each label is read while its own language is set.
        LanguageScope language(c.language);
        const PageData data(JsonMap{{u"TotalNumber"_s, Json(c.total)},
                                    {u"PageSize"_s, Json(20)},
                                    {u"PN"_s, Json(1)},
                                    {u"PageNumber"_s, Json(3)}});
        EXPECT_EQ(data.label(), c.expected);
    }
}

} // namespace

#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "support/shots.h"
#include <QDir>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Renders a paged list in its four states and checks what each shows.
TEST(PagedListViewTest, EmptyLoadingErrorAndFullStates)
{
    // The header, footer and announcement texts are compared in English below.
    LanguageScope language(S::Kind::En);
    HeldPageServer<Row> server;
    PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
    QWidget window;
    window.resize(420, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new PagedListView(
        &controller, [&controller](int i) { return new QLabel(controller.items[i].str(u"NAME"_s)); }, new EmptyView);
    layout->addWidget(view);
    window.show();
    // Settles first, so that the picture and the checks after it see the rows laid out. The
    // pictures are only saved; what passes or fails is decided by the checks between them.
    auto shot = [&](const char* name) {
        FrameScheduler::settle();
        saveShot(window.grab(), u"list_%1"_s.arg(QString::fromLatin1(name)));
    };
    // Looked up once: the same label stays through all the states and only its text changes.
    auto* header = view->findChild<QLabel*>(u"pagedListHeader"_s);

    auto load = controller.loadData();
    // The answer is still held here, which keeps the loading state in place for the picture.
    shot("loading");
    EXPECT_EQ(header->text(), u"Refreshing..."_s);
    server.answer(0, page({}));
    awaitTask(std::move(load));
    shot("empty");
    ASSERT_NE(view->findChild<EmptyView*>(), nullptr);
    EXPECT_TRUE(view->findChild<EmptyView*>()->isVisible());

    auto failed = controller.loadData();
    server.fail(1, "offline");
    awaitTask(std::move(failed));
    shot("error");
    EXPECT_EQ(header->text(), u"Refresh failed"_s);

    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows.append(u"Goods %1"_s.arg(i));
    auto full = controller.loadData();
    // Page 1 of 1, so the thirty rows are also the end of the list and the footer says that all is
    // loaded.
    server.answer(2, page(rows, envelope(1, 1)));
    awaitTask(std::move(full));
    shot("full");
    EXPECT_FALSE(view->findChild<EmptyView*>()->isVisible());
    EXPECT_EQ(view->footer()->text(), u"All items loaded"_s);
    EXPECT_EQ(PagedListView::loadedAnnouncement(1), u"1 item loaded"_s);
}

// The empty view is handed over at once: a list that never comes up empty still takes it along.
TEST(PagedListViewTest, TheEmptyViewGoesWithItsListEvenIfNeverShown)
{
    HeldPageServer<Row> server;
    PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
    auto* emptyView = new EmptyView;
    // Turns null by itself when the widget is destroyed, which is what the last check reads.
    const QPointer<QWidget> watched = emptyView;
    auto view = std::make_unique<PagedListView>(
        &controller, [&controller](int i) { return new QLabel(controller.items[i].str(u"NAME"_s)); }, emptyView);
    auto load = controller.loadData();
    // One row is enough to keep the empty view hidden all along. It must be a descendant of the
    // list already, for otherwise deleting the list would not take it along.
    server.answer(0, page({u"Goods"_s}, envelope(1, 1)));
    awaitTask(std::move(load));
    EXPECT_TRUE(view->isAncestorOf(emptyView));
    EXPECT_FALSE(emptyView->isVisibleTo(view.get()));
    view.reset();
    EXPECT_TRUE(watched.isNull());
}

// F5, Ctrl+R and Meta+R reload the list from its first page while the focus is on one of its rows,
// after it has paged on.
TEST(PagedListViewTest, RefreshKeysReloadFromTheFirstPage)
{
    HeldPageServer<Row> server;
    PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
    QWidget window;
    window.resize(420, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new PagedListView(
        &controller,
        [&controller](int i) {
            auto* row = new QPushButton(controller.items[i].str(u"NAME"_s));
            row->setObjectName(u"row"_s);
            row->setFixedHeight(40);
            return row;
        },
        new EmptyView));
    window.show();
    window.activateWindow();
    // Key focus needs an active window, so the test cannot go on before the window has become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    // Pages that fill the view, so it asks for no page by itself.
    auto first = controller.loadData();
    // Twenty rows of 40 are 800 high, more than the window's 600.
    server.answerNext(page(namesFrom(0, 20), envelope(1, 3)));
    awaitTask(std::move(first));
    // Moves on to page 2, so that the request for page 1 after each key can only come from a
    // reload.
    auto more = controller.loadMore();
    server.answerNext(page(namesFrom(20, 20), envelope(2, 3)));
    awaitTask(std::move(more));
    ASSERT_EQ(controller.page(), 2);

    struct Key
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"F5", Qt::Key_F5, Qt::NoModifier},
                        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier},
                        {"Meta+R", Qt::Key_R, Qt::MetaModifier}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        // Looked up anew in each round, because the reload of the round before has built the rows
        // again and the old pointer may be gone.
        auto* row = window.findChild<QPushButton*>(u"row"_s);
        ASSERT_NE(row, nullptr);
        row->setFocus(Qt::OtherFocusReason);
        // The number of requests so far is also the index the next one will get, by which it is
        // answered below.
        const size_t before = server.requests.size();
        const int loads = controller.loadCount();
        QTest::keyClick(row, k.key, k.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == before + 1; }, 5000));
        EXPECT_EQ(server.requests.back()->page, 1);
        // Answered by its place: a further page the view asks for by itself may still be open.
        server.answer(before, page(namesFrom(0, 20), envelope(1, 3)));
        // The load count rises only when an answer is applied, so this waits for the new rows and
        // not just for the request.
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.loadCount() == loads + 1; }, 5000));
        EXPECT_EQ(controller.page(), 1);
    }
}

// A loaded page builds only its own rows, so a long list stays cheap to page on; a reload or an
// edit in place builds every row again, and rows that left are hidden at once.
TEST(PagedListViewTest, APageAddsOnlyItsRowsWhileAReloadOrAnEditRebuildsAll)
{
    HeldPageServer<Row> server;
    PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
    QWidget window;
    window.resize(420, 600);
    auto* layout = new QVBoxLayout(&window);
    // Logs the name on every call of the row builder, so a row that is built twice appears twice.
    // The log is cleared before each step to show only what that step built.
    QStringList built;
    layout->addWidget(new PagedListView(
        &controller,
        [&](int i) {
            built.append(controller.items[i].str(u"NAME"_s));
            auto* row = new QLabel(controller.items[i].str(u"NAME"_s));
            row->setObjectName(u"row"_s);
            row->setFixedHeight(40);
            return row;
        },
        new EmptyView));
    window.show();
    const auto shown = [&] {
        QStringList out;
        for (QLabel* row : window.findChildren<QLabel*>(u"row"_s)) {
            // Rows that have been replaced can still be children of the window for a while, so
            // only those not hidden are listed.
            if (row->isVisibleTo(&window))
                out.append(row->text());
        }
        return out;
    };

    // A first page that fills the view, so the view asks for no page by itself.
    const QStringList firstPage = namesFrom(0, 20);
    auto first = controller.loadData();
    server.answerNext(page(firstPage, envelope(1, 3)));
    awaitTask(std::move(first));
    EXPECT_EQ(built, firstPage);

    built.clear();
    auto more = controller.loadMore();
    server.answerNext(page({u"C"_s}, envelope(2, 3)));
    awaitTask(std::move(more));
    EXPECT_EQ(built, QStringList{u"C"_s}) << "the loaded rows were built again";
    EXPECT_EQ(shown(), firstPage + QStringList{u"C"_s});

    built.clear();
    controller.items[0] = Row(JsonMap{{u"NAME"_s, Json(u"A2"_s)}});
    // The items are a plain list that reports no change by itself, so the edit has to be
    // announced. The number of rows is the same as before, so the count alone could not show that
    // something changed.
    controller.notify();
    // Rows added to a shown list appear in the turns after it, the margin a few rows a turn.
    FrameScheduler::settle();
    QStringList edited = firstPage + QStringList{u"C"_s};
    edited[0] = u"A2"_s;
    // All 21 rows are expected in the log, in order: the edited one, the nineteen others of the
    // first page and C.
    EXPECT_EQ(built, edited) << "an edit in place must show";
    EXPECT_EQ(shown(), edited);

    built.clear();
    auto reload = controller.loadData();
    server.answerNext(page({u"D"_s}, envelope(1, 1)));
    awaitTask(std::move(reload));
    EXPECT_EQ(shown(), QStringList{u"D"_s}) << "a reload replaces the rows";
}

// The two scrolling lists of rows, each made over a controller.
struct ScrollingList
{
    const char* name;
    // Returns a widget without a parent; the layout it is added to gives it one.
    std::function<QAbstractScrollArea*(PagedListController<Row>*)> make;
};

// The tests below run over both kinds, so a rule about scrolling or paging has to hold for the
// plain list and the table alike.
const ScrollingList kScrollingLists[] = {
    {"PagedListView",
     [](PagedListController<Row>* c) -> QAbstractScrollArea* {
         return new PagedListView(c, [c](int i) {
             auto* row = new QLabel(c->items[i].str(u"NAME"_s));
             row->setFixedHeight(40);
             return row;
         });
     }},
    {"PagedDataTable",
     [](PagedListController<Row>* c) -> QAbstractScrollArea* {
         return PagedDataTable::of<Row>(c, {{u"Name"_s}},
                                        [](const Row& r, int) { return QStringList{r.str(u"NAME"_s)}; });
     }},
};

// Runs the turns a page takes to stand: its rows laid out, then the look at the end of the list.
void settleTurns()
{
    for (int i = 0; i < 3; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

bool waiting(const HeldPageServer<Row>& server)
{
    // Looks at the newest request only: an older one left open does not count, and with no request
    // at all the answer is false.
    return !server.requests.empty() && !server.requests.back()->done->isDone();
}

// One notch of the wheel over the list, down (negative) or up.
void wheel(QAbstractScrollArea* area, int dy)
{
    QWidget* viewport = area->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // The turn is given as an angle, where 120 is one notch of a common wheel; the pixel distance
    // is left empty.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered before the call returns, so whatever the list does directly in response can be
    // checked right after it.
    QCoreApplication::sendEvent(viewport, &event);
}

// A list of one kind in a window of its own, over a controller whose answers the test holds.
struct ScrollingListWindow
{
    // The tests unpack these members by position, so a new or moved member changes what their
    // names stand for. The window comes after the controller and is destroyed first, taking the
    // list along while its controller still exists.
    HeldPageServer<Row> server;
    PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
    QWidget window;
    QAbstractScrollArea* area = nullptr;

    // Leaves the window hidden; a test shows it when it needs to, and one of them first checks the
    // list unshown.
    ScrollingListWindow(const ScrollingList& kind, int height)
    {
        window.resize(420, height);
        auto* layout = new QVBoxLayout(&window);
        area = kind.make(&controller);
        layout->addWidget(area);
    }
};

// A page that leaves the view half empty asks for the next one by itself until the view is full;
// a hidden list waits until it is shown.
TEST(PagedListScrollTest, ShortPagesFillTheViewOnlyOnceShown)
{
    for (const ScrollingList& kind : kScrollingLists) {
        SCOPED_TRACE(kind.name);
        ScrollingListWindow list(kind, 600);
        auto& [server, controller, window, area] = list;

        controller.loadData();
        // Three rows are far from filling the view, and with 100 pages announced the end of the
        // data will not stop the list. Only a full view can.
        server.answerNext(page(namesFrom(0, 3), envelope(1, 100)));
        settleTurns();
        EXPECT_EQ(server.requests.size(), 1u) << "a hidden list asked for more";

        window.show();
        settleTurns();
        int shown = 3;
        // The limit of 200 rows ends the loop for a list that would go on asking; the check below
        // then reports it.
        while (waiting(server) && shown < 200) {
            // Three rows to a page: with 3 shown the next page is 2, with 6 shown it is 3.
            EXPECT_EQ(server.requests.back()->page, shown / 3 + 1);
            server.answerNext(page(namesFrom(shown, 3), envelope(shown / 3 + 1, 100)));
            shown += 3;
            settleTurns();
        }
        EXPECT_GT(shown, 3) << "the half-empty view never asked for its next page";
        EXPECT_LT(shown, 200) << "the list went on loading past a full view";
        const QScrollBar* bar = area->verticalScrollBar();
        EXPECT_GT(bar->maximum() - bar->value(), 70) << "the view stopped before it was full";
        EXPECT_FALSE(controller.loading());
    }
}

// After a failed further page the list does not ask again on its own (an offline shop would loop);
// the wheel turned at the end asks again, and the last page ends the asking.
TEST(PagedListScrollTest, AFailedPageIsAskedAgainOnlyByTheUser)
{
    for (const ScrollingList& kind : kScrollingLists) {
        SCOPED_TRACE(kind.name);
        ScrollingListWindow list(kind, 600);
        auto& [server, controller, window, area] = list;
        window.show();

        controller.loadData();
        // Three rows of page 1 of 2 leave room in the view, so the list asks for page 2 by itself,
        // and that request is the one made to fail.
        server.answerNext(page(namesFrom(0, 3), envelope(1, 2)));
        settleTurns();
        ASSERT_TRUE(waiting(server));
        server.failNext();
        settleTurns();
        EXPECT_EQ(server.requests.size(), 2u) << "a failed page was asked again without the user";

        // The request must be there as soon as the event has been handled, so there is no settling
        // before the check.
        wheel(area, -120);
        ASSERT_EQ(server.requests.size(), 3u) << "the wheel at the end did not ask again";
        EXPECT_EQ(server.requests.back()->page, 2);
        server.answerNext(page(namesFrom(3, 3), envelope(2, 2)));
        settleTurns();
        // Both pages are in and the last one has been reached, so the same turn of the wheel that
        // asked again before must now do nothing.
        wheel(area, -120);
        settleTurns();
        EXPECT_EQ(server.requests.size(), 3u) << "the last page was followed by another request";
        EXPECT_EQ(controller.itemCount(), 6);
    }
}

// The wheel turned up at the top reloads from the first page; turned up anywhere else it only scrolls.
TEST(PagedListScrollTest, TheWheelUpAtTheTopReloads)
{
    for (const ScrollingList& kind : kScrollingLists) {
        SCOPED_TRACE(kind.name);
        ScrollingListWindow list(kind, 300);
        auto& [server, controller, window, area] = list;
        window.show();
        controller.loadData();
        server.answerNext(page(namesFrom(0, 40), envelope(1, 1)));
        settleTurns();
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        // Starts from the very end, so that one notch up has room to scroll and does not arrive at
        // the top.
        bar->setValue(bar->maximum());
        wheel(area, 120);
        EXPECT_EQ(server.requests.size(), 1u) << "a wheel turn in the middle reloaded";
        bar->setValue(0);
        wheel(area, 120);
        settleTurns();
        ASSERT_EQ(server.requests.size(), 2u);
        EXPECT_EQ(server.requests.back()->page, 1);
        // Answers the reload so that the round does not end with a request still open.
        server.answerNext(page(namesFrom(0, 40), envelope(1, 1)));
    }
}

// Page down from a focused row scrolls the list and takes the focus to the row in view nearest to
// it, page up brings it back the same way; the wheel leaves the focus where it is.
TEST(PagedListScrollTest, PagingKeysTakeTheFocusToARowInView)
{
    HeldPageServer<Row> server;
    PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
    QWidget window;
    window.resize(420, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new PagedListView(&controller, [&controller](int i) {
        auto* row = new QPushButton(controller.items[i].str(u"NAME"_s));
        // Each row carries its text as its object name, so a single row can be found by it.
        row->setObjectName(controller.items[i].str(u"NAME"_s));
        row->setFixedHeight(40);
        return row;
    });
    layout->addWidget(view);
    window.show();
    controller.loadData();
    server.answerNext(page(namesFrom(0, 40), envelope(1, 1)));
    settleTurns();
    QWidget* viewport = view->viewport();
    // True only for a row that lies wholly inside the viewport; one cut off at an edge does not
    // count as in view.
    const auto inView = [viewport](const QWidget* w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    };
    auto* first = view->findChild<QPushButton*>(namesFrom(0, 1).first());
    ASSERT_NE(first, nullptr);
    first->setFocus();

    QTest::keyClick(first, Qt::Key_PageDown);
    settleTurns();
    ASSERT_GT(view->verticalScrollBar()->value(), 0) << "page down did not scroll";
    auto* down = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(down, nullptr);
    ASSERT_NE(down, first) << "the focus stayed on a row out of view";
    EXPECT_TRUE(inView(down));
    // After paging down, the old row lies above the view, so the nearest row is the topmost one
    // wholly in view: none of the others may stand higher.
    for (auto* row : view->findChildren<QPushButton*>())
        if (inView(row)) {
            EXPECT_LE(down->mapTo(viewport, QPoint()).y(), row->mapTo(viewport, QPoint()).y())
                << "not the top row in view";
        }

    QTest::keyClick(down, Qt::Key_PageUp);
    settleTurns();
    auto* up = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(inView(up));
    // The mirror of the check above. After paging up the old row lies below the view, so the
    // nearest is the lowest row wholly in view.
    for (auto* row : view->findChildren<QPushButton*>())
        if (inView(row)) {
            EXPECT_GE(up->mapTo(viewport, QPoint()).y(), row->mapTo(viewport, QPoint()).y())
                << "not the bottom row in view";
        }

    // The wheel scrolls for the mouse: the focus stays where the user left it.
    for (int i = 0; i < 5; ++i)
        wheel(view, -120);
    settleTurns();
    ASSERT_FALSE(inView(up));
    EXPECT_EQ(QApplication::focusWidget(), up) << "the wheel moved the focus";
}

// A row that can shrink well below the height it asks for, with or without its height following
// its width.
class TallRow : public QLabel
{
public:
    explicit TallRow(const QString& name, bool wraps) : QLabel(name)
    {
        // With word wrap on, QLabel marks its size policy as height for width, so the layout asks
        // heightForWidth(); without it the size hint decides. Both give 40.
        setWordWrap(wraps);
        // Lets a layout short of room press the row down to 10, so squeezing shows as a height
        // below the 40 asked for.
        setMinimumHeight(10);
    }
    QSize sizeHint() const override { return {200, 40}; }
    int heightForWidth(int) const override { return 40; }
};

// Counts the moves and resizes the watched rows get.
class GeometryWatch : public QObject
{
public:
    int changes = 0;
    void watch(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Adds one for a move or a resize and zero for other events. Returning false lets each
        // event go on to its widget.
        changes += e->type() == QEvent::Move || e->type() == QEvent::Resize;
        return false;
    }
};

// More rows than the view holds scroll at the height they ask for, and a further page leaves the
// rows above it where they stand: neither squeezed into the view nor squeezed and stretched back.
TEST(PagedListViewTest, RowsKeepTheirHeightAndAFurtherPageLeavesTheRowsAboveInPlace)
{
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "height for width" : "fixed hint");
        HeldPageServer<Row> server;
        PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
        QWidget window;
        window.resize(420, 300);
        auto* layout = new QVBoxLayout(&window);
        QList<QWidget*> rows;
        auto* view = new PagedListView(&controller, [&](int i) {
            // Kept in the order of building, which matches the item index only as long as no row
            // is built twice. Forty entries after the second page therefore also show that the
            // first twenty were left alone.
            rows << new TallRow(controller.items[i].str(u"NAME"_s), wraps);
            return rows.last();
        });
        layout->addWidget(view);
        window.show();

        auto first = controller.loadData();
        server.answerNext(page(namesFrom(0, 20), envelope(1, 3)));
        awaitTask(std::move(first));
        settleTurns();
        ASSERT_EQ(rows.size(), 20);
        for (QWidget* row : rows)
            ASSERT_EQ(row->height(), 40) << "row " << rows.indexOf(row) << " was squeezed";
        // Twenty rows of 40 are 800 high, so at least what does not fit into the viewport must be
        // left to scroll.
        EXPECT_GE(view->verticalScrollBar()->maximum(), 20 * 40 - view->viewport()->height());

        QList<QRect> before;
        // Set on the rows only after the first page has settled, so that its own layout is not
        // counted.
        GeometryWatch watch;
        for (QWidget* row : rows) {
            before << row->geometry();
            watch.watch(row);
        }
        auto more = controller.loadMore();
        server.answerNext(page(namesFrom(20, 20), envelope(2, 3)));
        awaitTask(std::move(more));
        settleTurns();
        ASSERT_EQ(rows.size(), 40);
        // Comparing positions alone would miss a row that was squeezed and then stretched back;
        // the count of events shows that too.
        EXPECT_EQ(watch.changes, 0) << "the rows above the new page moved or were resized";
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(rows[i]->geometry(), before[i]);
        EXPECT_EQ(rows[39]->height(), 40);
        // Row 39 must start 39 * 40 = 1560 below row 0, so the new rows have their full height and
        // no gaps between them.
        EXPECT_EQ(rows[39]->mapTo(view->widget(), QPoint()).y(),
                  rows[0]->mapTo(view->widget(), QPoint()).y() + 39 * 40);
    }
}

} // namespace
