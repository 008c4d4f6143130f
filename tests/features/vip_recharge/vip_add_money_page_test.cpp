// The stored-value top-up against the loopback server: the gift lookup and the total, the confirm
// that waits for the lookup, the request in the server's order, the checks before the sheet, the
// failure messages with and without a charged scan payment, and repeated presses.

#include "features/vip_recharge/vip_add_money_page.h"

#include "core/net/api.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/pay/sale_submission.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/ui/dialogs/hud.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "recharge_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace recharge_fixture;

namespace {

// Opens the page for the fixture's member and drives its amount field. The amount, the gift lookup
// and the total depend on each other, so the tests wait for the last of them before they go on.
class VipAddMoneyPageTest : public RechargeTest
{
protected:
    void open(QSize size = QSize(1000, 800))
    {
        // Read before the page is shown, since the reload may run at once. The counter keeps
        // growing over several openings, so the wait compares with this value and not with zero.
        const int before = reloads;
        show(new VipAddMoneyPage(member()), size);
        // A retail shop reloads the member on appearing and rebuilds the form with it.
        if (Session::instance().loginModelOrEmpty().TradeType() == u"2"_s) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return reloads > before; }, 5000));
        }
        // Typing has to wait for the rebuilt form, or the text would go into fields that are about
        // to be replaced.
        NavHarness::settle();
    }
    // Types the amount and leaves the field, which looks the gift up.
    void enterPay(const QString& amount)
    {
        type(u"vipAddMoney.money"_s, amount);
        field(u"vipAddMoney.remark"_s)->editor()->setFocus(Qt::OtherFocusReason);
    }
    QString gift() const { return field(u"vipAddMoney.gift"_s)->text(); }
};

} // namespace

TEST_F(VipAddMoneyPageTest, LeavingTheAmountLooksTheGiftUpAndCountsTheTotal)
{
    // The rule flag says whether the line naming the gift rule must be visible.
    struct Case
    {
        QString amount, gift, total;
        bool rule;
    };
    // 100 meets the rule and gets 50, together 150.00. 20.5 meets none, so the gift is 0 and the
    // total is the amount itself.
    const Case cases[] = {
        {u"100"_s, u"50.00"_s, u"150.00"_s, true},
        {u"20.5"_s, u"0"_s, u"20.50"_s, false},
    };
    // Both cases share one page, so the second also proves that the rule line of the first goes
    // away again.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        server.clearRequests();
        enterPay(c.amount);
        // The total changes once the gift is known, so gift and rule can be read right after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == c.total; }, 5000))
            << text(u"vipAddMoney.total"_s).toStdString();
        EXPECT_EQ(gift(), c.gift);
        // Compared as numbers, because the way the amount is written in the request is not the
        // point here.
        EXPECT_DOUBLE_EQ(call(VipRechargeRequests::kGiftLookupCode).param(u"AddMoney"_s).toDouble(),
                         c.amount.toDouble());
        EXPECT_EQ(inPage(u"vipAddMoney.giftRule"_s)->isVisible(), c.rule);
        if (c.rule) {
            EXPECT_EQ(text(u"vipAddMoney.giftRuleName"_s), u"充100送50"_s);
        }
    }
}

TEST_F(VipAddMoneyPageTest, ConfirmWhileTheAmountHasTheFocusWaitsForTheGiftAndPaysCash)
{
    // Keeps the lookup on its way long enough for the confirm to overtake it if it did not wait.
    lookupDelayMs = 300;
    open();
    type(u"vipAddMoney.remark"_s, u"春节活动"_s);
    // Typed last, so the amount keeps the focus and the lookup has not been started by leaving the
    // field.
    type(u"vipAddMoney.money"_s, u"100"_s);
    ASSERT_TRUE(field(u"vipAddMoney.money"_s)->editor()->hasFocus());
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"choosePayType.item.现金"_s) != nullptr; }, 5000));
    EXPECT_EQ(sheets(), 1);
    EXPECT_EQ(gift(), u"50.00"_s) << "the sheet opened only after the lookup";
    const QStringList shown = sheetPayTypes();
    EXPECT_TRUE(shown.contains(u"现金"_s)) << shown.join(u' ').toStdString();
    EXPECT_FALSE(shown.contains(u"余额支付"_s)) << "a top-up is not paid from the balance it fills";
    EXPECT_FALSE(shown.contains(u"欠款"_s)) << "nor owed";
    pay(u"现金"_s);

    const LoopbackRequest r = call(VipRechargeRequests::kMoneyCode);
    EXPECT_EQ(r.param(u"ID"_s), u"V1"_s);
    EXPECT_EQ(r.param(u"AddMoney"_s), u"100"_s);
    // The field shows 50.00, while the request carries the plain number 50.
    EXPECT_EQ(r.param(u"GiftMoney"_s), u"50"_s);
    // Without salespeople the list goes out as an empty array.
    EXPECT_EQ(r.param(u"commissionList"_s), u"[]"_s);
    EXPECT_EQ(r.param(u"Remark"_s), u"春节活动"_s);
    EXPECT_EQ(r.param(u"IsSmd"_s), u"1"_s) << "the company's SMS default";
    EXPECT_EQ(r.param(u"shopid"_s), u"12"_s);
    EXPECT_EQ(r.param(u"PayTypeID"_s), u"1"_s);
    EXPECT_EQ(r.param(u"InterfaceCode"_s), u"210020111_v2"_s);
    // A cash payment sends the parameter with no value; after a paid scan it carries the number of
    // that payment.
    EXPECT_TRUE(r.hasParam(u"client_sn"_s));
    EXPECT_EQ(r.param(u"client_sn"_s), u""_s);
    // Leaving the field and pressing confirm could both ask for the gift; together they must ask
    // once.
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kGiftLookupCode).size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return completion() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, 5000));
    // The receipt is for the bill number the server answered with, printed as a stored-value
    // top-up.
    EXPECT_EQ(printed.first(), (std::pair<QString, int>{u"CZ-1"_s, int(PosCompletePage::rechargeMoney)}));
    EXPECT_FALSE(confirmEnabled()) << "no second top-up behind the completion page";
}

TEST_F(VipAddMoneyPageTest, TypedAmountsKeepTwoDecimalsSoTheChargeAndTheCreditAgree)
{
    open();
    // A third decimal stays as typed and stops the top-up: it is never charged cut to 100.00.
    type(u"vipAddMoney.money"_s, u"100.005"_s);
    EXPECT_EQ(field(u"vipAddMoney.money"_s)->text(), u"100.005"_s);
    EXPECT_EQ(field(u"vipAddMoney.money"_s)->numberProblem(), u"最多2位小数"_s);
    // The gift is also kept as typed, not rounded to 4.00.
    type(u"vipAddMoney.gift"_s, u"3.999"_s);
    EXPECT_EQ(field(u"vipAddMoney.gift"_s)->text(), u"3.999"_s);
    NavHarness::settle();
    // Cleared after settling, so what is counted below comes from the confirm.
    server.clearRequests();
    confirm();
    NavHarness::settle();
    EXPECT_TRUE(Hud::history().contains(u"最多2位小数"_s));
    EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kMoneyCode).isEmpty());
}

TEST_F(VipAddMoneyPageTest, ZeroAmountIsRefusedUnderTheFieldAndItsNextFocusLossLooksNothingUp)
{
    const QString message = u"支付金额不能为空或为零"_s;
    for (const QString& amount : {u""_s, u"0"_s, u"0.00"_s}) {
        SCOPED_TRACE(amount.toStdString());
        open();
        // The empty case leaves the field untouched; the other two go through a lookup first, as a
        // cashier's typing would.
        if (!amount.isEmpty()) {
            enterPay(amount);
            // The lookup of leaving the field has come back before the count starts.
            ASSERT_TRUE(QTest::qWaitFor([&] { return gift() == u"0"_s; }, 5000));
        }
        NavHarness::settle();
        server.clearRequests();
        confirm();
        AppTextField* pay = field(u"vipAddMoney.money"_s);
        // The refusal itself moves the focus into the amount, and that is what makes the next
        // focus loss special.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pay->editor()->hasFocus(); }, 5000));
        EXPECT_EQ(pay->errorLabel()->text(), message);
        EXPECT_TRUE(Hud::history().contains(message));
        EXPECT_EQ(sheets(), 0);
        // Leaving the field the refusal jumped to must not send a lookup for an amount already
        // known to be wrong.
        field(u"vipAddMoney.remark"_s)->editor()->setFocus(Qt::OtherFocusReason);
        NavHarness::settle();
        EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kGiftLookupCode).isEmpty())
            << "the focus loss after the reveal is skipped";
        // Going in and out once more is an ordinary focus loss again and asks the server, with the
        // amount 0.
        field(u"vipAddMoney.money"_s)->editor()->setFocus(Qt::OtherFocusReason);
        field(u"vipAddMoney.remark"_s)->editor()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(call(VipRechargeRequests::kGiftLookupCode).param(u"AddMoney"_s).toDouble(), 0)
            << "only the first one";
        // Selecting first makes the key replace the text; added to the end, 0.00 would become
        // 0.005.
        pay->lineEdit()->selectAll();
        QTest::keyClicks(pay->lineEdit(), u"5"_s);
        EXPECT_EQ(pay->errorLabel()->text(), u""_s) << "typing clears the error";
    }
}

TEST_F(VipAddMoneyPageTest, CompanyThatNeedsASalespersonGetsNoSheetWithoutOne)
{
    // Set before the page opens, so the form is built with the requirement in force.
    setConfig(u"ISNEEDSALER"_s, true);
    open();
    // A valid amount, whose lookup is finished before the confirm, leaves the salesperson as the
    // single thing lacking.
    enterPay(u"30"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == u"30.00"_s; }, 5000));
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"请选择销售人员"_s); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kMoneyCode).isEmpty());
}

TEST_F(VipAddMoneyPageTest, TenPressesDuringASlowLookupOpenOneSheetAndMakeOneTopUp)
{
    // Half a second of lookup, so the ten presses arrive while the first is still waiting for its
    // answer.
    lookupDelayMs = 500;
    open();
    type(u"vipAddMoney.money"_s, u"100"_s);
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000));
    // A second sheet would open once the lookup is back, so it gets time to show before the sheets
    // are counted again.
    NavHarness::settle();
    EXPECT_EQ(sheets(), 1);
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completion() != nullptr; }, 5000));
    // One sheet is not enough proof; the server must have seen a single top-up as well.
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kMoneyCode).size(), 1);
}

TEST_F(VipAddMoneyPageTest, FailedCashTopUpShowsTheMessageAloneAndConfirmWorksAgain)
{
    // Makes the server refuse the top-up with this message.
    failure = u"充值失败"_s;
    open();
    enterPay(u"30"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == u"30.00"_s; }, 5000));
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"充值失败"_s); }, 5000));
    // The hint belongs to money already taken by a scan; with cash nothing was charged that way.
    EXPECT_FALSE(Hud::history().contains(PendingScanPayGuard::syncHint(u"充值失败"_s)));
    // The button has to come back after a failure, or the cashier would have to leave the page to
    // try again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmEnabled(); }, 5000));
    EXPECT_EQ(completion(), nullptr);
}

TEST_F(VipAddMoneyPageTest, ALostTopUpAnswerIsUnknownAndTheSameTopUpWaitsForTheCashier)
{
    // Far below the 3000 ms of the late answer, so the client gives up first.
    Api::instance().setTimeout(std::chrono::milliseconds(300));
    // The listed top-up carries the present time and the same 30.00, so it can be matched with the
    // one whose answer was lost.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // The top-up was booked before its answer was lost, and shows among the shop's top-ups.
    server.on(SaleSubmission::kTopUpsList, [now](const LoopbackRequest&) {
        JsonList rows{Json(JsonMap{
            {u"USERNAME"_s, u"店长"_s}, {u"CAPTION2"_s, u"30.00"_s}, {u"DATESTR"_s, now}, {u"CAPTION3"_s, u"CZ-1"_s}})};
        return LoopbackReply::ok(JsonMap{{u"PageData"_s, JsonMap{{u"DataArr"_s, rows}}}});
    });
    // The top-up is booked, and its answer comes only after the client has given up.
    server.on(VipRechargeRequests::kMoneyCode, [this](const LoopbackRequest&) {
        // Counted before the answer is sent, so the first top-up is CZ-1 although the client does
        // not hear of it. A second would be answered at once as CZ-2.
        ++bills;
        LoopbackReply booked = LoopbackReply::ok(JsonMap{{u"BillId"_s, u"CZ-%1"_s.arg(bills)}});
        return bills == 1 ? booked.after(3000) : booked;
    });
    open();
    enterPay(u"30"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == u"30.00"_s; }, 5000));
    confirm();
    pay(u"现金"_s);
    const QString lost = SaleSubmission::lostMessage(u"请求超时。"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Hud::history().isEmpty() && Hud::history().last().startsWith(lost); }, 5000));
    EXPECT_TRUE(Hud::history().last().contains(u"CZ-1"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmEnabled(); }, 5000));
    EXPECT_EQ(completion(), nullptr);
    // A lost answer must not lead to an automatic second try, which would credit the member twice.
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kMoneyCode).size(), 1);

    // The same top-up again is held for the cashier's word; a no sends nothing.
    confirm();
    pay(u"现金"_s);
    // The question comes after the payment type is chosen and before anything is sent.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* l = find<QLabel>(u"dialogMessage"_s);
            return l && l->text() == SaleSubmission::resendQuestion();
        },
        5000));
    QTest::mouseClick(find<QAbstractButton>(u"dialogCancel"_s), Qt::LeftButton);
    // After the no the page is usable again, and the count below still stands at the first top-up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmEnabled(); }, 5000));
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kMoneyCode).size(), 1);
}

TEST_F(VipAddMoneyPageTest, FailedTopUpAfterAPaidScanShowsTheHintAndTheGuardRefusesTheNextConfirm)
{
    failure = u"充值失败"_s;
    // Both payment replies carry the number SN-1, and the second also reports the payment as paid.
    // The top-up itself fails, so the money is taken but not credited.
    server.on(u"000330_10"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"client_sn"_s, u"SN-1"_s}}}});
    });
    server.on(u"000330_11"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"obj"_s,
             JsonMap{{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"PAID"_s}, {u"client_sn"_s, u"SN-1"_s}}}});
    });
    // The scanner is a replaceable function shared by all pages. It is kept here and put back at
    // the end, and in between it returns a code at once without a camera.
    const auto scan = ScanBarCodePay::scanQRCode;
    ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        co_return u"134567890123456789"_s;
    };
    open();
    enterPay(u"30"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == u"30.00"_s; }, 5000));
    confirm();
    pay(u"扫码支付"_s);
    const LoopbackRequest r = call(VipRechargeRequests::kMoneyCode);
    // The number of the scan payment travels with the top-up, which ties the two together on the
    // server.
    EXPECT_EQ(r.param(u"client_sn"_s), u"SN-1"_s);
    EXPECT_EQ(r.param(u"InterfaceCode"_s), u"210020111_v2"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return Hud::history().contains(PendingScanPayGuard::syncHint(u"充值失败"_s)); }, 5000));
    // The page remembers the charged payment, and this mark is what stops the next confirm.
    EXPECT_TRUE(page->property("hasPendingScanPay").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmEnabled(); }, 5000));

    // The failed top-up is dropped from the record, so an empty list below speaks for the second
    // confirm alone.
    server.clearRequests();
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QLabel>(u"dialogMessage"_s) != nullptr; }, 5000));
    // The guard steps in ahead of the payment sheet, so the customer cannot be charged a second
    // time.
    EXPECT_EQ(find<QLabel>(u"dialogMessage"_s)->text(), PendingScanPayGuard::pendingMessage());
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(server.requestsFor(VipRechargeRequests::kMoneyCode).isEmpty()) << "never submitted twice";
    ScanBarCodePay::scanQRCode = scan;
}

TEST_F(VipAddMoneyPageTest, RetailShopsReloadTheMemberOnEveryAppearanceOthersKeepIt)
{
    for (const QString& trade : {u"2"_s, u"1"_s}) {
        SCOPED_TRACE(trade.toStdString());
        signIn(trade, true);
        // Reset for each kind of shop, so the expected count is 1 for retail and 0 for the other.
        reloads = 0;
        open();
        // Opening waits for a reload just in retail shops; settling gives an unwanted one in the
        // other kind time to be counted.
        NavHarness::settle();
        EXPECT_EQ(reloads, trade == u"2"_s ? 1 : 0);
    }
}

// The salesperson page opens again on the shares chosen, and a changed amount carries the shares'
// money with it, so the commission sent is never a share of an amount no longer paid.
TEST_F(VipAddMoneyPageTest, SalespeopleStayChosenAndTheirMoneyFollowsTheAmount)
{
    // Two salespeople, so the test can see that the one not chosen stays unticked.
    server.on(u"21002060701"_s, [](const LoopbackRequest&) {
        JsonList list{JsonMap{{u"ID"_s, u"E1"_s}, {u"NAME"_s, u"王小明"_s}},
                      JsonMap{{u"ID"_s, u"E2"_s}, {u"NAME"_s, u"李静"_s}}};
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });
    open();
    enterPay(u"100"_s);
    // The list comes from the server, so the page is ready once the tick of E2, the last row, is
    // there.
    const auto openSalers = [&] {
        tap(inPage(u"vipAddMoney.saler"_s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"salerCommission.tick.E2"_s) != nullptr; }, 5000));
        NavHarness::settle();
    };
    // Leaves the salesperson page by the named button and waits until it is gone, so the next tap
    // reaches the top-up page.
    const auto press = [&](const QString& name) {
        find<QAbstractButton>(name)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"SalerCommissionPage"_s) == nullptr; }, 5000));
        NavHarness::settle();
    };
    openSalers();
    find<QCheckBox>(u"salerCommission.tick.E2"_s)->click();
    // The money field of a salesperson appears with the tick; saving before that could miss the
    // share.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"salerCommission.money.E2"_s) != nullptr; }, 5000));
    press(u"salerCommission.save"_s);

    openSalers();
    EXPECT_TRUE(find<QCheckBox>(u"salerCommission.tick.E2"_s)->isChecked()) << "the choice is shown again";
    EXPECT_FALSE(find<QCheckBox>(u"salerCommission.tick.E1"_s)->isChecked());
    ASSERT_NE(find<AppTextField>(u"salerCommission.money.E2"_s), nullptr);
    // 5 on an amount of 100, the share before the amount changes.
    EXPECT_EQ(find<AppTextField>(u"salerCommission.money.E2"_s)->text(), u"5"_s);
    // Cancelling must leave the saved choice alone; the request at the end still names E2.
    press(u"salerCommission.cancel"_s);

    enterPay(u"200"_s);
    // 200 plus the gift of 50. Waiting for it makes sure the new amount has been taken in before
    // the confirm.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(u"vipAddMoney.total"_s) == u"250.00"_s; }, 5000));
    confirm();
    pay(u"现金"_s);
    const LoopbackRequest r = call(VipRechargeRequests::kMoneyCode);
    // The rate of 5 stays and the money follows the amount: 5% of 200 is 10, where 100 gave 5. The
    // gift does not count, as 5% of 250 would be 12.5. The text is compared whole, so the order of
    // the keys matters too.
    EXPECT_EQ(r.param(u"commissionList"_s), uR"([{"EmpID":"E2","CalcValue":5,"Money":10}])"_s);
}
