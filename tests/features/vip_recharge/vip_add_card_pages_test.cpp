// The count-card and time-card top-ups against the loopback server: the defaults they send, the
// quick-mode permission, a rule's terms and validity, the mode switch, the dates, the points, and
// the member's time cards.

#include "features/vip_recharge/vip_add_count_page.h"
#include "features/vip_recharge/vip_add_time_page.h"

#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "features/pickers/pickers_requests.h"
#include "recharge_fixture.h"
#include "server/goods_query.h"
#include "support/language_scope.h"

#include <QAbstractButton>
#include <QCalendarWidget>

using namespace Qt::StringLiterals;
using namespace recharge_fixture;

namespace {

// 24 * 60 * 60 * 1000. The 64-bit type matters: 365 days are 31,536,000,000 ms, far beyond a
// 32-bit int.
constexpr qint64 kDayMs = 86'400'000;

// Serves both card pages. It puts one count-card rule on the server and remembers the clock at
// which a page was shown, from which the tests work out the dates they expect in the requests.
class CardPagesTest : public RechargeTest
{
protected:
    void SetUp() override
    {
        RechargeTest::SetUp();
        // The rule R1 gives 10 uses for 300, valid 30 days, with 30 points. At the company's rate
        // of 2 an amount of 300 would earn 600, so the two sources of points can be told apart.
        server.on(PickersRequests::kCalcCountSetsCode, [](const LoopbackRequest& r) {
            JsonList rules{JsonMap{{u"ID"_s, u"R1"_s},
                                   {u"NAME"_s, u"洗剪吹10次卡"_s},
                                   {u"GOODSID"_s, u"S1"_s},
                                   {u"GOODSNAME"_s, u"洗剪吹"_s},
                                   {u"ADDMONEY"_s, 300},
                                   {u"QTY"_s, 10},
                                   {u"GETINTEGRAL"_s, 30},
                                   {u"DAYCOUNT"_s, 30}}};
            return LoopbackReply::ok(GoodsQuery::page(rules, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    void openCount() { show(new VipAddCountPage(member())); }
    // The prefix picks the page, vipAddCount or vipAddTime, as both name their fields alike.
    // Moving the focus to the remark ends the editing of the amount, and settling lets what
    // follows from that finish before a test reads the form.
    void enterPay(const QString& prefix, const QString& amount)
    {
        type(prefix + u".money"_s, amount);
        field(prefix + u".remark"_s)->editor()->setFocus(Qt::OtherFocusReason);
        NavHarness::settle();
    }
    // A failed ASSERT in here returns from this helper alone; the calling test goes on.
    void switchTo(int mode)
    {
        auto* segment = inPage<SegmentedControl>(u"vipAddCount.segment"_s);
        ASSERT_NE(segment, nullptr);
        tap(segment->segment(mode));
        // The control is looked up afresh at each poll, so the wait does not lean on the pointer
        // tapped above should the switch rebuild the form.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return inPage<SegmentedControl>(u"vipAddCount.segment"_s)
                    && inPage<SegmentedControl>(u"vipAddCount.segment"_s)->selected() == mode;
            },
            5000));
        NavHarness::settle();
    }
    // Runs the cash path to its end: confirm, one payment sheet, cash, then the request sent under
    // the given code. The wait uses EXPECT because ASSERT cannot stand in a function that returns
    // a value.
    LoopbackRequest payCash(const QString& code)
    {
        confirm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000));
        pay(u"现金"_s);
        return call(code);
    }
    // The clock when the page under test was made.
    qint64 createdMs() const { return created_.toMSecsSinceEpoch(); }
    // Stamps the clock and hands over to the base. The caller has already built the page as the
    // argument, and the tests move the clock only after this returns, so the stamp is the time the
    // page was made at.
    void show(AppPage* p, QSize size = QSize(1000, 800))
    {
        created_ = clock;
        RechargeTest::show(p, size);
    }
    QDateTime created_;
};

} // namespace

TEST_F(CardPagesTest, QuickCountRechargeWithoutPermissionOpensNoSheet)
{
    // The false takes the quick-recharge permission away, and it has to be set before the page
    // opens.
    signIn(u"1"_s, false);
    openCount();
    // Count and amount are both valid, so the permission is the one thing left to stop the top-up.
    type(u"vipAddCount.count"_s, u"3"_s);
    enterPay(u"vipAddCount"_s, u"90"_s);
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"您无权进行快速充次."_s); }, 5000));
    // Gives a sheet that opened wrongly the time to appear before the count of zero is taken.
    NavHarness::settle();
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kCountCode).isEmpty());
}

TEST_F(CardPagesTest, QuickCountDefaultsSendAnyServiceAYearFromCreationAndTheCountTruncated)
{
    openCount();
    clock = clock.addSecs(3600); // the end date was fixed when the page was made
    type(u"vipAddCount.count"_s, u"2.5"_s);
    enterPay(u"vipAddCount"_s, u"99.99"_s);
    // 99.99 * 2 = 199.98 is shown in full, yet the request below carries 199: the points are cut,
    // not rounded.
    EXPECT_EQ(text(u"vipAddCount.integral"_s), u"199.98"_s) << "points at the company's rate 2";
    const LoopbackRequest r = payCash(VipRechargeRequests::kCountCode);
    EXPECT_EQ(r.param(u"VipId"_s), u"V1"_s);
    // -1 stands for any service when none is picked.
    EXPECT_EQ(r.param(u"GoodsID"_s), u"-1"_s);
    // 2.5 typed is sent as 2; rounding up would give away a use.
    EXPECT_EQ(r.param(u"AddCount"_s), u"2"_s);
    EXPECT_EQ(r.param(u"AddMoney"_s), u"99.99"_s);
    EXPECT_EQ(r.param(u"GetIntegral"_s), u"199"_s);
    // The clock is an hour further by now, so an end date taken at payment would be 3,600,000 ms
    // too late.
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), createdMs() + 365 * kDayMs);
    EXPECT_EQ(r.param(u"client_sn"_s), u""_s);
    // The receipt comes after the server's answer, so the list may still be empty when the request
    // has been seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, 5000));
    EXPECT_EQ(printed.first().second, int(PosCompletePage::rechargeCount));
}

TEST_F(CardPagesTest, ARuleFixesTheTermsAndItsValidityRunsFromTheMomentOfTheChoice)
{
    openCount();
    switchTo(VipAddCountPage::byRule);
    // The count belongs to the rule in this mode and cannot be typed.
    EXPECT_FALSE(field(u"vipAddCount.count"_s)->lineEdit()->isEnabled());
    EXPECT_EQ(text(u"vipAddCount.endDateText"_s), u""_s);
    // Confirming with no rule chosen stops at the empty count, as there is no check of its own for
    // the rule.
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"充值次数不能为空或为零"_s); }, 5000))
        << "before a rule is chosen the count is empty";

    // Two days and 77 seconds after the page was made, so a validity counted from the creation
    // would end 172,877 seconds too early.
    const QDateTime chosenAt = clock.addDays(2).addSecs(77);
    clock = chosenAt;
    tap(inPage(u"vipAddCount.goods"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"choose-add-calc-count-set-row-R1"_s); }, 5000));
    tap(find(u"choose-add-calc-count-set-row-R1"_s));
    // The service name shows that the choice has reached the form; the values below are read only
    // after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddCount.goodsText"_s) == u"洗剪吹"_s; }, 5000));
    EXPECT_EQ(field(u"vipAddCount.money"_s)->text(), u"300.00"_s);
    EXPECT_EQ(field(u"vipAddCount.count"_s)->text(), u"10"_s);
    // The rule's own 30 points stand, not the 600 that the rate would make of 300.
    EXPECT_EQ(text(u"vipAddCount.integral"_s), u"30"_s);

    const LoopbackRequest r = payCash(VipRechargeRequests::kCountCode);
    EXPECT_EQ(r.param(u"GoodsID"_s), u"S1"_s);
    EXPECT_EQ(r.param(u"AddCount"_s), u"10"_s);
    EXPECT_EQ(r.param(u"GetIntegral"_s), u"30"_s);
    // Chosen moment plus the rule's 30 days; the year of the quick mode no longer applies.
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), chosenAt.toMSecsSinceEpoch() + 30 * kDayMs);
}

TEST_F(CardPagesTest, BackInQuickModeTheCreationTimeEndDateReturnsAndTheFormIsCleared)
{
    openCount();
    // This value has to be gone after the two switches, which the empty count below proves.
    type(u"vipAddCount.count"_s, u"4"_s);
    switchTo(VipAddCountPage::byRule);
    // Ten days pass in rule mode. An end date worked out again on the way back would be off by
    // those ten days.
    clock = clock.addDays(10);
    switchTo(VipAddCountPage::quick);
    EXPECT_EQ(field(u"vipAddCount.count"_s)->text(), u""_s);
    EXPECT_EQ(text(u"vipAddCount.goodsText"_s), u"不限"_s);
    // The form was cleared, so count and amount are entered again before paying.
    type(u"vipAddCount.count"_s, u"1"_s);
    enterPay(u"vipAddCount"_s, u"10"_s);
    const LoopbackRequest r = payCash(VipRechargeRequests::kCountCode);
    EXPECT_EQ(r.param(u"GoodsID"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), createdMs() + 365 * kDayMs);
}

TEST_F(CardPagesTest, CountAndAmountChecksComeInOrderAndNameTheirField)
{
    // What is typed into the two fields, then the message expected and the field it must stand
    // under.
    struct Case
    {
        QString count, pay, message, field;
    };
    // The middle case has both fields wrong and expects the count's message, which fixes the
    // order: count first, amount second. The other two each have a single wrong field.
    const Case cases[] = {
        {u""_s, u"10"_s, u"充值次数不能为空或为零"_s, u"vipAddCount.count"_s},
        {u"0"_s, u""_s, u"充值次数不能为空或为零"_s, u"vipAddCount.count"_s},
        {u"2"_s, u"0"_s, u"支付金额不能为空或为零"_s, u"vipAddCount.money"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.count + u"/"_s + c.pay).toStdString());
        // A new page for each case, so an error left by the case before cannot pass for this
        // one's.
        openCount();
        type(u"vipAddCount.count"_s, c.count);
        enterPay(u"vipAddCount"_s, c.pay);
        confirm();
        AppTextField* f = field(c.field);
        // The focus moves to the field at fault, so waiting for it also tells when the check has
        // run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->editor()->hasFocus(); }, 5000));
        EXPECT_EQ(f->errorLabel()->text(), c.message);
        EXPECT_EQ(sheets(), 0);
    }
}

TEST_F(CardPagesTest, TimeCardWithoutChoicesSendsAnyServiceFromCreationForAYear)
{
    show(new VipAddTimePage(member()));
    // Three days go by before the payment; both dates below must still start from the creation.
    clock = clock.addDays(3);
    enterPay(u"vipAddTime"_s, u"120"_s);
    const LoopbackRequest r = payCash(VipRechargeRequests::kTimeCode);
    EXPECT_EQ(r.param(u"GoodsID"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"BeginDate"_s).toLongLong(), createdMs());
    EXPECT_EQ(r.param(u"Invaliddate"_s).toLongLong(), createdMs() + 365 * kDayMs);
    // 120 at the rate of 2 gives 240 points.
    EXPECT_EQ(r.param(u"GetIntegral"_s), u"240"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, 5000));
    EXPECT_EQ(printed.first().second, int(PosCompletePage::rechargeTime));
}

TEST_F(CardPagesTest, TimeCardZeroAmountIsRefusedWithoutTheSheet)
{
    show(new VipAddTimePage(member()));
    // The amount is left untouched, so an empty form is refused like a zero.
    confirm();
    AppTextField* f = field(u"vipAddTime.money"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->editor()->hasFocus(); }, 5000));
    EXPECT_EQ(f->errorLabel()->text(), u"支付金额不能为空或为零"_s);
    EXPECT_EQ(sheets(), 0);
}

// A card that ends before it starts would be sold already expired: the date sheet refuses such an
// end, so the card keeps the one it had and the payment asks for a card that is valid.
// The same day for both dates is a card of one day.
TEST_F(CardPagesTest, ATimeCardEndingBeforeItStartsIsNotSold)
{
    // Minus 24 days lies before the start and is refused; 0 is the start day itself and is
    // accepted.
    const struct
    {
        int endDaysFromStart;
        bool refused;
    } cases[] = {{-24, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endDaysFromStart);
        server.clearRequests();
        show(new VipAddTimePage(member()));
        enterPay(u"vipAddTime"_s, u"199"_s);
        // Collects the text of all labels in the end-date row, so the comparison needs no
        // knowledge of which label holds the date.
        const auto shownEnd = [&] {
            QStringList texts;
            for (const QLabel* label : inPage<QWidget>(u"vipAddTime.endDate"_s)->findChildren<QLabel*>())
                texts << label->text();
            return texts;
        };
        // Taken before the sheet opens, as the value a refused day must leave in place.
        const QStringList endBefore = shownEnd();
        tap(inPage<QWidget>(u"vipAddTime.endDate"_s));
        QCalendarWidget* calendar = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (calendar = nav->window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s)) != nullptr; },
            5000));
        // Counted from the day the page was made, which is the start date as long as none is
        // picked.
        calendar->setSelectedDate(created_.date().addDays(c.endDaysFromStart));
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(u"dateSheetConfirm"_s), Qt::LeftButton);
        // The sheet closes in both cases, also when it refuses the day, so the form can be read
        // afterwards.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return nav->window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s) == nullptr; }, 5000));
        NavHarness::settle();
        if (c.refused) {
            // The sheet refuses the day: the card keeps the end it had.
            EXPECT_EQ(Hud::history().last(), u"结束日期不能早于开始日期"_s);
            EXPECT_EQ(shownEnd(), endBefore);
        }
        // Payment is reached either way: after a refusal the card still has its earlier, valid
        // end.
        confirm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000));
        EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kTimeCode).isEmpty()) << "nothing sold before the payment";
    }
}

TEST_F(CardPagesTest, OwnedTimeCardsReadTheirPeriodInTheLanguageShown)
{
    const VipInfoServiceModel card(JsonMap{{u"GOODSID"_s, u"S1"_s},
                                           {u"GOODSNAME"_s, u"瑜伽"_s},
                                           {u"BEGINDATE"_s, u"2026-01-01"_s},
                                           {u"INVALIDDATE"_s, u"2026-12-31"_s}});
    const std::pair<S::Kind, QString> cases[] = {
        {S::Kind::Zh, u"从2026-01-01至2026-12-31"_s},
        {S::Kind::ZhHant, u"從2026-01-01至2026-12-31"_s},
        {S::Kind::En, u"From 2026-01-01 to 2026-12-31"_s},
    };
    // The stored dates stay as they are and just the words around them change. Each scope ends
    // with its turn of the loop, so the pages below are not built in the last language of the
    // table.
    for (const auto& [kind, period] : cases) {
        LanguageScope language(kind);
        EXPECT_EQ(OwnedTimeCardRow::period(card), period);
    }
    VipInfoModel withCards = member();
    withCards.set(u"timeServicList"_s, JsonList{Json(card.values())});
    show(new VipAddTimePage(withCards));
    EXPECT_NE(inPage(u"vipAddTime.owned.S1"_s), nullptr);
    // The same page for a member without cards: the section is still found, but holds no rows.
    show(new VipAddTimePage(member()));
    auto* section = inPage(u"vipAddTime.ownedSection"_s);
    ASSERT_NE(section, nullptr) << "the titled section stays without cards";
    EXPECT_TRUE(section->findChildren<OwnedTimeCardRow*>().isEmpty());
}
