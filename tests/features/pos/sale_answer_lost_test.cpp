// A quick sale whose answer is lost after the server booked it: the page says the outcome is
// unknown and what the server could tell, the same sale is not sent again without the cashier, a
// scan sale is settled by its order, and a cart charged by scan is not charged a second time.

#include "features/pos/fast_sale_page.h"

#include "checkout_fixture.h"
#include "core/net/api.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/pay/sale_submission.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/ui/dialogs/hud.h"
#include "features/pos/pos_requests.h"

#include <QDateTime>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace checkout_fixture;

namespace {

const QString kOrderDetail = u"000330_14"_s;

enum class Loss { late, unreadable };

class SaleAnswerLostTest : public CheckoutTest
{
protected:
    SaleAnswerLostTest() : CheckoutTest(PosRequests::kGuestFastSaleCode, PosRequests::kMemberFastSaleCode) {}

    void SetUp() override
    {
        CheckoutTest::SetUp();
        Api::instance().setTimeout(std::chrono::milliseconds(300));
        // The operator's bills of today, as the day's sales list gives them.
        server.on(SaleSubmission::kDaySalesList, [this](const LoopbackRequest&) {
            JsonList rows;
            for (const JsonMap& b : bookedBills)
                rows.append(Json(b));
            return LoopbackReply::ok(JsonMap{{u"PageData"_s, JsonMap{{u"DataArr"_s, rows}}}});
        });
        // The sale is booked as usual; the next lost answer comes late or unreadable.
        server.on(PosRequests::kGuestFastSaleCode, [this](const LoopbackRequest&) {
            LoopbackReply booked = saleReply();
            const std::optional<Loss> loss = nextLoss;
            nextLoss.reset();
            if (loss == Loss::late)
                return booked.after(3000);
            if (loss == Loss::unreadable)
                return LoopbackReply::raw("<html>gateway</html>");
            return booked;
        });
        savedScan = ScanBarCodePay::scanQRCode;
        ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
            co_return u"134567890123456789"_s;
        };
    }
    void TearDown() override
    {
        ScanBarCodePay::scanQRCode = savedScan;
        CheckoutTest::TearDown();
    }

    FastSalePage* open(double amount)
    {
        auto* page = new FastSalePage(Decimal::fromDouble(amount));
        show(page, QSize(1000, 800));
        return page;
    }
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        NavHarness::settle();
    }
    void confirm() { tap(confirmButton()); }
    int sales() const { return int(server.requestsFor(PosRequests::kGuestFastSaleCode).size()); }
    void waitForAlert(const std::function<bool(const QString&)>& matches)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return matches(alertText()); }, 5000)) << alertText().toStdString();
    }
    void answerAlert(const char* button)
    {
        tap(find(QString::fromLatin1(button)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alertText().isEmpty(); }, 5000));
    }
    // A scan payment that is paid at once against order SN-1.
    void scanPaysAtOnce()
    {
        server.on(u"000330_10"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"client_sn"_s, u"SN-1"_s}}}});
        });
        server.on(u"000330_11"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{
                {u"obj"_s,
                 JsonMap{{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"PAID"_s}, {u"client_sn"_s, u"SN-1"_s}}}});
        });
    }
    void orderReads(const QString& syncStatus)
    {
        server.on(kOrderDetail, [syncStatus](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s,
                                              JsonMap{{u"client_sn"_s, u"SN-1"_s},
                                                      {u"biz_interface"_s, PosRequests::kGuestFastSaleCode},
                                                      {u"pay_status"_s, u"PAID"_s},
                                                      {u"sync_status"_s, syncStatus}}}});
        });
    }

    QList<JsonMap> bookedBills;
    std::optional<Loss> nextLoss;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> savedScan;
};

TEST_F(SaleAnswerLostTest, ALostCashSaleIsUnknownAndIsSentAgainOnlyWhenTheCashierSaysSo)
{
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const struct
    {
        const char* name;
        Loss loss;
        QString failure;
        QList<JsonMap> bills; // what the day's sales list shows afterwards
        bool billFound;
    } cases[] = {
        {"answer after the client's limit",
         Loss::late,
         u"请求超时。"_s,
         {JsonMap{
             {u"USERNAME"_s, u"店长"_s}, {u"CAPTION2"_s, u"30.00"_s}, {u"DATESTR"_s, now}, {u"CAPTION3"_s, u"XS-1"_s}}},
         true},
        {"an unreadable answer",
         Loss::unreadable,
         u"未能读取数据，因为它的格式不正确。"_s,
         // Another operator's bill, and an older one of the same amount, are not this sale.
         {JsonMap{{u"USERNAME"_s, u"收银员"_s},
                  {u"CAPTION2"_s, u"30.00"_s},
                  {u"DATESTR"_s, now},
                  {u"CAPTION3"_s, u"XS-2"_s}},
          JsonMap{{u"USERNAME"_s, u"店长"_s},
                  {u"CAPTION2"_s, u"30.00"_s},
                  {u"DATESTR"_s, u"2020-01-01 08:00:00"_s},
                  {u"CAPTION3"_s, u"XS-3"_s}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleSubmission::Unanswered::instance().clearForTests();
        server.clearRequests();
        bookedBills = c.bills;
        nextLoss = c.loss;
        open(30);
        confirm();
        pay(u"现金"_s);
        waitForAlert([](const QString& t) { return !t.isEmpty(); });
        EXPECT_TRUE(alertText().startsWith(SaleSubmission::lostMessage(c.failure))) << alertText().toStdString();
        EXPECT_EQ(alertText().contains(u"XS-1"_s), c.billFound);
        EXPECT_FALSE(alertText().contains(u"XS-2"_s) || alertText().contains(u"XS-3"_s));
        EXPECT_FALSE(completionShown());
        EXPECT_EQ(sales(), 1);
        EXPECT_EQ(bills, 1) << "the server booked it";
        answerAlert("dialogConfirm");
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));

        // The same sale again: the cashier is asked first, and a no sends nothing.
        confirm();
        pay(u"现金"_s);
        waitForAlert([](const QString& t) { return t == SaleSubmission::resendQuestion(); });
        answerAlert("dialogCancel");
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
        EXPECT_EQ(sales(), 1);

        // After checking the bills the cashier sends it again.
        confirm();
        pay(u"现金"_s);
        waitForAlert([](const QString& t) { return t == SaleSubmission::resendQuestion(); });
        answerAlert("dialogConfirm");
        ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
        EXPECT_EQ(sales(), 2);
        nav.reset();
        bills = 0;
    }
}

TEST_F(SaleAnswerLostTest, ALostScanSaleIsSettledByItsOrderAndTheCartIsNotChargedTwice)
{
    scanPaysAtOnce();

    // The order says its sale was booked: the sale is done, without a bill to print.
    orderReads(u"SYNCED"_s);
    nextLoss = Loss::late;
    FastSalePage* first = open(30);
    confirm();
    pay(u"扫码支付"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000)) << alertText().toStdString();
    EXPECT_FALSE(first->property("hasPendingScanPay").toBool());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(sales(), 1);
    nav.reset();

    // The order is paid but not synced yet: the page stays blocked and says where to go.
    server.clearRequests();
    orderReads(u"UNSYNCED"_s);
    nextLoss = Loss::late;
    FastSalePage* second = open(30);
    confirm();
    pay(u"扫码支付"_s);
    waitForAlert([](const QString& t) { return t.contains(u"SN-1"_s); });
    EXPECT_TRUE(alertText().startsWith(SaleSubmission::lostMessage(u"请求超时。"_s)));
    EXPECT_TRUE(second->property("hasPendingScanPay").toBool());
    EXPECT_FALSE(completionShown());
    answerAlert("dialogConfirm");
    nav.reset();

    // The same cart on a new page is refused before any charge.
    server.clearRequests();
    open(30);
    confirm();
    pay(u"扫码支付"_s);
    waitForAlert([](const QString& t) { return t == SaleSubmission::secondChargeRefusal(u"SN-1"_s); });
    EXPECT_TRUE(server.requestsFor(u"000330_10"_s).isEmpty());
    EXPECT_TRUE(server.requestsFor(u"000330_11"_s).isEmpty());
    EXPECT_EQ(sales(), 0);
}

// A frozen server: neither the sale's answer nor the look-up after it comes. The overlay turns
// from the start, and the honest message comes after the call's limit and a short look-up, not
// after a second full limit.
TEST_F(SaleAnswerLostTest, AFrozenServerIsWaitedOutUnderTheOverlayWithinAboutOneLimit)
{
    constexpr std::chrono::milliseconds kCallLimit{1500};
    Api::instance().setTimeout(kCallLimit);
    const std::chrono::milliseconds savedLookup = SaleSubmission::lookupLimit;
    SaleSubmission::lookupLimit = std::chrono::milliseconds(100);
    server.on(SaleSubmission::kDaySalesList,
              [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{}).after(5000); });
    nextLoss = Loss::late;
    open(30);
    confirm();
    QElapsedTimer clock;
    clock.start();
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sales() == 1; }, 5000));
    ASSERT_NE(Hud::waitingOverlay(), nullptr) << "the wait shows while the sale is out";
    EXPECT_NE(Hud::waitingOverlay()->findChild<QWidget*>(u"hud-waiting-spinner"_s), nullptr);

    waitForAlert([](const QString& t) { return !t.isEmpty(); });
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(alertText().startsWith(SaleSubmission::lostMessage(u"请求超时。"_s))) << alertText().toStdString();
    EXPECT_GE(elapsed, kCallLimit.count() - 50);
    EXPECT_LT(elapsed, kCallLimit.count() * 2 - 500) << "the look-up after a lost answer takes no second limit";
    EXPECT_EQ(Hud::waitingOverlay(), nullptr);
    SaleSubmission::lookupLimit = savedLookup;
}

} // namespace
