// The demo's summaries against its books: after a day of a sale, a member top-up, a voided sale and
// an expense, the dashboard, the shop home, the business overview and the shop balance report
// must give the same figures to the cent, each moved by exactly what was done.

#include "demo_fixture.h"

#include "features/shop/shop_requests.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

const QString kShop = u"900101"_s;

struct Figures
{
    double sale = 0, add = 0, expense = 0, saleVip = 0;
};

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
        return J::str(J::map(awaitTask(Api::call(code, params))).value(u"BillId"_s));
    }

    static JsonMap dayParams()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return JsonMap{{u"ShipIDList"_s, u"'%1'"_s.arg(kShop)}, {u"BeginDate"_s, now}, {u"EndDate"_s, now}};
    }

    static Figures dashboard()
    {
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
        EXPECT_FALSE(trend.isEmpty());
        if (!trend.isEmpty()) {
            const JsonMap last = trend.at(trend.size() - 1).mapValue();
            EXPECT_EQ(J::str(last.value(u"Date"_s)), today);
            EXPECT_DOUBLE_EQ(J::dbl(last.value(u"SaleMoney"_s)), J::dbl(s.value(u"SaleMoney"_s)));
            EXPECT_DOUBLE_EQ(J::dbl(last.value(u"AddMoney"_s)), J::dbl(s.value(u"AddMoney"_s)));
        }
        double paid = 0;
        for (const JsonMap& p : J::mapList(result.value(u"PaymentMethods"_s)))
            paid += J::dbl(p.value(u"Money"_s));
        EXPECT_NEAR(paid, J::dbl(s.value(u"SaleMoney"_s)), 0.001) << "the pay types add up to the sales";
        EXPECT_DOUBLE_EQ(J::dbl(s.value(u"SaleVipMoney"_s)) + J::dbl(s.value(u"SaleGuestMoney"_s)),
                         J::dbl(s.value(u"SaleMoney"_s)));
        return {J::dbl(s.value(u"SaleMoney"_s)), J::dbl(s.value(u"AddMoney"_s)), J::dbl(s.value(u"OutMoney"_s)),
                J::dbl(s.value(u"SaleVipMoney"_s))};
    }

    static Figures fromMap(const JsonMap& m, const QString& expenseKey)
    {
        return {J::dbl(m.value(u"SaleMoney"_s)), J::dbl(m.value(u"AddMoney"_s)), J::dbl(m.value(expenseKey)),
                J::dbl(m.value(u"SaleVipMoney"_s))};
    }

    // Every summary of the day: the dashboard, the shop home, the overview and the balance report.
    static QList<std::pair<const char*, Figures>> summaries()
    {
        const JsonMap home = J::map(awaitTask(Api::call(ShopRequests::kTodayCode, dayParams())));
        EXPECT_NEAR(J::dbl(home.value(u"GainMoney"_s)),
                    J::dbl(home.value(u"SaleMoney"_s)) - J::dbl(home.value(u"SaleVipMoney"_s))
                        + J::dbl(home.value(u"AddMoney"_s)) - J::dbl(home.value(u"ExpMoney"_s)),
                    0.001);
        return {{"dashboard", dashboard()},
                {"shop home", fromMap(home, u"ExpMoney"_s)},
                {"business overview",
                 fromMap(J::map(awaitTask(Api::call(u"21002070901_v1"_s, dayParams()))), u"OutMoney"_s)},
                {"shop balance", fromMap(J::map(awaitTask(Api::call(u"21002071201"_s, dayParams()))), u"ExpMoney"_s)}};
    }
};

} // namespace

TEST_F(DemoSummariesTest, ADaysBillsMoveEverySummaryByWhatWasDone)
{
    const auto before = summaries();

    call(u"210020501_v3"_s, JsonMap{{u"ShopId"_s, kShop}, {u"Money"_s, 36.5}, {u"PaytypeId"_s, u"1"_s}});
    call(u"210020111_v2"_s,
         JsonMap{{u"ID"_s, u"9001V003"_s},
                 {u"AddMoney"_s, 100},
                 {u"GiftMoney"_s, 20},
                 {u"ShopId"_s, kShop},
                 {u"PayTypeID"_s, u"1"_s}});
    const QString voided =
        call(u"210020501_v3"_s, JsonMap{{u"ShopId"_s, kShop}, {u"Money"_s, 9.99}, {u"PaytypeId"_s, u"1"_s}});
    ASSERT_FALSE(voided.isEmpty());
    awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, voided}}));
    awaitTask(Api::call(u"210020810"_s,
                        JsonMap{{u"ShopId"_s, kShop},
                                {u"ItemId"_s, u"4"_s},
                                {u"PayTypeId"_s, u"1"_s},
                                {u"EmpId"_s, u"E02"_s},
                                {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()},
                                {u"Money"_s, 12.34}}));

    const auto after = summaries();
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].first);
        const Figures& b = before[i].second;
        const Figures& a = after[i].second;
        EXPECT_NEAR(a.sale - b.sale, 36.5, 0.001) << "the sale counts, the voided one does not";
        EXPECT_NEAR(a.add - b.add, 100, 0.001) << "what the member paid, not the gift";
        EXPECT_NEAR(a.expense - b.expense, 12.34, 0.001);
        EXPECT_NEAR(a.saleVip - b.saleVip, 0, 0.001) << "a walk-in sale is not a member's";
        // Every summary tells the same figures.
        EXPECT_DOUBLE_EQ(a.sale, after[0].second.sale);
        EXPECT_DOUBLE_EQ(a.add, after[0].second.add);
        EXPECT_DOUBLE_EQ(a.expense, after[0].second.expense);
        EXPECT_DOUBLE_EQ(a.saleVip, after[0].second.saleVip);
    }
}
