// Pictures of sending a campaign: the send page in both modes, the member picker, the pre-check
// (affordable and short), the confirm page with both warnings, the batch history, a refunding
// batch and the unsubscribe dialog, in the three languages and both looks; written only when
// TESSARO_SHOTS names a folder. Each page is checked to show what its picture is meant to show.

#include "core/ui/theme/theme_controllers.h"
#include "features/sms_group/sms_group_batch_detail_page.h"
#include "features/sms_group/sms_group_batches_page.h"
#include "features/sms_group/sms_group_confirm_page.h"
#include "features/sms_group/sms_group_member_picker_page.h"
#include "features/sms_group/sms_group_precheck_page.h"
#include "features/sms_group/sms_group_send_page.h"
#include "features/sms_group/sms_group_unsub_page.h"
#include "sms_group_send_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

// Two looks and three languages make six rounds of nine pictures. The data is set once before the
// loops, so a round that changes a field must put it back for the next one.
TEST_F(SmsGroupSendTest, ShotsOfSendingACampaign)
{
    // The clock stands still at 10:00 on 1 March, so the pictures do not depend on the day of the
    // run; the two batches below were made exactly one and two days earlier.
    SmsGroupBatchQuery::setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); });
    // Ten minutes are left between this time and the deadline below, which brings up the
    // near-deadline warning on the confirm page.
    precheck.insert(u"ServerTime"_s, u"2024-03-01 19:40:00"_s);
    precheck.insert(u"SubmitDeadline"_s, u"19:50"_s);
    precheck.insert(u"UrgencyWordHits"_s, JsonList{u"今天"_s, u"马上"_s});
    // G1 is finished and adds up: 42 delivered and 3 failed make the 45 submitted, and the 3
    // failed segments are refunded. G2 still waits and so has no delivery counts.
    batches = JsonMap{{u"Page"_s, 1},
                      {u"Total"_s, 2},
                      {u"TotalPages"_s, 1},
                      {u"Items"_s,
                       JsonList{JsonMap{{u"Id"_s, u"G1"_s},
                                        {u"CreateTime"_s, u"2024-02-29 10:00:00"_s},
                                        {u"Status"_s, u"DONE"_s},
                                        {u"Preview"_s, u"【小店】周末饮料第二件半价拒收请回复R"_s},
                                        {u"RecipientCount"_s, 45},
                                        {u"TotalSegments"_s, 45},
                                        {u"SubmittedCount"_s, 45},
                                        {u"SuccessCount"_s, 42},
                                        {u"FailedCount"_s, 3},
                                        {u"RefundedSegments"_s, 3}},
                                JsonMap{{u"Id"_s, u"G2"_s},
                                        {u"CreateTime"_s, u"2024-02-28 10:00:00"_s},
                                        {u"Status"_s, u"WAIT_TEMPLATE"_s},
                                        {u"Preview"_s, u"【小店】新品零食到店拒收请回复R"_s},
                                        {u"RecipientCount"_s, 45},
                                        {u"TotalSegments"_s, 45}}}}};
    // Answers the one-row count with 1, which the history page needs to show its line about older
    // waiting batches.
    olderWaiting = 1;
    // Withdrawn with 4 of its 12 segments returned, so 8 are still due and the detail page shows
    // the refund as under way.
    batch.insert(u"Status"_s, u"WITHDRAWN"_s);
    batch.insert(u"RefundedSegments"_s, 4);
    batch.insert(u"CreateTime"_s, u"2024-02-28 10:00:00"_s);
    batch.insert(u"CreatorName"_s, u"管理员"_s);
    batch.insert(u"Excluded"_s, JsonMap{{u"UNSUBSCRIBED"_s, 2}});
    const SmsGroupTemplate t = SmsGroupTemplate::fromJson(templ(u"T1"_s, u"APPROVED"_s, {{u"CanSend"_s, true}}));
    // Settles first so that the picture has the finished layout. A missing widget is an EXPECT,
    // not an ASSERT, so it is reported with its picture's name and the picture is still saved.
    auto shot = [&](const QString& name, const QString& mustShow, const QString& suffix) {
        FrameScheduler::settle();
        EXPECT_NE(shown(mustShow), nullptr) << name.toStdString() << " " << suffix.toStdString();
        saveShot(nav->window->grab(), u"sms-send-"_s + name + u'-' + suffix);
    };
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        // Look and language are both set before a page is built, so its texts and colours belong
        // to this round.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-'
                + (kind == S::Kind::Zh           ? u"zh"_s
                       : kind == S::Kind::ZhHant ? u"zh-Hant"_s
                                                 : u"en"_s);
            // Starting again from the root keeps a widget of the previous page from satisfying the
            // next check.
            nav->setRoot(u"RootPage"_s);
            auto* send = open(new SmsGroupSendPage(t, SmsGroupMode::now, list(), gateway, 1000));
            shot(u"all"_s, u"sms-group-shop-filter"_s, suffix);
            nav->setRoot(u"RootPage"_s);
            send = open(new SmsGroupSendPage(t, SmsGroupMode::presubmit, list(), gateway, 1000));
            send->setSelectMode(SmsGroupSelectMode::picked);
            shot(u"picked"_s, u"sms-group-picked-count"_s, suffix);

            SmsGroupPicks picks;
            // One member is ticked beforehand, so the list shows both a ticked row and unticked
            // ones.
            picks.set(u"V2"_s, u"会员2"_s);
            open(new SmsGroupMemberPickerPage(picks, 1000));
            // The rows come with the server's answer, so a row is waited for, not just the page.
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-picker-row-V3"_s) != nullptr; }));
            shot(u"picker"_s, u"sms-group-picker-done"_s, suffix);

            const SmsGroupPrecheckRequest request{
                u"T1"_s, SmsGroupMode::now, SmsGroupSelectMode::all, std::nullopt, {}};
            nav->setRoot(u"RootPage"_s);
            open(new SmsGroupPrecheckPage(list(), gateway, request));
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-to-confirm"_s) != nullptr; }));
            // The fixture's answer has no count for this reason, so the check also shows that such
            // a reason still gets its line.
            shot(u"precheck"_s, u"sms-group-excluded-FREQ_LIMIT"_s, suffix);
            // Changed before the click, because the handler reads the map when the new request
            // arrives: 4 segments held against 10 needed.
            precheck.insert(u"Affordable"_s, false);
            precheck.insert(u"Balance"_s, 4);
            click(u"sms-group-reprecheck"_s);
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-balance-short"_s) != nullptr; }));
            shot(u"precheck-short"_s, u"sms-group-balance-short"_s, suffix);
            // Put back for the confirm page below and for the next round's first pre-check, which
            // would otherwise show the short balance.
            precheck.insert(u"Affordable"_s, true);
            precheck.insert(u"Balance"_s, 500);

            nav->setRoot(u"RootPage"_s);
            // Built straight from the map without a request, so there is nothing to wait for
            // before the picture.
            open(new SmsGroupConfirmPage(list(), gateway, SmsGroupMode::now,
                                         SmsGroupPrecheck::fromJson(JsonMap{{u"Result"_s, precheck}})));
            shot(u"confirm"_s, u"sms-group-urgency-warn"_s, suffix);
            // Both warnings are in the one picture, but shot() looks for a single widget, so the
            // second is checked here.
            EXPECT_NE(shown(u"sms-group-near-deadline"_s), nullptr);

            nav->setRoot(u"RootPage"_s);
            open(new SmsGroupBatchesPage(gateway));
            // This line rests on the separate count query; the batch rows are checked by the shot
            // itself.
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-batches-older-wait"_s) != nullptr; }));
            shot(u"batches"_s, u"sms-batch-G1"_s, suffix);

            nav->setRoot(u"RootPage"_s);
            open(new SmsGroupBatchDetailPage(u"B1"_s, gateway));
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-batch-detail-refunding"_s) != nullptr; }));
            shot(u"detail"_s, u"sms-batch-items-title"_s, suffix);

            nav->setRoot(u"RootPage"_s);
            open(new SmsGroupUnsubListPage(gateway));
            // The list is let load before the dialog is opened over it, so the picture has a
            // settled page behind it.
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-empty"_s) != nullptr; }));
            click(u"sms-unsub-add"_s);
            ASSERT_TRUE(waitFor([&] { return shown(u"sms-unsub-dialog"_s) != nullptr; }));
            shot(u"unsub-dialog"_s, u"sms-unsub-submit"_s, suffix);
        }
    }
}
