// The sheet's scan branch from the page's side: a paid scan payment reaches the page with its
// serial and the parameters recorded with its order; an unsettled one becomes the page's pending
// payment, and a sale that fails after a paid one keeps the page blocked.

#include "core/pay/choose_pay_type_sheet.h"

#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_json.h"
#include "core/pay/pos_retail_pay.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/ui/dialogs/dialogs.h"
#include "pay_sheet_support.h"
#include "support/await_task.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the scan branch between a cashier page and a loopback server. The fixture replaces scanning
// and sleeping with functions that finish at once, answers order creation with one fixed serial
// and leaves the charge's answer to each test. A timer confirms alerts while a test waits, since
// the payment would otherwise stand still behind them. A test sets the charge's answer, opens the
// sheet, confirms the scan pay type and awaits the task; then it looks at what the page received
// or still holds as pending.
const QString kSerial = u"CSN-PAY-1"_s;

// The fields of the scan payment's replies lie one level down, under obj, so the answers in these
// tests are built through this helper.
JsonMap obj(std::initializer_list<JsonMap::Entry> entries)
{
    return JsonMap{{u"obj"_s, JsonMap(entries)}};
}

// The smallest page that can take a payment. AppPage stands first among the bases, so it is
// already constructed when PosRetailPay is given the page.
class CashierPage : public AppPage, public PosRetailPay
{
public:
    CashierPage() : PosRetailPay(this, u"商品销售"_s) { setObjectName(u"CashierPage"_s); }
    QString routeName() const override { return u"CashierPage"_s; }
};

class ChoosePayTypeScanTest : public PaySheetTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, because the server and the window
        // used here come from it.
        PaySheetTest::SetUp();
        // Both hooks are static and shared with other tests, so the earlier functions are kept for
        // TearDown.
        savedScan_ = ScanBarCodePay::scanQRCode;
        savedSleep_ = ScanBarCodePay::sleep;
        ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(u"134567890123456789"_s);
        };
        // Pauses the payment makes take no time, so a test does not have to sit through them.
        ScanBarCodePay::sleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        server.on(ScanPayRequests::kCreateOrderCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(obj({{u"client_sn"_s, kSerial}}));
        });
        nav();
        page = new CashierPage;
        AppNavigator::push(page);
        NavHarness::settle();
        // Alerts of the scan payment are acknowledged as they come, each once: a clicked alert
        // can still stand on top while it closes.
        alerts_ = QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (top()->name() != u"AlertDialog"_s || top()->content() == acknowledged_)
                return;
            acknowledged_ = top()->content();
            // The text is read before the click, as the dialog may be gone afterwards.
            alerted << acknowledged_->findChild<QLabel*>(u"dialogMessage"_s)->text();
            acknowledged_->findChild<QPushButton*>(u"dialogConfirm"_s)->click();
        });
        // The timer fires only while the event loop runs, so alerts are confirmed during awaitTask
        // and qWaitFor and not between two plain statements.
        timer_.start(5);
    }
    void TearDown() override
    {
        // The timer stops before the base fixture is torn down, since its handler asks for the top
        // route.
        timer_.stop();
        QObject::disconnect(alerts_);
        ScanBarCodePay::scanQRCode = savedScan_;
        ScanBarCodePay::sleep = savedSleep_;
        PaySheetTest::TearDown();
    }

    // The answer is captured by value because the handler runs long after this method has
    // returned.
    void chargeAnswers(const JsonMap& answer)
    {
        server.on(ScanPayRequests::kChargeCode, [answer](const LoopbackRequest&) { return LoopbackReply::ok(answer); });
    }

    // The caller must have opened the sheet before and must await its task afterwards. A failed
    // ASSERT in here leaves only this helper; the test itself goes on.
    void chooseScanPay()
    {
        ASSERT_TRUE(loaded());
        click(card(u"扫码支付"_s));
        clickNamed(u"choosePayTypeConfirm"_s);
    }

    // The test that closes its page sets this to null and then pushes a new one.
    CashierPage* page = nullptr;
    QStringList alerted;

private:
    ScanBarCodePay::ScanFunction savedScan_;
    ScanBarCodePay::SleepFunction savedSleep_;
    QTimer timer_;
    QMetaObject::Connection alerts_;
    // Turns null when the dialog is destroyed, so a later alert that happens to get the same
    // address is not taken for one already confirmed.
    QPointer<QWidget> acknowledged_;
};

} // namespace

// With 1000 points at 0.01 the deduction is 10.00, and 30.005 less 10.00 is 20.005, which is
// rounded to 20.01. The builder, the page and the recorded order must all work with this one
// amount, or the customer would be charged something other than what is booked.
TEST_F(ChoosePayTypeScanTest, APaidScanPaymentReachesThePageWithItsSerialAndRecordedParameters)
{
    chargeAnswers(obj({{u"PAY_CODE"_s, u"SUCCESS"_s}}));
    setPointsConfig(JsonMap{{u"INTEGRALRATE"_s, 0.01}});
    QList<PayChoice> handed;
    QList<std::tuple<QString, Decimal, qint64>> built;
    auto task = ChoosePayTypeSheet::show(
        {.context = page,
         .bizInterface = u"210020505_v5"_s,
         .buildParams =
             [&](const PayTypeModel& payType, const Decimal& amount, qint64 points, const Decimal&) {
                 built.append({payType.NAME(), amount, points});
                 // Skipped is null and must turn up neither in the recorded order nor in what the
                 // page receives.
                 return std::optional<JsonMap>(
                     JsonMap{{u"VipID"_s, u"v1"_s}, {u"Skipped"_s, nullptr}, {u"PayMoney"_s, amount}});
             },
         .descStr = u"林小姐"_s,
         .memberPoints = 1000,
         .allowPoints = true,
         .amount = PayMoney::parse(u"30.005"_s),
         .onChoice = [&](const PayChoice& c) { handed.append(c); },
         .onPendingScanPay = [&](const QString&, const std::optional<JsonMap>&) { ADD_FAILURE() << "not pending"; },
         .subject = u"商品销售"_s,
         .shopId = u"shop-9"_s});
    ASSERT_TRUE(loaded());
    // The switch comes before Confirm, because the amount is settled when the sheet is confirmed.
    click(view()->findChild<QWidget*>(u"choosePayTypePointsSwitch"_s));
    click(card(u"扫码支付"_s));
    clickNamed(u"choosePayTypeConfirm"_s);
    awaitTask(std::move(task));

    ASSERT_EQ(built.size(), 1) << "built once, before the order";
    EXPECT_EQ(std::get<1>(built[0]).toString(), u"20.01"_s) << "30.005 less 10.00 of points, rounded once";
    EXPECT_EQ(std::get<2>(built[0]), 1000);
    ASSERT_EQ(handed.size(), 1);
    const PayChoice& choice = handed[0];
    EXPECT_EQ(choice.payType.NAME(), u"扫码支付"_s);
    EXPECT_EQ(choice.clientSn, kSerial);
    EXPECT_EQ(choice.amount.toString(), u"20.01"_s) << "what the order charged";
    EXPECT_EQ(choice.payIntegral, 1000);
    ASSERT_TRUE(choice.params.has_value());
    EXPECT_EQ(choice.params->keys(), (QStringList{u"VipID"_s, u"PayMoney"_s, u"client_sn"_s}));
    EXPECT_EQ(choice.params->value(u"client_sn"_s).stringValue(), kSerial);

    const QList<LoopbackRequest> created = server.requestsFor(ScanPayRequests::kCreateOrderCode);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].param(u"biz_interface"_s), u"210020505_v5"_s);
    EXPECT_EQ(created[0].param(u"shop_id"_s), u"shop-9"_s) << "the flow's shop";
    // Text that cannot be decoded becomes an empty map, so the key check below fails instead of
    // the test reading an empty optional.
    const JsonMap recorded = PayJson::decodeMap(created[0].param(u"params_json"_s)).value_or(JsonMap());
    // The order records the builder's parameters plus subject, operator and descStr. The serial is
    // missing here because it arrives only with the reply to this request; the page's copy has
    // client_sn in place of those three.
    EXPECT_EQ(recorded.keys(), (QStringList{u"VipID"_s, u"PayMoney"_s, u"subject"_s, u"operator"_s, u"descStr"_s}));
    EXPECT_EQ(recorded.value(u"operator"_s).stringValue(), u"店长"_s);
    EXPECT_TRUE(alerted.isEmpty()) << alerted.join('|').toStdString();
}

// A PAY_CODE that means neither paid nor failed leaves the outcome open. The sale must not run,
// the serial is kept on the page, and ensureNoPendingScanPay refuses a further payment.
TEST_F(ChoosePayTypeScanTest, AnUnsettledScanPaymentBecomesThePagesPendingPayment)
{
    chargeAnswers(obj({{u"PAY_CODE"_s, u"SOMETHING"_s}}));
    bool paid = false;
    auto task = page->showPosRetailPay(
        u"210020502_v4"_s,
        [](const PayTypeModel&, const Decimal& amount, qint64, const Decimal&, const std::optional<QString>&) {
            return JsonMap{{u"PayMoney"_s, amount}};
        },
        u"18"_s,
        [&](JsonMap, PayChoice) -> QCoro::Task<void> {
            paid = true;
            co_return;
        },
        std::nullopt);
    chooseScanPay();
    awaitTask(std::move(task));
    EXPECT_FALSE(paid);
    EXPECT_EQ(page->pendingScanPayClientSn(), std::optional<QString>(kSerial));
    // The same state is also a Qt property, which can be read through a plain QObject pointer.
    EXPECT_TRUE(page->property("hasPendingScanPay").toBool());
    EXPECT_EQ(alerted, QStringList{u"支付结果未知，请在支付补单中查询"_s});
    EXPECT_FALSE(page->ensureNoPendingScanPay());
}

// The serial is pending while the sale runs; a failed sale leaves it so, a good one is cleared by
// the page.
TEST_F(ChoosePayTypeScanTest, APaidScanPaymentIsPendingWhileThePagesSaleRuns)
{
    // Here the payment is reported by pay_status, while the first test uses PAY_CODE with SUCCESS;
    // both count as paid.
    chargeAnswers(obj({{u"pay_status"_s, u"paid"_s}}));
    for (bool saleSucceeds : {false, true}) {
        SCOPED_TRACE(saleSucceeds);
        // The first round leaves the serial pending on purpose, so the second has to start by
        // clearing it.
        page->clearPendingScanPay();
        // Stays empty if the sale is never called, which the check below can tell from a sale that
        // ran with nothing pending.
        std::optional<bool> pendingDuringSale;
        JsonMap sent;
        auto task = page->showPosRetailPay(
            u"210020502_v4"_s,
            [](const PayTypeModel&, const Decimal& amount, qint64, const Decimal&, const std::optional<QString>&) {
                return JsonMap{{u"PayMoney"_s, amount}};
            },
            u"18"_s,
            [&](JsonMap params, PayChoice) -> QCoro::Task<void> {
                // Read inside the sale, since afterwards the answer depends on whether the sale
                // has cleared it.
                pendingDuringSale = page->hasPendingScanPay();
                sent = params;
                // A sale that returns without clearing the serial stands for a failed one; the
                // flow does not clear it by itself.
                if (saleSucceeds)
                    page->clearPendingScanPay();
                co_return;
            },
            std::nullopt);
        chooseScanPay();
        awaitTask(std::move(task));
        EXPECT_EQ(pendingDuringSale, std::optional<bool>(true));
        EXPECT_EQ(sent.keys(), (QStringList{u"PayMoney"_s, u"client_sn"_s})) << "sent exactly as recorded";
        EXPECT_EQ(page->hasPendingScanPay(), !saleSucceeds);
    }
}

// Escape while the charge is on its way: the page does not just close (the customer would be
// charged with no sale and the amount offered again). Closing asks; a page closed anyway leaves
// the charge guarded on every page until it is synchronised, or until it turns out to have failed.
TEST_F(ChoosePayTypeScanTest, ClosingThePageDuringAChargeAsksAndLeavesTheChargeGuarded)
{
    const struct
    {
        const char* name;
        JsonMap answer;
        // Whether a new page still finds the serial pending. Money that was paid but not booked
        // has to stay guarded; a failed charge took none.
        bool guarded;
    } cases[] = {
        {"paid after the page closed", obj({{u"pay_status"_s, u"paid"_s}}), true},
        {"failed after the page closed", obj({{u"PAY_CODE"_s, u"FAIL"_s}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap answer = c.answer;
        // The reply is held until releaseHeld, which keeps the charge under way while the page is
        // being closed.
        server.on(ScanPayRequests::kChargeCode,
                  [answer](const LoopbackRequest&) { return LoopbackReply::ok(answer).hold(); });
        if (!page) {
            page = new CashierPage;
            AppNavigator::push(page);
            NavHarness::settle();
        }
        // Turns null once the page is destroyed, which is how the test notices the closing; a
        // plain pointer would dangle.
        QPointer<CashierPage> charging = page;
        bool sold = false;
        auto task = page->showPosRetailPay(
            u"210020502_v4"_s,
            [](const PayTypeModel&, const Decimal& amount, qint64, const Decimal&, const std::optional<QString>&) {
                return JsonMap{{u"PayMoney"_s, amount}};
            },
            u"7"_s,
            [&](JsonMap, PayChoice) -> QCoro::Task<void> {
                sold = true;
                co_return;
            },
            std::nullopt);
        chooseScanPay();
        // Escape must come only after the charge has reached the server, or the test would close
        // the page at some earlier step.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000));

        // Escape: the page stays and asks.
        EXPECT_TRUE(nav().navigator->maybePop());
        ASSERT_TRUE(QTest::qWaitFor([&] { return top()->name() == u"AskDialog"_s; }, 5000));
        EXPECT_TRUE(charging) << "not closed without a word";
        EXPECT_TRUE(top()->content()->findChild<QLabel*>(u"dialogMessage"_s)->text().startsWith(u"扫码支付正在进行"_s));
        // The fixture's timer answers alerts only, so this question has to be confirmed here.
        top()->content()->findChild<QPushButton*>(u"dialogConfirm"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !charging; }, 5000)) << "closed once confirmed";
        page = nullptr;

        server.releaseHeld();
        // The task outlives its page and must still come to an end once the reply is out, without
        // calling the sale.
        awaitTask(std::move(task));
        EXPECT_FALSE(sold) << "the page that would book it is gone";

        // The next checkout of the same customer refuses to charge again.
        page = new CashierPage;
        AppNavigator::push(page);
        NavHarness::settle();
        // This page was created after the charge, so a serial it reports must come from state that
        // pages share.
        EXPECT_EQ(page->hasPendingScanPay(), c.guarded);
        if (c.guarded) {
            // Lifting the guard also lets the next case start with nothing pending.
            PayBizOrder::notifyDidSync(kSerial);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !page->hasPendingScanPay(); }, 5000))
                << "synchronised from the payment recovery page";
        }
    }
}
