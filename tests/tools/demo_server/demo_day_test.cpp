// A shop's day against the demo, through the program's own requests units: the cashier sells,
// tops up a member and sells to it by balance, holds and recalls a sale; the manager receives
// goods, returns part of them, counts and transfers. Then the receipts, the member's records and
// totals, the supplier's balance, the stock of each shop and the journal must tell that day.

#include "demo_fixture.h"

#include "core/print/print_manager.h"
#include "core/print/receipt_mode.h"
#include "core/report/report_query.h"
#include "core/report/report_simple_page.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/list/page_data.h"
#include "features/account/account_requests.h"
#include "features/pos/pos_requests.h"
#include "features/reports/report_bill_lists.h"
#include "features/stock/stock_requests.h"
#include "features/vip/vip_requests.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/report_models.h"
#include "shared/sale/pos_retail_calc.h"

#include <QDateTime>
#include <QStringEncoder>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Plays a full trading day against the demo server and then checks that the different views of
// that day agree. The fixture's helpers wrap one request each and answer a bill id, a balance or a
// stock map; the single test chains them, first as cashier, then as manager. The ids and the
// figures read at the start are carried down to the checks, where expected values are the starting
// figure plus the day's change. The order of the steps matters, since the journal checks follow
// the stock from one bill to the next.
const QString kShop = u"900101"_s;
const QString kSecondShop = u"900102"_s;
const QString kCola = u"9001G001"_s; // 3.00
const QString kWater = u"9001G004"_s; // 2.00, bought at 1.20
const QString kRedBull = u"9001G009"_s; // 6.00
const QString kSprite = u"9001G003"_s; // 3.50
const QString kMilk = u"9001G010"_s; // 3.50
const QString kGenki = u"9001G012"_s; // 5.50
const QString kSupplier = u"9001S002"_s;

class DemoDayTest : public DemoTest
{
protected:
    // Logs in through the API, sets the shop on the answered model and hands that model to the
    // session, so the shop must be set before beginLogin. The test calls it twice: the second call
    // makes the requests that follow the manager's, which the names in the journal later confirm.
    void signIn(const QString& user)
    {
        LoginModel model(J::map(awaitTask(Api::login(u"18800000001"_s, user, u"demo123"_s))));
        // A cashier has no shop of its own: the shop picker sets the one chosen.
        model.setShopID(kShop);
        model.setShopName(u"演示便利店 · 中山路店"_s);
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }

    // A cart line as the cashier's cart holds it.
    static GoodsModel line(const QString& id, qint64 qty, double price)
    {
        // Price and discounted price are the same and the rate is 1, so the line sells without a
        // discount: a quantity of 2 at 3 is worth 6.00.
        return GoodsModel(JsonMap{{u"ID"_s, id},
                                  {u"SALEQTY"_s, qty},
                                  {u"PRICE"_s, price},
                                  {u"DISCOUNTPRICE"_s, price},
                                  {u"DISCOUNTRATE"_s, 1}});
    }
    static PosRequests::GoodsSalePayment pay(const QString& payTypeId, const QString& name, double amount)
    {
        // The amount goes through text with two places, so 12.5 reaches the request as the decimal
        // 12.50 and not as a binary double. The parsed value is dereferenced at once, which relies
        // on the 'f' format giving plain digits.
        return {PayTypeModel(JsonMap{{u"ID"_s, payTypeId}, {u"NAME"_s, name}}),
                *Decimal::parse(QString::number(amount, 'f', 2))};
    }
    // Sends one goods sale and answers its bill id. The member decides both the interface code and
    // the shape of the parameters, and the two must agree. The held argument is the bill id of a
    // recalled sale and stays empty for a new one.
    QString sell(const PosRetailCalc::Cart& cart, const PosRequests::GoodsSalePayment& payment,
                 const std::optional<VipInfoModel>& member = std::nullopt, std::optional<QString> held = QString())
    {
        PosRequests::GoodsSaleForm form;
        form.shopId = kShop;
        form.discountMoneyText = u"0"_s;
        form.goodsDetail = PosRetailCalc::goodsDetail(cart);
        form.tempBillId = held;
        const JsonMap params = member ? PosRequests::memberGoodsSaleParams(form, payment, *member, Json(1))
                                      : PosRequests::guestGoodsSaleParams(form, payment);
        return awaitTask(sendSale(PosRequests::goodsSaleCode(member.has_value()), params));
    }
    // The bill a receipt query answers, as the receipt reads it.
    PrintBillModel receipt(ReceiptMode mode, const QString& billId)
    {
        // The interface code comes from the receipt mode, so the same helper reads goods sales,
        // quick sales and top-ups. The bill is looked up in the first shop, where all of them are
        // made.
        const JsonMap data =
            awaitTask(Api::callMap(mode.interfaceCode(), JsonMap{{u"BillId"_s, billId}, {u"ShopId"_s, kShop}}));
        return PrintBillModel(data.value(u"Obj"_s).mapValue());
    }
    // The stock of a goods item in each shop, as its stock page lists it.
    std::map<QString, double> stockByShop(const QString& goodsId)
    {
        const JsonMap params =
            StockRequests::goodsStockShopsParams(GoodsModel(JsonMap{{u"ID"_s, goodsId}}), QString(), 1);
        // Keyed by shop id, so the checks can compare one shop at a time. They read it with at(),
        // which throws if the answer left a shop out, instead of quietly taking its stock as 0.
        std::map<QString, double> out;
        for (const JsonMap& row :
             J::mapList(J::map(awaitTask(Api::call(StockRequests::kGoodsStockShopsCode, params))).value(u"DataArr"_s)))
            out[J::str(row.value(u"SHOPID"_s))] = J::dbl(row.value(u"STOCKQTY"_s));
        return out;
    }
    // The answer is dereferenced directly, so the id must belong to a member the demo already has.
    VipInfoModel reload(const Json& id) { return *awaitTask(VipRequests::reloadVip(id)); }
    // Reads the balance from the supplier list, picking the row by ID. It is called before and
    // after the purchases, and the test compares the difference.
    double supplierBalance()
    {
        const Json data = awaitTask(StockRequests::sendSupplierRequest(
            StockRequests::kSupplierCheckCode, StockRequests::supplierCheckParams(1, u"GYS002"_s, 0)));
        for (const JsonMap& row : J::mapList(J::map(data).value(u"DataArr"_s)))
            if (J::str(row.value(u"ID"_s)) == kSupplier)
                return J::dbl(row.value(u"CURRMONEY"_s));
        // A fatal ASSERT can't be used in a function that returns a value, so a missing supplier
        // is recorded as a failure and 0 is returned to let the test go on.
        ADD_FAILURE() << "supplier not listed";
        return 0;
    }
    // The saves of stock bills answer a BillId, while the journal and the statement name bills by
    // BILLNO; this loads the bill to get from one to the other. The bill sits under "obj" here,
    // but under "Obj" in a receipt answer.
    QString billNoOf(const QString& detailCode, const QString& billId)
    {
        return J::str(
            J::map(awaitTask(Api::callMap(detailCode, StockRequests::purBillIdParams(Json(billId)))).value(u"obj"_s))
                .value(u"BILLNO"_s));
    }
    // Builds goods in and goods returned alike; the interface code alone decides which of the two
    // is booked. What is not paid changes the supplier's balance: 24 at 1.20 with 10 paid adds
    // 18.80.
    JsonMap purchase(const QString& code, const QString& goodsId, qint64 qty, double price, const QString& paid)
    {
        StockRequests::PurSaveInput in;
        in.isCheck = true;
        in.supplierId = Json(kSupplier);
        in.shopId = kShop;
        GoodsModel goods(JsonMap{{u"ID"_s, goodsId}, {u"SALEQTY"_s, qty}, {u"PURPRICE"_s, price}});
        in.lines = {goods};
        in.billDate = QDateTime::currentDateTime();
        // Rounding through text matters here: 24 * 1.2 in doubles falls a hair short of 28.8, and
        // two places bring it back to 28.80.
        in.totalMoney = *Decimal::parse(QString::number(qty * price, 'f', 2));
        in.goodsMoney = in.totalMoney;
        in.favorText = u"0"_s;
        in.otherText = u"0"_s;
        in.payText = paid;
        in.payTypeId = Json(u"1"_s);
        const JsonMap params = StockRequests::purSaveParams(in);
        return J::map(awaitTask(Api::call(code, params)));
    }
};

// One long test, because the checks need the combined effect of all the steps. A step whose result
// the rest depends on is guarded with ASSERT, while plain comparisons use EXPECT so that one wrong
// figure does not hide the others.
TEST_F(DemoDayTest, WhatTheShopDidIsWhatItsBooksSay)
{
    signIn(u"cashier"_s);
    // Taken before the first sale, as the stock and journal checks at the end add the day's
    // changes to these figures. The test therefore does not depend on the quantities the demo
    // starts with.
    const std::map<QString, double> cola = stockByShop(kCola), water = stockByShop(kWater),
                                    redBull = stockByShop(kRedBull), sprite = stockByShop(kSprite),
                                    milk = stockByShop(kMilk), genki = stockByShop(kGenki);

    // A count begins in the morning: the goods not counted yet, with the stock they show.
    const JsonMap uncountedParams = StockRequests::uncountedGoodsParams(1, std::nullopt, kShop, QString());
    // Kept until the manager's count, which sends these figures as the old quantities. Reading
    // them after the sales would give a different count.
    std::map<QString, double> shown;
    for (const GoodsModel& g : awaitTask(StockRequests::uncountedGoods(uncountedParams)).items)
        shown[g.ID()] = g.dbl(u"STOCKQTY"_s);
    // Reading a missing item with [] would insert 0, so these comparisons also catch goods absent
    // from the uncounted list, unless their stock is 0 as well.
    ASSERT_EQ(shown[kCola], cola.at(kShop));
    ASSERT_EQ(shown[kRedBull], redBull.at(kShop));

    // Three goods and a quick sale for walk-in customers.
    const QString sale =
        sell({line(kCola, 2, 3), line(kWater, 1, 2), line(kRedBull, 3, 6)}, pay(u"1"_s, u"现金"_s, 26));
    // A quick sale names an amount and no goods, so its 12.50 has no share in the stock changes
    // expected below.
    PosRequests::FastSaleForm quick;
    quick.shopId = kShop;
    quick.discountMoneyText = u"0"_s;
    const JsonMap quickParams = PosRequests::guestFastSaleParams(quick, pay(u"2"_s, u"微信"_s, 12.5));
    const QString quickSale = awaitTask(sendSale(PosRequests::fastSaleCode(false), quickParams));

    // A new member, topped up with 100, buys by balance.
    VipRequests::NewVip vip;
    // The card number is asked of the server first and then serves to find the new member again,
    // as the result of addVip is not used.
    vip.code = awaitTask(VipRequests::newCardNumber());
    vip.name = u"演示日会员"_s;
    vip.phone = u"13955556666"_s;
    awaitTask(VipRequests::addVip(vip));
    // value(0) gives an empty model when nothing is found, and the check of its ID then stops the
    // test.
    const VipInfoModel added = awaitTask(VipRequests::vipList(vip.code, 1)).items.value(0);
    ASSERT_FALSE(added.ID().isEmpty());
    const std::optional<AddGiftModel> rule = awaitTask(VipRechargeRequests::giftLookup(100));
    // The gift depends on the demo's own rules and is 0 without a matching one, so later figures
    // are written with it. With a gift of 10 the balance would be 110.00 after the top-up and
    // 97.50 after the sale.
    const double gift = rule ? J::dbl(rule->raw(u"GIFTMONEY"_s)) : 0;
    VipRechargeRequests::MoneyTopUp topUp{{added.ID(), u"100"_s, QString(), QString(), false, kShop, u"1"_s}, gift};
    const JsonMap topUpParams = VipRechargeRequests::moneyParams(topUp, QString());
    const QString recharge = awaitTask(VipRechargeRequests::submit(VipRechargeRequests::kMoneyCode, topUpParams));
    // Read again because the record found above dates from before the top-up, and the sale's
    // parameters are built from the member passed in.
    const VipInfoModel member = reload(added.raw(u"ID"_s));
    // One at 5.50 and two at 3.50 make the 12.50 that is paid from the balance.
    const QString memberSale = sell({line(kGenki, 1, 5.5), line(kMilk, 2, 3.5)},
                                    pay(PosRequests::kBalancePayTypeId, u"余额支付"_s, 12.5), member);

    // A sale held, recalled from the list and paid.
    PosRequests::HoldForm hold;
    hold.shopId = kShop;
    hold.discountRate = Json(1);
    hold.discountMoneyText = u"0"_s;
    hold.goodsList = PosRetailCalc::tempGoodsList({line(kSprite, 1, 3.5)});
    awaitTask(PosRequests::holdSale(hold));
    // The first entry is taken to be the sale just held; the cashier's name and the single goods
    // line are checked on it.
    const QList<TempSaleModel> heldList = awaitTask(PosRequests::heldSales(1)).items;
    ASSERT_FALSE(heldList.isEmpty());
    EXPECT_EQ(J::str(heldList.at(0).USERNAME()), u"收银员 李晓"_s) << "the cashier who held it";
    const TempSaleModel recalled = awaitTask(PosRequests::heldSale(heldList.at(0)));
    ASSERT_EQ(recalled.GOODSLIST().size(), 1);
    // The recalled bill id goes along with the payment and ties it to the held sale. The loop
    // below expects that id to be gone from the list.
    const QString heldSale =
        sell({line(kSprite, 1, 3.5)}, pay(u"1"_s, u"现金"_s, 3.5), std::nullopt, recalled.BILLID());
    for (const TempSaleModel& still : awaitTask(PosRequests::heldSales(1)).items)
        EXPECT_NE(still.BILLID(), recalled.BILLID()) << "a paid held sale is no longer held";

    // The manager's part: goods in, part of them back, a count and a transfer.
    signIn(u"admin"_s);
    // Read before the goods come in, so the supplier's earlier debt drops out of the later
    // comparison.
    const double owedBefore = supplierBalance();
    const QString in = J::str(purchase(u"21002030232"_s, kWater, 24, 1.2, u"10"_s).value(u"BillId"_s));
    // Returning 999 is more than the shop has and must be refused. The refused bill must also
    // leave no trace, since the later stock and balance checks allow for the return of 4 alone.
    EXPECT_TRUE(
        apiError(
            Api::call(
                u"21002030242"_s, StockRequests::purSaveParams([&] {
                    StockRequests::PurSaveInput big;
                    big.isCheck = true;
                    big.supplierId = Json(kSupplier);
                    big.shopId = kShop;
                    big.lines = {GoodsModel(JsonMap{{u"ID"_s, kWater}, {u"SALEQTY"_s, 999}, {u"PURPRICE"_s, 1.2}})};
                    return big;
                }())))
            .contains(u"退货数量不能大于库存数量"_s));
    // Nothing is paid back on the return, so its 4 at 1.20 lower the debt by 4.80.
    const QString out = J::str(purchase(u"21002030242"_s, kWater, 4, 1.2, u"0"_s).value(u"BillId"_s));

    // The count books what was counted against the stock shown when it began, before the day's sales.
    StockRequests::CheckSaveInput count;
    count.complete = true;
    count.shopId = kShop;
    count.billDate = QDateTime::currentDateTime();
    // If 50 cola were shown in the morning, 49 are counted and the difference booked is -1. The
    // sale has already brought the stock to 48, so it ends at 47, not at 49. The red bull goes the
    // other way, two more than shown.
    for (const auto& [id, counted] : {std::pair{kCola, shown[kCola] - 1}, std::pair{kRedBull, shown[kRedBull] + 2}})
        count.lines.append(GoodsModel(JsonMap{{u"ID"_s, id},
                                              {u"OLDQTY"_s, shown[id]},
                                              {u"NEWQTY"_s, counted},
                                              {u"OLDCOSTPRICE"_s, 1.8},
                                              {u"NEWCOSTPRICE"_s, 1.8}}));
    const JsonMap countParams = StockRequests::checkSaveParams(count);
    const QString countBill =
        J::str(J::map(awaitTask(Api::call(StockRequests::kCheckBillSaveCode, countParams))).value(u"BillId"_s));
    StockRequests::TransferSaveInput transfer;
    // Made after the count, so its journal row starts from the stock the count left. A single bill
    // moves both shops: 5 out of the first and 5 into the second.
    transfer.complete = true;
    transfer.outShopId = kShop;
    transfer.inShopId = kSecondShop;
    transfer.billDate = QDateTime::currentDateTime();
    transfer.lines = {GoodsModel(JsonMap{{u"ID"_s, kCola}, {u"SALEQTY"_s, 5}, {u"COSTPRICE"_s, 1.8}})};
    const JsonMap transferParams = StockRequests::transferSaveParams(transfer);
    const QString transferBill =
        J::str(J::map(awaitTask(Api::call(StockRequests::kTransferBillSaveCode, transferParams))).value(u"BillId"_s));

    // Receipts: each bill as it was made.
    const PrintBillModel saleReceipt = receipt(ReceiptMode::goodsSale, sale);
    // For a sale the id answered is also the bill number, so it can be looked for in the journal
    // directly, unlike those of the stock bills.
    EXPECT_EQ(J::str(saleReceipt.BILLNO()), sale);
    EXPECT_EQ(J::str(saleReceipt.USERNAME()), u"收银员 李晓"_s);
    EXPECT_EQ(J::str(saleReceipt.PAYTYPENAME()), u"现金"_s);
    EXPECT_DOUBLE_EQ(saleReceipt.PAYMONEY(), 26.00);
    EXPECT_DOUBLE_EQ(saleReceipt.GOODSMONEY(), 26.00);
    EXPECT_DOUBLE_EQ(saleReceipt.GOODSQTY(), 6);
    EXPECT_TRUE(J::str(saleReceipt.VIPNAME()).isEmpty()) << "a walk-in sale names no member";
    const QList<PrintGoodsModel> lines = saleReceipt.GOODSLIST();
    // Stops here on a wrong size, as the lines are read by index below. They are expected in the
    // order of the cart.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(J::str(lines.at(0).GOODSNAME()), u"可口可乐 330ml"_s);
    EXPECT_DOUBLE_EQ(lines.at(0).MONEY(), 6.00);
    EXPECT_DOUBLE_EQ(lines.at(2).QTY(), 3);
    EXPECT_DOUBLE_EQ(lines.at(2).MONEY(), 18.00);
    const QByteArray printed = PrintManager::instance().buildReceiptData(ReceiptMode::goodsSale, saleReceipt);
    EXPECT_TRUE(printed.contains(sale.toLatin1()));
    // The goods name is in the printer data as GBK bytes, so the text has to be encoded the same
    // way before it is searched for.
    EXPECT_TRUE(printed.contains(QByteArray(QStringEncoder("GBK").encode(u"红牛 250ml"_s))));

    const PrintBillModel quickReceipt = receipt(ReceiptMode::fastSale, quickSale);
    EXPECT_DOUBLE_EQ(quickReceipt.PAYMONEY(), 12.50);
    EXPECT_DOUBLE_EQ(quickReceipt.SUMSALEMONEY(), 12.50);
    EXPECT_EQ(J::str(quickReceipt.PAYTYPENAME()), u"微信"_s);

    const PrintBillModel topUpReceipt = receipt(ReceiptMode::rechargeMoney, recharge);
    EXPECT_DOUBLE_EQ(topUpReceipt.ADDMONEY(), 100.00);
    EXPECT_DOUBLE_EQ(topUpReceipt.GIFTMONEY(), gift);
    // The receipt is read after the member has already spent 12.50, yet it must show the balance
    // as the top-up left it, not the present one.
    EXPECT_DOUBLE_EQ(topUpReceipt.CURRMONEY(), 100.00 + gift);
    EXPECT_EQ(J::str(topUpReceipt.VIPNAME()), u"演示日会员"_s);

    const PrintBillModel memberReceipt = receipt(ReceiptMode::goodsSale, memberSale);
    EXPECT_EQ(J::str(memberReceipt.PAYTYPENAME()), u"余额支付"_s);
    EXPECT_EQ(J::str(memberReceipt.VIPCODE()), vip.code);
    EXPECT_DOUBLE_EQ(memberReceipt.PAYMONEY(), 12.50);
    EXPECT_DOUBLE_EQ(memberReceipt.VIPMONEY(), 100.00 + gift - 12.50);
    // A sale of 12.50 earns 12 points: the half yuan earns nothing.
    EXPECT_DOUBLE_EQ(memberReceipt.GETINTEGRAL(), 12);
    EXPECT_DOUBLE_EQ(receipt(ReceiptMode::goodsSale, heldSale).PAYMONEY(), 3.50);

    // The member: totals summed from its bills, the records listing them, the balance history.
    const VipInfoModel after = reload(added.raw(u"ID"_s));
    EXPECT_DOUBLE_EQ(J::dbl(after.raw(u"PAYMONEY"_s)), 12.50);
    // The total of top-ups counts the 100 paid in and leaves the gift out, while the balance
    // checked next includes it.
    EXPECT_DOUBLE_EQ(J::dbl(after.raw(u"ADDMONEY"_s)), 100.00);
    EXPECT_DOUBLE_EQ(J::dbl(after.raw(u"MONEY"_s)), 100.00 + gift - 12.50);
    EXPECT_EQ(J::integer(after.raw(u"PAYCOUNT"_s)), 1);
    EXPECT_EQ(J::integer(after.raw(u"INTEGRAL"_s)), 12);
    const struct
    {
        QString code;
        QString bill;
        QString sum;
    } records[] = {{VipRequests::kSpendRecordsCode, memberSale, u"共1笔，合计12.50"_s},
                   {VipRequests::kRechargeRecordsCode, recharge, u"共1笔，合计100.00"_s}};
    for (const auto& c : records) {
        SCOPED_TRACE(c.code.toStdString());
        // The page calls the lambda to build its request, and the lambda holds references to the
        // loop's values, so both stay within one pass. The rows and the sum text are there to read
        // once refresh has finished.
        ReportSimplePage page(
            std::nullopt, [&] { return VipRequests::memberRecordsRequest(c.code, added.raw(u"ID"_s)); }, {}, true);
        ASSERT_TRUE(awaitTask(page.refresh()));
        ASSERT_EQ(page.rows().size(), 1);
        EXPECT_EQ(J::str(page.rows().at(0).raw(u"BILLID"_s)), c.bill);
        EXPECT_EQ(page.sumText(), c.sum);
        // The row opens its bill on the bill page, with the entry the member detail opens it with.
        const int entry = c.code == VipRequests::kRechargeRecordsCode ? BillEntry::recharge : BillEntry::sale;
        // Holds the fields of the loaded bill and hides the morning's stock map of the same name
        // inside this loop.
        const JsonMap shown = J::map(
            awaitTask(Api::callMap(BillInfoPage::kLoadCode, BillInfoPage::readParams(entry, c.bill))).value(u"obj"_s));
        const BillInfoModel bill(shown);
        EXPECT_EQ(bill.BILLNO(), c.bill);
        EXPECT_TRUE(BillInfoPage::billTypeMatchesEntry(entry, bill.BILLTYPE()));
        EXPECT_EQ(J::str(bill.raw(u"VIPNAME"_s)), u"演示日会员"_s);
    }
    const QList<VipIntegralMoneyModel> history =
        awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, AccountRequests::AccountHistory::balance, after)).items;
    ASSERT_EQ(history.size(), 2) << "a new member's history is its own";
    // Newest first: the purchase, then the top-up. The top-up and its gift are a single entry,
    // which is why two are expected in all.
    EXPECT_DOUBLE_EQ(history.at(0).MONEY(), -12.50);
    EXPECT_DOUBLE_EQ(J::dbl(history.at(0).CURRMONEY()), 100.00 + gift - 12.50);
    EXPECT_DOUBLE_EQ(history.at(1).MONEY(), 100.00 + gift);

    // The supplier is owed what the bills left unpaid: 28.80 - 10.00 in, 4.80 back.
    EXPECT_NEAR(supplierBalance(), owedBefore + 18.80 - 4.80, 0.001);

    // Stock per shop.
    const struct
    {
        QString goods;
        // A reference to a map read at the start of the test, not a copy of it.
        const std::map<QString, double>& before;
        // Net change in the first shop, written as the day's moves: cola -2 sold, -1 counted and
        // -5 transferred is -8, water -1 + 24 - 4 is +19, red bull -3 + 2 is -1.
        double here;
        double there;
    } stock[] = {{kCola, cola, -2 - 1 - 5, 5},   {kWater, water, -1 + 24 - 4, 0},
                 {kRedBull, redBull, -3 + 2, 0}, {kSprite, sprite, -1, 0},
                 {kMilk, milk, -2, 0},           {kGenki, genki, -1, 0}};
    for (const auto& s : stock) {
        SCOPED_TRACE(s.goods.toStdString());
        const std::map<QString, double> now = stockByShop(s.goods);
        EXPECT_DOUBLE_EQ(now.at(kShop), s.before.at(kShop) + s.here);
        // Checked for all six goods, so a move booked to the wrong shop shows up here too.
        EXPECT_DOUBLE_EQ(now.at(kSecondShop), s.before.at(kSecondShop) + s.there);
    }

    // The journal of the cola: the day's bills, each in the shop it moved in.
    const QString countNo = billNoOf(StockRequests::kCheckBillLoadCode, countBill);
    const QString transferNo = billNoOf(StockRequests::kTransferBillLoadCode, transferBill);
    // Taken after the last bill is saved. The window runs from 24 hours earlier to one second
    // later, so bills saved just now fall inside it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const JsonMap journalParams =
        StockRequests::goodsStockInputParams(now - 86'400'000, now + 1000, Json(kCola), u"'900101','900102'"_s);
    const JsonMap journalPage =
        J::map(J::map(awaitTask(Api::call(StockRequests::kGoodsStockInputCode, journalParams))).value(u"PageData"_s));
    QStringList moves;
    for (const JsonMap& row : J::mapList(journalPage.value(u"DataArr"_s))) {
        const QString no = J::str(row.value(u"BILLNO"_s));
        // Keeps other moves of the cola out of the comparison. The rows arrive newest first, and
        // prepending turns them into the order of the day.
        if (no == sale || no == countNo || no == transferNo)
            moves.prepend(u"%1 %2 %3 %4"_s.arg(J::str(row.value(u"SHOPNAME"_s)), J::str(row.value(u"BILLTYPENAME"_s)),
                                               QString::number(J::dbl(row.value(u"QTY"_s))),
                                               J::str(row.value(u"USERNAME"_s))));
    }
    EXPECT_EQ(
        moves,
        (QStringList{u"演示便利店 · 中山路店 销售出库 -2 收银员 李晓"_s, u"演示便利店 · 中山路店 盘点 -1 店长 王敏"_s,
                     u"演示便利店 · 中山路店 调拨出库 -5 店长 王敏"_s, u"演示便利店 · 滨江店 调拨入库 5 店长 王敏"_s}));
    const QString inNo = billNoOf(u"21002030231"_s, in);
    const QString outNo = billNoOf(u"21002030241"_s, out);
    // An empty number would match rows that carry none when it is used as a filter below.
    EXPECT_FALSE(inNo.isEmpty());
    EXPECT_FALSE(outNo.isEmpty());

    // The journal to the cent: each move's quantity, its cost and the stock it left, at cost price
    // (cola 1.80, water bought at 1.20).
    const struct
    {
        QString goods;
        QStringList bills;
        // Each old quantity is the new one of the row before in the same shop: cola starting at 50
        // goes 50→48, 48→47, 47→42. The transfer's second row starts from the other shop's own
        // stock.
        QStringList rows;
    } journals[] = {
        {kCola,
         {sale, countNo, transferNo},
         {u"销售出库 -2 3.60 %1→%2"_s.arg(cola.at(kShop)).arg(cola.at(kShop) - 2),
          u"盘点 -1 1.80 %1→%2"_s.arg(cola.at(kShop) - 2).arg(cola.at(kShop) - 3),
          u"调拨出库 -5 9.00 %1→%2"_s.arg(cola.at(kShop) - 3).arg(cola.at(kShop) - 8),
          u"调拨入库 5 9.00 %1→%2"_s.arg(cola.at(kSecondShop)).arg(cola.at(kSecondShop) + 5)}},
        {kWater,
         {sale, inNo, outNo},
         {u"销售出库 -1 1.20 %1→%2"_s.arg(water.at(kShop)).arg(water.at(kShop) - 1),
          u"采购入库 24 28.80 %1→%2"_s.arg(water.at(kShop) - 1).arg(water.at(kShop) + 23),
          u"采购退货 -4 4.80 %1→%2"_s.arg(water.at(kShop) + 23).arg(water.at(kShop) + 19)}},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.goods.toStdString());
        // The window taken earlier still serves, as no bill has been made since.
        const JsonMap params =
            StockRequests::goodsStockInputParams(now - 86'400'000, now + 1000, Json(j.goods), u"'900101','900102'"_s);
        QStringList rows;
        for (const JsonMap& row :
             PageData::from(
                 J::map(awaitTask(Api::call(StockRequests::kGoodsStockInputCode, params))).value(u"PageData"_s))
                 .DataArr())
            if (j.bills.contains(J::str(row.value(u"BILLNO"_s))))
                rows.prepend(u"%1 %2 %3 %4→%5"_s.arg(
                    J::str(row.value(u"BILLTYPENAME"_s)), QString::number(J::dbl(row.value(u"QTY"_s))),
                    J::str(row.value(u"PRICETEXT"_s)), QString::number(J::dbl(row.value(u"OLDQTY"_s))),
                    QString::number(J::dbl(row.value(u"NEWQTY"_s)))));
        EXPECT_EQ(rows, j.rows);
    }

    // The supplier's statement of today, as its page reads it after today is picked (both ends at
    // the day's first moment): the goods in and the return, newest first, with the balance each left.
    const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0));
    const Json statementData = awaitTask(StockRequests::sendSupplierRequest(
        StockRequests::kSupplierStatementCode,
        StockRequests::supplierStatementParams(1, today.toMSecsSinceEpoch(), today.toMSecsSinceEpoch(),
                                               Json(kSupplier))));
    QStringList statement;
    // Rows are appended as they come, so unlike the journal lists this one stays newest first.
    for (const SupplierCheckModeal& line : PageResult<SupplierCheckModeal>::fromData(statementData).items)
        if (line.raw(u"BILLNO"_s) == Json(inNo) || line.raw(u"BILLNO"_s) == Json(outNo))
            statement << u"%1 %2 %3 %4"_s.arg(line.BILLTYPENAME(), QString::number(J::dbl(line.TOTALMONEY()), 'f', 2),
                                              QString::number(J::dbl(line.PAYMONEY()), 'f', 2),
                                              QString::number(J::dbl(line.CURRMONEY()), 'f', 2));
    // The goods in leave the earlier debt plus 18.80, and the return then brings it to the earlier
    // debt plus 14.00.
    EXPECT_EQ(statement,
              (QStringList{u"采购退货 4.80 0.00 %1"_s.arg(owedBefore + 18.80 - 4.80, 0, 'f', 2),
                           u"采购进货 28.80 10.00 %1"_s.arg(owedBefore + 18.80, 0, 'f', 2)}));

    // The day's bill list has every sale of the day, the member's and the held one included.
    ReportSimplePage* daySales = reportBillDetailPage(ReportBillKind::daySale, [] {
        return JsonMap{{u"ShopIds"_s, u"'900101'"_s}};
    });
    ASSERT_TRUE(awaitTask(daySales->refresh()));
    QStringList listed;
    for (const ReportModel& row : daySales->rows())
        listed << J::str(row.raw(u"BILLID"_s));
    // The test owns the page, and the bill ids have been copied out before it goes.
    delete daySales;
    // Looks for the four bills without fixing the size of the list, so other sales of the day do
    // no harm.
    for (const QString& bill : {sale, quickSale, memberSale, heldSale})
        EXPECT_TRUE(listed.contains(bill)) << bill.toStdString();
}

} // namespace
