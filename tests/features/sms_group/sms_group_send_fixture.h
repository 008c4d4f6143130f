/*
 * Answers the sending pages' requests from plain fields that a test edits. SetUp registers the
 * handlers, which read those fields when a request arrives, so a change made in the middle of a
 * test shows in the next answer. Lists of refusals and statuses are used up from the front, one
 * entry a request, and then the handler falls back to its normal answer. The pause hook and the
 * batch clock are set through static calls, so TearDown takes them out again before the base class
 * cleans up.
 */
#pragma once

// The sending pages against the loopback server: members for the picker, a pre-check, the
// confirmation, batches, a batch's detail and the unsubscribe list, each answer a small map the
// test may change; the retry pause is a gate the test opens (or open from the start).

#include "core/utils/latch.h"
#include "features/sms_group/sms_group_batch_query.h"
#include "features/vip/vip_requests.h"
#include "sms_group_fixture.h"

#include <QCheckBox>
#include <QPointer>

class SmsGroupSendTest : public SmsGroupPageTest
{
protected:
    void SetUp() override
    {
        SmsGroupPageTest::SetUp();
        // The length is noted before the pause is held, so a test can tell from `waits` that a
        // pause has begun while the gate is still shut.
        setSmsGroupDelay([this](int ms) -> QCoro::Task<void> {
            waits << ms;
            if (holdWaits) {
                QPointer<Latch> gate = pause;
                co_await gate->wait();
            }
        });
        server.on(VipRequests::kVipListCode, [this](const LoopbackRequest& r) {
            const int pn = r.param(QStringLiteral("PN")).toInt();
            JsonList rows;
            // PN counts from 1 with 20 rows a page. With 45 members page 3 runs i from 40 to 44,
            // which is V41 to V45, and page 4 is empty; PageNumber is (45 + 19) / 20 = 3.
            for (int i = (pn - 1) * 20; i < std::min(pn * 20, memberCount); ++i)
                rows.append(JsonMap{{QStringLiteral("ID"), QStringLiteral("V%1").arg(i + 1)},
                                    {QStringLiteral("NAME"), QStringLiteral("会员%1").arg(i + 1)},
                                    {QStringLiteral("MOBILENODISPLAY"), QStringLiteral("138****%1").arg(1000 + i)}});
            return LoopbackReply::ok(JsonMap{{QStringLiteral("DataArr"), rows},
                                             {QStringLiteral("PN"), pn},
                                             {QStringLiteral("PageNumber"), (memberCount + 19) / 20}});
        });
        server.on(SmsGroupApi::kPrecheckCode, [this](const LoopbackRequest&) {
            // This failure stays until the test clears the text, unlike the refusals below, which
            // are spent one by one.
            if (!precheckFailure.isEmpty())
                return LoopbackReply::fail(precheckFailure);
            return result(precheck);
        });
        server.on(SmsGroupApi::kConfirmCode, [this](const LoopbackRequest&) {
            // With two refusals queued, the first two calls fail and the third is accepted.
            if (!confirmRefusals.isEmpty())
                return LoopbackReply::fail(confirmRefusals.takeFirst());
            return result(JsonMap{{QStringLiteral("BatchId"), QStringLiteral("B1")},
                                  {QStringLiteral("Status"), QStringLiteral("QUEUED")}});
        });
        server.on(SmsGroupApi::kBatchesCode, [this](const LoopbackRequest& r) {
            // A one-row query for waiting batches is answered with a bare count; other queries get
            // the whole `batches` map.
            if (r.param(QStringLiteral("Status")) == u"WAIT_TEMPLATE" && r.param(QStringLiteral("PageSize")) == u"1")
                return result(JsonMap{{QStringLiteral("Total"), olderWaiting}, {QStringLiteral("Items"), JsonList()}});
            return result(batches);
        });
        server.on(SmsGroupApi::kBatchCode, [this](const LoopbackRequest&) {
            // The scripted status goes onto a deep copy, so `batch` still has its own status once
            // the list has run out.
            JsonMap b = batch.deepCopy();
            if (!batchStatuses.isEmpty())
                b.insert(QStringLiteral("Status"), batchStatuses.takeFirst());
            return result(JsonMap{{QStringLiteral("Batch"), b},
                                  {QStringLiteral("Page"), 1},
                                  {QStringLiteral("Total"), 1},
                                  {QStringLiteral("TotalPages"), 1},
                                  {QStringLiteral("Items"),
                                   JsonList{JsonMap{{QStringLiteral("Seq"), 1},
                                                    {QStringLiteral("Mobile"), QStringLiteral("138****0001")},
                                                    {QStringLiteral("Status"), QStringLiteral("WAIT_TEMPLATE")}}}}});
        });
        server.on(SmsGroupApi::kCancelCode, [this](const LoopbackRequest&) {
            if (!cancelRefusals.isEmpty())
                return LoopbackReply::fail(cancelRefusals.takeFirst());
            return result(JsonMap{{QStringLiteral("RefundSegments"), 12}});
        });
        server.on(SmsGroupApi::kUnsubCode, [this](const LoopbackRequest& r) {
            if (r.param(QStringLiteral("Action")) == u"ADD") {
                if (!unsubRefusal.isEmpty())
                    return LoopbackReply::fail(unsubRefusal);
                return result(JsonMap{{QStringLiteral("Added"), unsubAdded}});
            }
            return result(unsubs);
        });
    }
    void TearDown() override
    {
        // A test may end with a retry still held, so the gate is opened while the fixture and its
        // pages still exist.
        pause->release();
        // The hook captures this fixture and must not outlive it.
        setSmsGroupDelay({});
        SmsGroupBatchQuery::setClock({});
        SmsGroupPageTest::TearDown();
    }

    QList<LoopbackRequest> calls(const QString& code) const { return server.requestsFor(code); }
    template <typename P> P* open(P* page)
    {
        // The push ends only with the page's result, so its task is kept in a member instead of
        // being awaited here. A second open() replaces the task after its own push has started.
        pushed = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::push(page));
        FrameScheduler::settle();
        return page;
    }
    QString textOf(const QString& name) const
    {
        auto* l = shown<QLabel>(name);
        // A missing label gives a text naming it, so a comparison fails with a readable message
        // instead of a null pointer.
        return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
    }

    int memberCount = 45;
    // The figures agree with each other: 12 candidates less 1 without a number and 1 unsubscribed
    // leave 10 recipients, at one segment each 10 segments, well under the balance of 500.
    JsonMap precheck{
        {QStringLiteral("BatchId"), QStringLiteral("B1")},
        {QStringLiteral("Token"), QStringLiteral("tok-1")},
        {QStringLiteral("ExpireTime"), QStringLiteral("2024-05-01 18:30:00")},
        {QStringLiteral("CandidateCount"), 12},
        {QStringLiteral("RecipientCount"), 10},
        {QStringLiteral("Excluded"), JsonMap{{QStringLiteral("NO_MOBILE"), 1}, {QStringLiteral("UNSUBSCRIBED"), 1}}},
        {QStringLiteral("Preview"), QStringLiteral("【小店】周末饮料第二件半价拒收请回复R")},
        {QStringLiteral("CharCount"), 20},
        {QStringLiteral("Segments"), 1},
        {QStringLiteral("TotalSegments"), 10},
        {QStringLiteral("Balance"), 500},
        {QStringLiteral("Affordable"), true}};
    QString precheckFailure;
    QStringList confirmRefusals;
    JsonMap batches{{QStringLiteral("Page"), 1}, {QStringLiteral("Total"), 0}, {QStringLiteral("TotalPages"), 0}};
    int olderWaiting = 0;
    JsonMap batch{{QStringLiteral("Id"), QStringLiteral("B1")},
                  {QStringLiteral("Status"), QStringLiteral("WAIT_TEMPLATE")},
                  {QStringLiteral("Preview"), QStringLiteral("【小店】周末饮料第二件半价拒收请回复R")},
                  {QStringLiteral("RecipientCount"), 10},
                  {QStringLiteral("TotalSegments"), 12}};
    QStringList batchStatuses; // the status of each next read, then the batch's own
    QStringList cancelRefusals;
    JsonMap unsubs{{QStringLiteral("Page"), 1}, {QStringLiteral("Total"), 0}, {QStringLiteral("TotalPages"), 0}};
    // Held as Json, not bool, so a test can put another kind of value in the answer.
    Json unsubAdded = true;
    QString unsubRefusal;
    QList<int> waits;
    bool holdWaits = false;
    std::unique_ptr<Latch> ownPause = std::make_unique<Latch>();
    // Points into `ownPause`, which therefore has to be declared first.
    Latch* pause = ownPause.get();
    // Declared last, so it is destroyed before the latch that a held page may be waiting on.
    std::unique_ptr<QCoro::Task<PageResultValue>> pushed;
};
