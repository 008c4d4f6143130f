// The batch history, a batch's details with its withdrawal, and the unsubscribe list, against the
// loopback server; and the batch query's calendar rules as a table.

#include "features/sms_group/sms_group_batch_detail_page.h"
#include "features/sms_group/sms_group_batches_page.h"
#include "features/sms_group/sms_group_unsub_page.h"
#include "sms_group_send_fixture.h"

#include "core/ui/form/form_controls.h"
#include "core/utils/completion.h"
#include "core/utils/detached_task.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Checks the batch query's date arithmetic by table, then drives the history page, the detail page
// and the unsubscribe page against a loopback server. A test sets the answers the server will
// give, opens a page, clicks widgets by object name, and then compares the requests received, the
// texts told and the widgets shown. The batch tests run on a fixed clock, so each date in a
// request can be written out. Where an answer or a withdrawal has to be caught in flight, a
// subclass of the API holds it until the test lets it go. Requests are asynchronous, so the tests
// wait for a visible effect before they count calls.
struct RangeCase
{
    const char* name;
    QDate today;
    QDate start;
    QDate widest;
    QDate first;
};

class SmsGroupBatchQueryTable : public ::testing::TestWithParam<RangeCase>
{};

} // namespace

// Calendar dates, never fixed seconds: a daylight-saving change cannot shift a day, and a
// 29 February has a first selectable date two years back.
TEST_P(SmsGroupBatchQueryTable, RangesCountCalendarDays)
{
    const RangeCase& c = GetParam();
    // Half past midnight is the telling hour: taking six times 24 hours off 2 April 2024 00:30 in
    // a zone that changed its clocks on 31 March gives 26 March 23:30, a day too early, where the
    // calendar gives 27 March.
    const SmsGroupBatchQuery q = SmsGroupBatchQuery::initial(QDateTime(c.today, QTime(0, 30)));
    EXPECT_EQ(q.today, c.today);
    EXPECT_EQ(q.start, c.start);
    // Both ends count: 24 February to 1 March 2024 is six days in February and one in March, so 7.
    EXPECT_EQ(q.days(), 7);
    EXPECT_EQ(SmsGroupBatchQuery::widestBegin(c.today), c.widest);
    // For 1 March 2024 the widest begin is 30 November: 1 day of November, 31, 31 and 29 for the
    // full months and 1 of March make 93. The limit itself is allowed; one day earlier makes 94
    // and is too large.
    EXPECT_EQ(q.copyWith(c.widest).days(), 93);
    EXPECT_FALSE(q.copyWith(c.widest).rangeTooLarge());
    EXPECT_TRUE(q.copyWith(c.widest.addDays(-1)).rangeTooLarge());
    EXPECT_EQ(SmsGroupBatchQuery::firstSelectable(c.today), c.first);
    // 29 February 2024 is the critical row: 2022 has no such day, so the result must be clamped to
    // 28 February instead of becoming an invalid date.
    EXPECT_TRUE(SmsGroupBatchQuery::firstSelectable(c.today).isValid());
}

// The generator's last argument names each case after its row, so a failure reads "Leap" and not
// an index. These names become part of the test name, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Dates, SmsGroupBatchQueryTable,
    ::testing::Values(
        RangeCase{"Leap", QDate(2024, 3, 1), QDate(2024, 2, 24), QDate(2023, 11, 30), QDate(2022, 3, 1)},
        RangeCase{"TwentyNinth", QDate(2024, 2, 29), QDate(2024, 2, 23), QDate(2023, 11, 29), QDate(2022, 2, 28)},
        // The European spring change (31 March 2024) lies inside both ranges.
        RangeCase{"SpringChange", QDate(2024, 4, 2), QDate(2024, 3, 27), QDate(2024, 1, 1), QDate(2022, 4, 2)},
        RangeCase{"AutumnChange", QDate(2024, 10, 30), QDate(2024, 10, 24), QDate(2024, 7, 30), QDate(2022, 10, 30)}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(SmsGroupBatchQuery, ParamsGoInTheServicesOrderAndAStatusOnlyWhenSet)
{
    SmsGroupBatchQuery q = SmsGroupBatchQuery::initial(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // The order is part of the comparison: a map sorted by key would give BeginDate first. Status
    // is missing altogether while none is set, rather than sent empty.
    EXPECT_EQ(q.toParams(2).keys(), (QStringList{u"PN"_s, u"PageSize"_s, u"BeginDate"_s, u"EndDate"_s}));
    EXPECT_EQ(q.toParams(2).value(u"BeginDate"_s).stringValue(), u"2024-03-09"_s);
    // An empty optional leaves that date as it was, so only the status changes; the end is still
    // 15 March when the last check moves the start to the 16th.
    q = q.copyWith(std::nullopt, std::nullopt, u"DONE"_s);
    EXPECT_EQ(q.toParams(1).value(u"Status"_s).stringValue(), u"DONE"_s);
    EXPECT_TRUE(q.copyWith(QDate(2024, 3, 16)).rangeInvalid()) << "an end before its start";
}

namespace {

// Fixture for the history and detail pages. With its clock at 1 March 2024 the default range is 24
// February to 1 March, and the widest begin is 30 November 2023.
class SmsGroupBatchesTest : public SmsGroupSendTest
{
protected:
    // The clock is set on the query class itself, not on a page, so it has to be in place before a
    // test opens one: the page builds its first query from it.
    void SetUp() override
    {
        SmsGroupSendTest::SetUp();
        SmsGroupBatchQuery::setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); });
    }
    // One history row whose counts agree with each other: 10 submitted are 9 successes and 1
    // failure, and 1 segment is refunded. The progress text in the first page test is made of
    // these numbers.
    static JsonMap row(const QString& id, const QString& status)
    {
        return JsonMap{{u"Id"_s, id},
                       {u"CreateTime"_s, u"2024-02-28 10:00:00"_s},
                       {u"Status"_s, status},
                       {u"Preview"_s, u"【小店】周末饮料第二件半价拒收请回复R"_s},
                       {u"RecipientCount"_s, 10},
                       {u"TotalSegments"_s, 10},
                       {u"SubmittedCount"_s, 10},
                       {u"SuccessCount"_s, 9},
                       {u"FailedCount"_s, 1},
                       {u"RefundedSegments"_s, 1}};
    }
    // Returns once the batch has been read and the frame that shows it has settled, so a caller
    // may look for widgets at once. That read already counts as a request and takes the first
    // entry of batchStatuses if a test filled it beforehand. The wait uses EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    SmsGroupBatchDetailPage* openDetail()
    {
        auto* page = open(new SmsGroupBatchDetailPage(u"B1"_s, gateway));
        EXPECT_TRUE(waitFor([&] { return page->batch().has_value(); }));
        FrameScheduler::settle();
        return page;
    }
    // Taps the withdraw button and confirms the question. It does not wait for the outcome: the
    // withdrawal may still be running on return, so callers wait for a told text or for
    // withdrawing() to turn false.
    void withdraw()
    {
        click(u"sms-batch-cancel"_s);
        answer(u"dialogConfirm"_s);
    }
};

} // namespace

// Opening the page costs two requests: the list for the default seven days, then a probe for
// waiting batches older than that.
TEST_F(SmsGroupBatchesTest, TheFirstPageAndTheProbeAskTheirRangesAndOlderWaitingBatchesAreTold)
{
    batches = JsonMap{{u"Page"_s, 1},
                      {u"Total"_s, 2},
                      {u"TotalPages"_s, 1},
                      {u"Items"_s, JsonList{row(u"B1"_s, u"DONE"_s), row(u"B2"_s, u"STOPPED"_s)}}};
    olderWaiting = 3;
    open(new SmsGroupBatchesPage(gateway));
    // The notice appears only after the probe's answer, so waiting for it means that both requests
    // have been made before they are counted.
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-batches-older-wait"_s) != nullptr; }));
    const QList<LoopbackRequest> asked = calls(SmsGroupApi::kBatchesCode);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].param(u"PN"_s), u"1"_s);
    EXPECT_EQ(asked[0].param(u"PageSize"_s), u"20"_s);
    EXPECT_EQ(asked[0].param(u"BeginDate"_s), u"2024-02-24"_s);
    EXPECT_EQ(asked[0].param(u"EndDate"_s), u"2024-03-01"_s);
    EXPECT_FALSE(asked[0].hasParam(u"Status"_s));
    // The probe covers what the list leaves out and does not overlap it: from the widest begin up
    // to 23 February, the day before the list's first day.
    EXPECT_EQ(asked[1].param(u"BeginDate"_s), u"2023-11-30"_s);
    EXPECT_EQ(asked[1].param(u"EndDate"_s), u"2024-02-23"_s);
    EXPECT_EQ(asked[1].param(u"Status"_s), u"WAIT_TEMPLATE"_s);
    // With one row per page, the 3 in the notice cannot come from counting rows; it has to be a
    // total given by the answer.
    EXPECT_EQ(asked[1].param(u"PageSize"_s), u"1"_s);
    EXPECT_EQ(textOf(u"sms-batches-older-wait"_s), u"另有 3 个更早的批次仍在等待模板审核（默认只显示最近 7 天）"_s);
    EXPECT_EQ(textOf(u"sms-batches-total"_s), u"共 2 个批次"_s);
    EXPECT_EQ(textOf(u"sms-batch-progress-B1"_s), u"已提交 10 · 成功 9 · 失败 1 · 已退还 1 条"_s);
    EXPECT_NE(shown(u"sms-batches-no-more"_s), nullptr);

    // Viewing the older batches joins the two ranges, 30 November to 1 March, and sets the status,
    // in one request. The status box must follow, or it would show a filter other than the one in
    // force.
    click(u"sms-batches-older-wait-view"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kBatchesCode).size() == 3; }));
    FrameScheduler::settle();
    const LoopbackRequest waiting = calls(SmsGroupApi::kBatchesCode).last();
    EXPECT_EQ(waiting.param(u"BeginDate"_s), u"2023-11-30"_s);
    EXPECT_EQ(waiting.param(u"EndDate"_s), u"2024-03-01"_s);
    EXPECT_EQ(waiting.param(u"Status"_s), u"WAIT_TEMPLATE"_s);
    EXPECT_EQ(shown(u"sms-batches-older-wait"_s), nullptr) << "with a status set no probe runs";
    EXPECT_EQ(shown<QComboBox>(u"sms-batches-status"_s)->currentData().toString(), u"WAIT_TEMPLATE"_s);
}

// The picker is replaced twice: first by a range one day over the limit, then by one exactly at
// it.
TEST_F(SmsGroupBatchesTest, ARangeOverNinetyThreeDaysIsRefusedAndTheQueryStays)
{
    auto* page = open(new SmsGroupBatchesPage(gateway));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-batches-empty"_s) != nullptr; }));
    // The probe comes after the list, and an empty list can already be on screen before it is
    // sent. Without this wait it could arrive after the count below is taken and look like a
    // request made by the refused range.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kBatchesCode).size() == 2; })) << "the page and the probe";
    const SmsGroupBatchQuery before = page->query();
    const qsizetype asked = calls(SmsGroupApi::kBatchesCode).size();
    // The dialog is a static hook, so the test can return a range without showing one. The page
    // hands it the selectable limits, two years back and today, which are checked inside.
    SmsGroupBatchesPage::rangePicker = [](QWidget*, QDate first, QDate last, QDate,
                                          QDate) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        EXPECT_EQ(first, QDate(2022, 3, 1));
        EXPECT_EQ(last, QDate(2024, 3, 1));
        // 29 November to 1 March is 94 days, one too many.
        co_return std::pair{QDate(2023, 11, 29), QDate(2024, 3, 1)};
    };
    click(u"sms-batches-range"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"最多查询 93 天，请缩短时间范围"_s); }));
    // A refused range must leave no trace: the query is unchanged and no request has gone out.
    EXPECT_EQ(page->query(), before);
    EXPECT_EQ(calls(SmsGroupApi::kBatchesCode).size(), asked);

    SmsGroupBatchesPage::rangePicker = [](QWidget*, QDate, QDate, QDate,
                                          QDate) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        co_return std::pair{QDate(2023, 11, 30), QDate(2024, 3, 1)};
    };
    click(u"sms-batches-range"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kBatchesCode).size() == asked + 1; }));
    EXPECT_EQ(calls(SmsGroupApi::kBatchesCode).last().param(u"BeginDate"_s), u"2023-11-30"_s);
    // That something is not sent can only be seen by giving it time: a stray probe would show up
    // as a second request within this wait. None is due, since nothing older than the widest begin
    // can be asked for.
    QTest::qWait(50);
    EXPECT_EQ(calls(SmsGroupApi::kBatchesCode).size(), asked + 1) << "a range from the widest begin needs no probe";
    // The hook is static and outlives the page, so it is emptied for the tests that follow.
    SmsGroupBatchesPage::rangePicker = {};
}

namespace {

// The service's first batch answer reaches the page only when the test releases it.
class FirstBatchesHeldApi : public SmsGroupApi
{
public:
    // Shared so that the coroutine waiting on it and the test that finishes it can both hold it.
    std::shared_ptr<Completion> release = std::make_shared<Completion>();
    bool held = false;
    // Counts answers handed to the page, not requests sent; the held one is counted only after its
    // release.
    int answered = 0;

    // The request goes to the server at once and only its answer is held back, so the server sees
    // both calls in their normal order while the page gets the answers in reverse.
    QCoro::Task<SmsGroupBatchPage> listBatches(JsonMap query, int page) override
    {
        // Decided before the first suspension: a second call that starts while this one is waiting
        // must already find held set, or it would be held too.
        const bool first = !held;
        held = true;
        SmsGroupBatchPage answer = co_await SmsGroupApi::listBatches(std::move(query), page);
        if (first)
            co_await Completion::wait(release);
        ++answered;
        co_return answer;
    }
};

} // namespace

TEST_F(SmsGroupBatchesTest, AnAnswerOfAnOlderGenerationNeverLands)
{
    // The first answer is held; a status change meanwhile asks again, and its answer is the one shown.
    auto api = std::make_shared<FirstBatchesHeldApi>();
    batches = JsonMap{
        {u"Page"_s, 1}, {u"Total"_s, 1}, {u"TotalPages"_s, 1}, {u"Items"_s, JsonList{row(u"OLD"_s, u"DONE"_s)}}};
    auto* page = open(new SmsGroupBatchesPage(api));
    // The server's rows are exchanged only after the first request has reached it, so that OLD
    // belongs to the first query and NEW to the second.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kBatchesCode).size() == 1; }));
    batches = JsonMap{
        {u"Page"_s, 1}, {u"Total"_s, 1}, {u"TotalPages"_s, 1}, {u"Items"_s, JsonList{row(u"NEW"_s, u"QUEUED"_s)}}};
    // Started without waiting for it, because the first load is still pending and the test has to
    // go on and release it.
    launchDetached([page] { return page->changeStatus(u"QUEUED"_s); });
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-batch-NEW"_s) != nullptr; }));
    EXPECT_EQ(calls(SmsGroupApi::kBatchesCode).last().param(u"Status"_s), u"QUEUED"_s);

    api->release->finish();
    // NEW was the first answer delivered, so a count of 2 means that OLD has now been handed over
    // as well. Without this wait the checks below could pass simply because OLD was still on its
    // way.
    ASSERT_TRUE(waitFor([&] { return api->answered == 2; })) << "the held answer has arrived";
    FrameScheduler::settle();
    EXPECT_EQ(shown(u"sms-batch-OLD"_s), nullptr);
    ASSERT_EQ(page->items().size(), 1);
    EXPECT_EQ(page->items().first().id, u"NEW"_s);
    // The two requests are the first list and the one for QUEUED. The latter has a status and so
    // no probe; the former was overtaken and must not start one.
    EXPECT_EQ(calls(SmsGroupApi::kBatchesCode).size(), 2) << "nor does its probe run for a query that has gone";
}

TEST_F(SmsGroupBatchesTest, ABatchThatWasQueuedMeanwhileIsNotWithdrawn)
{
    // One status for each read: the page opens on a waiting batch and offers the button, then the
    // read made just before withdrawing finds it queued.
    batchStatuses = {u"WAIT_TEMPLATE"_s, u"QUEUED"_s};
    openDetail();
    ASSERT_NE(shown(u"sms-batch-cancel"_s), nullptr);
    withdraw();
    ASSERT_TRUE(waitFor([&] { return told(u"该群发已通过模板审核，不能撤销"_s); }));
    FrameScheduler::settle();
    // The fresh read decides, not the status on the screen, so no withdrawal is sent at all.
    EXPECT_TRUE(calls(SmsGroupApi::kCancelCode).isEmpty());
}

TEST_F(SmsGroupBatchesTest, AWithdrawalThatTimesOutIsCheckedAndSentAgainOnlyWhileItStillWaits)
{
    // A single refusal: the first withdrawal times out and the second one goes through.
    cancelRefusals = {u"请求超时"_s};
    holdWaits = false;
    SmsGroupBatchDetailPage* page = openDetail();
    const qsizetype reads = calls(SmsGroupApi::kBatchCode).size();
    // The check's read is held, so the checking line can be seen.
    server.on(SmsGroupApi::kBatchCode,
              [this, base = server.requestsFor(SmsGroupApi::kBatchCode).size()](const LoopbackRequest&) {
                  return result(JsonMap{{u"Batch"_s, batch}, {u"Page"_s, 1}, {u"TotalPages"_s, 1}})
                      .after(calls(SmsGroupApi::kCancelCode).size() == 1
                                     && calls(SmsGroupApi::kBatchCode).size() == base + 2
                                 ? 200
                                 : 0);
              });
    withdraw();
    ASSERT_TRUE(waitFor([&] { return page->checking(); }));
    FrameScheduler::settle();
    EXPECT_EQ(textOf(u"sms-batch-cancel-checking"_s), u"撤销请求超时，正在确认结果…"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"已撤销，12 条正在退还，退还需要一些时间"_s); }));
    // The text is told before the closing reload has finished, so the reads are counted only when
    // the page says it is done.
    ASSERT_TRUE(waitFor([&] { return !page->withdrawing(); }));
    EXPECT_EQ(calls(SmsGroupApi::kCancelCode).size(), 2);
    // One read before the first withdrawal, one to check, one reload afterwards.
    EXPECT_EQ(calls(SmsGroupApi::kBatchCode).size(), reads + 3);
    EXPECT_FALSE(page->checking());
}

TEST_F(SmsGroupBatchesTest, AWithdrawalThatTimesOutOnABatchAlreadyQueuedIsNotSentAgain)
{
    cancelRefusals = {u"请求超时"_s};
    // Three reads in turn: opening, before the withdrawal, and the check after the timeout. The
    // last finds the batch queued, so the withdrawal is not repeated and the user gets the same
    // refusal as when it was queued beforehand.
    batchStatuses = {u"WAIT_TEMPLATE"_s, u"WAIT_TEMPLATE"_s, u"QUEUED"_s};
    openDetail();
    withdraw();
    ASSERT_TRUE(waitFor([&] { return told(u"该群发已通过模板审核，不能撤销"_s); }));
    FrameScheduler::settle();
    EXPECT_EQ(calls(SmsGroupApi::kCancelCode).size(), 1);
}

// Needs no withdrawal: the fields are changed before the page opens, and the texts must follow
// from them alone.
TEST_F(SmsGroupBatchesTest, RefundsAndAStoppedBatchAreToldInTheirOwnWords)
{
    batch.insert(u"Status"_s, u"STOPPED"_s);
    batch.insert(u"StopReason"_s, u"SIGN_UNAVAILABLE"_s);
    batch.insert(u"FailedCount"_s, 20);
    batch.insert(u"RefundedSegments"_s, 5);
    batch.insert(u"Content"_s, QString());
    openDetail();
    EXPECT_EQ(textOf(u"sms-batch-detail-stopped"_s),
              u"该批次已因短信签名不可用而停止。未发送的短信已作废并退还，已发送的以明细为准。"_s);
    // With 20 failed and 5 refunded the refund is still under way, so the progress line is shown
    // and the finished line is not.
    EXPECT_EQ(textOf(u"sms-batch-detail-refunding"_s), u"退还中 5 / 20 条"_s);
    EXPECT_EQ(shown(u"sms-batch-detail-refunded"_s), nullptr);
    EXPECT_EQ(shown(u"sms-batch-cancel"_s), nullptr) << "only a waiting batch can be withdrawn";
    EXPECT_EQ(textOf(u"sms-batch-detail-content"_s), u"【小店】周末饮料第二件半价拒收请回复R"_s)
        << "the preview stands in";
}

TEST_F(SmsGroupBatchesTest, AConfirmedWithdrawalTellsTheRefundAndReloads)
{
    SmsGroupBatchDetailPage* page = openDetail();
    const qsizetype reads = calls(SmsGroupApi::kBatchCode).size();
    // Set after opening, so the first entry goes to the read before the withdrawal and the second
    // to the reload after it.
    batchStatuses = {u"WAIT_TEMPLATE"_s, u"WITHDRAWN"_s};
    withdraw();
    ASSERT_TRUE(waitFor([&] { return told(u"已撤销，12 条正在退还，退还需要一些时间"_s); }));
    ASSERT_TRUE(waitFor([&] { return !page->withdrawing(); }));
    EXPECT_EQ(calls(SmsGroupApi::kCancelCode).size(), 1);
    // Without a timeout there is no check, so two reads are added here where the timed-out
    // withdrawal needs three.
    EXPECT_EQ(calls(SmsGroupApi::kBatchCode).size(), reads + 2);
    // The page's status comes from the reload, and with WITHDRAWN the button goes too.
    EXPECT_EQ(page->batch()->status, u"WITHDRAWN"_s);
    EXPECT_EQ(shown(u"sms-batch-cancel"_s), nullptr);
}

namespace {

// The service's withdrawal is sent only when the test releases it.
class HeldWithdrawalApi : public SmsGroupApi
{
public:
    std::shared_ptr<Completion> release = std::make_shared<Completion>();
    // Set on entry, before the wait, so the test can tell that the page has finished its question
    // and its read and is now inside the withdrawal.
    bool reached = false;

    // Holds the call before anything is sent, so the server has no withdrawal on record until the
    // release.
    QCoro::Task<SmsGroupCancelResult> cancelBatch(QString batchId) override
    {
        reached = true;
        co_await Completion::wait(release);
        co_return co_await SmsGroupApi::cancelBatch(std::move(batchId));
    }
};

} // namespace

TEST_F(SmsGroupBatchesTest, ASecondTapWhileAWithdrawalRunsAsksNothingAndSendsNothing)
{
    auto api = std::make_shared<HeldWithdrawalApi>();
    auto* page = open(new SmsGroupBatchDetailPage(u"B1"_s, api));
    ASSERT_TRUE(waitFor([&] { return page->batch().has_value(); }));
    FrameScheduler::settle();
    batchStatuses = {u"WAIT_TEMPLATE"_s, u"WITHDRAWN"_s};
    withdraw();
    ASSERT_TRUE(waitFor([&] { return api->reached; }));
    FrameScheduler::settle();
    EXPECT_TRUE(page->withdrawing());
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-batch-cancel"_s)->isEnabled());
    // Calls the method directly, since a disabled button would swallow the tap. This shows that
    // the method refuses a second run by itself and does not lean on the button's state.
    launchDetached([page] { return page->withdraw(); });
    FrameScheduler::settle();
    EXPECT_EQ(shown(u"dialogConfirm"_s), nullptr) << "no second question while the first runs";

    api->release->finish();
    ASSERT_TRUE(waitFor([&] { return !page->withdrawing(); }));
    // Counted after the first run has ended, so a second withdrawal queued behind it would have
    // been noticed.
    EXPECT_EQ(calls(SmsGroupApi::kCancelCode).size(), 1);
}

namespace {

// Fixture for the unsubscribe list and its add dialog, which are both served under one request
// code.
class SmsGroupUnsubTest : public SmsGroupSendTest
{
protected:
    // Waits for the empty list first, so the list's own request is over before a test counts
    // calls. An ASSERT that fails here leaves only this helper, and the calling test goes on.
    void openAdd()
    {
        open(new SmsGroupUnsubListPage(gateway));
        ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-empty"_s) != nullptr; }));
        click(u"sms-unsub-add"_s);
        ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-dialog"_s) != nullptr; }));
    }
    void fill(const QString& mobile, const QString& remark)
    {
        shown<AppTextField>(u"sms-unsub-mobile"_s)->setText(mobile);
        shown<AppTextField>(u"sms-unsub-remark"_s)->setText(remark);
    }
    // Listing and adding share a code and differ in their Action, so counting by the code alone
    // would include the list's reads.
    QList<LoopbackRequest> adds() const
    {
        QList<LoopbackRequest> out;
        for (const LoopbackRequest& r : calls(SmsGroupApi::kUnsubCode))
            if (r.param(u"Action"_s) == u"ADD")
                out << r;
        return out;
    }
};

} // namespace

// The prefix +86, the hyphens and the outer blanks are all dropped, leaving the 11 digits. A
// remark of blanks counts as none, and its parameter is left out rather than sent empty.
TEST_F(SmsGroupUnsubTest, ANumberWithPrefixAndBlanksIsSentBareAndABlankRemarkNotAtAll)
{
    openAdd();
    fill(u" +86 138-0013-8000 "_s, u"   "_s);
    click(u"sms-unsub-submit"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"已登记，该号码以后不会收到群发短信"_s); }));
    ASSERT_EQ(adds().size(), 1);
    EXPECT_EQ(adds().first().param(u"Mobile"_s), u"13800138000"_s);
    EXPECT_FALSE(adds().first().hasParam(u"Remark"_s));
}

TEST_F(SmsGroupUnsubTest, ANumberAlreadyListedClosesTheDialogAndReloads)
{
    // The service says in its answer, not by an error, that the number was there before; the
    // dialog therefore closes as after a success, only with another text.
    unsubAdded = u"false"_s;
    openAdd();
    const qsizetype lists = calls(SmsGroupApi::kUnsubCode).size();
    fill(u"13800138000"_s, u"到店要求"_s);
    click(u"sms-unsub-submit"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"该号码已经在退订名单里，无需重复登记"_s); }));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-dialog"_s) == nullptr; }));
    // Two more calls under the shared code: the add itself and the reload of the list.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kUnsubCode).size() == lists + 2; }));
    EXPECT_EQ(adds().first().param(u"Remark"_s), u"到店要求"_s);
}

TEST_F(SmsGroupUnsubTest, ALongRemarkOrABadNumberIsShownAtItsFieldAndNothingIsSent)
{
    openAdd();
    // One character over the limit of 200.
    fill(u"13800138000"_s, QString(201, u'备'));
    click(u"sms-unsub-submit"_s);
    // Read right after the click without waiting for an answer, as the form is checked before any
    // request.
    EXPECT_EQ(shown<AppTextField>(u"sms-unsub-remark"_s)->errorLabel()->text(), u"备注最多 200 字"_s);
    // The remark is now valid and the number is not, so the second submit must also clear the
    // error left by the first.
    fill(u"12800138000"_s, QString());
    click(u"sms-unsub-submit"_s);
    EXPECT_EQ(shown<AppTextField>(u"sms-unsub-mobile"_s)->errorLabel()->text(), u"请输入正确的手机号"_s);
    EXPECT_TRUE(shown<AppTextField>(u"sms-unsub-remark"_s)->errorLabel()->text().isEmpty());
    EXPECT_TRUE(adds().isEmpty());
    EXPECT_NE(shown(u"sms-unsub-dialog"_s), nullptr);
}

TEST_F(SmsGroupUnsubTest, ADailyLimitRefusalKeepsTheDialogWithItsOwnText)
{
    // The refusal reaches the user in the dialog's own wording, not in the service's. The button
    // works again and the number is kept, so nothing has to be typed twice.
    unsubRefusal = u"[SMS_INVALID_REQUEST] 今日登记次数已达上限"_s;
    openAdd();
    fill(u"13800138000"_s, QString());
    click(u"sms-unsub-submit"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-add-error"_s) != nullptr; }));
    EXPECT_EQ(textOf(u"sms-unsub-add-error"_s), u"今日次数已用完，请明天再登记"_s);
    EXPECT_TRUE(shown<QAbstractButton>(u"sms-unsub-submit"_s)->isEnabled());
    EXPECT_EQ(shown<AppTextField>(u"sms-unsub-mobile"_s)->text(), u"13800138000"_s);
}

TEST_F(SmsGroupUnsubTest, TheDialogsFieldsAre380WideAndANarrowWindowStillHoldsThem)
{
    nav->resize(QSize(1366, 768));
    openAdd();
    // Measures the content inside the scroll area, since the dialog's frame is wider by its
    // margins.
    EXPECT_EQ(shown(u"sms-unsub-dialog"_s)->findChild<QScrollArea*>()->widget()->width(), 380);
    click(u"sms-unsub-cancel"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-dialog"_s) == nullptr; }));

    nav->resize(QSize(400, 700));
    click(u"sms-unsub-add"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-dialog"_s) != nullptr; }));
    FrameScheduler::settle();
    const QRect frame = shown(u"sms-unsub-dialog"_s)->geometry();
    // In a window 400 wide the frame may take at most 368. The fields must shrink with it to below
    // 380, yet stay above 200 to remain usable.
    EXPECT_LE(frame.width(), 400 - 32) << "the dialog keeps to the window";
    EXPECT_GE(frame.left(), 0);
    const int narrow = shown(u"sms-unsub-dialog"_s)->findChild<QScrollArea*>()->widget()->width();
    EXPECT_GT(narrow, 200);
    EXPECT_LT(narrow, 380);
}

TEST_F(SmsGroupUnsubTest, EntriesShowSourceTimeAndRemarkWithLoadMore)
{
    // The total of 21 is more than the two rows given, and a second page is announced, so the page
    // must show the service's total and offer to load more. U2 has no remark and must get no empty
    // remark line.
    unsubs =
        JsonMap{{u"Page"_s, 1},
                {u"Total"_s, 21},
                {u"TotalPages"_s, 2},
                {u"Items"_s,
                 JsonList{JsonMap{{u"Id"_s, u"U1"_s},
                                  {u"Mobile"_s, u"138****8000"_s},
                                  {u"Source"_s, u"SMS_REPLY"_s},
                                  {u"CreateTime"_s, u"2024-05-01 10:00:00"_s},
                                  {u"Remark"_s, u"回复R"_s}},
                          JsonMap{{u"Id"_s, u"U2"_s}, {u"Mobile"_s, u"139****0000"_s}, {u"Source"_s, u"ADMIN"_s}}}}};
    open(new SmsGroupUnsubListPage(gateway));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-U1"_s) != nullptr; }));
    EXPECT_EQ(textOf(u"sms-unsub-total"_s), u"共 21 个号码"_s);
    EXPECT_EQ(textOf(u"sms-unsub-remark-U1"_s), u"备注：回复R"_s);
    EXPECT_EQ(shown(u"sms-unsub-remark-U2"_s), nullptr);
    click(u"sms-unsub-more"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kUnsubCode).size() == 2; }));
    EXPECT_EQ(calls(SmsGroupApi::kUnsubCode).last().param(u"PN"_s), u"2"_s);
}

// A further page that fails keeps the numbers already read on the screen, says why, and
// "加载更多" asks that same page again rather than starting over.
TEST_F(SmsGroupUnsubTest, AFailedFurtherPageKeepsTheNumbersReadAndAsksThatPageAgain)
{
    unsubs = JsonMap{{u"Page"_s, 1},
                     {u"Total"_s, 21},
                     {u"TotalPages"_s, 2},
                     {u"Items"_s, JsonList{JsonMap{{u"Id"_s, u"U1"_s}, {u"Mobile"_s, u"138****8000"_s}}}}};
    open(new SmsGroupUnsubListPage(gateway));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-U1"_s) != nullptr; }));
    // Fails only the next request; the one after it is answered by the standing handler again,
    // which lets the repeated page succeed.
    server.once(SmsGroupApi::kUnsubCode, LoopbackReply::fail(u"服务器繁忙"_s));
    click(u"sms-unsub-more"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-error"_s) != nullptr; }));
    EXPECT_NE(shown(u"sms-unsub-U1"_s), nullptr);
    // The retry button is not shown here, since the list is still on the screen and the load-more
    // button does the repeating.
    EXPECT_EQ(shown(u"sms-unsub-retry"_s), nullptr);
    click(u"sms-unsub-more"_s);
    // Page 1, the failed page 2 and page 2 again. A page number advanced before the answer came
    // would ask for page 3 here.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kUnsubCode).size() == 3; }));
    EXPECT_EQ(calls(SmsGroupApi::kUnsubCode).last().param(u"PN"_s), u"2"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-error"_s) == nullptr; }));
    EXPECT_NE(shown(u"sms-unsub-U1"_s), nullptr);
}
