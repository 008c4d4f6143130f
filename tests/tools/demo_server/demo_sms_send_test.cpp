// The demo's campaign sending over its TLS listener: a pre-check with exclusions, a confirmation
// that meets a busy database once and is never charged twice, the batch history with 45
// recipients in three pages, the withdrawal with its refund, and the unsubscribe list's daily limit.

#include "demo_fixture.h"
#include "features/sms_group/sms_group_batch_query.h"
#include "features/sms_group/sms_group_requests.h"
#include "features/sms_records/sms_records_requests.h"
#include "features/sms_sign/sms_sign_errors.h"

using namespace Qt::StringLiterals;

namespace {

class DemoSmsSendTest : public DemoTest
{
protected:
    // The TLS listener is set up before signing in. If that assertion fails, SetUp returns early
    // and GoogleTest skips the test body.
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_TRUE(useSmsTls());
        signInRetail();
    }
    // Awaits the task and gives the code of the SmsSignException it throws, or an empty string
    // when it succeeds. The task is moved in and used up, so each attempt needs a new one.
    QString code(QCoro::Task<SmsGroupConfirmResult>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const SmsSignException& e) {
            return e.code();
        }
        return QString();
    }
    // Runs a pre-check for the given member ids with no shop filter. Its batch id, token and
    // segment total are what a later confirmation must send back.
    SmsGroupPrecheck picked(QStringList ids)
    {
        return awaitTask(
            api.precheck({u"T9001-1"_s, SmsGroupMode::now, SmsGroupSelectMode::picked, std::nullopt, ids}));
    }
    SmsGroupApi api;
};

} // namespace

TEST_F(DemoSmsSendTest, FivePickedMembersAreAffordableAndAllMembersAreNot)
{
    const SmsGroupPrecheck five = picked({u"9001V001"_s, u"9001V002"_s, u"9001V003"_s, u"9001V004"_s, u"9001V005"_s});
    EXPECT_EQ(five.candidateCount, 5);
    EXPECT_EQ(five.recipientCount, 4) << "one of them unsubscribed";
    // The counts must add up: 5 candidates are 4 recipients and 1 excluded.
    EXPECT_EQ(five.excludedTotal(), 1);
    EXPECT_TRUE(five.affordable);
    EXPECT_FALSE(five.token.isEmpty());
    EXPECT_TRUE(five.preview.startsWith(u"【演示便利店】"_s));

    const SmsGroupPrecheck all =
        awaitTask(api.precheck({u"T9001-1"_s, SmsGroupMode::now, SmsGroupSelectMode::all, std::nullopt, {}}));
    EXPECT_EQ(all.candidateCount, 60);
    EXPECT_FALSE(all.affordable);
    EXPECT_GT(all.totalSegments, all.balance);
    // The shop id narrows the same selection from 60 candidates to 30, which the balance can pay
    // for.
    const SmsGroupPrecheck store =
        awaitTask(api.precheck({u"T9001-1"_s, SmsGroupMode::now, SmsGroupSelectMode::all, u"900102"_s, {}}));
    EXPECT_EQ(store.candidateCount, 30);
    EXPECT_TRUE(store.affordable);
}

TEST_F(DemoSmsSendTest, TheFirstConfirmationMeetsABusyDatabaseAndARepeatedTokenIsReplayed)
{
    const SmsGroupPrecheck p = picked({u"9001V001"_s, u"9001V002"_s});
    // Builds a new task on each call but always with the same batch, total and token, so the calls
    // below are true repeats of one confirmation.
    auto confirm = [&] { return api.confirm(p.batchId, u"v1"_s, p.totalSegments, SmsGroupMode::now, p.token); };
    EXPECT_EQ(code(confirm()), u"SMS_DATABASE_ERROR"_s);
    // The failed attempt must not use up the token: this second call is the one that counts, and
    // only the third is reported as replayed.
    const SmsGroupConfirmResult first = awaitTask(confirm());
    EXPECT_EQ(first.batchId, p.batchId);
    EXPECT_FALSE(first.replayed);
    const SmsGroupConfirmResult again = awaitTask(confirm());
    EXPECT_TRUE(again.replayed);
    // A new pre-check serves to read the balance. Had the replay been charged as well, the balance
    // would be lower by twice the segments.
    const SmsGroupPrecheck after = picked({u"9001V001"_s});
    EXPECT_EQ(after.balance, p.balance - p.totalSegments) << "charged once";
    // This batch and token are fresh, so the refusal comes from the second argument, which is
    // "old" here and "v1" in the accepted calls.
    EXPECT_EQ(code(api.confirm(after.batchId, u"old"_s, after.totalSegments, SmsGroupMode::now, after.token)),
              u"SMS_GROUP_CONSENT_REQUIRED"_s);
}

TEST_F(DemoSmsSendTest, TheHistoryListsByDateAndABatchHasFortyFiveRecipientsInThreePages)
{
    const SmsGroupBatchQuery week = SmsGroupBatchQuery::initial(QDateTime::currentDateTime());
    const SmsGroupBatchPage recent = awaitTask(api.listBatches(week.toParams(1), 1));
    EXPECT_EQ(recent.total, 4);
    // The range ends the day before the week's start, so the batch found here cannot be one of the
    // 4 counted above.
    SmsGroupBatchQuery probe =
        week.copyWith(SmsGroupBatchQuery::widestBegin(week.today), week.start.addDays(-1), u"WAIT_TEMPLATE"_s);
    probe.pageSize = 1;
    EXPECT_EQ(awaitTask(api.listBatches(probe.toParams(1), 1)).total, 1) << "an older batch still waits";

    const SmsGroupBatchDetail one = awaitTask(api.getBatch(u"G9001-1003"_s));
    EXPECT_EQ(one.total, 45);
    EXPECT_EQ(one.items.size(), 20);
    EXPECT_TRUE(one.hasMore());
    // 45 recipients at 20 a page fill two pages and leave 5 for the third, where hasMore turns
    // false.
    const SmsGroupBatchDetail last = awaitTask(api.getBatch(u"G9001-1003"_s, 3));
    EXPECT_EQ(last.items.size(), 5);
    EXPECT_FALSE(last.hasMore());
}

TEST_F(DemoSmsSendTest, AWaitingBatchIsWithdrawnOnceAndItsRefundComesInSteps)
{
    const SmsGroupCancelResult cancelled = awaitTask(api.cancelBatch(u"G9001-1000"_s));
    EXPECT_EQ(cancelled.refundSegments, 45);
    try {
        awaitTask(api.cancelBatch(u"G9001-1000"_s));
        ADD_FAILURE() << "a withdrawn batch cannot be withdrawn again";
    } catch (const SmsSignException& e) {
        EXPECT_EQ(e.code(), u"SMS_GROUP_NOT_CANCELLABLE"_s);
    }
    // The batch is read three times: the first read still shows the refund running, the second is
    // not checked, and the third must show all 45 segments returned.
    const SmsGroupBatch first = awaitTask(api.getBatch(u"G9001-1000"_s)).batch;
    EXPECT_EQ(first.status, u"WITHDRAWN"_s);
    EXPECT_TRUE(first.refunding());
    awaitTask(api.getBatch(u"G9001-1000"_s));
    const SmsGroupBatch done = awaitTask(api.getBatch(u"G9001-1000"_s)).batch;
    EXPECT_FALSE(done.refunding());
    EXPECT_EQ(done.refundedSegments, 45);
}

TEST_F(DemoSmsSendTest, TheUnsubscribeListTakesFiveNumbersADayAndKnowsTheListedOnes)
{
    EXPECT_EQ(awaitTask(api.listUnsubs(1)).total, 2);
    // A number already listed gives false instead of an exception and does not use up the daily
    // allowance, since five more still succeed after it.
    EXPECT_FALSE(awaitTask(api.addUnsub(u"13800000003"_s, QString())));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(awaitTask(api.addUnsub(u"1390000000"_s + QString::number(i), u"到店登记"_s)));
    try {
        awaitTask(api.addUnsub(u"13900000009"_s, QString()));
        ADD_FAILURE() << "the sixth registration of the day is refused";
    } catch (const SmsSignException& e) {
        EXPECT_TRUE(e.message().contains(u"今日"_s));
    }
    const SmsGroupUnsubPage page = awaitTask(api.listUnsubs(1));
    // The 2 entries from the start and the 5 new ones make 7; neither the repeated number nor the
    // refused one was added. The last one registered comes first.
    EXPECT_EQ(page.total, 7);
    EXPECT_EQ(page.items.first().mobile, u"13900000004"_s);
    EXPECT_EQ(page.items.first().remark, u"到店登记"_s);
}

// A batch sent to picked members lists those members' numbers, masked, and not the unsubscribed one.
TEST_F(DemoSmsSendTest, ASentBatchListsThePickedMembersNumbers)
{
    const SmsGroupPrecheck p = picked({u"9001V001"_s, u"9001V002"_s, u"9001V003"_s, u"9001V004"_s, u"9001V005"_s});
    auto confirm = [&] { return api.confirm(p.batchId, u"v1"_s, p.totalSegments, SmsGroupMode::now, p.token); };
    // The first confirmation is expected to fail here as well; without this call the next line
    // would receive the error and throw.
    EXPECT_EQ(code(confirm()), u"SMS_DATABASE_ERROR"_s);
    awaitTask(confirm());
    const SmsGroupBatchDetail sent = awaitTask(api.getBatch(p.batchId));
    ASSERT_EQ(sent.total, p.recipientCount);
    QStringList numbers;
    for (const SmsGroupBatchItem& item : sent.items)
        numbers << item.mobile;
    // The order is compared too, and it follows the picked ids. Masking keeps the first three and
    // last four digits.
    EXPECT_EQ(numbers, (QStringList{u"138****0001"_s, u"138****0002"_s, u"138****0004"_s, u"139****0005"_s}))
        << "the unsubscribed third left out";

    // The send records hold a record for each, queued, named and masked like the batch.
    SmsRecordsApi records;
    SmsRecordQuery q = SmsRecordQuery::initial(QDateTime::currentDateTime());
    q.kind = u"GROUP"_s;
    QStringList listed;
    for (const SmsRecord& rec : awaitTask(records.list(q, 1)).items) {
        if (rec.batchId != p.batchId)
            continue;
        listed << rec.mobile;
        EXPECT_EQ(rec.status, u"QUEUED"_s);
        // The batch total covers all recipients, so one record carries its share: the total
        // divided by the recipient count.
        EXPECT_EQ(rec.segments, p.totalSegments / p.recipientCount);
        EXPECT_FALSE(rec.mobileName.isEmpty());
    }
    // The numbers taken from the batch are already ascending, so sorting these makes the
    // comparison independent of the order in which records are listed.
    listed.sort();
    EXPECT_EQ(listed, numbers);
}

// A short campaign text is billed as one message.
TEST_F(DemoSmsSendTest, ShortRecordsAreBilledAsOneSegment)
{
    SmsRecordsApi records;
    SmsRecordQuery q = SmsRecordQuery::initial(QDateTime::currentDateTime());
    q.begin = q.end.addDays(-92);
    const QList<SmsRecord> items = awaitTask(records.list(q, 1)).items;
    // Without this an empty answer would pass, as the loop would check nothing.
    ASSERT_FALSE(items.isEmpty());
    for (const SmsRecord& rec : items) {
        SCOPED_TRACE(rec.content.toStdString());
        // The length counts the sign with both its brackets, hence the extra 1 for the closing
        // one. A sign of 5 characters leaves 63 for the content: 1 + 5 + 1 + 63 = 70.
        EXPECT_LE(u"【"_s.size() + rec.sign.size() + 1 + rec.content.size(), 70);
        EXPECT_EQ(rec.segments, 1);
        EXPECT_TRUE(rec.mobile.contains(u"****"_s)) << "numbers are masked";
    }
}
