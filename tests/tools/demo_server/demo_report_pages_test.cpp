// The demo's report pages against its own books: a month of bills per shop, paged and filtered by
// the request's days and shops, sums that agree with the rows, and a void from the bill page that
// moves a bill from the checkout list to the voided list.

#include "demo_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Signs in as the retail company before each test and fixes one instant as the end of the periods
// range() builds, so that counts taken by different calls in a test cover the same days and can be
// compared.
class DemoReportPagesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
        now = QDateTime::currentMSecsSinceEpoch();
    }
    JsonMap call(const QString& code, JsonMap params) { return J::map(awaitTask(Api::call(code, params))); }
    // Begin and end go out as milliseconds since the epoch. The days are widened to 64 bits before
    // the multiplication, as 30 * 86,400,000 = 2,592,000,000 is more than a 32-bit int holds. With
    // 0 days both ends are the same instant, which the checkout test reads as today. The key for
    // the shops differs between reports, so the caller names it, and the default shop carries its
    // single quotes inside the value.
    JsonMap range(int days, const QString& shopKey, const QString& shops = u"'900101'"_s) const
    {
        return JsonMap{{u"BeginDate"_s, now - qint64(days) * 86'400'000}, {u"EndDate"_s, now}, {shopKey, shops}};
    }
    static JsonList rowsOf(const JsonMap& data)
    {
        return J::map(data.value(u"PageData"_s)).value(u"DataArr"_s).listValue();
    }
    // Counts the rows of the whole result over its pages, so it can be larger than
    // rowsOf(data).size(), which is one page.
    static qint64 total(const JsonMap& data)
    {
        return J::integer(J::map(data.value(u"PageData"_s)).value(u"TotalNumber"_s));
    }
    // Adds the sale type, the direction and the page to the range. isBack travels as the text true
    // or false, not as a boolean.
    JsonMap checkout(int saleType, int days, int page = 1, bool back = false)
    {
        JsonMap p{{u"SaleTypes"_s, qint64(saleType)}};
        for (const auto& [k, v] : range(days, u"ShopID"_s))
            p.insert(k, v);
        p.insert(u"isBack"_s, back ? u"true"_s : u"false"_s);
        p.insert(u"PN"_s, qint64(page));
        return call(u"21002070201_v4"_s, p);
    }
    qint64 now = 0;
};

} // namespace

TEST_F(DemoReportPagesTest, CheckoutBillsComePagedBySaleTypeAndDayWithTheirSums)
{
    qint64 month = 0;
    for (int type = 0; type < 4; ++type) {
        const JsonMap first = checkout(type, 30);
        EXPECT_EQ(J::integer(first.value(u"billcount"_s)), total(first));
        month += total(first);
        EXPECT_LE(rowsOf(first).size(), 20);
        double sum = 0;
        // The pages follow from the total: 41 bills give pages 1, 2 and 3, since 40 < 41 and 60 is
        // not, and 0 bills give no page, so the sum stays 0 and has to match totalmoney.
        for (qint64 page = 1; (page - 1) * 20 < total(first); ++page)
            for (const Json& row : rowsOf(checkout(type, 30, int(page))))
                sum += J::dbl(row.mapValue().value(u"PAYMONEY"_s));
        // The rows are added as doubles, so the comparison leaves room for rounding below half of
        // 0.01.
        EXPECT_NEAR(sum, J::dbl(first.value(u"totalmoney"_s)), 0.005) << type;
    }
    EXPECT_GE(month, 50) << "about sixty bills a shop over the month";
    EXPECT_LT(total(checkout(1, 0)), total(checkout(1, 30))) << "today holds fewer than the month";
    for (const Json& row : rowsOf(checkout(1, 30, 1, true)))
        EXPECT_LT(J::dbl(row.mapValue().value(u"PAYMONEY"_s)), 0) << "the negative bills alone";
}

TEST_F(DemoReportPagesTest, AVoidFromTheBillPageMovesTheBillToTheVoidedList)
{
    const JsonList rows = rowsOf(checkout(0, 30));
    ASSERT_FALSE(rows.isEmpty());
    const QString id = J::str(rows.at(0).mapValue().value(u"BILLID"_s));
    const JsonMap bill = J::map(call(u"210020700"_s, {{u"BillID"_s, id}}).value(u"obj"_s));
    EXPECT_EQ(J::str(bill.value(u"BILLID"_s)), id) << "report rows name bills of the books";

    JsonMap voided = range(30, u"Shops"_s);
    voided.insert(u"PN"_s, qint64(1));
    // The same map serves the calls before and after the void, so a difference between the two
    // totals comes from the void.
    JsonMap kind0{{u"BillType"_s, qint64(0)}};
    for (const auto& [k, v] : voided)
        kind0.insert(k, v);
    // Has to be counted before the void is sent, or it would already include the bill.
    const qint64 before = total(call(u"210020714"_s, kind0));
    EXPECT_GE(before, 3);
    call(u"210020534_v1"_s, {{u"BillId"_s, id}});
    // The bill headed this page before, so this is the page it has to be missing from.
    for (const Json& row : rowsOf(checkout(0, 30)))
        EXPECT_NE(J::str(row.mapValue().value(u"BILLID"_s)), id);
    const JsonMap after = call(u"210020714"_s, kind0);
    EXPECT_EQ(total(after), before + 1);
    bool listed = false;
    // The answer is page 1, so the newly voided bill must be among the first rows of the list.
    for (const Json& row : rowsOf(after))
        listed = listed || J::str(row.mapValue().value(u"BILLID"_s)) == id;
    EXPECT_TRUE(listed);
}

TEST_F(DemoReportPagesTest, ShopBalanceAddsUpAndItsPayTypesOpenTheirBills)
{
    const JsonMap data = call(u"21002071201"_s, range(30, u"ShipIDList"_s));
    const double gain = J::dbl(data.value(u"GainMoney"_s));
    // The gain is SaleMoney less SaleVipMoney, plus AddMoney, less ExpMoney: 1000 - 200 + 500 - 50
    // gives 1250.
    EXPECT_NEAR(gain,
                J::dbl(data.value(u"SaleMoney"_s)) - J::dbl(data.value(u"SaleVipMoney"_s))
                    + J::dbl(data.value(u"AddMoney"_s)) - J::dbl(data.value(u"ExpMoney"_s)),
                0.005);
    const QList<JsonMap> pays = J::mapList(data.value(u"PayList"_s));
    ASSERT_GE(pays.size(), 3);
    // The id is passed on just as the balance served it, so the pay type row itself is shown to
    // open the bills it counts in FCOUNT.
    JsonMap detail{{u"PayTypeId"_s, pays.first().value(u"PAYTYPEID"_s)}};
    for (const auto& [k, v] : range(30, u"ShipIDList"_s))
        detail.insert(k, v);
    detail.insert(u"PN"_s, qint64(1));
    const JsonMap list = call(u"21002071201_05_v2"_s, detail);
    EXPECT_EQ(total(list), J::integer(pays.first().value(u"FCOUNT"_s)));
    for (const Json& row : rowsOf(list))
        EXPECT_LE(J::integer(row.mapValue().value(u"BILLTYPE"_s)), 2) << "a kind the bill page opens";

    const JsonMap overview = call(u"21002070901_v1"_s, range(30, u"ShipIDList"_s));
    // Both reports were asked for one range and shop, so the sales figure is compared exactly,
    // without a tolerance.
    EXPECT_EQ(J::dbl(overview.value(u"SaleMoney"_s)), J::dbl(data.value(u"SaleMoney"_s)));
    EXPECT_GT(J::integer(overview.value(u"RegCount"_s)), 0);
    EXPECT_EQ(J::mapList(overview.value(u"InMoneyPayTypeList"_s)).size(), pays.size());
}

TEST_F(DemoReportPagesTest, MembersRegistrationsAndRechargesOfTheShop)
{
    const JsonMap members = call(u"21002070601_v2"_s,
                                 {{u"PN"_s, qint64(1)},
                                  {u"Shops"_s, u"900101"_s},
                                  {u"VipCode"_s, u""_s},
                                  {u"VipFlag"_s, u""_s},
                                  {u"SortType"_s, qint64(1)}});
    EXPECT_GE(total(members), 20);
    const JsonList rows = rowsOf(members);
    ASSERT_GE(rows.size(), 2);
    EXPECT_GE(J::dbl(rows.at(0).mapValue().value(u"MONEY"_s)), J::dbl(rows.at(1).mapValue().value(u"MONEY"_s)))
        << "balance ranking";
    const JsonMap one = call(u"21002070601_v2"_s,
                             {{u"PN"_s, qint64(1)},
                              {u"Shops"_s, u"900101"_s},
                              {u"VipCode"_s, u"张晓明"_s},
                              {u"VipFlag"_s, u""_s},
                              {u"SortType"_s, qint64(0)}});
    EXPECT_EQ(total(one), 1);

    const JsonList months = rowsOf(call(u"210020710_v1"_s, {{u"PN"_s, qint64(1)}, {u"Type"_s, qint64(1)}}));
    ASSERT_FALSE(months.isEmpty());
    // A monthly row is labelled yyyy-MM, seven characters; the daily rows below must parse as a
    // full date.
    EXPECT_EQ(J::str(months.at(0).mapValue().value(u"BILLDATE"_s)).size(), 7);
    const JsonList days = rowsOf(call(u"210020710_v1"_s, {{u"PN"_s, qint64(1)}, {u"Type"_s, qint64(0)}}));
    ASSERT_FALSE(days.isEmpty());
    const QDate day = QDate::fromString(J::str(days.at(0).mapValue().value(u"BILLDATE"_s)), u"yyyy-MM-dd"_s);
    // Midnight is taken in local time. It serves as both begin and end, and the answer must still
    // hold the whole day's registrations to match VIPCOUNT.
    const qint64 midnight = day.startOfDay().toMSecsSinceEpoch();
    const JsonMap drill =
        call(u"210020710_01_v1"_s, {{u"BeginDate"_s, midnight}, {u"EndDate"_s, midnight}, {u"PN"_s, qint64(1)}});
    EXPECT_EQ(total(drill), J::integer(days.at(0).mapValue().value(u"VIPCOUNT"_s)));

    JsonMap p = range(30, u"Shops"_s);
    p.insert(u"VipCode"_s, u""_s);
    p.insert(u"PN"_s, qint64(1));
    const JsonMap recharges = call(u"21002070101_v2"_s, p);
    EXPECT_GT(total(recharges), 10);
    double sum = 0;
    // SumList is read from the answer to page 1 but must cover the whole range, so it is held
    // against the rows of all pages.
    for (const JsonMap& d : J::mapList(recharges.value(u"SumList"_s)))
        sum += J::dbl(d.value(u"ADDMONEY"_s));
    double rows2 = 0;
    for (qint64 page = 1; (page - 1) * 20 < total(recharges); ++page) {
        // Replaces the page number in the same map, so the range and the shop stay those of the
        // first call.
        p.insert(u"PN"_s, page);
        for (const Json& row : rowsOf(call(u"21002070101_v2"_s, p)))
            rows2 += J::dbl(row.mapValue().value(u"ADDMONEY"_s));
    }
    EXPECT_NEAR(sum, rows2, 0.005) << "the daily sums are the rows'";
}
