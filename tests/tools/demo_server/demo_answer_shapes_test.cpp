// Every list answer of the demo's books, fed to the reader of the page that shows it: the member's
// records and account histories, the takings' bill lists, the stock journal, the supplier pages and
// the held sales each find the bill the cashier or the manager just made.

#include "demo_fixture.h"

#include "core/report/report_simple_page.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/list/page_data.h"
#include "features/account/account_requests.h"
#include "features/pos/pos_requests.h"
#include "features/reports/report_bill_lists.h"
#include "features/stock/goods_stock_input_page.h"
#include "features/stock/stock_requests.h"
#include "features/vip/vip_requests.h"
#include "nav_harness.h"
#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/report_models.h"
#include "shared/sale/pos_retail_calc.h"

#include <QDateTime>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The plain id, as the sale, top-up and purchase requests take it. The report filters further down
// want the same id inside single quotes.
const QString kShop = u"900101"_s;
const QString kMember = u"9001V027"_s; // 王涛: a balance of 462.24, 219.79 owed
const QString kSupplier = u"9001S002"_s;

// The helpers are public, not protected, because the table of kinds calls them through a
// DemoAnswerShapesTest reference, and a derived test class may not reach protected members that
// way.
class DemoAnswerShapesTest : public DemoTest
{
public:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Sends a change and returns the id of the bill it made. Callers that need the bill assert
    // that the text is not empty.
    QString call(const QString& code, const JsonMap& params)
    {
        return J::str(J::map(awaitTask(Api::call(code, params))).value(u"BillId"_s));
    }
    VipInfoModel member() { return *awaitTask(VipRequests::reloadVip(Json(kMember))); }
    // What a report list page shows, read by the page itself.
    QStringList reportRows(ReportSimplePage& page, const QString& key)
    {
        // A failed refresh is noted with EXPECT and not ASSERT, as the ASSERT macros return
        // without a value and can't be used in a function that returns one.
        EXPECT_TRUE(awaitTask(page.refresh()));
        QStringList out;
        for (const ReportModel& row : page.rows())
            out << J::str(row.raw(key));
        return out;
    }
    // Reads one kind of the member's records through the report page and returns the bill ids. It
    // also leaves the page's summary in sumText, copied because the page itself ends with this
    // call.
    QStringList records(const QString& code)
    {
        ReportSimplePage page(
            std::nullopt, [code] { return VipRequests::memberRecordsRequest(code, Json(kMember)); }, {}, true);
        QStringList rows = reportRows(page, u"BILLID"_s);
        sumText = page.sumText();
        return rows;
    }
    // The page comes as a raw pointer, so the unique_ptr takes it over and deletes it once its
    // rows have been copied out.
    QStringList billList(ReportBillKind kind)
    {
        std::unique_ptr<ReportSimplePage> page(reportBillDetailPage(kind, [] {
            return JsonMap{{u"ShopIds"_s, u"'900101'"_s}};
        }));
        return reportRows(*page, u"BILLID"_s);
    }
    // Encodes a sale of one goods line as the JSON text the sale requests carry. For 2 pieces at 6
    // the price is sent as "6.00" and the line's pay price as "12.00". It is static so that
    // lambdas without a captured `this` can call it.
    static QString detail(const QString& goodsId, qint64 qty, double price)
    {
        return Json(JsonList{JsonMap{{u"GoodsId"_s, goodsId},
                                     {u"Qty"_s, qty},
                                     {u"Price"_s, QString::number(price, 'f', 2)},
                                     {u"PayPrice"_s, QString::number(qty * price, 'f', 2)},
                                     {u"Discount"_s, 1}}})
            .encodeText();
    }

    // Written by records() and overwritten at its next call, so read it before loading another
    // kind.
    QString sumText;
};

// One answer kind: the bill it must list, read by the page's reader; the texts it reads.
struct Kind
{
    // Shown in the trace of a failure, since the kinds share one loop.
    const char* name;
    // Makes the entry and returns the text to look for: a bill id, a bill number or a remark,
    // whichever the matching reader collects.
    std::function<QString(DemoAnswerShapesTest&)> make;
    std::function<QStringList(DemoAnswerShapesTest&)> read;
};

// The kinds run one after another in the same demo, so bills made for earlier kinds are still
// there for later ones. The check therefore asks whether the list contains the new entry, not
// whether it equals it.
TEST_F(DemoAnswerShapesTest, EachListPageReadsTheBillJustMade)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Pays 2 x 6 = 12 from the member's balance and earns 12 points. The one sale thus has a trace
    // in the spend records, both account histories, the sales lists and the stock journal, and can
    // serve all of them.
    const auto sale = [](DemoAnswerShapesTest& t) {
        return t.call(PosRequests::kMemberGoodsSaleCode,
                      JsonMap{{u"ShopId"_s, kShop},
                              {u"Money"_s, 12},
                              {u"DiscountMoney"_s, 0},
                              {u"PaytypeId"_s, u"-199"_s},
                              {u"GetIntegral"_s, 12},
                              {u"VipId"_s, kMember},
                              {u"goodsdetail"_s, detail(u"9001G009"_s, 2, 6)},
                              {u"IsPayVipMoney"_s, true},
                              {u"PayIntegral"_s, 0},
                              {u"IntegralMoney"_s, 0}});
    };
    const auto topUp = [](DemoAnswerShapesTest& t) {
        return t.call(u"210020111_v2"_s,
                      JsonMap{{u"ID"_s, kMember},
                              {u"AddMoney"_s, u"50"_s},
                              {u"GiftMoney"_s, 0},
                              {u"shopid"_s, kShop},
                              {u"PayTypeID"_s, u"1"_s}});
    };
    // Tops up first for the 200 points that come with it, so the member can afford the gift's 100.
    // The id of that top-up is dropped, and the exchange's own id is returned.
    const auto exchange = [](DemoAnswerShapesTest& t) {
        t.call(u"210020111_v2"_s,
               JsonMap{{u"ID"_s, kMember},
                       {u"AddMoney"_s, u"10"_s},
                       {u"shopid"_s, kShop},
                       {u"PayTypeID"_s, u"1"_s},
                       {u"GetIntegral"_s, 200}});
        return t.call(VipRequests::kExchangeCode,
                      JsonMap{{u"ShopId"_s, kShop},
                              {u"VipId"_s, kMember},
                              {u"goodsdetail"_s, detail(u"9001G004"_s, 1, 0)},
                              {u"PayIntegral"_s, 100}});
    };
    // The stock journal and the supplier statement show bill numbers, while a purchase answers
    // with an id, so the bill is loaded once to translate the one into the other.
    const auto billNoOf = [](const QString& detailCode, const QString& billId) {
        return J::str(
            J::map(awaitTask(Api::callMap(detailCode, StockRequests::purBillIdParams(Json(billId)))).value(u"obj"_s))
                .value(u"BILLNO"_s));
    };
    // Books 10 pieces at 1.2, which makes the 12 given as goods and total money, with nothing
    // paid.
    const auto purchase = [billNoOf](DemoAnswerShapesTest& t) {
        const JsonList rows{
            JsonMap{{u"GoodsID"_s, u"9001G004"_s}, {u"Qty"_s, 10}, {u"Price"_s, 1.2}, {u"ProduceDate"_s, 0}}};
        const QString id = t.call(u"21002030232"_s,
                                  JsonMap{{u"IsCheck"_s, u"true"_s},
                                          {u"billid"_s, QString()},
                                          {u"supplierid"_s, kSupplier},
                                          {u"shopid"_s, kShop},
                                          {u"List"_s, Json(rows).encodeText()},
                                          {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()},
                                          {u"totalMoney"_s, 12},
                                          {u"goodsMoney"_s, 12},
                                          {u"payMoney"_s, 0},
                                          {u"payTypeID"_s, u"1"_s}});
        return billNoOf(u"21002030231"_s, id);
    };
    // Opens the real stock page in a navigation harness, since its rows belong to a tab and not to
    // a plain request.
    const auto journal = [](DemoAnswerShapesTest& t, const QString& goodsId) {
        NavHarness nav(QSize(500, 900));
        nav.setRoot(u"GoodsStockInfoPage"_s);
        auto* page = new GoodsStockInputPage(GoodsModel(JsonMap{{u"ID"_s, goodsId}}), u"'900101'"_s);
        AppNavigator::push(page);
        NavHarness::settle();
        // Rows arrive asynchronously, so the wait runs the event loop for up to 5 seconds. The tab
        // pointer may still be null at first and is tested on each poll, and again below in case
        // the wait ran out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->tab(0) && !page->tab(0)->rows().isEmpty(); }, 5000));
        QStringList out;
        if (page->tab(0))
            for (const ReportRow& row : page->tab(0)->rows())
                out << J::str(row->raw(u"BILLNO"_s));
        return out;
    };
    const Kind kinds[] = {
        {"spend records", sale, [](DemoAnswerShapesTest& t) { return t.records(VipRequests::kSpendRecordsCode); }},
        {"recharge records", topUp,
         [](DemoAnswerShapesTest& t) { return t.records(VipRequests::kRechargeRecordsCode); }},
        {"exchange records", exchange,
         [](DemoAnswerShapesTest& t) { return t.records(VipRequests::kExchangeRecordsCode); }},
        {"balance history", sale,
         [](DemoAnswerShapesTest& t) {
             // A history row gives the bill in its CAPTION1, so that is compared with the sale's
             // id.
             QStringList out;
             for (const VipIntegralMoneyModel& row :
                  awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, AccountRequests::AccountHistory::balance,
                                                                    t.member()))
                      .items)
                 out << row.CAPTION1();
             return out;
         }},
        {"points history", sale,
         [](DemoAnswerShapesTest& t) {
             QStringList out;
             for (const VipIntegralMoneyModel& row :
                  awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, AccountRequests::AccountHistory::points,
                                                                    t.member()))
                      .items)
                 out << row.CAPTION1();
             return out;
         }},
        {"debt history",
         [](DemoAnswerShapesTest& t) {
             // The test recognises this repayment by its remark, which the ledger row repeats, so
             // the id that call() returns is not used. Of the 219.79 owed, 157.41 stay open.
             t.call(AccountRequests::kRepayCode,
                    JsonMap{{u"VipId"_s, kMember},
                            {u"Remark"_s, u"月底还款"_s},
                            {u"Money"_s, u"62.38"_s},
                            {u"PayTypeID"_s, u"1"_s},
                            {u"ShopID"_s, kShop},
                            {u"client_sn"_s, QString()}});
             return u"月底还款"_s;
         },
         [](DemoAnswerShapesTest& t) {
             QStringList out;
             for (const VipOweMoneyModel& row : awaitTask(AccountRequests::oweMoneyPage(0, 1, t.member())).items)
                 out << J::str(row.REMARK());
             return out;
         }},
        {"day sales", sale, [](DemoAnswerShapesTest& t) { return t.billList(ReportBillKind::daySale); }},
        {"member sales", sale, [](DemoAnswerShapesTest& t) { return t.billList(ReportBillKind::vipSale); }},
        {"member top-ups", topUp, [](DemoAnswerShapesTest& t) { return t.billList(ReportBillKind::vipRecharge); }},
        {"stock journal of a sale", sale, [journal](DemoAnswerShapesTest& t) { return journal(t, u"9001G009"_s); }},
        {"stock journal of a purchase", purchase,
         [journal](DemoAnswerShapesTest& t) { return journal(t, u"9001G004"_s); }},
        {"supplier statement", purchase,
         [now](DemoAnswerShapesTest&) {
             // The statement covers the day up to `now`, the moment taken when the test began.
             const Json data = awaitTask(StockRequests::sendSupplierRequest(
                 StockRequests::kSupplierStatementCode,
                 StockRequests::supplierStatementParams(1, now - 86'400'000, now, Json(kSupplier))));
             QStringList out;
             for (const SupplierCheckModeal& line : PageResult<SupplierCheckModeal>::fromData(data).items)
                 out << J::str(line.raw(u"BILLNO"_s));
             return out;
         }},
        {"held sales",
         [](DemoAnswerShapesTest& t) {
             // Holding a sale gives no bill id to look for here, so the remark identifies it in
             // the list of held sales.
             PosRequests::HoldForm hold;
             hold.shopId = kShop;
             hold.discountRate = Json(1);
             hold.discountMoneyText = u"0"_s;
             hold.goodsList = PosRetailCalc::tempGoodsList({GoodsModel(JsonMap{{u"ID"_s, u"9001G003"_s},
                                                                               {u"SALEQTY"_s, 1},
                                                                               {u"PRICE"_s, 3.5},
                                                                               {u"DISCOUNTPRICE"_s, 3.5},
                                                                               {u"DISCOUNTRATE"_s, 1}})});
             hold.remark = u"稍后付款"_s;
             awaitTask(PosRequests::holdSale(hold));
             return u"稍后付款"_s;
         },
         [](DemoAnswerShapesTest&) {
             QStringList out;
             for (const TempSaleModel& held : awaitTask(PosRequests::heldSales(1)).items)
                 out << J::str(held.raw(u"REMARK"_s));
             return out;
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        DemoAnswerShapesTest& self = *this;
        const QString made = k.make(self);
        // Stops at an empty text: a row with a blank field could match it, and the check below
        // would then pass without having found anything.
        ASSERT_FALSE(made.isEmpty());
        const QStringList read = k.read(self);
        EXPECT_TRUE(read.contains(made)) << made.toStdString() << " not in " << read.join(u' ').toStdString();
    }
}

// The record rows open their bills on the bill page with the entry the member detail gives them,
// and the records count and sum what the member's bills say.
TEST_F(DemoAnswerShapesTest, TheMembersRecordsOpenTheirBillsAndAddUp)
{
    // Read before the sale and the top-up, as the totals are checked by how much they grow and not
    // against fixed amounts.
    const VipInfoModel before = member();
    // Paid with type "1" and not from the balance: 2 x 3.5 = 7.
    const QString sold = call(PosRequests::kMemberGoodsSaleCode,
                              JsonMap{{u"ShopId"_s, kShop},
                                      {u"Money"_s, 7},
                                      {u"PaytypeId"_s, u"1"_s},
                                      {u"VipId"_s, kMember},
                                      {u"goodsdetail"_s, detail(u"9001G010"_s, 2, 3.5)},
                                      {u"IsPayVipMoney"_s, false}});
    const QString topped =
        call(u"210020111_v2"_s,
             JsonMap{{u"ID"_s, kMember}, {u"AddMoney"_s, u"100"_s}, {u"shopid"_s, kShop}, {u"PayTypeID"_s, u"1"_s}});
    const VipInfoModel after = member();
    EXPECT_DOUBLE_EQ(J::dbl(after.raw(u"PAYMONEY"_s)), J::dbl(before.raw(u"PAYMONEY"_s)) + 7);
    EXPECT_DOUBLE_EQ(J::dbl(after.raw(u"ADDMONEY"_s)), J::dbl(before.raw(u"ADDMONEY"_s)) + 100);
    // The count rises by one although two bills were made, because the top-up is not a visit.
    EXPECT_EQ(J::integer(after.raw(u"PAYCOUNT"_s)), J::integer(before.raw(u"PAYCOUNT"_s)) + 1);
    // Ties each records request to the bill made for it, the entry its bill page is opened with,
    // and the member field that holds the matching total.
    const struct
    {
        QString code;
        QString bill;
        int entry;
        QString totalKey;
    } cases[] = {{VipRequests::kSpendRecordsCode, sold, BillEntry::sale, u"PAYMONEY"_s},
                 {VipRequests::kRechargeRecordsCode, topped, BillEntry::recharge, u"ADDMONEY"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // This call also fills sumText, so it has to come before the summary checks below.
        const QStringList rows = records(c.code);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first(), c.bill) << "newest first";
        // "共N笔，合计X": the member's total of that kind, from the same bills; its spending bills
        // are its visits.
        EXPECT_TRUE(sumText.endsWith(u"笔，合计"_s + QString::number(J::dbl(after.raw(c.totalKey)), 'f', 2)))
            << sumText.toStdString();
        // The count is compared for the spending records alone, as PAYCOUNT says nothing about how
        // many top-ups there were.
        if (c.code == VipRequests::kSpendRecordsCode) {
            EXPECT_TRUE(sumText.startsWith(u"共%1笔"_s.arg(J::integer(after.raw(u"PAYCOUNT"_s)))))
                << sumText.toStdString();
        }
        // Loads the bill as the bill page does, with parameters that depend on the entry, so a
        // wrong pairing of entry and bill would show here.
        const JsonMap obj =
            J::map(awaitTask(Api::callMap(BillInfoPage::kLoadCode, BillInfoPage::readParams(c.entry, c.bill)))
                       .value(u"obj"_s));
        const BillInfoModel bill(obj);
        // For sales and top-ups the id they answered is also the bill's number, unlike the
        // purchases above, whose number is looked up.
        EXPECT_EQ(bill.BILLNO(), c.bill);
        EXPECT_TRUE(BillInfoPage::hasValidBillType(bill));
        EXPECT_TRUE(BillInfoPage::billTypeMatchesEntry(c.entry, bill.BILLTYPE()));
    }
    // The list cell's visits are the member's spending bills too.
    EXPECT_EQ(J::integer(listedMember(kMember, u"王涛"_s).value(u"PAYCOUNT"_s)), J::integer(after.raw(u"PAYCOUNT"_s)));
}

} // namespace
