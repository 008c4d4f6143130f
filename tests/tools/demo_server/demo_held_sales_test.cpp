// The demo's held sales through the client's own requests: the shop's list, holding a new sale and
// holding it again, reading one back with its lines completed from the catalogue, deleting, a sale
// that names a held sale dropping it, and the member reload.

#include "demo_fixture.h"

#include "core/model/j.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The helpers build the forms a checkout would send, so a test spells out just the values it is
// about.
class DemoHeldSalesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Keeps the order in which the demo lists the bills, since one test relies on the newest
    // coming first.
    QStringList listed()
    {
        QStringList bills;
        for (const TempSaleModel& row : awaitTask(PosRequests::heldSales(1)).items)
            bills << row.BILLID();
        return bills;
    }
    // Leaves billId unset, which holds a new sale; a caller sets it to replace a held one. An
    // empty vipId holds the sale for a guest.
    static PosRequests::HoldForm form(const QString& goodsList, const QString& vipId = QString())
    {
        PosRequests::HoldForm f;
        f.shopId = u"900101"_s;
        f.vipId = vipId;
        f.discountRate = Json(1.0);
        f.discountRateText = u"不打折"_s;
        f.integralRate = Json(1);
        f.integralRateText = u"标准积分"_s;
        f.remark = u"稍后付款"_s;
        f.print = true;
        f.goodsList = goodsList;
        return f;
    }
    // The goods list travels as JSON text, and the commission rows are again JSON text inside it,
    // so they are passed as a string and not as a nested list. The line carries no goods name,
    // which leaves the demo to fill it in from GoodsId.
    static QString oneLine(const QString& goodsId, qint64 qty, double price, const QString& commission = u"[]"_s)
    {
        return Json(JsonList{JsonMap{{u"GoodsId"_s, goodsId},
                                     {u"Qty"_s, qty},
                                     {u"Price"_s, price},
                                     {u"PayPrice"_s, price},
                                     {u"Discount"_s, 1},
                                     {u"Commission"_s, commission}}})
            .encodeText();
    }
};

} // namespace

TEST_F(DemoHeldSalesTest, ShopListsItsHeldSalesAndReadsOneBack)
{
    ASSERT_EQ(listed(), (QStringList{u"HS0001"_s, u"HS0002"_s}));
    // The BILLID is all the request needs from the model, so a bare one stands in for a row of the
    // list.
    const TempSaleModel guest = awaitTask(PosRequests::heldSale(TempSaleModel(JsonMap{{u"BILLID"_s, u"HS0001"_s}})));
    EXPECT_FALSE(guest.has(u"VIPID"_s));
    ASSERT_EQ(guest.GOODSLIST().size(), 2);
    // The demo's own lines read as the checkout reads them: rows restored, the service's minutes.
    EXPECT_EQ(GoodsSalePage::commissionFromTemp(guest.GOODSLIST().at(0).value(u"COMMISSION"_s)).size(), 1);
    EXPECT_EQ(GoodsSalePage::goodsFromTemp(guest.GOODSLIST().at(1)).raw(u"SERVICEMINUTE"_s), Json(30));

    EXPECT_EQ(apiError(PosRequests::heldSale(TempSaleModel(JsonMap{{u"BILLID"_s, u"nope"_s}}))), u"挂单不存在"_s);
}

TEST_F(DemoHeldSalesTest, HoldingAddsASaleAndHoldingItAgainReplacesIt)
{
    // Kept in a variable because the same text is compared at the end; the demo has to return it
    // character for character, not parsed and encoded again.
    const QString rows =
        uR"([{"NAME":"销售提成","CALCTYPE":0,"CALCVALUE":10,"saleArr":[{"ID":"90012","NAME":"收银员 李晓"}]}])"_s;
    awaitTask(PosRequests::holdSale(form(oneLine(u"9001G003"_s, 2, 3.5, rows), u"9001V002"_s)));
    const QStringList bills = listed();
    ASSERT_EQ(bills.size(), 3);
    const QString fresh = bills.first();
    EXPECT_FALSE(QStringList({u"HS0001"_s, u"HS0002"_s}).contains(fresh)) << "newest first, a new bill";

    // Reads the bill back through its own request, because the checks below concern the member,
    // the flags and the lines as stored.
    TempSaleModel sale = awaitTask(PosRequests::heldSale(TempSaleModel(JsonMap{{u"BILLID"_s, fresh}})));
    EXPECT_EQ(J::str(sale.VIPNAME()), u"李丽"_s) << "the member comes from the demo's members";
    EXPECT_TRUE(sale.ISPRINT());
    EXPECT_FALSE(sale.ISSMS());
    EXPECT_EQ(sale.REMARK(), u"稍后付款"_s);
    // The salesperson's name is not a field of the form; it appears there just inside the saleArr
    // of the commission rows.
    EXPECT_EQ(J::str(sale.raw(u"SALEARR"_s)), u"收银员 李晓"_s);
    ASSERT_EQ(sale.GOODSLIST().size(), 1);
    const JsonMap line = sale.GOODSLIST().first();
    EXPECT_EQ(J::str(line.value(u"GOODSNAME"_s)), u"雪碧 500ml"_s) << "completed from the catalogue";
    EXPECT_EQ(J::str(line.value(u"COMMISSION"_s)), rows) << "the rows come back as they were held";

    // Held again under its bill: still three, the same bill with the new lines.
    PosRequests::HoldForm again = form(oneLine(u"9001G001"_s, 5, 3));
    // The second form has no member and other goods, so the checks below show that holding again
    // replaces the whole sale: the member is gone and the quantity is 5, not 2 or 7.
    again.billId = fresh;
    awaitTask(PosRequests::holdSale(again));
    EXPECT_EQ(listed().size(), 3);
    sale = awaitTask(PosRequests::heldSale(TempSaleModel(JsonMap{{u"BILLID"_s, fresh}})));
    EXPECT_FALSE(sale.has(u"VIPID"_s));
    EXPECT_EQ(J::integer(sale.GOODSLIST().first().value(u"QTY"_s)), 5);

    // An unknown bill must be refused, not held as a new sale under that identifier.
    PosRequests::HoldForm unknown = form(oneLine(u"9001G001"_s, 1, 3));
    unknown.billId = u"nope"_s;
    EXPECT_EQ(apiError(PosRequests::holdSale(unknown)), u"挂单不存在"_s);
    EXPECT_EQ(apiError(PosRequests::holdSale(form(u"[]"_s))), u"挂单没有商品"_s);
}

TEST_F(DemoHeldSalesTest, DeletingOrPayingAHeldSaleDropsIt)
{
    awaitTask(PosRequests::deleteHeldSale(TempSaleModel(JsonMap{{u"BILLID"_s, u"HS0001"_s}})));
    EXPECT_EQ(listed(), QStringList{u"HS0002"_s});
    EXPECT_EQ(apiError(PosRequests::deleteHeldSale(TempSaleModel(JsonMap{{u"BILLID"_s, u"HS0001"_s}}))),
              u"挂单不存在"_s);

    // A sale without TempBillID leaves the held sales alone; one that names it drops it.
    PosRequests::GoodsSaleForm sale;
    // The goods are left empty because this test looks at the held sales and not at the lines of
    // the bill.
    sale.shopId = u"900101"_s;
    sale.goodsDetail = u"[]"_s;
    const PosRequests::GoodsSalePayment cash{PayTypeModel(JsonMap{{u"ID"_s, u"1"_s}}), Decimal(10), 0, Decimal(),
                                             u""_s};
    awaitTask(sendSale(PosRequests::kGuestGoodsSaleCode, PosRequests::guestGoodsSaleParams(sale, cash)));
    EXPECT_EQ(listed(), QStringList{u"HS0002"_s});
    // The same form now names the bill and goes out through the member sale, so the guest sale and
    // the member sale are both exercised.
    sale.tempBillId = u"HS0002"_s;
    const VipInfoModel member(JsonMap{{u"ID"_s, u"9001V001"_s}});
    awaitTask(
        sendSale(PosRequests::kMemberGoodsSaleCode, PosRequests::memberGoodsSaleParams(sale, cash, member, Json(1))));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(DemoHeldSalesTest, MemberReloadAnswersTheMemberAsTheRunHasIt)
{
    const std::optional<VipInfoModel> member = awaitTask(VipRequests::reloadVip(Json(u"9001V001"_s)));
    // Must stop the test when no member came back, since the optional is dereferenced from here
    // on.
    ASSERT_TRUE(member);
    EXPECT_EQ(member->NAME(), u"张晓明"_s);
    EXPECT_TRUE(member->ISUSEPASSWD());
    // Taken from the demo instead of written as a number, so the test holds for whatever balance
    // the data gives the member.
    const double before = member->dbl(u"MONEY"_s);

    // A balance payment shows in the next reload.
    PosRequests::GoodsSaleForm sale;
    sale.shopId = u"900101"_s;
    sale.goodsDetail = u"[]"_s;
    // Pay type -199 charges the member's balance: with 100 before the sale, a payment of 20 must
    // leave 80.
    const PosRequests::GoodsSalePayment balance{PayTypeModel(JsonMap{{u"ID"_s, u"-199"_s}}), Decimal(20), 0, Decimal(),
                                                u""_s};
    awaitTask(sendSale(PosRequests::kMemberGoodsSaleCode,
                       PosRequests::memberGoodsSaleParams(sale, balance, *member, Json(1))));
    // Reloads instead of reading member again, because that model is a local copy from before the
    // sale.
    EXPECT_DOUBLE_EQ(awaitTask(VipRequests::reloadVip(Json(u"9001V001"_s)))->dbl(u"MONEY"_s), before - 20);

    // A missing member is answered with an error, not with an empty optional.
    EXPECT_EQ(apiError(VipRequests::reloadVip(Json(u"nobody"_s))), u"会员不存在"_s);
}
