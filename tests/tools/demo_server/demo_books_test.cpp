// The demo's books as the pages read them: every bill the cashier makes is the bill its receipt
// query, the bill page and the member's records answer, in the shapes those readers take; a void
// gives back what the bill took; the refusals a real server gives are given.

#include "demo_fixture.h"

#include "core/print/print_manager.h"
#include "core/print/receipt_mode.h"
#include "core/report/report_simple_page.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/list/page_data.h"
#include "core/utils/fmt.h"
#include "features/account/account_requests.h"
#include "features/pos/pos_requests.h"
#include "features/stock/goods_stock_input_page.h"
#include "features/stock/stock_requests.h"
#include "features/vip/vip_requests.h"
#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Makes sales, exchanges, card uses, top-ups, repayments and stock bills by calling the server,
// then reads them back the way the receipt, the bill page, the member's records and the stock
// journal do. signIn() sets the company, user and shop; call() makes a bill and hands back the id
// that later reads and voids need. member() and stock() are taken before and after a step, and the
// difference is what gets tested. Steps inside one test share the same books, so their order
// matters.
class DemoBooksTest : public DemoTest
{
public:
    // Public: the tables of cases below make their bills through them.
    void signIn(const QString& company, const QString& user)
    {
        LoginModel model(J::map(awaitTask(Api::login(company, user, u"demo123"_s))));
        // A cashier has no shop of its own: the shop picker sets the first one, as chosen there.
        const bool retail = company == u"18800000001"_s;
        model.setShopID(retail ? u"900101"_s : u"900201"_s);
        model.setShopName(retail ? u"演示便利店 · 中山路店"_s : u"演示美发沙龙 · 人民广场店"_s);
        // The shop has to be in the model by now: the receipt test reads the shop's id and name
        // back from the session, sends the one and compares the other with the paper's data.
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    QString call(const QString& code, const JsonMap& params)
    {
        // A refused call throws out of awaitTask, so no id comes back. Steps that expect a refusal
        // go through apiError instead and compare the message.
        return J::str(J::map(awaitTask(Api::call(code, params))).value(u"BillId"_s));
    }
    // The bill as the bill page reads it for its entry type; none when the answer holds no bill.
    std::optional<BillInfoModel> billPage(int entryType, const QString& billId)
    {
        const JsonMap data =
            awaitTask(Api::callMap(BillInfoPage::kLoadCode, BillInfoPage::readParams(entryType, billId)));
        const JsonMap obj = J::map(data.value(u"obj"_s));
        // An unknown bill comes back as an empty obj, which is turned into no value so that a
        // caller can tell it from a bill with empty fields.
        if (obj.isEmpty())
            return std::nullopt;
        const BillInfoModel bill(obj);
        // These checks run on each successful read, so a caller also learns whether the bill type
        // may be opened from the entry type it passed.
        EXPECT_TRUE(BillInfoPage::hasValidBillType(bill));
        EXPECT_TRUE(BillInfoPage::billTypeMatchesEntry(entryType, bill.BILLTYPE()));
        return bill;
    }
    // Asks the server anew on each call; a map kept from before a sale serves as the picture to
    // compare with.
    JsonMap member(const QString& id)
    {
        return J::map(J::map(awaitTask(Api::call(u"210020104_2_v1"_s, JsonMap{{u"ID"_s, id}}))).value(u"obj"_s));
    }
    // Picks one shop's row from the answer for the goods. The result is -1 when that shop has no
    // row, which differs from a row with a stock of 0.
    double stock(const QString& goodsId, const QString& shopId)
    {
        const JsonMap params =
            StockRequests::goodsStockShopsParams(GoodsModel(JsonMap{{u"ID"_s, goodsId}}), QString(), 1);
        for (const JsonMap& row :
             J::mapList(J::map(awaitTask(Api::call(StockRequests::kGoodsStockShopsCode, params))).value(u"DataArr"_s)))
            if (J::str(row.value(u"SHOPID"_s)) == shopId)
                return J::dbl(row.value(u"STOCKQTY"_s));
        return -1;
    }
    static QString detail(const QString& goodsId, qint64 qty, double price)
    {
        // The goods list travels as JSON text inside the parameters, not as a nested list. Prices
        // are text with two decimals: 2 pieces at 6 give a Price of 6.00 and a PayPrice of 12.00.
        // The exchange passes a price of 0, since it is paid in points.
        return Json(JsonList{JsonMap{{u"GoodsId"_s, goodsId},
                                     {u"Qty"_s, qty},
                                     {u"Price"_s, QString::number(price, 'f', 2)},
                                     {u"PayPrice"_s, QString::number(qty * price, 'f', 2)},
                                     {u"Discount"_s, 1}}})
            .encodeText();
    }
    // A member sale of one goods line of the retail shop, paid by balance or in cash.
    JsonMap memberSale(const QString& vipId, const QString& goodsId, qint64 qty, double price, bool byBalance)
    {
        // Pay type -199 takes the money from the member's balance and 1 is cash. It has to agree
        // with IsPayVipMoney, so both come from byBalance. The points are one per unit of money
        // with the fraction cut off: 3 at 6 earn 18, while 1 at 3.5 would earn 3.
        return JsonMap{{u"ShopId"_s, u"900101"_s},
                       {u"Money"_s, qty * price},
                       {u"DiscountMoney"_s, 0},
                       {u"CouponNo"_s, QString()},
                       {u"PaytypeId"_s, byBalance ? u"-199"_s : u"1"_s},
                       {u"GetIntegral"_s, qint64(qty * price)},
                       {u"VipId"_s, vipId},
                       {u"Remark"_s, QString()},
                       {u"IsSms"_s, false},
                       {u"goodsdetail"_s, detail(goodsId, qty, price)},
                       {u"IsPayVipMoney"_s, byBalance},
                       {u"PayIntegral"_s, 0},
                       {u"IntegralMoney"_s, 0}};
    }
};

// Each receipt kind reads the bill that was made, and the bill page prints it with that kind.
TEST_F(DemoBooksTest, EveryReceiptKindReadsTheBillTheCashierMade)
{
    // make creates the bill, mode selects the receipt query and layout, and check looks at the
    // fields that matter for that kind. What the kinds have in common is tested once, in the loop
    // below.
    struct Case
    {
        const char* name;
        QString company;
        // The fixture comes in as an argument, so the case does not have to capture the running
        // test.
        std::function<QString(DemoBooksTest&)> make;
        ReceiptMode mode;
        std::function<void(const PrintBillModel&)> check;
    };
    // Taken once and captured by value, so the date sent to the server and the date expected on
    // the receipt come from the same moment.
    const QDateTime inAYear = QDateTime::currentDateTime().addYears(1);
    // The cases run in this order on the same books. The count top-up relies on the count card use
    // before it, so moving or removing that case changes the expected 18.
    const Case cases[] = {
        {"goods sale", u"18800000001"_s,
         [](DemoBooksTest& t) {
             return t.call(u"210020505_v5"_s, t.memberSale(u"9001V002"_s, u"9001G009"_s, 2, 6, false));
         },
         ReceiptMode::goodsSale,
         [](const PrintBillModel& b) {
             // An ASSERT leaves just this lambda when it fails. It is needed here because the next
             // line reads the first goods line.
             ASSERT_EQ(b.GOODSLIST().size(), 1);
             EXPECT_EQ(J::str(b.GOODSLIST().at(0).GOODSNAME()), u"红牛 250ml"_s);
             EXPECT_DOUBLE_EQ(b.PAYMONEY(), 12);
             EXPECT_EQ(J::str(b.VIPNAME()), u"李丽"_s);
             EXPECT_EQ(J::str(b.PAYTYPENAME()), u"现金"_s);
         }},
        {"quick sale", u"18800000001"_s,
         [](DemoBooksTest& t) {
             return t.call(u"210020501_v3"_s,
                           JsonMap{{u"ShopId"_s, u"900101"_s},
                                   {u"Money"_s, 36.5},
                                   {u"DiscountMoney"_s, 1.5},
                                   {u"PaytypeId"_s, u"1"_s},
                                   {u"Remark"_s, u"找零"_s}});
         },
         ReceiptMode::fastSale,
         [](const PrintBillModel& b) {
             EXPECT_DOUBLE_EQ(b.PAYMONEY(), 36.5);
             EXPECT_DOUBLE_EQ(b.FAVORMONEY(), 1.5);
             // Money is what was paid after the discount, so the sum before it is 36.5 plus 1.5,
             // which makes 38.
             EXPECT_DOUBLE_EQ(b.SUMSALEMONEY(), 38);
             EXPECT_EQ(J::str(b.REMARK()), u"找零"_s);
             EXPECT_TRUE(J::str(b.VIPNAME()).isEmpty());
         }},
        {"points exchange", u"18800000001"_s,
         [](DemoBooksTest& t) {
             return t.call(u"210020515_v1"_s,
                           JsonMap{{u"ShopId"_s, u"900101"_s},
                                   {u"VipId"_s, u"9001V001"_s},
                                   {u"goodsdetail"_s, detail(u"9001G004"_s, 2, 0)},
                                   {u"PayIntegral"_s, 100}});
         },
         ReceiptMode::exchange,
         [](const PrintBillModel& b) {
             EXPECT_DOUBLE_EQ(b.PAYINTEGRAL(), 100);
             EXPECT_DOUBLE_EQ(b.CURRINTEGRAL(), 1180);
             ASSERT_EQ(b.GOODSLIST().size(), 1);
             // The single goods line carries the full 100 points although it holds two pieces: the
             // points belong to the line, not to a piece.
             EXPECT_DOUBLE_EQ(b.GOODSLIST().at(0).PAYINTEGRAL(), 100);
             EXPECT_EQ(J::str(b.VIPNAME()), u"张晓明"_s);
         }},
        {"count card use", u"18800000002"_s,
         [](DemoBooksTest& t) {
             return t.call(u"210020507_v1"_s,
                           JsonMap{{u"ShopId"_s, u"900201"_s},
                                   {u"VipId"_s, u"9002V001"_s},
                                   {u"Qty"_s, 2},
                                   {u"GoodsId"_s, u"9002S01"_s}});
         },
         ReceiptMode::countSale,
         [](const PrintBillModel& b) {
             EXPECT_EQ(J::str(b.VIPNAME()), u"吴敏"_s);
             EXPECT_EQ(J::str(b.GOODSNAME()), u"洗剪吹"_s);
             EXPECT_DOUBLE_EQ(b.QTY(), 2);
             // Two uses leave eight, so the card holds ten before this case.
             EXPECT_DOUBLE_EQ(b.CURCOUNT(), 8);
         }},
        {"money top-up", u"18800000001"_s,
         [](DemoBooksTest& t) {
             return t.call(u"210020111_v2"_s,
                           JsonMap{{u"ID"_s, u"9001V003"_s},
                                   {u"AddMoney"_s, u"100"_s},
                                   {u"GiftMoney"_s, 10},
                                   {u"shopid"_s, u"900101"_s},
                                   {u"PayTypeID"_s, u"2"_s}});
         },
         ReceiptMode::rechargeMoney,
         [](const PrintBillModel& b) {
             EXPECT_DOUBLE_EQ(b.ADDMONEY(), 100);
             EXPECT_DOUBLE_EQ(b.GIFTMONEY(), 10);
             // The gift counts in the sum but not in the amount paid: 100 plus 10 is 110. The
             // balance of 198 is the one after the top-up, so the member held 88 before.
             EXPECT_DOUBLE_EQ(b.ADDSUMMONEY(), 110);
             EXPECT_DOUBLE_EQ(b.CURRMONEY(), 198);
             EXPECT_EQ(J::str(b.PAYTYPENAME()), u"微信"_s);
             EXPECT_EQ(J::str(b.VIPNAME()), u"王强"_s);
         }},
        {"count top-up", u"18800000002"_s,
         [inAYear](DemoBooksTest& t) {
             return t.call(u"210020112_v3"_s,
                           JsonMap{{u"VipId"_s, u"9002V001"_s},
                                   {u"AddMoney"_s, u"300"_s},
                                   {u"shopid"_s, u"900201"_s},
                                   {u"PayTypeID"_s, u"1"_s},
                                   {u"GoodsID"_s, u"9002S01"_s},
                                   {u"AddCount"_s, 10},
                                   {u"EndDate"_s, inAYear.toMSecsSinceEpoch()}});
         },
         ReceiptMode::rechargeCount,
         [inAYear](const PrintBillModel& b) {
             EXPECT_EQ(J::str(b.GOODSNAME()), u"洗剪吹"_s);
             EXPECT_DOUBLE_EQ(b.ADDQTY(), 10);
             EXPECT_DOUBLE_EQ(b.CURRQTY(), 18) << "ten more on the eight the use above left";
             // The end date was sent in milliseconds and comes back as a plain day, so the
             // comparison uses the day alone.
             EXPECT_EQ(J::str(b.INVALIDDATE()), inAYear.toString(u"yyyy-MM-dd"_s));
             EXPECT_DOUBLE_EQ(b.ADDMONEY(), 300);
             EXPECT_DOUBLE_EQ(b.ADDSUMMONEY(), 300) << "what the receipt prints as the amount paid";
         }},
        {"time top-up", u"18800000002"_s,
         [inAYear](DemoBooksTest& t) {
             return t.call(u"210020113_v2"_s,
                           JsonMap{{u"VipId"_s, u"9002V001"_s},
                                   {u"AddMoney"_s, u"199"_s},
                                   {u"shopid"_s, u"900201"_s},
                                   {u"PayTypeID"_s, u"1"_s},
                                   {u"GoodsID"_s, u"9002S01"_s},
                                   {u"BeginDate"_s, QDateTime::currentDateTime().toMSecsSinceEpoch()},
                                   {u"Invaliddate"_s, inAYear.toMSecsSinceEpoch()}});
         },
         ReceiptMode::rechargeTime,
         [inAYear](const PrintBillModel& b) {
             EXPECT_FALSE(J::str(b.GOODSNAME()).isEmpty());
             EXPECT_EQ(J::str(b.INVALIDDATE()), inAYear.toString(u"yyyy-MM-dd"_s));
             EXPECT_DOUBLE_EQ(b.ADDSUMMONEY(), 199) << "what the receipt prints as the amount paid";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases switch between the retail shop and the salon, so each one signs in again
        // before it makes its bill.
        signIn(c.company, u"cashier"_s);
        DemoBooksTest& self = *this;
        const QString billId = c.make(self);
        ASSERT_FALSE(billId.isEmpty());
        // The query code comes from the receipt mode, so a mode paired with the wrong kind of bill
        // would show up here.
        const JsonMap data = awaitTask(Api::callMap(
            c.mode.interfaceCode(),
            JsonMap{{u"BillId"_s, billId}, {u"ShopId"_s, Session::instance().loginModelOrEmpty().ShopID()}}));
        // The receipt query answers under Obj with a capital letter, while the bill page's query
        // uses obj. The two keys are not interchangeable.
        const PrintBillModel bill(data.value(u"Obj"_s).mapValue());
        // The id that the making call returned is also the number printed on the bill, which is
        // what allows the search in the paper below.
        EXPECT_EQ(J::str(bill.BILLNO()), billId);
        EXPECT_EQ(J::str(bill.SHOPNAME()), Session::instance().loginModelOrEmpty().ShopName());
        EXPECT_EQ(J::str(bill.COMPANYNAME()), Session::instance().loginModelOrEmpty().CompanyName());
        // Checked before the comparison, because two empty names would be equal too.
        EXPECT_FALSE(J::str(bill.USERNAME()).isEmpty());
        EXPECT_EQ(J::str(bill.USERNAME()), Session::instance().loginModelOrEmpty().UserName()) << "the one signed in";
        c.check(bill);
        // Builds the printer's bytes without printing. Bill numbers and amounts can be searched
        // for directly in them, as they need no Chinese encoding.
        const QByteArray paper = PrintManager::instance().buildReceiptData(c.mode, bill);
        EXPECT_TRUE(paper.contains(billId.toLatin1()));
        if (c.mode.titleGroup() == ReceiptMode::TitleGroup::recharge) {
            EXPECT_TRUE(paper.contains(Fmt::money(bill.raw(u"ADDMONEY"_s)).toLatin1())) << "the amount paid";
        }

        // The bill page reads the same bill, and would print it as this kind.
        const std::optional<BillInfoModel> shown =
            billPage(c.mode.titleGroup() == ReceiptMode::TitleGroup::recharge ? 1 : 0, billId);
        // Top-ups are read with entry type 1 and the other kinds with 0. Stopping here also keeps
        // the lines below from using an empty optional.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->BILLNO(), billId);
        // Closes the circle: the stored bill type has to lead back to the receipt mode the case
        // began with. A type without a receipt gives an empty optional and fails the comparison.
        EXPECT_EQ(BillInfoPage::receiptModeFor(shown->BILLTYPE()), std::optional<int>(c.mode.code()));
    }
    // The receipt query refuses an unknown bill with a message, unlike the bill page's query,
    // which answers with an empty obj.
    EXPECT_EQ(apiError(Api::call(u"210020531_v1"_s, JsonMap{{u"BillId"_s, u"XS-NONE"_s}, {u"ShopId"_s, u"900101"_s}})),
              u"单据不存在"_s);
}

// A void marks the bill everywhere and gives back the goods, the money and the points.
TEST_F(DemoBooksTest, AVoidGivesBackWhatTheSaleTookAndIsNotDoneTwice)
{
    signIn(u"18800000001"_s, u"cashier"_s);
    // The member and both shops' stock are read before the sale, since the later checks are
    // differences from these figures.
    const JsonMap before = member(u"9001V003"_s);
    const double shelf = stock(u"9001G009"_s, u"900101"_s);
    const double otherShelf = stock(u"9001G009"_s, u"900102"_s);
    // Three pieces at 6, paid by balance, make 18: the balance drops by 18, while the points and
    // the total spent rise by 18.
    const QString bill = call(u"210020505_v5"_s, memberSale(u"9001V003"_s, u"9001G009"_s, 3, 6, true));
    const JsonMap sold = member(u"9001V003"_s);
    EXPECT_DOUBLE_EQ(J::dbl(sold.value(u"MONEY"_s)), J::dbl(before.value(u"MONEY"_s)) - 18);
    EXPECT_DOUBLE_EQ(J::dbl(sold.value(u"INTEGRAL"_s)), J::dbl(before.value(u"INTEGRAL"_s)) + 18);
    EXPECT_DOUBLE_EQ(J::dbl(sold.value(u"PAYMONEY"_s)), J::dbl(before.value(u"PAYMONEY"_s)) + 18);
    EXPECT_DOUBLE_EQ(stock(u"9001G009"_s, u"900101"_s), shelf - 3);
    EXPECT_DOUBLE_EQ(stock(u"9001G009"_s, u"900102"_s), otherShelf) << "the other shop sold nothing";

    // The void is made by the admin, so the canceller's name checked below differs from that of
    // the cashier who sold.
    signIn(u"18800000001"_s, u"admin"_s);
    awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, bill}}));
    const JsonMap voided = member(u"9001V003"_s);
    // The figures have to return to their values from before the sale, not just move in the right
    // direction.
    for (const QString& key : {u"MONEY"_s, u"INTEGRAL"_s, u"PAYMONEY"_s, u"PAYCOUNT"_s})
        EXPECT_DOUBLE_EQ(J::dbl(voided.value(key)), J::dbl(before.value(key))) << key.toStdString();
    EXPECT_DOUBLE_EQ(stock(u"9001G009"_s, u"900101"_s), shelf);
    // The refusal comes from the bill's own state; a second void that went through would give the
    // goods and the money back once more.
    EXPECT_EQ(apiError(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, bill}})), u"单据已作废，不能重复作废"_s);

    // A void marks the bill and does not delete it, so it still opens and still shows its goods
    // line.
    const std::optional<BillInfoModel> shown = billPage(0, bill);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->ISCANCEL());
    EXPECT_EQ(shown->CANCELERNAME(), u"店长 王敏"_s);
    ASSERT_EQ(shown->GoodsList().size(), 1);
    EXPECT_EQ(shown->GoodsList().at(0).GOODSNAME(), u"红牛 250ml"_s);
    // The records are loaded through the page class that shows them, so its request, its rows and
    // its summary text are tested along with the server.
    ReportSimplePage records(
        std::nullopt,
        [] { return VipRequests::memberRecordsRequest(VipRequests::kSpendRecordsCode, Json(u"9001V003"_s)); }, {},
        true);
    ASSERT_TRUE(awaitTask(records.refresh()));
    ASSERT_FALSE(records.rows().isEmpty());
    // The newest record comes first, and the voided sale stays in the list with a remark. The
    // count of 0 below also needs the member to have no other sale that counts.
    EXPECT_EQ(J::str(records.rows().at(0).raw(u"BILLID"_s)), bill);
    EXPECT_EQ(J::str(records.rows().at(0).raw(u"REMARK"_s)), u"已作废"_s);
    EXPECT_EQ(records.sumText(), u"共0笔，合计0.00"_s) << "a voided bill is not counted";

    // The balance history has the payment and its return, newest first.
    const QList<VipIntegralMoneyModel> history =
        awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, AccountRequests::AccountHistory::balance,
                                                          VipInfoModel(voided)))
            .items;
    // Both of the newest rows are read below, so the list has to hold at least two; older rows may
    // follow.
    ASSERT_GE(history.size(), 2);
    EXPECT_DOUBLE_EQ(history.at(0).MONEY(), 18);
    EXPECT_DOUBLE_EQ(history.at(1).MONEY(), -18);
    // CURRMONEY is the balance after the move, so on the return it equals the balance from before
    // the sale.
    EXPECT_DOUBLE_EQ(J::dbl(history.at(0).CURRMONEY()), J::dbl(before.value(u"MONEY"_s)));
}

// Card top-ups count in the member's recharge total as they do in the recharge records, and the
// void of a time card that it sold takes the card away again.
TEST_F(DemoBooksTest, CardTopUpsAddUpLikeTheRecordsAndAVoidedTimeCardIsGone)
{
    signIn(u"18800000002"_s, u"cashier"_s);
    // Builds a new page on each call, so the summary after the void is loaded again and not kept
    // from the first reading.
    const auto records = [] {
        ReportSimplePage page(
            std::nullopt,
            [] { return VipRequests::memberRecordsRequest(VipRequests::kRechargeRecordsCode, Json(u"9002V001"_s)); },
            {}, true);
        EXPECT_TRUE(awaitTask(page.refresh()));
        return page.sumText();
    };
    // Formats the member's total with Fmt::money, so that it can be compared as text with the end
    // of the summary.
    const auto total = [this] { return Fmt::money(member(u"9002V001"_s).value(u"ADDMONEY"_s)); };
    const auto timeCards = [this] { return J::mapList(member(u"9002V001"_s).value(u"timeServicList"_s)); };
    // The member may already own time cards, so the tests below count from this number and not
    // from zero.
    const qsizetype cardsBefore = timeCards().size();
    const QDateTime start = QDateTime::currentDateTime();
    // This count card top-up is not voided later, so its 300 still has to be in both totals at the
    // end.
    call(u"210020112_v3"_s,
         JsonMap{{u"VipId"_s, u"9002V001"_s},
                 {u"AddMoney"_s, u"300"_s},
                 {u"shopid"_s, u"900201"_s},
                 {u"PayTypeID"_s, u"1"_s},
                 {u"GoodsID"_s, u"9002S01"_s},
                 {u"AddCount"_s, 10},
                 {u"EndDate"_s, start.addYears(1).toMSecsSinceEpoch()}});
    // The id is kept because this is the bill to be voided. It sells a card for 30 days for 199,
    // for different goods than the count card.
    const QString timeBill = call(u"210020113_v2"_s,
                                  JsonMap{{u"VipId"_s, u"9002V001"_s},
                                          {u"AddMoney"_s, u"199"_s},
                                          {u"shopid"_s, u"900201"_s},
                                          {u"PayTypeID"_s, u"1"_s},
                                          {u"GoodsID"_s, u"9002S099"_s},
                                          {u"BeginDate"_s, start.toMSecsSinceEpoch()},
                                          {u"Invaliddate"_s, start.addDays(30).toMSecsSinceEpoch()}});
    // Only the end of the summary is compared, which leaves the number of records in front of it
    // open. Both sides now have to include the 300 and the 199.
    EXPECT_TRUE(records().endsWith(u"合计"_s + total())) << records().toStdString() << " / " << total().toStdString();
    EXPECT_EQ(timeCards().size(), cardsBefore + 1);

    signIn(u"18800000002"_s, u"admin"_s);
    // Voiding a top-up has its own interface. The sales above are voided through 210020534_v1
    // instead.
    awaitTask(Api::call(u"210020151_v1"_s, JsonMap{{u"BillId"_s, timeBill}}));
    EXPECT_EQ(timeCards().size(), cardsBefore) << "the card the voided top-up sold";
    // Both sides are read again after the void. Their agreement means that the member's total and
    // the records treat the voided 199 alike.
    EXPECT_TRUE(records().endsWith(u"合计"_s + total())) << records().toStdString() << " / " << total().toStdString();
}

TEST_F(DemoBooksTest, RefusalsLeaveTheBooksAlone)
{
    signIn(u"18800000001"_s, u"cashier"_s);
    // The figures to return to are read first, so that a refusal which had already taken goods or
    // money would be noticed.
    const JsonMap before = member(u"9001V004"_s); // a balance of 0.50
    const double shelf = stock(u"9001G009"_s, u"900101"_s);
    // One piece at 6 against a balance of 0.50 is refused as a whole: neither the balance nor the
    // shelf may change.
    EXPECT_EQ(apiError(Api::call(u"210020505_v5"_s, memberSale(u"9001V004"_s, u"9001G009"_s, 1, 6, true))),
              u"会员余额不足"_s);
    EXPECT_DOUBLE_EQ(J::dbl(member(u"9001V004"_s).value(u"MONEY"_s)), J::dbl(before.value(u"MONEY"_s)));
    EXPECT_DOUBLE_EQ(stock(u"9001G009"_s, u"900101"_s), shelf);
    // Voiding a bill that does not exist gives the same message as asking for its receipt.
    EXPECT_EQ(apiError(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, u"NO-SUCH-BILL"_s}})), u"单据不存在"_s);
}

// The refusals a server gives: each one named by its message, and nothing in the books moves.
TEST_F(DemoBooksTest, EachRefusalSaysWhyAndMovesNothing)
{
    signIn(u"18800000001"_s, u"admin"_s);
    const QString water = u"9001G004"_s;
    // Turns pairs of goods id and quantity into the JSON text that a stock bill takes as its List.
    // The same goods may appear in several pairs and stay separate lines, which the return check
    // below needs.
    const auto lines = [](const QList<std::pair<QString, double>>& goods) {
        JsonList rows;
        for (const auto& [id, qty] : goods)
            rows.append(JsonMap{{u"GoodsID"_s, id}, {u"Qty"_s, qty}, {u"Price"_s, 1.2}, {u"ProduceDate"_s, 0}});
        return Json(rows).encodeText();
    };
    // Purchases and returns take the same fields, so one shape serves both.
    const auto purchase = [&](const QString& code, const QString& list) {
        return JsonMap{{u"IsCheck"_s, u"true"_s},  {u"billid"_s, QString()}, {u"supplierid"_s, u"9001S002"_s},
                       {u"shopid"_s, u"900101"_s}, {u"List"_s, list},        {u"totalMoney"_s, 0},
                       {u"payMoney"_s, 0}};
    };
    // A transfer line carries a quantity and a price, a count line the old and the new quantity.
    // The outer map names shopid as well as the two transfer shops, so the same map fits both
    // bills.
    const auto count = [&](bool transfer) {
        const JsonList rows{transfer ? JsonMap{{u"GoodsID"_s, water}, {u"Qty"_s, 1}, {u"Price"_s, 1.2}}
                                     : JsonMap{{u"GoodsID"_s, water}, {u"OldQty"_s, 5}, {u"NewQty"_s, 6}}};
        return JsonMap{{u"IsCheck"_s, u"true"_s},    {u"billid"_s, QString()},
                       {u"shopid"_s, u"900101"_s},   {u"OutShopID"_s, u"900101"_s},
                       {u"InShopID"_s, u"900102"_s}, {u"List"_s, Json(rows).encodeText()}};
    };
    // The stock that the steps below have to come back to. They run one after another, so a step
    // that left it changed would also upset the ones after it.
    const double held = stock(water, u"900101"_s);
    // Two lines of this size exceed the stock together, while one alone still fits. With 10 held
    // it is 6, and 6 plus 6 is 12; with 11 held the 5.5 is cut to 5, which gives 6 again.
    const qint64 half = qint64(held / 2) + 1;
    // A void of a voided bill, for each kind of bill that can be voided.
    const struct
    {
        const char* name;
        // The void interface has to belong to the same kind of bill as the save interface beside
        // it.
        QString save, voidCode;
        JsonMap params;
    } voids[] = {{"purchase", u"21002030232"_s, u"21002030233"_s, purchase(u"21002030232"_s, lines({{water, 3}}))},
                 {"return", u"21002030242"_s, u"21002030243"_s, purchase(u"21002030242"_s, lines({{water, 3}}))},
                 {"count", u"21002030221"_s, u"21002030223"_s, count(false)},
                 {"transfer", u"21002030252"_s, u"21002030253"_s, count(true)}};
    for (const auto& v : voids) {
        SCOPED_TRACE(v.name);
        // The bill is made anew in each pass, and its id is used for the void and for the refused
        // repeat.
        const QString bill = call(v.save, v.params);
        ASSERT_FALSE(bill.isEmpty());
        // These stock bills take the id as BillID, while the voids of sales and top-ups take
        // BillId.
        awaitTask(Api::call(v.voidCode, JsonMap{{u"BillID"_s, bill}}));
        EXPECT_DOUBLE_EQ(stock(water, u"900101"_s), held) << "the void gave the stock back";
        EXPECT_EQ(apiError(Api::call(v.voidCode, JsonMap{{u"BillID"_s, bill}})), u"单据已作废，不能重复作废"_s);
        EXPECT_DOUBLE_EQ(stock(water, u"900101"_s), held) << "the refused void moved nothing";
    }

    // A return beyond the shop's stock, in one line or in two lines of the same goods.
    for (const QString& list : {lines({{water, 999}}), lines({{water, double(half)}, {water, double(half)}})}) {
        SCOPED_TRACE(list.toStdString());
        // The message names the stock held and not the quantity asked for, so both lists expect
        // the same text. The two-line list is refused only if the server adds up lines of the same
        // goods.
        EXPECT_EQ(apiError(Api::call(u"21002030242"_s, purchase(u"21002030242"_s, list))),
                  u"农夫山泉 550ml退货数量不能大于库存数量%1"_s.arg(held));
        EXPECT_DOUBLE_EQ(stock(water, u"900101"_s), held);
    }

    // A repayment by balance above the balance; one within it takes the balance down.
    const QString debtor = u"9001V018"_s; // a balance of 78.60, 562.38 owed
    // Pay type -199 means the member's balance here as well, and the amount goes in as text.
    const auto repay = [&](const QString& money) {
        return JsonMap{{u"VipId"_s, debtor},        {u"Remark"_s, QString()},   {u"Money"_s, money},
                       {u"PayTypeID"_s, u"-199"_s}, {u"ShopID"_s, u"900101"_s}, {u"client_sn"_s, QString()}};
    };
    // 100 is less than the 562.38 owed but more than the 78.60 held, so it is the balance that
    // refuses it. Neither figure may move.
    EXPECT_EQ(apiError(Api::call(AccountRequests::kRepayCode, repay(u"100"_s))), u"会员余额不足"_s);
    EXPECT_DOUBLE_EQ(J::dbl(member(debtor).value(u"MONEY"_s)), 78.60);
    EXPECT_DOUBLE_EQ(J::dbl(member(debtor).value(u"OWEMONEY"_s)), 562.38);
    // A repayment lowers the balance and the debt by the same amount: 78.60 less 50 is 28.60, and
    // 562.38 less 50 is 512.38.
    const QString repaid = call(AccountRequests::kRepayCode, repay(u"50"_s));
    EXPECT_DOUBLE_EQ(J::dbl(member(debtor).value(u"MONEY"_s)), 28.60);
    EXPECT_DOUBLE_EQ(J::dbl(member(debtor).value(u"OWEMONEY"_s)), 512.38);
    const QList<VipIntegralMoneyModel> history =
        awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, AccountRequests::AccountHistory::balance,
                                                          VipInfoModel(member(debtor))))
            .items;
    ASSERT_FALSE(history.isEmpty());
    // The newest history row carries the id of the repayment bill, which ties the movement of -50
    // to this call and not to an older one.
    EXPECT_EQ(history.at(0).CAPTION1(), repaid);
    EXPECT_DOUBLE_EQ(history.at(0).MONEY(), -50);
    EXPECT_DOUBLE_EQ(J::dbl(history.at(0).CURRMONEY()), 28.60);
}

// The journal rows are what the journal page lays out: the shop, the kind and the quantities.
TEST_F(DemoBooksTest, TheJournalPageReadsEachMoveOfTheShopItHappenedIn)
{
    signIn(u"18800000001"_s, u"cashier"_s);
    const QString bill = call(u"210020505_v5"_s, memberSale(u"9001V002"_s, u"9001G010"_s, 4, 3.5, false));
    // Read after the sale, so the window from a minute before to a second after has the sale
    // inside it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The single quotes are part of the shop value that is sent, while the goods id goes in as a
    // JSON value.
    const JsonMap params =
        StockRequests::goodsStockInputParams(now - 60'000, now + 1000, Json(u"9001G010"_s), u"'900101'"_s);
    const JsonMap data = J::map(awaitTask(Api::call(StockRequests::kGoodsStockInputCode, params)));
    std::optional<GoodsStockInputModel> row;
    // Other moves of the same goods can fall into the window, so the row is chosen by its bill
    // number. If none matches, row stays empty and the check below ends the test.
    for (const JsonMap& m : PageData::from(data.value(u"PageData"_s)).DataArr())
        if (J::str(m.value(u"BILLNO"_s)) == bill)
            row = GoodsStockInputModel(m);
    ASSERT_TRUE(row.has_value());
    // The raw type goes through the text helper of the journal page, so the test sees the kind
    // that the page would show.
    EXPECT_EQ(GoodsStockInputText::kindOf(row->raw(u"BILLTYPE"_s)), GoodsStockInputKind::normal);
    EXPECT_EQ(row->USERNAME(), u"收银员 李晓"_s);
    EXPECT_EQ(J::str(row->raw(u"SHOPNAME"_s)), u"演示便利店 · 中山路店"_s);
    // Goods going out are negative: four sold pieces give -4. The new quantity is compared with
    // the row's own old one, so the shop's starting stock need not be known.
    EXPECT_DOUBLE_EQ(J::dbl(row->raw(u"QTY"_s)), -4);
    EXPECT_DOUBLE_EQ(J::dbl(row->raw(u"NEWQTY"_s)), J::dbl(row->raw(u"OLDQTY"_s)) - 4);
    // The same goods and the same window for the other shop, so the shop is the one thing that
    // differs.
    const JsonMap other = J::map(awaitTask(
        Api::call(StockRequests::kGoodsStockInputCode,
                  StockRequests::goodsStockInputParams(now - 60'000, now + 1000, Json(u"9001G010"_s), u"'900102'"_s))));
    // An empty journal passes too: what counts is that this sale does not appear in it.
    for (const JsonMap& m : PageData::from(other.value(u"PageData"_s)).DataArr())
        EXPECT_NE(J::str(m.value(u"BILLNO"_s)), bill) << "the other shop's journal has no row of this sale";
}

} // namespace
