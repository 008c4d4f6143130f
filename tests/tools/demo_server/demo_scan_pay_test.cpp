// The demo's payment business orders: made once per request id, paid at the second query,
// refused for a code beginning 25, listed and read back for the recovery page; and a whole scan
// payment of the client against them.

#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/pay_json.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/session/session.h"
#include "demo_fixture.h"
#include "nav_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kShop = u"900101"_s;
// A charge with this code is recorded under the channel WECHAT.
const QString kWeChatCode = u"134567890123456789"_s;
// Begins with 25, which the demo answers with a failed payment for lack of money.
const QString kAlipayShortOfMoney = u"2512345678901234"_s;

// Wraps the three steps of a scan payment, create, charge and query, so that each test can put
// them in its own order. The steps are tied together by the client_sn that create returns, and the
// demo keeps the state of the order between them.
class DemoScanPay : public DemoTest
{
protected:
    static JsonMap objOf(const Json& data) { return J::map(J::map(data).value(u"obj"_s)); }

    // The amount is kept as text and goes out twice: as the order's amount and inside the business
    // parameters stored with the order. The text has to be a valid decimal, since the parse result
    // is dereferenced without a check.
    JsonMap create(const QString& requestId, const QString& amount = u"12.35"_s)
    {
        return objOf(awaitTask(
            Api::call(ScanPayRequests::kCreateOrderCode,
                      ScanPayRequests::createOrderParams(requestId, u"210020502_v4"_s, kShop, *Decimal::parse(amount),
                                                         JsonMap{{u"Money"_s, amount}}))));
    }
    // The serial must be that of an order already created, and the amount must equal the order's,
    // or the demo answers with an error.
    JsonMap charge(const QString& serial, const QString& code, const QString& amount = u"12.35"_s)
    {
        return objOf(awaitTask(Api::call(ScanPayRequests::kChargeCode,
                                         ScanPayRequests::chargeParams({.clientSn = serial,
                                                                        .authCode = code,
                                                                        .shopId = kShop,
                                                                        .amount = *Decimal::parse(amount),
                                                                        .subject = u"商品销售"_s}))));
    }
    // A query is not a mere read here: the second one after a charge turns the order to paid, so
    // an extra call in a test changes the states that follow.
    JsonMap query(const QString& serial)
    {
        return objOf(awaitTask(Api::call(ScanPayRequests::kQueryCode, ScanPayRequests::queryParams(serial))));
    }
};

} // namespace

TEST_F(DemoScanPay, AValidCodeIsPaidAtTheSecondQuery)
{
    const JsonMap order = create(u"REQ-1"_s);
    const QString serial = J::str(order.value(u"client_sn"_s));
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_EQ(J::str(create(u"REQ-1"_s).value(u"client_sn"_s)), serial) << "a retried request is the same order";
    EXPECT_NE(J::str(create(u"REQ-2"_s).value(u"client_sn"_s)), serial);

    // The charge is accepted but not yet settled: it answers waiting and brings a message to show.
    const JsonMap charged = charge(serial, kWeChatCode);
    EXPECT_EQ(ScanPayRequests::stateOf(charged), ScanPayState::waiting);
    EXPECT_FALSE(J::str(charged.value(u"PAY_MESSAGE"_s)).isEmpty());
    // The first query still waits and the next one is paid, so these two calls must keep their
    // order and their number.
    EXPECT_EQ(ScanPayRequests::stateOf(query(serial)), ScanPayState::waiting);
    const JsonMap paid = query(serial);
    EXPECT_EQ(ScanPayRequests::stateOf(paid), ScanPayState::paid);
    EXPECT_EQ(J::str(paid.value(u"client_sn"_s)), serial);

    // Reads the order back as the recovery page would: the channel follows from the code, and the
    // order stays UNSYNCED because the test pays it without sending the business call it was made
    // for.
    const JsonMap detail = objOf(awaitTask(Api::call(u"000330_14"_s, JsonMap{{u"client_sn"_s, serial}})));
    EXPECT_EQ(J::str(detail.value(u"channel"_s)), u"WECHAT"_s);
    EXPECT_EQ(J::str(detail.value(u"sync_status"_s)), u"UNSYNCED"_s);
    EXPECT_EQ(J::str(detail.value(u"biz_interface"_s)), u"210020502_v4"_s);
    // The stored parameters are compared as text, so the expected text is made by the client's own
    // encoder from the same map.
    EXPECT_EQ(J::str(detail.value(u"params_json"_s)), PayJson::encode(Json(JsonMap{{u"Money"_s, u"12.35"_s}}), true));
}

TEST_F(DemoScanPay, ChargesTheServerRefuses)
{
    // A case ends in one of two ways. With a failure text the call itself is refused and state and
    // message are not looked at; without one the call succeeds and the refusal is in the answer's
    // state.
    struct Case
    {
        const char* name;
        QString code;
        QString amount;
        bool knownOrder;
        QString failure; // empty: an answer, read below
        ScanPayState state;
        QString message;
    } cases[] = {
        {"short of money", kAlipayShortOfMoney, u"12.35"_s, true, {}, ScanPayState::failed, u"余额不足"_s},
        {"no payment code", u"12345"_s, u"12.35"_s, true, u"付款码错误：不是有效的付款码"_s, {}, {}},
        {"another amount than the order's", kWeChatCode, u"12.34"_s, true, u"支付金额与订单金额不一致"_s, {}, {}},
        {"no such order", kWeChatCode, u"12.35"_s, false, u"支付订单不存在"_s, {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each known order gets a fresh request id, REQ-1, REQ-2 and so on, because a repeated id
        // would return the earlier order with the state a former case left in it.
        const QString serial = c.knownOrder ? J::str(create(u"REQ-%1"_s.arg(++n)).value(u"client_sn"_s)) : u"SP-NONE"_s;
        const JsonMap params = ScanPayRequests::chargeParams(
            {.clientSn = serial, .authCode = c.code, .amount = *Decimal::parse(c.amount)});
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(apiError(Api::call(ScanPayRequests::kChargeCode, params)), c.failure);
            continue;
        }
        const JsonMap obj = objOf(awaitTask(Api::call(ScanPayRequests::kChargeCode, params)));
        EXPECT_EQ(ScanPayRequests::stateOf(obj), c.state);
        EXPECT_EQ(J::str(obj.value(u"PAY_MESSAGE"_s)), c.message);
        EXPECT_EQ(ScanPayRequests::stateOf(query(serial)), c.state) << "the refusal is what later queries say";
    }
    // An amount of 0 is refused when the order is created, so no serial comes of it.
    EXPECT_EQ(apiError(Api::call(ScanPayRequests::kCreateOrderCode,
                                 ScanPayRequests::createOrderParams(u"REQ-0"_s, u"210020502_v4"_s, kShop, 0, {}))),
              u"支付金额必须大于0"_s);
}

TEST_F(DemoScanPay, TheRecoveryListFiltersByShopAndState)
{
    // The order has to exist before the table is built, since the cases name its serial.
    const QString serial = J::str(create(u"REQ-L"_s).value(u"client_sn"_s));
    // The new order stands before the two seeded ones, so the shop has three. With two a page,
    // page 2 holds just the third, SP202612150001, while the total stays 3.
    struct Case
    {
        const char* name;
        JsonMap params;
        QStringList serials; // newest first
        qint64 total;
    } cases[] = {
        {"the shop, every state",
         {{u"page_no"_s, 1}, {u"page_size"_s, 20}, {u"shop_id"_s, kShop}},
         {serial, u"SP202612150002"_s, u"SP202612150001"_s},
         3},
        {"paid only",
         {{u"page_no"_s, 1}, {u"page_size"_s, 20}, {u"shop_id"_s, kShop}, {u"pay_status"_s, u"PAID"_s}},
         {u"SP202612150001"_s},
         1},
        {"by serial",
         {{u"page_no"_s, 1}, {u"page_size"_s, 20}, {u"shop_id"_s, kShop}, {u"client_sn"_s, serial}},
         {serial},
         1},
        {"two a page, the second",
         {{u"page_no"_s, 2}, {u"page_size"_s, 2}, {u"shop_id"_s, kShop}},
         {u"SP202612150001"_s},
         3},
        {"another shop", {{u"page_no"_s, 1}, {u"page_size"_s, 20}, {u"shop_id"_s, u"900201"_s}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap obj = objOf(awaitTask(Api::call(u"000330_13"_s, c.params)));
        QStringList serials;
        for (const JsonMap& item : J::mapList(obj.value(u"items"_s)))
            serials << J::str(item.value(u"client_sn"_s));
        // The lists are compared whole, so the order of the rows counts as well as their serials.
        EXPECT_EQ(serials, c.serials);
        EXPECT_EQ(J::integer(obj.value(u"total"_s)), c.total);
    }
}

TEST_F(DemoScanPay, TheClientsScanPaymentIsPaidAgainstTheDemo)
{
    NavHarness nav;
    auto* page = nav.setRoot(u"PayHostPage"_s);
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, kShop}, {u"UserName"_s, u"收银员 李晓"_s}}),
                                   u"s"_s);
    // Both hooks are static and outlive the test, so they are kept here and put back after the
    // payment.
    const auto savedScan = ScanBarCodePay::scanQRCode;
    const auto savedSleep = ScanBarCodePay::sleep;
    ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return kWeChatCode; };
    int waits = 0;
    // Counts the wait and returns at once, so polling costs no real time. It holds a reference to
    // the local waits and must not stay installed after the test returns.
    ScanBarCodePay::sleep = [&waits](std::chrono::milliseconds) -> QCoro::Task<void> {
        ++waits;
        co_return;
    };

    // Runs the whole payment from new order to final state. The amount has three decimals on
    // purpose: 12.345 is charged and recorded as 12.35, while the business parameters keep the
    // text 12.345.
    const auto result = awaitTask(ScanBarCodePay::payWithNewOrder({
        .context = page,
        .bizInterface = u"210020502_v4"_s,
        .shopId = kShop,
        .subject = u"商品销售"_s,
        .amount = *Decimal::parse(u"12.345"_s),
        .buildParams =
            [] {
                return std::optional<JsonMap>(JsonMap{{u"Money"_s, u"12.345"_s}});
            },
    }));
    // Put back before the checks, while waits is still alive.
    ScanBarCodePay::scanQRCode = savedScan;
    ScanBarCodePay::sleep = savedSleep;

    EXPECT_EQ(result.outcome, ScanPayOutcome::paid);
    EXPECT_EQ(waits, 1) << "one waiting query, then paid";
    EXPECT_EQ(server.rejectedSignatures(), 0);
    // The result's serial leads to the demo's own record, so the paid outcome is confirmed on the
    // server side and not just reported by the client.
    const JsonMap detail = objOf(awaitTask(Api::call(u"000330_14"_s, JsonMap{{u"client_sn"_s, result.clientSn}})));
    EXPECT_EQ(J::str(detail.value(u"pay_status"_s)), u"PAID"_s);
    EXPECT_DOUBLE_EQ(J::dbl(detail.value(u"amount"_s)), 12.35) << "the order records what was charged";
}
