// The demo's summaries against its books: after a day of a goods sale, a quick sale, a member top-up,
// a voided sale and an expense, the dashboard, the shop home, the business overview and the shop
// balance report must give the same figures to the cent, each moved by exactly what was done, and
// the detail reports must name what was sold, the salesperson and the points.

#include "demo_fixture.h"

#include "core/ui/list/page_data.h"
#include "features/dashboard/member_report_data.h"
#include "features/shop/shop_requests.h"

#include <QDate>
#include <QDateTime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Books a day of bills on the demo server and checks that its many reports tell the same story.
// The fixture's helpers each ask one report and reduce its answer to a row, a total or a small
// struct. Seeded figures vary, so a test mostly reads the reports, books something, reads them
// again and compares the differences with amounts worked out by hand. The readings must therefore
// stay on their side of the bookings. The last two tests book nothing and compare seeded reports
// with the records and figures behind them.
const QString kShop = u"900101"_s;
const QString kCola = u"9001G001"_s; // 3.00
const QString kSprite = u"9001G003"_s; // 3.50
// The count card is used and most adjustments by hand are made in this shop, so reports on them
// must be asked for it and not for kShop.
const QString kSalon = u"900201"_s;
// The analysis, the registrations and the member reports are searched by this name, so no seeded
// member may bear it. The test checks that the member reports do not list it beforehand.
const QString kNewcomer = u"新会员 小杜"_s;

struct Figures
{
    // Filled by position in dashboard and fromMap, so the order of these fields must match the
    // order of the values there.
    double sale = 0, add = 0, expense = 0, saleVip = 0;
    // Stays empty where an answer has no RegCount, so that a summary without the figure is skipped
    // and not compared as 0.
    std::optional<qint64> registered; // the summaries that count new members
};

// The helpers are static and keep nothing between calls: each one asks the server anew, which is
// what makes a reading before and a reading after a booking comparable.
class DemoSummariesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }

    static QString call(const QString& code, const JsonMap& params)
    {
        // Returns the id of the bill just booked, by which the reports are searched later. The
        // test asserts that the ids it needs are not empty before relying on them.
        return J::str(J::map(awaitTask(Api::call(code, params))).value(u"BillId"_s));
    }

    static JsonMap dayParams()
    {
        // Both ends are the same instant; the reports take it as the whole of today. The shop goes
        // as a quoted id under the key ShipIDList.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return JsonMap{{u"ShipIDList"_s, u"'%1'"_s.arg(kShop)}, {u"BeginDate"_s, now}, {u"EndDate"_s, now}};
    }

    static Figures dashboard()
    {
        // The dashboard takes its days as text and the shop id without quotes, unlike the reports
        // that take milliseconds and a quoted id.
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const JsonMap result = J::map(J::map(awaitTask(Api::call(u"210020730"_s,
                                                                 JsonMap{{u"ShopID"_s, kShop},
                                                                         {u"BeginDate"_s, today},
                                                                         {u"EndDate"_s, today},
                                                                         {u"Sections"_s,
                                                                          u"sale,recharge,expense,"
                                                                          u"registration,salesTrend,"
                                                                          u"rechargeTrend,customerMix,"
                                                                          u"payments"_s}})))
                                          .value(u"Result"_s));
        const JsonMap s = J::map(result.value(u"Summary"_s));
        // The day's trend point and the pay types tell the same day.
        const JsonList trend = result.value(u"Trend"_s).listValue();
        // A fatal assertion cannot be used in a function that returns a value, so the check is
        // followed by an if that keeps at() away from an empty list.
        EXPECT_FALSE(trend.isEmpty());
        if (!trend.isEmpty()) {
            // The trend ends with today, and its last point must equal the summary of the same
            // answer. These checks run on every call, so the state before the bookings is verified
            // too.
            const JsonMap last = trend.at(trend.size() - 1).mapValue();
            EXPECT_EQ(J::str(last.value(u"Date"_s)), today);
            EXPECT_DOUBLE_EQ(J::dbl(last.value(u"SaleMoney"_s)), J::dbl(s.value(u"SaleMoney"_s)));
            EXPECT_DOUBLE_EQ(J::dbl(last.value(u"AddMoney"_s)), J::dbl(s.value(u"AddMoney"_s)));
        }
        double paid = 0;
        for (const JsonMap& p : J::mapList(result.value(u"PaymentMethods"_s)))
            paid += J::dbl(p.value(u"Money"_s));
        // The pay types are added up one by one, so the comparison allows for the rounding of a
        // floating-point sum.
        EXPECT_NEAR(paid, J::dbl(s.value(u"SaleMoney"_s)), 0.001) << "the pay types add up to the sales";
        // Each sale belongs either to a member or to a guest; the two parts must give the whole.
        EXPECT_DOUBLE_EQ(J::dbl(s.value(u"SaleVipMoney"_s)) + J::dbl(s.value(u"SaleGuestMoney"_s)),
                         J::dbl(s.value(u"SaleMoney"_s)));
        return {J::dbl(s.value(u"SaleMoney"_s)), J::dbl(s.value(u"AddMoney"_s)), J::dbl(s.value(u"OutMoney"_s)),
                J::dbl(s.value(u"SaleVipMoney"_s)), J::integer(s.value(u"RegCount"_s))};
    }

    // The answers name the sales alike but not the expense: the shop home and the balance report
    // use ExpMoney, the overview OutMoney. The caller passes the key.
    static Figures fromMap(const JsonMap& m, const QString& expenseKey)
    {
        Figures f{J::dbl(m.value(u"SaleMoney"_s)), J::dbl(m.value(u"AddMoney"_s)), J::dbl(m.value(expenseKey)),
                  J::dbl(m.value(u"SaleVipMoney"_s))};
        // Without this test a missing count would be read as a number and compared.
        if (m.contains(u"RegCount"_s))
            f.registered = J::integer(m.value(u"RegCount"_s));
        return f;
    }

    static QString goodsLine(const QString& goodsId, qint64 qty, double price)
    {
        // Builds the goods of a sale as JSON text with one line. Money is written with two
        // decimals and PayPrice is the full product: 2 at 3.00 gives "6.00", which fits the
        // Discount of 1.
        return Json(JsonList{JsonMap{{u"GoodsId"_s, goodsId},
                                     {u"Qty"_s, qty},
                                     {u"Price"_s, QString::number(price, 'f', 2)},
                                     {u"PayPrice"_s, QString::number(qty * price, 'f', 2)},
                                     {u"Discount"_s, 1}}})
            .encodeText();
    }

    static qint64 memberPoints(const QString& id)
    {
        return J::integer(
            J::map(J::map(awaitTask(Api::call(u"210020104_2_v1"_s, JsonMap{{u"ID"_s, id}}))).value(u"obj"_s))
                .value(u"INTEGRAL"_s));
    }

    // Every row of a report of today's bills of the shop (up to five pages).
    static QList<JsonMap> reportRows(const QString& code, const JsonMap& extra, const QString& shopKey)
    {
        QList<JsonMap> out;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Stops at the first empty page and at the fifth at the latest, so a bill beyond the fifth
        // page would not be found.
        for (qint64 page = 1; page <= 5; ++page) {
            // The copy keeps the caller's parameters free of the dates, shop and page number
            // inserted here.
            JsonMap p = extra.deepCopy();
            p.insert(u"BeginDate"_s, now);
            p.insert(u"EndDate"_s, now);
            // The key of the shop differs between reports, Shops in some and ShopID in others, so
            // it comes from the caller.
            p.insert(shopKey, u"'%1'"_s.arg(kShop));
            p.insert(u"PN"_s, page);
            const QList<JsonMap> rows =
                J::mapList(J::map(J::map(awaitTask(Api::call(code, p))).value(u"PageData"_s)).value(u"DataArr"_s));
            if (rows.isEmpty())
                break;
            out << rows;
        }
        return out;
    }
    // Finds a bill in a report by its id. An empty map means that it is not listed, which is also
    // what listsBill turns into false.
    static JsonMap rowOf(const QString& code, const JsonMap& extra, const QString& shopKey, const QString& billId)
    {
        for (const JsonMap& row : reportRows(code, extra, shopKey))
            if (J::str(row.value(u"BILLID"_s)) == billId)
                return row;
        return {};
    }
    static bool listsBill(const QString& code, const JsonMap& extra, const QString& shopKey, const QString& billId)
    {
        return !rowOf(code, extra, shopKey, billId).isEmpty();
    }

    // The first page's answer of a report of today's bills of the shop, with its totals.
    static JsonMap reportData(const QString& code, const JsonMap& extra, const QString& shopKey,
                              const QString& shop = kShop)
    {
        // Unlike reportRows this keeps the whole answer, because totals such as billcount stand
        // beside the page and not in it.
        JsonMap p = extra.deepCopy();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        p.insert(u"BeginDate"_s, now);
        p.insert(u"EndDate"_s, now);
        p.insert(shopKey, u"'%1'"_s.arg(shop));
        p.insert(u"PN"_s, 1);
        return J::map(awaitTask(Api::call(code, p)));
    }

    // The salon's count-card uses of today.
    static JsonMap serviceUsage()
    {
        // The three filters are sent empty. The salon is named because the default shop would be
        // kShop.
        return reportData(u"210020713"_s, {{u"BillType"_s, u""_s}, {u"VipCode"_s, u""_s}, {u"GoodsCode"_s, u""_s}},
                          u"Shops"_s, kSalon);
    }

    static JsonMap member(const QString& id)
    {
        return J::map(J::map(awaitTask(Api::call(u"210020104_2_v1"_s, JsonMap{{u"ID"_s, id}}))).value(u"obj"_s));
    }

    // The balance inquiry lists the shop's own members, by a plain shop id.
    static JsonMap balanceInquiry(const QString& vipCode)
    {
        // No day range is sent. With an empty code the answer's TotalMoney serves as the shop's
        // sum; with a code the rows are used to find one member.
        return J::map(awaitTask(
            Api::call(u"21002070601_v2"_s,
                      JsonMap{{u"Shops"_s, kShop}, {u"PN"_s, 1}, {u"VipCode"_s, vipCode}, {u"SortType"_s, 1}})));
    }

    // The member analysis: the walk-in guests' row and their column of the kinds.
    struct Guests
    {
        // The guests' money as three parts of one answer give it: their row among the members,
        // their kind and their slice of the percentages. All three must move alike.
        double rowMoney = 0, kindMoney = 0, share = 0;
        // Quantities of the guests from the row and from the kind, then those of the members' kind
        // and of the newcomer's own row.
        double rowQty = 0, kindQty = 0, memberQty = 0, newcomerQty = 0;
        qint64 bills = 0;
    };
    static Guests guestsInAnalysis()
    {
        const JsonMap data = reportData(u"21002070501_v1"_s, {}, u"Shops"_s);
        Guests g;
        // The walk-in guests share one row with the member id -1. The newcomer is found by name,
        // and only the first page of the analysis is read.
        for (const JsonMap& row : J::mapList(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s)))
            if (J::str(row.value(u"VIPID"_s)) == u"-1"_s) {
                g.rowMoney = J::dbl(row.value(u"SALEMONEY"_s));
                g.rowQty = J::dbl(row.value(u"DETAILQTY"_s));
            } else if (J::str(row.value(u"VIPNAME"_s)) == kNewcomer) {
                g.newcomerQty = J::dbl(row.value(u"DETAILQTY"_s));
            }
        // The kind labelled 散客 is the guests'; the other branch takes the members' quantity, by
        // assignment and not by adding up.
        for (const JsonMap& kind : J::mapList(data.value(u"GrossProfit"_s)))
            if (J::str(kind.value(u"VIPTYPE"_s)) == u"散客"_s) {
                g.kindMoney = J::dbl(kind.value(u"SALEMONEY"_s));
                g.kindQty = J::dbl(kind.value(u"DETAILQTY"_s));
                g.bills = J::integer(kind.value(u"BILLCOUNT"_s));
            } else {
                g.memberQty = J::dbl(kind.value(u"DETAILQTY"_s));
            }
        // In these slices AMOUNT holds the label and PAYMONEY the money.
        for (const JsonMap& slice : J::mapList(data.value(u"AmountPercent"_s)))
            if (J::str(slice.value(u"AMOUNT"_s)) == u"散客消费"_s)
                g.share = J::dbl(slice.value(u"PAYMONEY"_s));
        return g;
    }

    // Returns the goods' row of today's sales analysis, or an empty map if the goods are not
    // within the pages reportRows reads.
    static JsonMap soldInAnalysis(const QString& goodsId)
    {
        for (const JsonMap& row : reportRows(u"21002070701_v3"_s, {{u"GoodCode"_s, u""_s}}, u"Shops"_s))
            if (J::str(row.value(u"GOODSID"_s)) == goodsId)
                return row;
        return {};
    }

    // Looks for the same goods on the dashboard's detail pages, whose keys are written
    // differently: GoodsID, Quantity and Amount here, against GOODSID, DETAILQTY and SALEMONEY in
    // the analysis.
    static JsonMap soldOnDashboard(const QString& goodsId)
    {
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        for (qint64 page = 1; page <= 5; ++page) {
            const JsonMap result = J::map(J::map(awaitTask(Api::call(u"210020730_10"_s,
                                                                     JsonMap{{u"ShopID"_s, kShop},
                                                                             {u"BeginDate"_s, today},
                                                                             {u"EndDate"_s, today},
                                                                             {u"Page"_s, page},
                                                                             {u"Sections"_s, u"details"_s}})))
                                              .value(u"Result"_s));
            for (const JsonMap& row : J::mapList(result.value(u"Rows"_s)))
                if (J::str(row.value(u"GoodsID"_s)) == goodsId)
                    return row;
        }
        return {};
    }

    // The dashboard's member reports of today: each metric and group, today's trend point and the
    // newcomer's row.
    struct MemberReport
    {
        // Metrics and groups share this map, so a group whose code equals a metric's key would
        // replace it.
        QMap<QString, double> figures;
        // Empty when the trend has no point for today. That is not the same as a point with the
        // value 0.
        std::optional<double> today;
        // Empty until the details list the newcomer.
        std::optional<MemberReportRow> newcomer;
    };
    static QMap<QString, MemberReport> memberReports()
    {
        QMap<QString, MemberReport> out;
        const QDateTime now = QDateTime::currentDateTime();
        for (const MemberReportKind kind : MemberReportKinds::all()) {
            // The entry is created here and filled through the reference; nothing else is added to
            // the map before the next kind.
            MemberReport& report = out[MemberReportKinds::name(kind)];
            const MemberReportData charts = awaitTask(
                MemberReportRepository::load(now, now, kind, 1, MemberReportKinds::chartSections(kind), kShop));
            for (const auto& [key, value] : charts.metrics())
                report.figures[key] = J::dbl(value);
            for (const MemberReportGroup& g : charts.groups())
                report.figures[g.code] = double(g.count);
            for (const MemberReportPoint& p : charts.trend())
                if (p.date == QDate::currentDate())
                    report.today = p.value;
            // The charts come in one request, the rows page by page in further ones, as the
            // newcomer may stand on any page.
            for (int page = 1;; ++page) {
                const MemberReportData details =
                    awaitTask(MemberReportRepository::load(now, now, kind, page, {u"details"_s}, kShop));
                for (const MemberReportRow& row : details.rows())
                    if (row.memberName == kNewcomer)
                        report.newcomer = row;
                // With 45 rows the loop ends after page 3, since 40 is below 45 and 60 is not. A
                // missing total counts as 0 and ends it after the first page.
                if (page * 20 >= details.total().value_or(0))
                    break;
            }
        }
        return out;
    }

    // Every summary of the day: the dashboard, the shop home, the overview and the balance report.
    static QList<std::pair<const char*, Figures>> summaries()
    {
        const JsonMap home = J::map(awaitTask(Api::call(ShopRequests::kTodayCode, dayParams())));
        // The gain leaves out what members bought and counts their top-ups instead: sales - member
        // sales + top-ups - expenses. The day booked below moves it by 40 - 3.5 + 3100 - 12.34 =
        // 3124.16.
        EXPECT_NEAR(J::dbl(home.value(u"GainMoney"_s)),
                    J::dbl(home.value(u"SaleMoney"_s)) - J::dbl(home.value(u"SaleVipMoney"_s))
                        + J::dbl(home.value(u"AddMoney"_s)) - J::dbl(home.value(u"ExpMoney"_s)),
                    0.001);
        // The dashboard must stay first: the test takes the entry at index 0 as the measure for
        // the others. The names only label failures.
        return {{"dashboard", dashboard()},
                {"shop home", fromMap(home, u"ExpMoney"_s)},
                {"business overview",
                 fromMap(J::map(awaitTask(Api::call(u"21002070901_v1"_s, dayParams()))), u"OutMoney"_s)},
                {"shop balance", fromMap(J::map(awaitTask(Api::call(u"21002071201"_s, dayParams()))), u"ExpMoney"_s)}};
    }
};

} // namespace

// Takes all readings first, then books the day, then reads again. Every booked amount is chosen so
// that the wrong inclusion of a bill shows in a sum: the voided 9.99, the gift of 300 or the
// points exchange would each break an expected difference.
TEST_F(DemoSummariesTest, ADaysBillsMoveEverySummaryByWhatWasDone)
{
    const auto before = summaries();
    const JsonMap colaBefore = soldInAnalysis(kCola);
    const JsonMap colaCardBefore = soldOnDashboard(kCola);

    // Cola 2 × 3.00 to a walk-in customer, with no salesperson.
    const Guests guestsBefore = guestsInAnalysis();
    // These readings too must come before the first booking; one taken later would already hold
    // part of the day and make its difference too small.
    const JsonMap balancesBefore = balanceInquiry(u""_s);
    const JsonMap usesBefore = serviceUsage();
    const JsonMap adjustmentsBefore = reportData(u"21002071101_v2"_s, {{u"VipCode"_s, u""_s}}, u"Shops"_s);
    const JsonMap giftsBefore = reportData(u"21002070401_v2"_s, {{u"VipCode"_s, u""_s}}, u"Shops"_s);
    const QMap<QString, MemberReport> reportsBefore = memberReports();

    // No member and no commission are given, so this is a guest's sale that must not appear in
    // anyone's performance. The money of 6 equals the line, 2 × 3.00.
    const QString goodsSale = call(u"210020502_v4"_s,
                                   JsonMap{{u"ShopId"_s, kShop},
                                           {u"Money"_s, 6},
                                           {u"DiscountMoney"_s, 0},
                                           {u"PaytypeId"_s, u"1"_s},
                                           {u"goodsdetail"_s, goodsLine(kCola, 2, 3)}});
    // A quick sale whose commission goes to 李娜.
    const QString staffed =
        call(u"210020501_v3"_s,
             JsonMap{{u"ShopId"_s, kShop},
                     {u"Money"_s, 30.5},
                     {u"PaytypeId"_s, u"1"_s},
                     {u"commissionList"_s, u"[{\"EmpID\":\"E02\",\"CalcValue\":5,\"Money\":30.5}]"_s}});
    // Read just before the top-up, because the points record shows the points the member had when
    // the change was made.
    const qint64 pointsBefore = memberPoints(u"9001V003"_s);
    // 3000 is paid and 300 given on top. The balance grows by 3300, while the takings may only
    // grow by 3000.
    const QString topUp = call(u"210020111_v2"_s,
                               JsonMap{{u"ID"_s, u"9001V003"_s},
                                       {u"AddMoney"_s, 3000},
                                       {u"GiftMoney"_s, 300},
                                       {u"ShopId"_s, kShop},
                                       {u"PayTypeID"_s, u"1"_s}});
    const QString voided =
        call(u"210020501_v3"_s, JsonMap{{u"ShopId"_s, kShop}, {u"Money"_s, 9.99}, {u"PaytypeId"_s, u"1"_s}});
    // A new member joins.
    awaitTask(Api::call(
        u"210020102"_s,
        JsonMap{
            {u"Code"_s, u"V9901"_s}, {u"Name"_s, kNewcomer}, {u"PhoneNo"_s, u"13900009901"_s}, {u"ShopID"_s, kShop}}));
    // It tops up 100 and buys a Sprite for cash: its first purchase.
    const QString newcomer =
        J::str(J::mapList(J::map(balanceInquiry(u"V9901"_s).value(u"PageData"_s)).value(u"DataArr"_s))
                   .value(0)
                   .value(u"ID"_s));
    // The id was looked up by the new member's code through the balance inquiry. The top-up and
    // the sale below need it.
    ASSERT_FALSE(newcomer.isEmpty());
    // A second top-up without a gift: the paid sums are now 3000 + 100 = 3100.
    ASSERT_FALSE(call(u"210020111_v2"_s,
                      JsonMap{{u"ID"_s, newcomer},
                              {u"AddMoney"_s, 100},
                              {u"GiftMoney"_s, 0},
                              {u"ShopId"_s, kShop},
                              {u"PayTypeID"_s, u"1"_s}})
                     .isEmpty());
    // Paid with pay type 1 like the other sales and not from the balance, so the 100 just topped
    // up stays whole.
    ASSERT_FALSE(call(u"210020505_v5"_s,
                      JsonMap{{u"ShopId"_s, kShop},
                              {u"VipId"_s, newcomer},
                              {u"Money"_s, 3.5},
                              {u"DiscountMoney"_s, 0},
                              {u"PaytypeId"_s, u"1"_s},
                              {u"goodsdetail"_s, goodsLine(kSprite, 1, 3.5)}})
                     .isEmpty());
    // Checked before the void below, which needs the id of the sale to be voided.
    ASSERT_FALSE(goodsSale.isEmpty() || staffed.isEmpty() || topUp.isEmpty() || voided.isEmpty());
    // The sale was booked in full and is withdrawn only now, so the reports must have dropped a
    // bill that once counted.
    awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, voided}}));
    awaitTask(Api::call(u"210020810"_s,
                        JsonMap{{u"ShopId"_s, kShop},
                                {u"ItemId"_s, u"4"_s},
                                {u"PayTypeId"_s, u"1"_s},
                                {u"EmpId"_s, u"E02"_s},
                                {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()},
                                {u"Money"_s, 12.34}}));

    // 张晓明 takes two bottles of water for 100 points: points, not takings.
    const QString exchange = call(u"210020515_v1"_s,
                                  JsonMap{{u"ShopId"_s, kShop},
                                          {u"VipId"_s, u"9001V001"_s},
                                          {u"Remark"_s, QString()},
                                          {u"goodsdetail"_s, u"[{\"GoodsId\":\"9001G004\",\"Qty\":2}]"_s},
                                          {u"IsSms"_s, false},
                                          {u"PayIntegral"_s, 100}});
    ASSERT_FALSE(exchange.isEmpty());
    // 吴敏 uses two visits of her ten of 洗剪吹 (38.00 a visit) at the salon.
    const QString used = call(u"210020507_v1"_s,
                              JsonMap{{u"ShopId"_s, kSalon},
                                      {u"VipId"_s, u"9002V001"_s},
                                      {u"Remark"_s, u""_s},
                                      {u"commissionList"_s, u"[]"_s},
                                      {u"IsSms"_s, false},
                                      {u"Qty"_s, 2},
                                      {u"GoodsId"_s, u"9002S01"_s}});
    ASSERT_FALSE(used.isEmpty());
    // 50.50 of the top-up taken back off the balance by hand.
    const double toppedUp = J::dbl(member(u"9001V003"_s).value(u"MONEY"_s));
    // A negative amount lowers the balance. toppedUp was read between the top-up and this call, so
    // it is the balance that the adjustment report must show as the old one.
    awaitTask(Api::call(u"210020120"_s,
                        JsonMap{{u"ShopId"_s, kShop},
                                {u"VipId"_s, u"9001V003"_s},
                                {u"Money"_s, -50.5},
                                {u"Remark"_s, u"多充退回"_s},
                                {u"IsSms"_s, 0}}));

    const auto after = summaries();
    // The two lists are walked by one index, so their lengths must agree first.
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].first);
        const Figures& b = before[i].second;
        const Figures& a = after[i].second;
        // 6 + 30.5 + 3.5 = 40. With the voided sale it would be 49.99.
        EXPECT_NEAR(a.sale - b.sale, 40, 0.001) << "the three sales count, the voided one does not";
        // 3000 + 100 = 3100. The gift of 300 would make it 3400.
        EXPECT_NEAR(a.add - b.add, 3100, 0.001) << "what the members paid, not the gift";
        EXPECT_NEAR(a.expense - b.expense, 12.34, 0.001);
        EXPECT_NEAR(a.saleVip - b.saleVip, 3.5, 0.001) << "only the newcomer's sale is a member's";
        // Compared only where both readings carry the count; the summaries without it are passed
        // over.
        if (a.registered && b.registered) {
            EXPECT_EQ(*a.registered - *b.registered, 1) << "the new member";
        }
        // Every summary tells the same figures.
        EXPECT_DOUBLE_EQ(a.sale, after[0].second.sale);
        EXPECT_DOUBLE_EQ(a.add, after[0].second.add);
        EXPECT_DOUBLE_EQ(a.expense, after[0].second.expense);
        EXPECT_DOUBLE_EQ(a.saleVip, after[0].second.saleVip);
    }

    // The details name what was sold, to whom the commission went, and the points the top-up gave.
    const JsonMap cola = soldInAnalysis(kCola);
    // Only the goods sale contains cola, so the analysis and the dashboard must both move by 2
    // pieces and 6.00.
    EXPECT_DOUBLE_EQ(J::dbl(cola.value(u"DETAILQTY"_s)) - J::dbl(colaBefore.value(u"DETAILQTY"_s)), 2);
    EXPECT_NEAR(J::dbl(cola.value(u"SALEMONEY"_s)) - J::dbl(colaBefore.value(u"SALEMONEY"_s)), 6, 0.001);
    EXPECT_TRUE(listsBill(u"21002070702_v2"_s, {{u"Goodsid"_s, kCola}}, u"Shops"_s, goodsSale));
    const JsonMap colaCard = soldOnDashboard(kCola);
    EXPECT_DOUBLE_EQ(J::dbl(colaCard.value(u"Quantity"_s)) - J::dbl(colaCardBefore.value(u"Quantity"_s)), 2);
    EXPECT_NEAR(J::dbl(colaCard.value(u"Amount"_s)) - J::dbl(colaCardBefore.value(u"Amount"_s)), 6, 0.001);

    // Filtered by the employee who got the commission, the performance report must list the quick
    // sale.
    EXPECT_TRUE(listsBill(u"21002070802_v4"_s, {{u"SaleEmpID"_s, u"E02"_s}}, u"ShopID"_s, staffed));
    EXPECT_FALSE(listsBill(u"21002070802_v4"_s, {{u"SaleEmpID"_s, u""_s}}, u"ShopID"_s, goodsSale))
        << "a sale without staff is nobody's performance";

    // The registrations list the new member among today's.
    bool joined = false;
    for (const JsonMap& row : reportRows(u"210020710_01_v1"_s, {}, u"Shops"_s))
        joined = joined || J::str(row.value(u"CAPTION"_s)) == kNewcomer;
    EXPECT_TRUE(joined);

    // The bill lists: the checkout of goods sales, the voided bills and the recharges.
    const JsonMap checkout =
        rowOf(u"21002070201_v4"_s, {{u"SaleTypes"_s, 1}, {u"isBack"_s, u"false"_s}}, u"ShopID"_s, goodsSale);
    EXPECT_DOUBLE_EQ(J::dbl(checkout.value(u"PAYMONEY"_s)), 6);
    // The voided sale has to move from one list to the other: present among the voided bills,
    // absent from the checkout.
    EXPECT_TRUE(listsBill(u"210020714"_s, {{u"BillType"_s, 0}}, u"Shops"_s, voided));
    EXPECT_FALSE(listsBill(u"21002070201_v4"_s, {{u"SaleTypes"_s, 0}, {u"isBack"_s, u"false"_s}}, u"ShopID"_s, voided))
        << "a voided sale leaves the checkout";
    // ADDMONEY is the paid part alone, without the gift of 300.
    EXPECT_DOUBLE_EQ(J::dbl(rowOf(u"21002070101_v2"_s, {}, u"Shops"_s, topUp).value(u"ADDMONEY"_s)), 3000);

    const JsonMap points = rowOf(u"21002070301_v2"_s, {{u"BillType"_s, u""_s}}, u"Shops"_s, topUp);
    EXPECT_EQ(J::integer(points.value(u"GETINTEGRAL"_s)), 200) << "the gift rule's points";
    // CURRINTEGRAL stands for the points before the change, so the 200 just earned are not in it.
    EXPECT_EQ(J::integer(points.value(u"CURRINTEGRAL"_s)), pointsBefore) << "the member's points before";
    EXPECT_EQ(J::str(points.value(u"EXCHANGETYPENAME"_s)), u"会员充值"_s) << "a stored-value top-up, not a card's";

    // The balance inquiry holds the top-up and the gift on the member's balance, less what was taken back.
    const JsonMap balances = balanceInquiry(u""_s);
    // 3000 + 300 + 100 - 50.5 = 3349.5. The newcomer's purchase takes nothing off, as it was not
    // paid from the balance.
    EXPECT_NEAR(J::dbl(balances.value(u"TotalMoney"_s)) - J::dbl(balancesBefore.value(u"TotalMoney"_s)), 3349.5, 0.001);
    const JsonMap topped = member(u"9001V003"_s);
    // Without this flag the loop would pass silently if the member were not among the rows.
    bool listed = false;
    for (const JsonMap& row :
         J::mapList(J::map(balanceInquiry(J::str(topped.value(u"CODE"_s))).value(u"PageData"_s)).value(u"DataArr"_s)))
        if (J::str(row.value(u"ID"_s)) == u"9001V003"_s) {
            listed = true;
            EXPECT_DOUBLE_EQ(J::dbl(row.value(u"MONEY"_s)), J::dbl(topped.value(u"MONEY"_s)));
        }
    EXPECT_TRUE(listed) << "the topped-up member is found by the code";

    // The member analysis gives both walk-in sales to the guests, the voided one not.
    const Guests guests = guestsInAnalysis();
    // The guests' part of the sales is 6 + 30.5 = 36.5, the 40 of the summaries less the
    // newcomer's 3.5.
    EXPECT_NEAR(guests.rowMoney - guestsBefore.rowMoney, 36.5, 0.001);
    EXPECT_NEAR(guests.kindMoney - guestsBefore.kindMoney, 36.5, 0.001);
    EXPECT_NEAR(guests.share - guestsBefore.share, 36.5, 0.001);
    EXPECT_EQ(guests.bills - guestsBefore.bills, 2);
    // The quantities are the goods lines': cola 2 for the guests (the quick sale names no goods),
    // the Sprite for the newcomer.
    EXPECT_DOUBLE_EQ(guests.rowQty - guestsBefore.rowQty, 2);
    EXPECT_DOUBLE_EQ(guests.kindQty - guestsBefore.kindQty, 2);
    // Only the Sprite. The two bottles given for points are not sold goods; counted, they would
    // make it 3.
    EXPECT_DOUBLE_EQ(guests.memberQty - guestsBefore.memberQty, 1);
    // No difference is needed here: the newcomer did not exist before, so the quantity is the
    // day's own.
    EXPECT_DOUBLE_EQ(guests.newcomerQty, 1);

    // The gift redemption names what the exchange gave and the points it took.
    const JsonMap gifts = reportData(u"21002070401_v2"_s, {{u"VipCode"_s, u""_s}}, u"Shops"_s);
    // One exchange of 100 points for two bottles: the points go up by 100 and the bills by 1,
    // whatever the quantity.
    EXPECT_EQ(J::integer(gifts.value(u"totalintegral"_s)) - J::integer(giftsBefore.value(u"totalintegral"_s)), 100);
    EXPECT_EQ(J::integer(gifts.value(u"billcount"_s)) - J::integer(giftsBefore.value(u"billcount"_s)), 1);
    const JsonMap gift = rowOf(u"21002070401_v2"_s, {{u"VipCode"_s, u""_s}}, u"Shops"_s, exchange);
    EXPECT_EQ(J::str(gift.value(u"GOODSNAME"_s)), u"农夫山泉 550ml"_s);
    EXPECT_DOUBLE_EQ(J::dbl(gift.value(u"QTY"_s)), 2);
    EXPECT_EQ(J::integer(gift.value(u"PAYINTEGRAL"_s)), 100);

    // The service use: its visits and their worth at the card's price, and the visits left.
    const JsonMap uses = serviceUsage();
    EXPECT_EQ(J::integer(uses.value(u"totalCount"_s)) - J::integer(usesBefore.value(u"totalCount"_s)), 2);
    // Two visits at the card's price: 2 × 38 = 76.
    EXPECT_NEAR(J::dbl(uses.value(u"totalMoney"_s)) - J::dbl(usesBefore.value(u"totalMoney"_s)), 76, 0.001);
    EXPECT_EQ(J::integer(uses.value(u"billcount"_s)) - J::integer(usesBefore.value(u"billcount"_s)), 1);
    // Picked out by its bill id from the first page. If it is not there, the map stays empty and
    // the checks of its fields fail.
    JsonMap use;
    for (const JsonMap& row : J::mapList(J::map(uses.value(u"PageData"_s)).value(u"DataArr"_s)))
        if (J::str(row.value(u"BILLID"_s)) == used)
            use = row;
    EXPECT_EQ(J::str(use.value(u"GOODSNAME"_s)), u"洗剪吹"_s);
    EXPECT_EQ(J::integer(use.value(u"PAYCOUNT"_s)), 2);
    EXPECT_DOUBLE_EQ(J::dbl(use.value(u"CALCPRICE"_s)), 38);
    EXPECT_DOUBLE_EQ(J::dbl(use.value(u"PAYMONEY"_s)), 76);
    // Ten visits less the two used leave 8, worth 8 × 38 = 304 in the check below.
    EXPECT_EQ(J::integer(use.value(u"CURRCOUNT"_s)), 8);
    EXPECT_DOUBLE_EQ(J::dbl(use.value(u"CURRMONEY"_s)), 8 * 38);

    // The balance adjustments list the change by hand first, with the balance before and after it.
    const JsonMap adjustments = reportData(u"21002071101_v2"_s, {{u"VipCode"_s, u""_s}}, u"Shops"_s);
    EXPECT_EQ(J::integer(adjustments.value(u"billcount"_s)) - J::integer(adjustmentsBefore.value(u"billcount"_s)), 1);
    // The latest adjustment comes first, so the first row must be the one just made, although the
    // seeded ones of today are listed with it.
    const JsonMap adjusted = J::mapList(J::map(adjustments.value(u"PageData"_s)).value(u"DataArr"_s)).value(0);
    EXPECT_EQ(J::str(adjusted.value(u"VIPCODE"_s)), J::str(topped.value(u"CODE"_s)));
    EXPECT_DOUBLE_EQ(J::dbl(adjusted.value(u"OLDMONEY"_s)), toppedUp);
    EXPECT_DOUBLE_EQ(J::dbl(adjusted.value(u"MONEY"_s)), -50.5);
    // The three figures form a chain: old balance + change = new balance, and the change keeps its
    // minus sign.
    EXPECT_DOUBLE_EQ(J::dbl(adjusted.value(u"NOWMONEY"_s)), toppedUp - 50.5);
    EXPECT_EQ(J::str(adjusted.value(u"REMARK"_s)), u"多充退回"_s);
    EXPECT_FALSE(adjusted.contains(u"AT"_s)) << "the demo's own keys stay home";

    // The member reports count the newcomer's first purchase; top-ups, the points exchange and
    // walk-in sales are no member's purchases.
    const QMap<QString, MemberReport> reports = memberReports();
    // What each figure moves by; every other count stays. Shares and averages follow from them, and
    // who is high value depends on how many spent.
    const struct
    {
        // Must equal the name that MemberReportKinds gives, since the reports are looked up by it.
        const char* kind;
        // Only the figures that move are named; one that is missing here is expected to move by 0.
        QMap<QString, double> moved;
        // Empty where today's trend point is not compared. A 0, as for loyalty, still demands that
        // the point exists and does not move.
        std::optional<double> today;
        // Figures left out of the comparison because they depend on the seeded members as well.
        QStringList derived;
    } cases[] = {
        {"registration", {{u"registered"_s, 1}, {u"converted"_s, 1}}, 1, {u"conversionRate"_s}},
        {"visits", {{u"members"_s, 1}, {u"visitDays"_s, 1}, {u"once"_s, 1}}, 1, {u"avgVisitDays"_s}},
        {"spending",
         {{u"members"_s, 1}, {u"amount"_s, 3.5}, {u"orders"_s, 1}, {u"positive"_s, 1}},
         3.5,
         {u"avgAmount"_s}},
        {"loyalty", {{u"members"_s, 1}, {u"once"_s, 1}}, 0, {u"repeatRate"_s}},
        {"value", {{u"members"_s, 1}}, std::nullopt, {u"highValueMembers"_s, u"amount"_s, u"highValue"_s, u"others"_s}},
        {"churn", {{u"members"_s, 1}, {u"within30"_s, 1}}, std::nullopt, {u"atRiskRate"_s}},
    };
    // Keeps the table complete: a further kind of report fails here until it has a case.
    ASSERT_EQ(reports.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // An unknown name gives an empty report, which the assertion on the figures below catches.
        const MemberReport& b = reportsBefore.value(QString::fromLatin1(c.kind));
        const MemberReport& a = reports.value(QString::fromLatin1(c.kind));
        ASSERT_FALSE(a.figures.isEmpty());
        // Walks through everything the report gives after the day. A figure absent before counts
        // as 0, so a group that first appears with the newcomer must rise to exactly the expected
        // 1.
        for (auto it = a.figures.cbegin(); it != a.figures.cend(); ++it)
            if (!c.derived.contains(it.key())) {
                EXPECT_NEAR(it.value() - b.figures.value(it.key()), c.moved.value(it.key()), 0.001)
                    << it.key().toStdString();
            }
        // For spending, today's point rises by the 3.5 of the Sprite and not by the top-up of 100.
        if (c.today) {
            ASSERT_TRUE(a.today && b.today) << "today is a point of the trend";
            EXPECT_NEAR(*a.today - *b.today, *c.today, 0.001);
        }
        // The newcomer must be unknown before and listed after in each report. The second check is
        // fatal because the lines below read through the optional.
        EXPECT_FALSE(b.newcomer);
        ASSERT_TRUE(a.newcomer);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        EXPECT_EQ(a.newcomer->registeredDate, today);
        EXPECT_EQ(a.newcomer->lastVisitDate, today);
        // One day, one order and no day since the last visit: the top-up and the sale fall on the
        // same day, and the top-up is no order.
        EXPECT_EQ(a.newcomer->visitDays, 1);
        EXPECT_EQ(a.newcomer->orderCount, 1);
        EXPECT_DOUBLE_EQ(a.newcomer->amount, 3.5) << "the sale, not the top-up";
        EXPECT_EQ(a.newcomer->daysSinceLastVisit, 0);
    }
}

TEST_F(DemoSummariesTest, AnAdjustmentByHandShowsFirstInItsReportAndOnTheMember)
{
    // 吴敏 at the salon: her balance, her points, a count card's uses and a time card's end.
    const JsonMap before = member(u"9002V001"_s);
    // Both figures are read before any case runs, as the expected rows below are worked out from
    // them. The balance case does not touch the points, so the later points case may still use
    // this reading.
    const double money = J::dbl(before.value(u"MONEY"_s));
    const qint64 points = J::integer(before.value(u"INTEGRAL"_s));
    // Midnight in local time, in milliseconds, two months ahead. The same value is sent and
    // expected back.
    const qint64 until = QDate::currentDate().addMonths(2).startOfDay().toMSecsSinceEpoch();
    // The end of the seeded month card, which the time report must give as the old date.
    const qint64 monthCardEnd = QDate(2026, 12, 31).startOfDay().toMSecsSinceEpoch();
    const struct
    {
        const char* what;
        QString code;
        JsonMap params;
        QString report;
        // What the first row of the report must hold. For the count card that is 5 uses + 3 = 8,
        // with the price going from 88 to 80.
        JsonMap row;
        std::optional<bool> history; // the member's balance (true) or points record that shows it
    } cases[] = {
        {"balance",
         u"210020120"_s,
         {{u"Money"_s, 20}},
         u"21002071101_v2"_s,
         {{u"OLDMONEY"_s, money}, {u"MONEY"_s, 20}, {u"NOWMONEY"_s, money + 20}},
         true},
        {"points",
         u"210020121"_s,
         {{u"Integral"_s, 30}},
         u"21002071102_v2"_s,
         {{u"OLDINTEGRAL"_s, points}, {u"INTEGRAL"_s, 30}, {u"NOWINTEGRAL"_s, points + 30}},
         false},
        {"count",
         u"210020122_v1"_s,
         {{u"GoodsId"_s, u"9002S02"_s}, {u"Qty"_s, 3}, {u"Price"_s, 80}},
         u"21002071103"_s,
         {{u"OLDCOUNT"_s, 5},
          {u"COUNT"_s, 3},
          {u"NOWCOUNT"_s, 8},
          {u"OLDPRICE"_s, 88},
          {u"PRICE"_s, 80},
          {u"SM"_s, u"头皮护理"_s}},
         std::nullopt},
        {"time",
         u"210020123"_s,
         {{u"GoodsId"_s, u"9002S03"_s}, {u"EndDate"_s, until}},
         u"21002071104"_s,
         {{u"OLDINVALIDDATE"_s, monthCardEnd}, {u"INVALIDDATE"_s, until}, {u"SM"_s, u"月卡护发"_s}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each report is counted just before its own adjustment, so the cases do not disturb one
        // another.
        const JsonMap reportBefore = reportData(c.report, {{u"VipCode"_s, u""_s}}, u"Shops"_s, kSalon);
        // The fields common to all four adjustments are added to a copy, so the table of cases
        // stays as written.
        JsonMap params = c.params.deepCopy();
        params.insert(u"ShopId"_s, kSalon);
        params.insert(u"VipId"_s, u"9002V001"_s);
        params.insert(u"Remark"_s, u"店长补录"_s);
        params.insert(u"IsSms"_s, 0);
        awaitTask(Api::call(c.code, params));

        const JsonMap report = reportData(c.report, {{u"VipCode"_s, u""_s}}, u"Shops"_s, kSalon);
        EXPECT_EQ(J::integer(report.value(u"billcount"_s)) - J::integer(reportBefore.value(u"billcount"_s)), 1);
        // The newest comes first, so the adjustment just made must head the page.
        const JsonMap row = J::mapList(J::map(report.value(u"PageData"_s)).value(u"DataArr"_s)).value(0);
        EXPECT_EQ(J::str(row.value(u"VIPNAME"_s)), u"吴敏"_s);
        EXPECT_EQ(J::str(row.value(u"REMARK"_s)), u"店长补录"_s);
        EXPECT_FALSE(J::str(row.value(u"SHOPNAME"_s)).isEmpty());
        // Texts are compared as strings and everything else as a double, which also holds the
        // milliseconds of a date exactly.
        for (const auto& [key, value] : c.row)
            if (value.isString())
                EXPECT_EQ(J::str(row.value(key)), J::str(value)) << key.toStdString();
            else
                EXPECT_DOUBLE_EQ(J::dbl(row.value(key)), J::dbl(value)) << key.toStdString();
        EXPECT_FALSE(row.contains(u"AT"_s) || row.contains(u"SHOPID"_s)) << "the books' own keys stay home";

        // Only the balance and the points have a history to compare; the two card cases end here.
        if (!c.history)
            continue;
        // The member's record lists it on top, and the row below it ends where the change began: the
        // balance history shows the balance after each change, the points history the points before.
        const QList<JsonMap> history =
            PageData::from(
                awaitTask(Api::call(
                    u"210020152_v1"_s,
                    JsonMap{{u"VipID"_s, u"9002V001"_s}, {u"Type"_s, *c.history ? u"1"_s : u"0"_s}, {u"PN"_s, 1}})))
                .DataArr();
        // The second row is needed as well, to show where the change began.
        ASSERT_GE(history.size(), 2);
        // The name of the changed figure in the report. With OLD or NOW in front it also gives the
        // fields before and after, such as OLDMONEY.
        const QString key = *c.history ? u"MONEY"_s : u"INTEGRAL"_s;
        const QString now = *c.history ? u"CURRMONEY"_s : u"CURRINTEGRAL"_s;
        // The change itself is called MONEY in the balance history but GETINTEGRAL in the points
        // history.
        const QString moved = *c.history ? u"MONEY"_s : u"GETINTEGRAL"_s;
        EXPECT_EQ(J::str(history.at(0).value(u"CAPTION"_s)), *c.history ? u"余额调整"_s : u"积分调整"_s);
        EXPECT_DOUBLE_EQ(J::dbl(history.at(0).value(moved)), J::dbl(c.row.value(key)));
        const double old = J::dbl(c.row.value(u"OLD"_s + key));
        if (*c.history) {
            // With a balance of 100 and a change of 20 the top row shows 120 and the row below it
            // 100.
            EXPECT_DOUBLE_EQ(J::dbl(history.at(0).value(now)), J::dbl(c.row.value(u"NOW"_s + key)));
            EXPECT_DOUBLE_EQ(J::dbl(history.at(1).value(now)), old);
        } else {
            EXPECT_DOUBLE_EQ(J::dbl(history.at(0).value(now)), old);
            // With 100 points and a change of 30 the top row shows 100. The row below shows its
            // own start, for example 80, and its change of 20 must lead to the 100.
            EXPECT_DOUBLE_EQ(J::dbl(history.at(1).value(now)) + J::dbl(history.at(1).value(moved)), old);
        }
    }
    // The cards hold what the adjustments left.
    for (const JsonMap& card : J::mapList(member(u"9002V001"_s).value(u"calcServicList"_s)))
        if (J::str(card.value(u"GOODSID"_s)) == u"9002S02"_s) {
            // The 5 uses the card held before and the 3 added.
            EXPECT_EQ(J::integer(card.value(u"CALCCOUNT"_s)), 8);
        }
}

// The seeded adjustments by hand are the members' too: each of today's is in its member's record
// with the same change, and the figures the report gives before and after it are the record's.
TEST_F(DemoSummariesTest, TheSeededAdjustmentsAreInTheMembersRecords)
{
    const struct
    {
        const char* what;
        QString report;
        // The field of the change in the report; the old and the new figure have the same name
        // with OLD or NOW in front.
        QString key;
        // Chooses the kind of history to ask for and the names of its fields.
        bool balance;
    } cases[] = {{"balance", u"21002071101_v2"_s, u"MONEY"_s, true},
                 {"points", u"21002071102_v2"_s, u"INTEGRAL"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<JsonMap> rows = J::mapList(
            J::map(reportData(c.report, {{u"VipCode"_s, u""_s}}, u"Shops"_s).value(u"PageData"_s)).value(u"DataArr"_s));
        ASSERT_FALSE(rows.isEmpty()) << "the month's adjustments begin today";
        // Counts the rows that were really followed into a record, as those of other shops are
        // skipped.
        int checked = 0;
        for (const JsonMap& row : rows) {
            const QString code = J::str(row.value(u"VIPCODE"_s));
            SCOPED_TRACE(code.toStdString());
            const double change = J::dbl(row.value(c.key));
            EXPECT_NEAR(J::dbl(row.value(u"NOW"_s + c.key)) - J::dbl(row.value(u"OLD"_s + c.key)), change, 0.001);
            // The report names a member by code, while the history needs the id. The inquiry
            // serves as the bridge, and the code is compared in full, in case it lists other
            // members too.
            QString id;
            for (const JsonMap& m : J::mapList(J::map(balanceInquiry(code).value(u"PageData"_s)).value(u"DataArr"_s)))
                if (J::str(m.value(u"CODE"_s)) == code)
                    id = J::str(m.value(u"ID"_s));
            if (id.isEmpty()) // a member of the other shop
                continue;
            bool found = false;
            for (const JsonMap& h :
                 PageData::from(awaitTask(Api::call(
                                    u"210020152_v1"_s,
                                    JsonMap{{u"VipID"_s, id}, {u"Type"_s, c.balance ? u"1"_s : u"0"_s}, {u"PN"_s, 1}})))
                     .DataArr()) {
                // The two sides share no bill id here, so a record is recognised by its date text.
                if (J::str(h.value(u"DATESTR"_s)) != J::str(row.value(u"DATESTR"_s)))
                    continue;
                found = true;
                EXPECT_DOUBLE_EQ(J::dbl(h.value(c.balance ? u"MONEY"_s : u"GETINTEGRAL"_s)), change);
                // The histories differ: the balance record shows the figure after the change, the
                // points record the one before it. Each is compared with the matching side of the
                // report.
                if (c.balance)
                    EXPECT_DOUBLE_EQ(J::dbl(h.value(u"CURRMONEY"_s)), J::dbl(row.value(u"NOWMONEY"_s)));
                else
                    EXPECT_DOUBLE_EQ(J::dbl(h.value(u"CURRINTEGRAL"_s)), J::dbl(row.value(u"OLDINTEGRAL"_s)));
            }
            EXPECT_TRUE(found) << "the adjustment is in the member's record";
            ++checked;
        }
        EXPECT_GT(checked, 0) << "a member of the shop among them";
    }
}

// The shop home's cards open the bills their figures count: the shop's own of today, the voided
// ones marked and left out of the sum (the online shop's sale is listed apart).
TEST_F(DemoSummariesTest, TheShopHomesBillListsAddUpToItsFigures)
{
    // The figures are read once; the lists below must add up to them, and nothing is booked in
    // between.
    const JsonMap home = J::map(awaitTask(Api::call(ShopRequests::kTodayCode, dayParams())));
    const struct
    {
        const char* what;
        QString code;
        // The key of the shop home's figure that the sum of the list must reach.
        QString figure;
    } cases[] = {{"day sale", u"21002071201_01_v2"_s, u"SaleMoney"_s},
                 {"member sale", u"21002071201_02_v2"_s, u"SaleVipMoney"_s},
                 {"shop expense", u"21002071201_04_v1"_s, u"ExpMoney"_s}};
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double sum = 0;
        qint64 listed = 0;
        for (qint64 page = 1; page <= 20; ++page) {
            // The parameters are built anew for each page, and an empty page ends the reading
            // before the limit of 20.
            JsonMap p = dayParams();
            p.insert(u"PN"_s, page);
            const QList<JsonMap> rows =
                J::mapList(J::map(J::map(awaitTask(Api::call(c.code, p))).value(u"PageData"_s)).value(u"DataArr"_s));
            if (rows.isEmpty())
                break;
            for (const JsonMap& row : rows) {
                if (J::str(row.value(u"CAPTION1"_s)) == u"微商城消费"_s)
                    continue;
                // Voided bills are counted as listed, although their money is left out below.
                ++listed;
                EXPECT_TRUE(J::str(row.value(u"DATESTR"_s)).startsWith(today))
                    << J::str(row.value(u"DATESTR"_s)).toStdString();
                // CAPTION2 carries the money of the bill. A voided bill keeps its amount in the
                // list, so it must be recognised by its remark and not by a zero.
                if (J::str(row.value(u"REMARK"_s)) != u"已作废"_s)
                    sum += J::dbl(row.value(u"CAPTION2"_s));
            }
        }
        // An empty list would give a sum of 0 and agree with a figure of 0, so at least one bill
        // is required.
        EXPECT_GT(listed, 0);
        EXPECT_NEAR(sum, J::dbl(home.value(c.figure)), 0.001);
    }
}
