// Sending one campaign as a user does: the recipients on the send page, the member picker and its
// cap, the pre-check's figures, and the confirmation with its consent, retries and refusals.

#include "features/sms_group/sms_group_batches_page.h"
#include "features/sms_group/sms_group_confirm_page.h"
#include "features/sms_group/sms_group_member_picker_page.h"
#include "features/sms_group/sms_group_precheck_page.h"
#include "features/sms_group/sms_group_send_page.h"
#include "features/sms_group/sms_group_templates_page.h"
#include "features/sms_group/sms_group_unsub_page.h"
#include "sms_group_send_fixture.h"
#include "support/look_scope.h"

#include "core/ui/theme/app_theme.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Adds the steps a user takes, so that the tests can be read as a sequence of presses. The helpers
// settle the frames after a press, but answers from the server still have to be waited for.
class SmsGroupSendFlowTest : public SmsGroupSendTest
{
protected:
    void SetUp() override
    {
        SmsGroupSendTest::SetUp();
        // Stands in for the shop dialog and answers at once with shop 12. The hook is static and
        // would carry over into later tests, so TearDown empties it.
        SmsGroupSendPage::shopPicker = [](QWidget*) -> QCoro::Task<std::optional<ShopModel>> {
            co_return ShopModel(JsonMap{{u"ID"_s, u"12"_s}, {u"NAME"_s, u"二号店"_s}});
        };
    }
    void TearDown() override
    {
        SmsGroupSendPage::shopPicker = {};
        SmsGroupSendTest::TearDown();
    }
    SmsGroupSendPage* openSend(SmsGroupMode mode = SmsGroupMode::now)
    {
        const SmsGroupTemplate t = SmsGroupTemplate::fromJson(templ(u"T1"_s, u"APPROVED"_s, {{u"CanSend"_s, true}}));
        return open(new SmsGroupSendPage(t, mode, list(), gateway, 1000));
    }
    // Presses 8 pixels from the left edge at half height, so a row 40 high is hit at (8, 20), not
    // in its middle. The ASSERT leaves only this helper; the calling test goes on after a failure.
    void tap(const QString& name)
    {
        QWidget* w = shown(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        FrameScheduler::settle();
    }
    template <typename P> P* top() const { return qobject_cast<P*>(nav->window->findChild<P*>()); }
    // A click flips the box, so calling this twice for one member leaves it unticked.
    void tick(const QString& id)
    {
        auto* box = shown<QCheckBox>(u"sms-group-picker-check-"_s + id);
        ASSERT_NE(box, nullptr) << id.toStdString();
        box->click();
        FrameScheduler::settle();
    }
    // Members made here have ids M1, M2 and so on, which cannot be mixed up with the V ids of the
    // server's list.
    static VipInfoModel member(int i)
    {
        return VipInfoModel(
            JsonMap{{u"ID"_s, u"M"_s + QString::number(i)}, {u"NAME"_s, u"会员"_s + QString::number(i)}});
    }
    // Walks from the send page through the pre-check to the confirm page, with real requests. The
    // checks are EXPECTs because ASSERT cannot be used in a function that returns a value; the
    // result is null when the confirm page was not reached.
    SmsGroupConfirmPage* reachConfirm()
    {
        auto* send = openSend();
        click(u"sms-group-start-precheck"_s);
        EXPECT_TRUE(waitFor([&] { return shown(u"sms-group-to-confirm"_s) != nullptr; }));
        Q_UNUSED(send);
        click(u"sms-group-to-confirm"_s);
        EXPECT_TRUE(waitFor([&] { return shown(u"sms-group-consent"_s) != nullptr; }));
        return nav->window->findChild<SmsGroupConfirmPage*>();
    }
};

} // namespace

TEST_F(SmsGroupSendFlowTest, AllMembersOfAStoreSendTheStoreAndPickedMembersGoInTickingOrder)
{
    // Set before the page is opened, so that its hints can name the window from 09:00 to 18:00.
    templates.insert(u"SubmitWindow"_s, JsonMap{{u"Start"_s, u"09:00"_s}, {u"End"_s, u"18:00"_s}});
    SmsGroupSendPage* send = openSend();
    EXPECT_TRUE(textOf(u"sms-group-hints"_s).contains(u"09:00\u201318:00"_s))
        << textOf(u"sms-group-hints"_s).toStdString();
    EXPECT_EQ(textOf(u"sms-group-send-preview"_s), u"【小店】周末饮料第二件半价拒收请回复R"_s);

    tap(u"sms-group-shop-filter"_s);
    // The shop is taken over from a coroutine, so it is waited for before the pre-check is
    // started.
    ASSERT_TRUE(waitFor([&] { return send->shop().has_value(); }));
    ASSERT_NE(shown(u"sms-group-shop-clear"_s), nullptr);
    click(u"sms-group-start-precheck"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kPrecheckCode).size() == 1; }));
    const LoopbackRequest all = calls(SmsGroupApi::kPrecheckCode).first();
    EXPECT_EQ(all.param(u"TemplateId"_s), u"T1"_s);
    EXPECT_EQ(all.param(u"Mode"_s), u"NOW"_s);
    EXPECT_EQ(all.param(u"SelectMode"_s), u"ALL"_s);
    EXPECT_EQ(all.param(u"ShopID"_s), u"12"_s);
    // With all members selected the request carries the shop and no list of ids; the second
    // request below is the reverse.
    EXPECT_FALSE(all.hasParam(u"MemberIds"_s));
    // The first pre-check has to be answered before its page is closed, so that its answer does
    // not arrive during the second half.
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-reprecheck"_s) != nullptr; }));
    AppNavigator::pop(nav->window->findChild<SmsGroupPrecheckPage*>());
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-select-picked"_s) != nullptr; }));

    tap(u"sms-group-select-picked"_s);
    ASSERT_TRUE(waitFor([&] { return send->selectMode() == SmsGroupSelectMode::picked; }));
    EXPECT_EQ(textOf(u"sms-group-picked-count"_s), u"已选 0 位"_s);
    tap(u"sms-group-pick-members"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-picker-check-V3"_s) != nullptr; }));
    // V3 comes before V1 on purpose, and V2 is ticked and unticked again. The result must be V3,
    // V1: the order of ticking, not of the list, with no trace of V2.
    tick(u"V3"_s);
    tick(u"V1"_s);
    tick(u"V2"_s);
    tick(u"V2"_s);
    click(u"sms-group-picker-done"_s);
    ASSERT_TRUE(waitFor([&] { return send->picks().size() == 2; }));
    EXPECT_EQ(textOf(u"sms-group-picked-count"_s), u"已选 2 位"_s);
    EXPECT_TRUE(send->shop().has_value()) << "the store stays chosen, only unsent";
    click(u"sms-group-start-precheck"_s);
    // Requests are counted from the start of the test, so the second pre-check makes two.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kPrecheckCode).size() == 2; }));
    const LoopbackRequest picked = calls(SmsGroupApi::kPrecheckCode).last();
    EXPECT_EQ(picked.param(u"SelectMode"_s), u"PICKED"_s);
    EXPECT_EQ(picked.param(u"MemberIds"_s), u"[\"V3\",\"V1\"]"_s);
    EXPECT_FALSE(picked.hasParam(u"ShopID"_s));
}

TEST_F(SmsGroupSendFlowTest, PickedWithNobodyTicksAsksForMembersAndSendsNothing)
{
    SmsGroupSendPage* send = openSend(SmsGroupMode::presubmit);
    EXPECT_NE(shown(u"sms-group-presubmit-note"_s), nullptr);
    send->setSelectMode(SmsGroupSelectMode::picked);
    FrameScheduler::settle();
    click(u"sms-group-start-precheck"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"请先选择会员"_s); }));
    // One more settle after the message gives a wrongly opened page or request the chance to show
    // up before the two checks that nothing happened.
    FrameScheduler::settle();
    EXPECT_TRUE(calls(SmsGroupApi::kPrecheckCode).isEmpty());
    EXPECT_EQ(nav->window->findChild<SmsGroupPrecheckPage*>(), nullptr);
}

TEST_F(SmsGroupSendFlowTest, ThePickerPagesTheMembersAndReloadsFromPageOneWhenItAppearsAgain)
{
    SmsGroupPicks initial;
    // The picks handed in must appear as ticks as soon as the list is there, and be counted on the
    // button, without a click.
    initial.set(u"V2"_s, u"会员2"_s);
    open(new SmsGroupMemberPickerPage(initial, 1000));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-picker-check-V2"_s) != nullptr; }));
    EXPECT_TRUE(shown<QCheckBox>(u"sms-group-picker-check-V2"_s)->isChecked());
    EXPECT_EQ(shown<QAbstractButton>(u"sms-group-picker-done"_s)->text(), u"确定（1）"_s);
    const LoopbackRequest first = calls(VipRequests::kVipListCode).first();
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(first.param(u"Status"_s), u"-1"_s);
    EXPECT_EQ(first.param(u"ShopId"_s), u"900101"_s);
    // Tests just that the filter keys are sent, whatever their values, and in exactly this mix of
    // upper and lower case.
    for (const char* key : {"Name", "VipFlag", "DiscountTypeName", "birthday", "PayCount", "LossVip", "wxVip"})
        EXPECT_TRUE(first.hasParam(QString::fromLatin1(key))) << key;

    const qsizetype before = calls(VipRequests::kVipListCode).size();
    // The second picker is pushed directly because open() would replace the stored task of the
    // first one. Its own task is held in `cover` until the test ends.
    [[maybe_unused]] auto cover = AppNavigator::push(new SmsGroupMemberPickerPage({}, 1000));
    FrameScheduler::settle();
    AppNavigator::pop(nav->window->findChildren<SmsGroupMemberPickerPage*>().last());
    // Two more loads are expected: one by the covering picker and one by the first picker when it
    // appears again. The last of them must ask for page 1.
    ASSERT_TRUE(waitFor([&] { return calls(VipRequests::kVipListCode).size() >= before + 2; }));
    EXPECT_EQ(calls(VipRequests::kVipListCode).last().param(u"PN"_s), u"1"_s);
}

TEST_F(SmsGroupSendFlowTest, AThousandPicksPassAndTheNextNewTickIsRefused)
{
    auto* picker = open(new SmsGroupMemberPickerPage({}, 1000));
    QElapsedTimer clock;
    QList<qint64> ticks;
    for (int i = 1; i <= 1000; ++i) {
        clock.start();
        // Calls the page directly instead of clicking, so the time measured is that of the
        // picker's own work and no list from the server is needed.
        picker->toggle(member(i), true);
        ticks << clock.nsecsElapsed();
    }
    // The median: one tick the machine preempted says nothing about the picker.
    std::sort(ticks.begin(), ticks.end());
    // The limit is in nanoseconds: 1,000,000 are 1 ms. With 1000 sorted times the one at index 500
    // is taken.
    EXPECT_LT(ticks.at(ticks.size() / 2), 1000000) << "a tick takes under 1 ms with 1000 picks held";
    ASSERT_EQ(picker->picks().size(), 1000);
    EXPECT_EQ(picker->picks().ids().first(), u"M1"_s);
    EXPECT_EQ(picker->picks().ids().last(), u"M1000"_s);

    // The cap counts members held, so the 1001st is refused with a message and the thousand
    // already picked stay as they are.
    picker->toggle(member(1001), true);
    ASSERT_TRUE(waitFor([&] { return told(SmsGroupMemberPickerPage::capText()); }));
    EXPECT_EQ(picker->picks().size(), 1000);
    EXPECT_FALSE(picker->picks().contains(u"M1001"_s));
    // Unticking makes room, going from 1000 to 999, so the same member can be ticked again without
    // meeting the cap.
    picker->toggle(member(7), false);
    picker->toggle(member(7), true);
    EXPECT_EQ(picker->picks().size(), 1000);
    EXPECT_EQ(picker->picks().ids().last(), u"M7"_s) << "a re-tick goes to the end of the order";
    // Unticking a member that has no id must leave the picks alone.
    picker->toggle(VipInfoModel(JsonMap{{u"NAME"_s, u"无编号"_s}}), false);
    EXPECT_EQ(picker->picks().size(), 1000);
}

TEST_F(SmsGroupSendFlowTest, ClearingThePickerAndGoingBackKeepsTheSendPagesPicks)
{
    SmsGroupSendPage* send = openSend();
    send->setSelectMode(SmsGroupSelectMode::picked);
    FrameScheduler::settle();
    tap(u"sms-group-pick-members"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-picker-check-V5"_s) != nullptr; }));
    tick(u"V5"_s);
    click(u"sms-group-picker-done"_s);
    ASSERT_TRUE(waitFor([&] { return send->picks().size() == 1; }));

    // Opened a second time, the picker starts from the picks the send page holds, so V5 is already
    // ticked.
    tap(u"sms-group-pick-members"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-picker-check-V5"_s) != nullptr; }));
    EXPECT_TRUE(shown<QCheckBox>(u"sms-group-picker-check-V5"_s)->isChecked());
    // Clearing empties the picker's own picks. They reach the send page through the done button,
    // which is not pressed here.
    click(u"sms-group-picker-clear"_s);
    EXPECT_FALSE(shown<QCheckBox>(u"sms-group-picker-check-V5"_s)->isChecked());
    EXPECT_EQ(shown<QAbstractButton>(u"sms-group-picker-done"_s)->text(), u"确定（0）"_s);
    // Leaving by going back hands over no picks, so the send page must still have V5 afterwards.
    AppNavigator::pop(nav->window->findChild<SmsGroupMemberPickerPage*>());
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupMemberPickerPage*>() == nullptr; }));
    FrameScheduler::settle();
    EXPECT_EQ(send->picks().ids(), QStringList{u"V5"_s});
}

TEST_F(SmsGroupSendFlowTest, AShortBalanceShowsTheShortfallAllReasonsAndKeepsConfirmClosed)
{
    // Set before the page opens, since it asks for the pre-check by itself: 100 segments needed
    // less 40 held gives the 60 in the message.
    precheck.insert(u"Affordable"_s, false);
    precheck.insert(u"Balance"_s, 40);
    precheck.insert(u"TotalSegments"_s, 100);
    const SmsGroupPrecheckRequest request{u"T1"_s, SmsGroupMode::now, SmsGroupSelectMode::all, std::nullopt, {}};
    open(new SmsGroupPrecheckPage(list(), gateway, request));
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-balance-short"_s) != nullptr; }));
    EXPECT_EQ(textOf(u"sms-group-balance-short"_s), u"短信余额不足，还差 60 条，请先充值。"_s);
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-to-confirm"_s)->isEnabled());
    // The sum of the two reasons in the fixture's answer, 1 without a number and 1 unsubscribed.
    EXPECT_EQ(textOf(u"sms-group-excluded-total"_s), u"已剔除 2 位"_s);
    // In the order of kExcludeReasons. Reasons the answer leaves out must still be listed, with 0.
    const QStringList expected = {u"无手机号：1 位"_s, u"手机号格式不正确：0 位"_s, u"手机号重复：0 位"_s,
                                  u"已退订：1 位"_s, u"24 小时内已群发过：0 位"_s};
    for (int i = 0; i < 5; ++i) {
        const QString key = u"sms-group-excluded-"_s + SmsGroupPrecheck::kExcludeReasons.at(i);
        ASSERT_NE(shown(key), nullptr) << key.toStdString();
        EXPECT_EQ(textOf(key), expected.at(i));
    }

    // A failure after an earlier success leaves only the error view.
    precheckFailure = u"[SMS_GROUP_EMPTY] 没有可发送的会员"_s;
    click(u"sms-group-reprecheck"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-precheck-error"_s) != nullptr; }));
    // The figures of the earlier success must go, above all the way to the confirm page, which
    // would otherwise lead on with an outdated pre-check.
    EXPECT_EQ(shown(u"sms-group-precheck-preview"_s), nullptr);
    EXPECT_EQ(shown(u"sms-group-balance-short"_s), nullptr);
    EXPECT_EQ(shown(u"sms-group-to-confirm"_s), nullptr);
    EXPECT_NE(shown(u"sms-group-precheck-back"_s), nullptr);
}

TEST_F(SmsGroupSendFlowTest, AnUntickedDeclarationSendsNothingAndAsksForTheTick)
{
    // The program's own style draws the box, as it does once the program has its theme.
    LookScope look(UiStyle::modern);
    SmsGroupConfirmPage* page = reachConfirm();
    ASSERT_NE(page, nullptr);
    // Whether the box as drawn shows the error colour anywhere.
    auto boxInError = [&] {
        // Looks at the pixels as painted, since a changed palette alone would not prove that the
        // style draws the box with it.
        const QImage drawn = shown<QCheckBox>(u"sms-group-consent"_s)->grab().toImage();
        const QColor error = AppTheme::of(page).scheme.error;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Adds up the differences of the three channels, so a near match is enough: a
                // colour off by 7 in each gives 21 and counts, one off by 8 in each gives 24 and
                // does not.
                if (std::abs(c.red() - error.red()) + std::abs(c.green() - error.green())
                        + std::abs(c.blue() - error.blue())
                    < 24)
                    return true;
            }
        return false;
    };
    // Without this check beforehand, finding the error colour after the press would prove nothing.
    EXPECT_FALSE(boxInError());
    click(u"sms-group-confirm-button"_s);
    EXPECT_TRUE(textOf(u"sms-group-confirm-error"_s).startsWith(u"请先勾选"_s));
    // The declaration is checked on the page itself, so the press must not cause a request.
    EXPECT_TRUE(calls(SmsGroupApi::kConfirmCode).isEmpty());
    EXPECT_TRUE(boxInError()) << "the box itself is drawn in the error colour, not only its text";
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    EXPECT_TRUE(page->consentTicked());
    EXPECT_EQ(shown(u"sms-group-confirm-error"_s), nullptr) << "ticking clears the request";
    EXPECT_FALSE(boxInError());
}

TEST_F(SmsGroupSendFlowTest, DatabaseErrorsAreRetriedWithTheSameTokenUntilTheBatchIsConfirmed)
{
    templates.insert(u"ConsentTextVer"_s, u"v3"_s);
    // Two refusals, so the third attempt is the one accepted.
    confirmRefusals = {u"[SMS_DATABASE_ERROR] busy"_s, u"[SMS_DATABASE_ERROR] busy"_s};
    // Keeps the first pause from ending, which gives the test time to read the first retry's text
    // and see the button disabled.
    holdWaits = true;
    reachConfirm();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-confirm-retrying"_s) != nullptr; }));
    EXPECT_EQ(textOf(u"sms-group-confirm-retrying"_s), u"系统繁忙，正在自动重试（1/3）…"_s);
    EXPECT_FALSE(shown<QAbstractButton>(u"sms-group-confirm-button"_s)->isEnabled());
    // The second pause holds too: the gate is opened once, so the next wait passes at once.
    pause->release();
    // With the gate open the second pause may be over before the condition is looked at, so either
    // its text or the third request will do. Once the label is gone, textOf() still gives a text
    // that simply does not match.
    ASSERT_TRUE(waitFor([&] {
        return textOf(u"sms-group-confirm-retrying"_s).contains(u"（2/3）"_s)
            || calls(SmsGroupApi::kConfirmCode).size() == 3;
    }));
    // After the accepted confirmation the send page is gone from the stack too, not just the
    // confirm page.
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupSendPage*>() == nullptr; }));
    // These are the lengths asked for, one for each refusal; the hook does not really wait 2.5
    // seconds.
    EXPECT_EQ(waits, (QList<int>{2500, 2500}));
    const QList<LoopbackRequest> sent = calls(SmsGroupApi::kConfirmCode);
    ASSERT_EQ(sent.size(), 3);
    // A repeat must be the same order as the first, so all three requests carry the same batch,
    // token and segment count; the 10 is TotalSegments from the pre-check.
    for (const LoopbackRequest& r : sent) {
        EXPECT_EQ(r.param(u"BatchId"_s), u"B1"_s);
        EXPECT_EQ(r.param(u"Token"_s), u"tok-1"_s);
        EXPECT_EQ(r.param(u"ExpectedSegments"_s), u"10"_s);
        EXPECT_EQ(r.param(u"ConsentChecked"_s), u"1"_s);
        EXPECT_EQ(r.param(u"ConsentTextVer"_s), u"v3"_s);
        EXPECT_EQ(r.param(u"Mode"_s), u"NOW"_s);
    }
}

TEST_F(SmsGroupSendFlowTest, TheRetryCountShowsEachRetryInTurn)
{
    confirmRefusals = {u"[SMS_DATABASE_ERROR] busy"_s, u"[SMS_DATABASE_ERROR] busy"_s};
    QStringList seen;
    // Takes the place of the fixture's hook and reads the text at the moment the page pauses, so
    // no retry can slip by unseen. Settling first lets the new text reach the label.
    setSmsGroupDelay([this, &seen](int) -> QCoro::Task<void> {
        FrameScheduler::settle();
        seen << textOf(u"sms-group-confirm-retrying"_s);
        co_return;
    });
    reachConfirm();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    // `seen` is a local that the hook refers to, so the test must not return while a pause can
    // still come. The third call is accepted, so after it there is none.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kConfirmCode).size() == 3; }));
    EXPECT_EQ(seen, (QStringList{u"系统繁忙，正在自动重试（1/3）…"_s, u"系统繁忙，正在自动重试（2/3）…"_s}));
}

TEST_F(SmsGroupSendFlowTest, AConsentRequirementReloadsTheVersionUnticksAndMarksTheBox)
{
    templates.insert(u"ConsentTextVer"_s, u"v1"_s);
    confirmRefusals = {u"[SMS_GROUP_CONSENT_REQUIRED] 请重新确认"_s};
    SmsGroupConfirmPage* page = reachConfirm();
    // Changed once the confirm page is open, so the page still holds v1 and the server already has
    // v2.
    templates.insert(u"ConsentTextVer"_s, u"v2"_s);
    // Counted after the way to the confirm page, so that the loads made on the way are left out
    // and the refusal accounts for exactly one more.
    const qsizetype loads = calls(SmsGroupApi::kTemplatesCode).size();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    // Not being busy is also true before the request starts, so the request is counted as well.
    ASSERT_TRUE(waitFor([&] { return !page->busy() && calls(SmsGroupApi::kConfirmCode).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return page->consentVersion() == u"v2"_s; }));
    EXPECT_EQ(calls(SmsGroupApi::kTemplatesCode).size(), loads + 1);
    // The tick was given for the old text, so it does not carry over to the new version and the
    // user has to tick again.
    EXPECT_FALSE(page->consentTicked());
    EXPECT_FALSE(shown<QCheckBox>(u"sms-group-consent"_s)->isChecked());
    EXPECT_EQ(shown<QLabel>(u"sms-group-consent-text"_s)->palette().color(QPalette::WindowText),
              AppTheme::of(page).scheme.error);
    EXPECT_EQ(shown(u"sms-group-retry-hint"_s), nullptr) << "a coded refusal is an answer";

    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kConfirmCode).size() == 2; }));
    // The second attempt must name the version just loaded, not the one the page was opened with.
    EXPECT_EQ(calls(SmsGroupApi::kConfirmCode).last().param(u"ConsentTextVer"_s), u"v2"_s);
}

TEST_F(SmsGroupSendFlowTest, AChangedMemberListSendsTheUserBackToAFreshPrecheckUnderTheNotice)
{
    confirmRefusals = {u"[SMS_GROUP_PRECHECK_CHANGED] changed"_s};
    reachConfirm();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupConfirmPage*>() == nullptr; }));
    // The notice alone could be there before the new pre-check is answered, so the button that
    // goes with a result is waited for too.
    ASSERT_TRUE(waitFor([&] {
        return shown(u"sms-group-precheck-notice"_s) != nullptr && shown(u"sms-group-reprecheck"_s) != nullptr;
    }));
    EXPECT_EQ(textOf(u"sms-group-precheck-notice"_s), u"会员名单已变化，请重新预检后再发送"_s);
    // One by the user and one that the page ran by itself on returning.
    EXPECT_EQ(calls(SmsGroupApi::kPrecheckCode).size(), 2);
    click(u"sms-group-reprecheck"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kPrecheckCode).size() == 3; }));
    // Waits for the result of the manual run, so that the missing notice is judged on a finished
    // page.
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-reprecheck"_s) != nullptr; }));
    EXPECT_EQ(shown(u"sms-group-precheck-notice"_s), nullptr) << "a manual re-run drops the notice";
}

TEST_F(SmsGroupSendFlowTest, LeavingDuringTheRetriesMakesNoFurtherCall)
{
    confirmRefusals = {u"[SMS_DATABASE_ERROR] busy"_s, u"[SMS_DATABASE_ERROR] busy"_s};
    holdWaits = true;
    SmsGroupConfirmPage* page = reachConfirm();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    // The hook notes a pause when it begins, so one entry means that the first refusal has arrived
    // and the retry is now held at the gate.
    ASSERT_TRUE(waitFor([&] { return waits.size() == 1; }));
    AppNavigator::pop(page);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupConfirmPage*>() == nullptr; }));
    // Lets the held retry go on after its page has gone, which is the moment a further request
    // would be sent.
    pause->release();
    FrameScheduler::settle();
    // A wrong request would need real time to reach the loopback server, so the count is read
    // after a short wait. One refusal is still queued and must stay unused.
    QTest::qWait(50);
    EXPECT_EQ(calls(SmsGroupApi::kConfirmCode).size(), 1);
    EXPECT_NE(shown(u"sms-group-to-confirm"_s), nullptr) << "the pre-check stays as it was";
}

TEST_F(SmsGroupSendFlowTest, ALostAnswerTellsThatTheSameTokenIsSafeToSendAgain)
{
    // This message has no code in brackets, unlike the refusals in the other tests, so the page
    // cannot know whether the batch was taken. It offers another attempt instead of a refusal.
    confirmRefusals = {u"网络连接超时"_s};
    SmsGroupConfirmPage* page = reachConfirm();
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-retry-hint"_s) != nullptr; }));
    EXPECT_FALSE(page->busy());
    // The tick stays, as the declaration itself was not refused, and the next press can send at
    // once.
    EXPECT_TRUE(page->consentTicked());
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kConfirmCode).size() == 2; }));
    // The same token lets the second attempt stand for the same batch, should the first one have
    // arrived after all.
    EXPECT_EQ(calls(SmsGroupApi::kConfirmCode).last().param(u"Token"_s), u"tok-1"_s);
}

TEST_F(SmsGroupSendFlowTest, TheTemplatesPageOpensEachSendingPageAndTheConfirmedBatch)
{
    // T1 may be sent and T2 is a draft, so the page offers sending for the one and presubmitting
    // for the other.
    templates.insert(u"Templates"_s,
                     JsonList{templ(u"T1"_s, u"APPROVED"_s, {{u"CanSend"_s, true}}), templ(u"T2"_s, u"DRAFT"_s)});
    templates.insert(u"SavedCount"_s, 2);
    open(new SmsGroupTemplatesPage(list(), gateway));
    click(u"sms-group-batches"_s);
    // The name on top of the stack shows which page has opened; after the pop it must be the
    // templates page again before the next button is pressed.
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().last() == u"SmsGroupBatchesPage"_s; }));
    AppNavigator::pop(nav->window->findChild<SmsGroupBatchesPage*>());
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().last() == u"SmsGroupTemplatesPage"_s; }));
    click(u"sms-group-unsub"_s);
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().last() == u"SmsGroupUnsubListPage"_s; }));
    AppNavigator::pop(nav->window->findChild<SmsGroupUnsubListPage*>());
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().last() == u"SmsGroupTemplatesPage"_s; }));
    click(u"sms-group-presubmit-T2"_s);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupSendPage*>() != nullptr; }));
    EXPECT_NE(shown(u"sms-group-presubmit-note"_s), nullptr);
    AppNavigator::pop(nav->window->findChild<SmsGroupSendPage*>());
    // The presubmit page must be gone first, as the checks below look for widgets with the same
    // names on the next send page.
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<SmsGroupSendPage*>() == nullptr; }));

    // A confirmed send ends on the batch's details.
    click(u"sms-group-send-T1"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-start-precheck"_s) != nullptr; }));
    // The same page class opened for sending now must not show the note on presubmitting.
    EXPECT_EQ(shown(u"sms-group-presubmit-note"_s), nullptr);
    click(u"sms-group-start-precheck"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-to-confirm"_s) != nullptr; }));
    click(u"sms-group-to-confirm"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"sms-group-consent"_s) != nullptr; }));
    shown<QCheckBox>(u"sms-group-consent"_s)->click();
    FrameScheduler::settle();
    click(u"sms-group-confirm-button"_s);
    ASSERT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names().last() == u"SmsGroupBatchDetailPage"_s; }));
    // The send, pre-check and confirm pages have all left the stack, so going back from the batch
    // leads to the templates and not to a confirmation already used.
    EXPECT_EQ(AppNavigator::stackObserver()->names(),
              (QStringList{u"RootPage"_s, u"SmsGroupTemplatesPage"_s, u"SmsGroupBatchDetailPage"_s}));
    // The page is on the stack before its request has arrived, so the request is waited for
    // separately. Its id is the B1 from the confirmation's answer.
    ASSERT_TRUE(waitFor([&] { return calls(SmsGroupApi::kBatchCode).size() == 1; }));
    EXPECT_EQ(calls(SmsGroupApi::kBatchCode).first().param(u"BatchId"_s), u"B1"_s);
}
