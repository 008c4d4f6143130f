// The demo's payment recovery: the second retail shop starts with orders to repair, a goods sale
// carrying an order's serial marks the order synced with its bill, and the orders scan-to-pay made
// are listed and read back.

#include "demo_service.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_json.h"
#include "core/pay/pay_requests.h"
#include "core/pay/scan_bar_code_pay.h"
#include "demo_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Default shop of listed() and the shop the cashier is moved to below, so the repair and the lists
// that check it look at the same orders.
const QString kSecondShop = u"900102"_s;
// The seeded order that is paid but not synced and still has a recorded sale to replay. The replay
// test changes its state, so each test needs a demo in its seeded state.
const QString kToRepair = u"SP202612150105"_s;

class DemoPayRecovery : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Returns the serials in the order the server lists them. It asks for page 1 only and expects
    // the total to equal the rows received, so it holds just while the matching orders fit on one
    // page. That check does not stop the test, and the serials are returned either way.
    QStringList listed(int payStatus, int syncStatus, const QString& shop = kSecondShop)
    {
        // No dates: the seeded orders may lie on either side of midnight.
        const auto page =
            awaitTask(PayRequests::payBizOrders(PayBizOrder::listParams({}, {}, 1, payStatus, shop, syncStatus, {})));
        QStringList serials;
        for (const JsonMap& item : page.items)
            serials << J::str(item.value(u"client_sn"_s));
        EXPECT_EQ(page.total, serials.size());
        return serials;
    }
    // Asks the server again on every call, so a detail read after a sale shows the order's new
    // state and not an earlier copy.
    JsonMap detailOf(const QString& serial)
    {
        return PayRequests::payBizOrderObj(awaitTask(PayRequests::payBizOrderDetail(serial)));
    }
};

} // namespace

TEST_F(DemoPayRecovery, TheSecondShopListsItsOrdersByState)
{
    // A 0 leaves that filter open: 0 and 0 give all five orders, while 2 and 1 must both match and
    // give two. The order ending in 102 turns up only in the open listing, so it belongs to none
    // of the three states above it.
    const struct
    {
        const char* name;
        int pay, sync;
        QStringList serials; // newest first
    } cases[] = {
        {"paid, not synced", 2, 1, {kToRepair, u"SP202612150103"_s}},
        {"pending", 1, 0, {u"SP202612150104"_s}},
        {"synced", 0, 2, {u"SP202612150101"_s}},
        {"all", 0, 0, {kToRepair, u"SP202612150104"_s, u"SP202612150103"_s, u"SP202612150102"_s, u"SP202612150101"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(c.pay, c.sync), c.serials);
    }
    // An unknown serial is answered with an error text, not with an empty order.
    EXPECT_EQ(apiError(PayRequests::payBizOrderDetail(u"SP-NONE"_s)), u"支付订单不存在"_s);
}

TEST_F(DemoPayRecovery, AReplayedSaleMarksTheOrderSyncedWithItsBill)
{
    // The cashier of the second shop repairs it: the bill is that cashier's.
    LoginModel cashier(J::map(awaitTask(Api::login(u"18800000001"_s, u"cashier"_s, u"demo123"_s))));
    // The shop is set before beginLogin, so the session starts in the shop that owns the order.
    cashier.setShopID(kSecondShop);
    // Takes the place of the session SetUp opened. Without it the bill would not carry the
    // cashier's name that is checked at the end.
    Session::instance().beginLogin(cashier, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    // Reads the order in the form a replay needs: its pay status, the interface of the recorded
    // sale and that sale's parameters.
    const PayRequests::PayBizOrderReplay detail =
        PayRequests::payBizOrderReplayFrom(awaitTask(PayRequests::payBizOrderDetail(kToRepair)));
    ASSERT_EQ(detail.payStatus, u"PAID"_s);
    // The parameters are optional and are dereferenced for the replay, so the test must stop here
    // when they are missing.
    ASSERT_TRUE(detail.params.has_value());
    ASSERT_TRUE(PayRequests::canReplayBizInterface(detail.bizInterface));
    // The recorded parameters go out again together with the order's serial. The serial is what
    // ties the new sale to this order.
    awaitTask(PayRequests::replayBizCall(detail.bizInterface, PayBizOrder::replayParams(*detail.params, kToRepair)));

    const JsonMap after = detailOf(kToRepair);
    EXPECT_EQ(J::str(after.value(u"sync_status"_s)), u"SYNCED"_s);
    // The sale's answer is kept on the order in encoded form, so it is decoded before the bill's
    // number can be read from it.
    const std::optional<JsonMap> result = PayJson::decodeMap(after.value(u"biz_result"_s));
    ASSERT_TRUE(result.has_value());
    const QString billId = J::str(result->value(u"BillId"_s));
    EXPECT_FALSE(billId.isEmpty());
    // Fetches the bill by the number stored on the order, which proves that the number leads to a
    // real bill and not just to a filled field.
    const JsonMap bill =
        J::map(awaitTask(Api::callMap(u"210020700"_s, JsonMap{{u"BillID"_s, billId}})).value(u"obj"_s));
    EXPECT_EQ(J::str(bill.value(u"USERNAME"_s)), u"收银员 李晓"_s);
    EXPECT_EQ(J::str(bill.value(u"SHOPID"_s)), kSecondShop);
    const QList<JsonMap> goods = J::mapList(bill.value(u"GoodsList"_s));
    ASSERT_EQ(goods.size(), 2) << "the recorded goods are the bill's";
    EXPECT_EQ(J::str(goods.at(0).value(u"GOODSNAME"_s)), u"红牛 250ml"_s);
    EXPECT_DOUBLE_EQ(J::dbl(bill.value(u"PAYMONEY"_s)), 42.8);
    // The same filter gave two serials before the repair, 105 and 103. With 105 synced, only 103
    // is left.
    EXPECT_EQ(listed(2, 1), QStringList{u"SP202612150103"_s}) << "no longer to repair";
    EXPECT_TRUE(PayBizOrder::canSync(detailOf(u"SP202612150103"_s))) << "other orders stay as they were";
}

TEST_F(DemoPayRecovery, AScanOrderOfTheRunIsListedAndItsSaleSyncsIt)
{
    // The first shop, not the default of listed(), so the shop has to be passed to it explicitly.
    const QString shop = u"900101"_s;
    // Creates an order for 3.5 that records the sale it is meant for. The test does not charge it,
    // so the order is still pending when the sales below arrive.
    const JsonMap created = PayRequests::payBizOrderObj(awaitTask(
        Api::call(ScanPayRequests::kCreateOrderCode,
                  ScanPayRequests::createOrderParams(u"REQ-R"_s, u"210020502_v4"_s, shop, *Decimal::parse(u"3.5"_s),
                                                     JsonMap{{u"ShopId"_s, shop}, {u"Money"_s, u"3.5"_s}}))));
    const QString serial = J::str(created.value(u"client_sn"_s));
    ASSERT_FALSE(serial.isEmpty());
    // Asks only that the new serial is among the pending, unsynced orders, so others in the shop
    // do not disturb the check.
    EXPECT_TRUE(listed(1, 1, shop).contains(serial)) << "pending until charged";

    // A sale without a serial touches no order; the one with it syncs it.
    awaitTask(
        Api::call(u"210020502_v4"_s, JsonMap{{u"ShopId"_s, shop}, {u"Money"_s, u"3.5"_s}, {u"client_sn"_s, u""_s}}));
    // The sale had the same shop and the same 3.5 as the order, yet the order stays unsynced:
    // matching shop and amount are not enough.
    EXPECT_EQ(J::str(detailOf(serial).value(u"sync_status"_s)), u"UNSYNCED"_s);
    // Differs from the sale before it in client_sn alone, so the change to SYNCED can come only
    // from the serial.
    awaitTask(
        Api::call(u"210020502_v4"_s, JsonMap{{u"ShopId"_s, shop}, {u"Money"_s, u"3.5"_s}, {u"client_sn"_s, serial}}));
    EXPECT_EQ(J::str(detailOf(serial).value(u"sync_status"_s)), u"SYNCED"_s);
}
