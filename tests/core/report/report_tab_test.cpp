/*
 * Checks how a ReportTab loads, pages and drops answers, with the network replaced by a sender
 * that keeps requests until the test answers or fails them by index. A refresh or load-more asks
 * the owner for a request, waits for the held answer, has the owner turn it into rows and then
 * updates rows, envelope and flags. Because the test picks the order of answers, it can let an old
 * one arrive after a newer refresh or after disposal. Later tests put a list bridge, a table and
 * an off-thread reader on the same path.
 */
#include "core/report/report_tab.h"

#include "core/l10n/s.h"
#include "core/net/answer_parse.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_table.h"
#include "held_report_sender.h"
#include "loopback_fixture.h"

#include <QSemaphore>
#include <QTableWidget>
#include <QThread>
#include <any>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A page of one report as the tab sees it: a fixed request, rows from PageData.DataArr.
class FakeOwner : public ReportTabOwner
{
public:
    // The keys are those of one fixed report request, without a page number. The tab adds PN
    // itself, and paged_ tells whether it does so.
    explicit FakeOwner(bool paged = true) : paged_(paged)
    {
        params.insert(u"BeginDate"_s, qint64(1000));
        params.insert(u"EndDate"_s, qint64(2000));
        params.insert(u"Shops"_s, u"'3','7'"_s);
        params.insert(u"VipCode"_s, QString());
    }
    ReportQuery queryFor(ReportTab& tab) override
    {
        ++queries;
        return ReportQuery::fromMicros(tab.index(), 0, 0, u"''"_s, tab.segment(), JsonMap());
    }
    ReportRequest requestFor(ReportTab&, const ReportQuery& q) override
    {
        // Taken from the query, not from the tab, so a test sees that the segment travelled
        // through queryFor().
        lastSegment = q.segment();
        return {u"21002071101_v2"_s, params};
    }
    QList<ReportRow> parseRows(ReportTab&, const JsonMap& data) override
    {
        QList<ReportRow> rows;
        // An unpaged answer has no PageData envelope; its rows stand directly under List.
        const Json raw = paged_ ? J::map(data.value(u"PageData"_s)).value(u"DataArr"_s) : data.value(u"List"_s);
        for (const JsonMap& m : J::mapList(raw))
            rows << std::make_shared<JsonModel>(m);
        return rows;
    }
    bool paged() const override { return paged_; }

    JsonMap params;
    int queries = 0;
    int lastSegment = -1;

private:
    bool paged_;
};

class ReportTabTest : public LoopbackTest
{
protected:
    // The sender is not handed to the tab, yet the tab's requests land in it. It and the owner are
    // declared before the tab, so they exist when it is built and are destroyed after it.
    HeldReportSender held;
    FakeOwner owner;
    ReportTab tab{0, &owner};

    // Starts a refresh and keeps its task, so its result can be read once answered.
    QCoro::Task<bool> start() { return tab.refresh(); }
    static qint64 rn(const ReportRow& row) { return row->integer(u"RN"_s); }
};

TEST_F(ReportTabTest, LoadMoreSendsTheNextPageWithEveryOtherKeyUnchanged)
{
    // The task runs at once up to its first wait, so the request is already held when start()
    // returns and no events need to be processed before the size is checked.
    auto first = start();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.at(0).pn(), 1);
    EXPECT_FALSE(owner.params.contains(u"PN"_s)) << "the builder's map is copied, not changed";
    held.answer(0, HeldReportSender::page(20, 1, 3, 60));
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_FALSE(tab.isLastPage());
    EXPECT_EQ(tab.rows().size(), 20);

    auto more = tab.loadMore();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_TRUE(tab.loadingMore());
    const HeldReportSender::Request& r = held.at(1);
    EXPECT_EQ(r.code, u"21002071101_v2"_s);
    EXPECT_EQ(r.pn(), 2);
    EXPECT_EQ(r.params.keys(), held.at(0).params.keys());
    // The owner's map has no PN, so this loop compares the other values and leaves out the one
    // that must differ; the key lists above include it.
    for (const QString& key : owner.params.keys())
        EXPECT_EQ(r.params.value(key).encodeText(), owner.params.value(key).encodeText()) << key.toStdString();
    held.answer(1, HeldReportSender::page(20, 2, 3, 60, 21));
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::success);
    EXPECT_EQ(tab.page(), 2);
    ASSERT_EQ(tab.rows().size(), 40);
    EXPECT_EQ(rn(tab.rows().at(39)), 40);
    EXPECT_FALSE(tab.loadingMore());
}

TEST_F(ReportTabTest, AFirstPageWithoutRowsEndsPagingWhateverTheEnvelopeSays)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(0, 1, 5, 100));
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(tab.isLastPage());
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::noMore);
    EXPECT_EQ(held.size(), 1u) << "noMore sends nothing";
}

TEST_F(ReportTabTest, TheLastPageRule)
{
    // The cases follow one rule: paging ends when there are no rows, or when pageNumber is above 0
    // and pn has reached it. So 20 rows at 4 of 3 end it, 20 rows at 9 of 0 do not, and no rows at
    // 1 of 3 do.
    const struct
    {
        int rows;
        qint64 pn, pageNumber;
        bool last;
    } cases[] = {{0, 1, 3, true},   {20, 1, 3, false},  {20, 3, 3, true}, {20, 4, 3, true},
                 {20, 9, 0, false}, {20, 2, -1, false}, {1, 1, 1, true}};
    for (const auto& c : cases) {
        const PageData p(J::map(J::map(HeldReportSender::page(c.rows, c.pn, c.pageNumber)).value(u"PageData"_s)));
        EXPECT_EQ(ReportTab::isLastPageOf(c.rows, p), c.last) << c.rows << " " << c.pn << "/" << c.pageNumber;
    }
}

TEST_F(ReportTabTest, TheThirdOfThreePagesAndAnEmptyPageEndPaging)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 3));
    awaitTask(std::move(first));
    auto second = tab.loadMore();
    held.answer(1, HeldReportSender::page(20, 2, 3, 0, 21));
    EXPECT_EQ(awaitTask(std::move(second)), LoadMoreResult::success);
    auto third = tab.loadMore();
    // Page 3 of 3 reports noMore although its 5 rows are appended: 20 + 20 + 5 = 45. A caller must
    // not read noMore as an answer without rows.
    held.answer(2, HeldReportSender::page(5, 3, 3, 0, 41));
    EXPECT_EQ(awaitTask(std::move(third)), LoadMoreResult::noMore);
    EXPECT_EQ(tab.rows().size(), 45);
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::noMore);
    EXPECT_EQ(held.size(), 3u);
}

TEST_F(ReportTabTest, AnEmptyFurtherPageReplacesTheEnvelopeButKeepsPageAndRows)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 0));
    awaitTask(std::move(first));
    EXPECT_FALSE(tab.isLastPage()) << "PageNumber 0 with rows never ends paging";
    auto more = tab.loadMore();
    // The envelope's own PN of 2 is stored while page() stays at 1, so the two may differ after
    // such an answer.
    held.answer(1, HeldReportSender::page(0, 2, 0, 77));
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::noMore);
    EXPECT_EQ(tab.page(), 1);
    EXPECT_EQ(tab.rows().size(), 20);
    ASSERT_TRUE(tab.pageData());
    EXPECT_EQ(tab.pageData()->TotalNumber(), 77);
    EXPECT_EQ(tab.pageData()->PN(), 2);
}

TEST_F(ReportTabTest, TwoRefreshesAnsweredInReverseOrderKeepOnlyTheSecond)
{
    auto first = start();
    auto second = start();
    ASSERT_EQ(held.size(), 2u);
    // The two answers differ in row count and in first RN, 100 against 1, so the checks below show
    // which one the tab kept.
    held.answer(1, HeldReportSender::page(3, 1, 1, 3, 100));
    EXPECT_TRUE(awaitTask(std::move(second)));
    // Read after the second answer has been counted, so a rise would come from the stale one.
    const int loads = tab.loadCount();
    held.answer(0, HeldReportSender::page(7, 1, 1, 7, 1));
    EXPECT_FALSE(awaitTask(std::move(first)));
    ASSERT_EQ(tab.rows().size(), 3);
    EXPECT_EQ(rn(tab.rows().first()), 100);
    EXPECT_EQ(tab.loadCount(), loads) << "a stale answer ends nothing";
    EXPECT_FALSE(tab.loading());
}

TEST_F(ReportTabTest, AStaleFailureShowsNothing)
{
    auto first = start();
    auto second = start();
    // The history is static and may hold earlier messages, so it is compared with a copy instead
    // of being expected empty.
    const QStringList before = Hud::history();
    held.fail(0, u"旧的失败"_s);
    EXPECT_FALSE(awaitTask(std::move(first)));
    EXPECT_EQ(Hud::history(), before);
    EXPECT_TRUE(tab.loading()) << "the second request still runs";
    held.answer(1, HeldReportSender::page(1, 1, 1));
    EXPECT_TRUE(awaitTask(std::move(second)));
}

TEST_F(ReportTabTest, AFurtherPageOvertakenByARefreshAppendsNothing)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 3));
    awaitTask(std::move(first));
    auto more = tab.loadMore();
    // Request 1 is the further page and request 2 this refresh. The overtaken load ends with none,
    // neither fail nor noMore, so its caller is not told that paging has ended.
    auto again = start();
    EXPECT_FALSE(tab.loadingMore()) << "the refresh takes over";
    held.answer(1, HeldReportSender::page(20, 2, 3, 0, 21));
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::none);
    EXPECT_EQ(tab.rows().size(), 20);
    held.answer(2, HeldReportSender::page(2, 1, 1));
    EXPECT_TRUE(awaitTask(std::move(again)));
    EXPECT_EQ(tab.rows().size(), 2);
}

TEST_F(ReportTabTest, AnAnswerAfterDisposalChangesNothingAndShowsNothing)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(4, 1, 1));
    awaitTask(std::move(first));
    auto late = start();
    // This refresh already overtakes the one before it, so late is stale in two ways. Only this
    // one is still current at disposal and shows that dispose() by itself silences an answer.
    auto lateFailure = start();
    int notified = 0;
    // Connected after both refreshes have begun and before dispose(), so the count of 0 covers the
    // disposal as well as the two answers.
    QObject::connect(&tab, &ReportTab::changed, [&notified] { ++notified; });
    tab.dispose();
    const QStringList before = Hud::history();
    held.answer(1, HeldReportSender::page(9, 1, 1));
    held.fail(2, u"太晚了"_s);
    EXPECT_FALSE(awaitTask(std::move(late)));
    EXPECT_FALSE(awaitTask(std::move(lateFailure)));
    EXPECT_EQ(tab.rows().size(), 4);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(Hud::history(), before);
}

TEST_F(ReportTabTest, AFailedLoadShowsTheServersMessageAndKeepsTheRows)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(5, 1, 2, 30));
    awaitTask(std::move(first));
    const int loads = tab.loadCount();
    auto failing = start();
    held.fail(1, u"服务器忙"_s);
    EXPECT_FALSE(awaitTask(std::move(failing)));
    ASSERT_FALSE(Hud::history().isEmpty());
    EXPECT_EQ(Hud::history().last(), u"服务器忙"_s);
    EXPECT_EQ(tab.rows().size(), 5);
    ASSERT_TRUE(tab.pageData());
    EXPECT_EQ(tab.pageData()->TotalNumber(), 30);
    EXPECT_FALSE(tab.loading());
    // A failure of the current load counts as an ended load, unlike a stale answer, which leaves
    // the count alone.
    EXPECT_EQ(tab.loadCount(), loads + 1);
}

TEST_F(ReportTabTest, AFailedFurtherPageIsAskedForAgain)
{
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 3));
    awaitTask(std::move(first));
    auto more = tab.loadMore();
    held.fail(1, u"网络中断"_s);
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::fail);
    EXPECT_EQ(Hud::history().last(), u"网络中断"_s);
    EXPECT_FALSE(tab.loadingMore());
    EXPECT_EQ(tab.page(), 1);
    // A failure leaves page() at 1, so the retry asks for page 2 again and no page is skipped.
    auto retry = tab.loadMore();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held.at(2).pn(), 2);
    held.answer(2, HeldReportSender::page(20, 2, 3, 0, 21));
    EXPECT_EQ(awaitTask(std::move(retry)), LoadMoreResult::success);
}

TEST_F(ReportTabTest, NothingMoreIsAskedWhileAPageIsLoading)
{
    // Each of these refusals gives none without sending: the two requests counted at the end are
    // page 1 and page 2 alone.
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::none) << "no refresh yet";
    auto first = start();
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::none) << "page 1 is loading";
    held.answer(0, HeldReportSender::page(20, 1, 3));
    awaitTask(std::move(first));
    auto more = tab.loadMore();
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::none) << "page 2 is loading";
    EXPECT_EQ(held.size(), 2u);
    held.answer(1, HeldReportSender::page(20, 2, 3, 0, 21));
    awaitTask(std::move(more));
}

TEST_F(ReportTabTest, SelectingAnotherSegmentReloadsByCode)
{
    tab.selectSegment(0);
    EXPECT_EQ(held.size(), 0u) << "the same segment does nothing";
    tab.selectSegment(2);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(owner.lastSegment, 2);
    EXPECT_TRUE(tab.programmatic());
    EXPECT_TRUE(tab.loading());
    // No task is awaited here: the flags are read right after the answer, so the load must have
    // finished by the time answer() returns.
    held.answer(0, HeldReportSender::page(1, 1, 1));
    EXPECT_FALSE(tab.programmatic());
    EXPECT_FALSE(tab.loading());
}

TEST_F(ReportTabTest, PageLabelInEachLanguage)
{
    const struct
    {
        S::Kind kind;
        QString empty;
        QString filled;
    } cases[] = {
        {S::Kind::Zh, u"记录数:0条 页大小:0 0/0页 "_s, u"记录数:25条 页大小:20 1/2页 "_s},
        {S::Kind::ZhHant, u"記錄數:0條 頁大小:0 0/0頁 "_s, u"記錄數:25條 頁大小:20 1/2頁 "_s},
        {S::Kind::En, u"Records: 0 · page size: 0 · 0/0 pages"_s, u"Records: 25 · page size: 20 · 1/2 pages"_s},
    };
    // No answer has come yet, so the numbers are all 0. The language is passed in with each call,
    // which lets one tab give all three labels without changing the app's language.
    for (const auto& c : cases)
        EXPECT_EQ(tab.pageLabelFor(*TestMessageSet::of(c.kind)), c.empty);
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 2, 25));
    awaitTask(std::move(first));
    for (const auto& c : cases)
        EXPECT_EQ(tab.pageLabelFor(*TestMessageSet::of(c.kind)), c.filled);
}

// Lists and tables read the tab through its bridge: its state follows the tab, and its loads are
// the tab's own, with the footer telling when paging has ended.
TEST_F(ReportTabTest, TheListBridgeFollowsTheTabAndLoadsThroughIt)
{
    PagedListNotifier* list = tab.list();
    int changes = 0;
    QObject counting; // the tab outlives this body
    // counting is the connection's context and is declared after changes, so it goes first and the
    // lambda is cut off before its counter is gone.
    QObject::connect(list, &PagedListNotifier::changed, &counting, [&changes] { ++changes; });
    auto pulled = list->loadData();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(tab.programmatic()) << "a pull is the user's";
    EXPECT_TRUE(list->loading());
    held.answer(0, HeldReportSender::page(20, 1, 2, 25));
    awaitTask(std::move(pulled));
    EXPECT_EQ(list->itemCount(), 20);
    EXPECT_FALSE(list->loading());
    EXPECT_TRUE(list->loaded());
    EXPECT_EQ(list->refreshController()->header(), RefreshIndicator::processed);
    EXPECT_GT(changes, 0);

    auto more = list->loadMore();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held.at(1).pn(), 2);
    held.answer(1, HeldReportSender::page(5, 2, 2, 25, 21));
    awaitTask(std::move(more));
    EXPECT_EQ(list->itemCount(), 25);
    EXPECT_TRUE(list->isLastPage());
    EXPECT_EQ(list->refreshController()->footer(), RefreshIndicator::noMore);

    // A new first page offers loading more again.
    auto again = start();
    held.answer(2, HeldReportSender::page(20, 1, 2, 25));
    awaitTask(std::move(again));
    EXPECT_EQ(list->refreshController()->footer(), RefreshIndicator::idle);
}

// A table over the bridge adds a further page's rows alone: told of a page on its way or of the
// answer as of any other change, it would build every row again, a thousand with their pictures.
TEST_F(ReportTabTest, ATableOverTheBridgeBuildsOnlyTheRowsOfAFurtherPage)
{
    PagedDataTable table(tab.list(), {{u"RN"_s}},
                         [this](int i) { return QStringList{QString::number(tab.rows().at(i)->integer(u"RN"_s))}; });
    auto first = start();
    held.answer(0, HeldReportSender::page(20, 1, 3, 45));
    awaitTask(std::move(first));
    ASSERT_EQ(table.table()->rowCount(), 20);
    const int built = table.builtRowCount();
    auto more = tab.loadMore();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(table.builtRowCount(), built) << "a page on its way builds nothing";
    held.answer(1, HeldReportSender::page(20, 2, 3, 45, 21));
    awaitTask(std::move(more));
    EXPECT_EQ(table.table()->rowCount(), 40);
    EXPECT_EQ(table.builtRowCount(), built + 20) << "only the further page's rows";
    EXPECT_EQ(table.table()->item(39, 0)->text(), u"40"_s);

    // A new first page builds the table again.
    auto again = start();
    held.answer(2, HeldReportSender::page(20, 1, 3, 45));
    awaitTask(std::move(again));
    EXPECT_EQ(table.table()->rowCount(), 20);
    // The total went up by 20 for the further page and 20 for the new first page; it does not fall
    // when the table shrinks from 40 rows to 20.
    EXPECT_EQ(table.builtRowCount(), built + 40);
}

// A page whose long first pages are read off the window's thread: the reader notes the thread it
// ran on, counts the rows as its digest, and may be held until the test lets it go.
class ReadingOwner : public FakeOwner
{
public:
    // An empty reader sends the answer through parseRows() on the window's thread; a reader that
    // is returned runs elsewhere. The choice is made by row count before the rows are parsed.
    ReportAnswerReader longAnswerReader(ReportTab&, const JsonMap& data) override
    {
        const Json raw = J::map(data.value(u"PageData"_s)).value(u"DataArr"_s);
        if (raw.listValue().size() < AnswerParse::kOffThreadRows)
            return {};
        // The reader gets copies of the shared pointers instead of this, because it runs on
        // another thread and may still be at work when the owner is gone.
        auto gate = gate_;
        auto thread = thread_;
        return [raw, gate, thread](const JsonMap&) {
            *thread = QThread::currentThread();
            // held is read on the reader's thread, so hold() has to be called before the answer is
            // given.
            if (gate->held)
                gate->open.acquire();
            ReportTabAnswer read;
            for (const JsonMap& m : J::mapList(raw))
                read.rows << std::make_shared<JsonModel>(m);
            read.digest = std::any(int(read.rows.size()));
            return read;
        };
    }
    QList<ReportRow> parseRows(ReportTab& tab, const JsonMap& data) override
    {
        ++parsedHere;
        return FakeOwner::parseRows(tab, data);
    }
    void hold() { gate_->held = true; }
    // Adds one permit, which lets one reader through. The semaphore keeps the permit if the reader
    // has not reached acquire() yet, so it does not matter which comes first.
    void release() { gate_->open.release(); }
    QThread* readerThread() const { return *thread_; }

    int parsedHere = 0;

private:
    struct Gate
    {
        bool held = false;
        QSemaphore open;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::shared_ptr<QThread*> thread_ = std::make_shared<QThread*>(nullptr);
};

class ReportTabReadingTest : public LoopbackTest
{
protected:
    HeldReportSender held;
    ReadingOwner owner;
    ReportTab tab{0, &owner};
    // Exactly the threshold: the owner refuses fewer rows than this, so it is the shortest page
    // that is read off the thread.
    static constexpr int kLong = int(AnswerParse::kOffThreadRows);
};

TEST_F(ReportTabReadingTest, ALongFirstPageIsReadOffTheWindowsThreadAndAShortOneOnIt)
{
    const struct
    {
        const char* name;
        int rows;
        bool offThread;
    } cases[] = {{"short", 20, false}, {"long", kLong, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.parsedHere = 0;
        auto first = tab.refresh();
        // Both cases share one tab and sender, so the newest request is the last one. Rows are
        // numbered from 7, so 20 of them end at 7 + 20 - 1 = 26.
        held.answer(held.size() - 1, HeldReportSender::page(c.rows, 1, 2, c.rows + 20, 7));
        EXPECT_TRUE(awaitTask(std::move(first)));
        ASSERT_EQ(tab.rows().size(), c.rows);
        EXPECT_EQ(tab.rows().first()->integer(u"RN"_s), 7);
        EXPECT_EQ(tab.rows().last()->integer(u"RN"_s), 7 + c.rows - 1);
        EXPECT_EQ(owner.parsedHere, c.offThread ? 0 : 1);
        if (c.offThread) {
            ASSERT_NE(owner.readerThread(), nullptr);
            EXPECT_NE(owner.readerThread(), QThread::currentThread());
            ASSERT_TRUE(tab.digest().has_value());
            EXPECT_EQ(std::any_cast<int>(tab.digest()), c.rows);
        } else {
            EXPECT_FALSE(tab.digest().has_value()) << "no digest left from an earlier answer";
        }
    }
    // A further page is read on the window's thread and leaves no digest of the first page.
    auto more = tab.loadMore();
    // The tab still holds the long page from the last case, so page 2 of 2 adds 20 rows to kLong
    // and ends paging.
    held.answer(held.size() - 1, HeldReportSender::page(20, 2, 2, kLong + 20, kLong + 7));
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::noMore);
    EXPECT_EQ(tab.rows().size(), kLong + 20);
    EXPECT_FALSE(tab.digest().has_value());
}

// While a long answer is read, the tab still loads; a newer refresh or the tab's disposal then
// leaves the late rows untaken.
TEST_F(ReportTabReadingTest, ALongAnswerOvertakenWhileItIsReadTakesNothing)
{
    const struct
    {
        const char* name;
        bool dispose;
    } cases[] = {{"a newer refresh", false}, {"disposal", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This newer sender takes the requests even though the fixture's own one still exists, so
        // indexes start at 0 in each case.
        HeldReportSender sender;
        ReadingOwner reading;
        ReportTab own(0, &reading);
        reading.hold();
        auto first = own.refresh();
        int notified = 0;
        QObject::connect(&own, &ReportTab::changed, [&notified] { ++notified; });
        sender.answer(0, HeldReportSender::page(kLong, 1, 1, kLong));
        EXPECT_TRUE(own.loading()) << "the rows are still being read";
        EXPECT_TRUE(own.rows().isEmpty());
        std::optional<QCoro::Task<bool>> second;
        if (c.dispose)
            own.dispose();
        else
            second.emplace(own.refresh());
        // Needed in both cases: the reader waits on the gate and the first task would not end
        // without it.
        reading.release();
        EXPECT_FALSE(awaitTask(std::move(first)));
        EXPECT_TRUE(own.rows().isEmpty()) << "the late rows are not taken";
        EXPECT_FALSE(own.digest().has_value());
        if (second) {
            // Three rows are below the threshold, so this answer is parsed here and does not wait
            // at the gate, whose one permit is used up.
            sender.answer(1, HeldReportSender::page(3, 1, 1, 3));
            EXPECT_TRUE(awaitTask(std::move(*second)));
            EXPECT_EQ(own.rows().size(), 3);
        } else {
            EXPECT_EQ(notified, 0) << "a disposed tab tells no one";
        }
    }
}

TEST(ReportTabUnpaged, LoadsOneListWithoutPageNumbers)
{
    HeldReportSender held;
    FakeOwner owner(false);
    ReportTab tab(2, &owner);
    auto first = tab.refresh();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(held.at(0).params.contains(u"PN"_s));
    JsonList list;
    list.append(Json(JsonMap{{u"RN"_s, qint64(1)}}));
    held.answer(0, Json(JsonMap{{u"List"_s, Json(list)}}));
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(tab.isLastPage());
    EXPECT_FALSE(tab.pageData());
    EXPECT_EQ(tab.rows().size(), 1);
    // An unpaged tab gives none here, although isLastPage() is true, and sends no request.
    EXPECT_EQ(awaitTask(tab.loadMore()), LoadMoreResult::none);
    EXPECT_EQ(held.size(), 1u);
}

} // namespace
