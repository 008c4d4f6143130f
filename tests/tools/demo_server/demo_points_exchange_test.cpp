// The demo's points exchange: only goods with points are offered, filtered and paged like the
// goods list, and an exchange spends the member's points once, refusing a shortfall.

#include "demo_fixture.h"
#include "features/goods/goods_requests.h"
#include "shared/models/goods_models.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoPointsExchangeTest : public DemoTest
{
protected:
    // Takes the filters by value and adds the shop, so a test names only the filters it is about.
    JsonMap goods(JsonMap params)
    {
        params.insert(u"ShopId"_s, u"900101"_s);
        return J::map(awaitTask(Api::call(u"21002030105_v1"_s, params)));
    }
    // The list of goods is sent empty, so the points to spend are those in PayIntegral and do not
    // depend on what any gift costs.
    JsonMap exchange(const QString& vipId, qint64 points)
    {
        return J::map(awaitTask(Api::call(u"210020515_v1"_s,
                                          JsonMap{{u"ShopId"_s, u"900101"_s},
                                                  {u"VipId"_s, vipId},
                                                  {u"Remark"_s, QString()},
                                                  {u"goodsdetail"_s, u"[]"_s},
                                                  {u"IsSms"_s, false},
                                                  {u"PayIntegral"_s, points}})));
    }
};

} // namespace

TEST_F(DemoPointsExchangeTest, OffersOnlyGoodsWithPointsAndFilters)
{
    signInRetail();
    const QList<JsonMap> all =
        J::mapList(goods({{u"PN"_s, 1}, {u"status"_s, -1}, {u"Mode"_s, -1}}).value(u"DataArr"_s));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(all.isEmpty());
    for (const JsonMap& row : all)
        EXPECT_TRUE(row.contains(u"GIFTINTEGRAL"_s)) << J::str(row.value(u"NAME"_s)).toStdString();

    // Uses the name of a gift that is really listed. The single hit expected below needs a name
    // that no other gift contains.
    const QString name = J::str(all.first().value(u"NAME"_s));
    const QList<JsonMap> found = J::mapList(
        goods({{u"PN"_s, 1}, {u"FilterStr"_s, name}, {u"status"_s, -1}, {u"Mode"_s, -1}}).value(u"DataArr"_s));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(J::str(found.first().value(u"NAME"_s)), name);
    // An unknown type yields no rows, so the type filter is applied and not ignored.
    EXPECT_TRUE(J::mapList(goods({{u"PN"_s, 1}, {u"TypeID"_s, u"no-such-type"_s}}).value(u"DataArr"_s)).isEmpty());
    // A page beyond the end yields no rows either; it neither repeats the last page nor starts
    // over.
    EXPECT_TRUE(J::mapList(goods({{u"PN"_s, 9}}).value(u"DataArr"_s)).isEmpty()) << "past the last page";
}

TEST_F(DemoPointsExchangeTest, AnExchangeSpendsPointsOnceAndRefusesAShortfall)
{
    signInRetail();
    // The balance is read from the member list, not from the exchange's answer, so the test sees
    // what the server has stored.
    const double before = J::dbl(listedMember(u"9001V001"_s, u"张晓明"_s).value(u"INTEGRAL"_s));
    // With fewer than 200 points the exchange below would itself be refused, so the test stops
    // here.
    ASSERT_GE(before, 200);
    const JsonMap answer = exchange(u"9001V001"_s, 200);
    // A successful exchange makes a bill, and its number is the sign of it.
    EXPECT_FALSE(J::str(answer.value(u"BillId"_s)).isEmpty());
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V001"_s, u"张晓明"_s).value(u"INTEGRAL"_s)), before - 200);

    // Asks for the whole balance from before the first exchange. With 1000 points at the start,
    // 800 are left and 1000 are asked, so it falls short by 200 whatever the seeded balance was.
    EXPECT_EQ(apiError(Api::call(u"210020515_v1"_s,
                                 JsonMap{{u"VipId"_s, u"9001V001"_s}, {u"PayIntegral"_s, qint64(before)}})),
              u"积分不足"_s);
    // Read once more after the refusal: the balance is still 200 below the start, so the points
    // were neither taken again nor given back.
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V001"_s, u"张晓明"_s).value(u"INTEGRAL"_s)), before - 200)
        << "a refusal spends nothing";
}

// What the exchange offers and for how many points is what the goods detail says of each item.
TEST_F(DemoPointsExchangeTest, TheGiftsAreTheGoodsRecordsOwn)
{
    signInRetail();
    const QList<JsonMap> all =
        J::mapList(goods({{u"PN"_s, 1}, {u"status"_s, -1}, {u"Mode"_s, -1}}).value(u"DataArr"_s));
    ASSERT_FALSE(all.isEmpty());
    for (const JsonMap& row : all) {
        SCOPED_TRACE(J::str(row.value(u"NAME"_s)).toStdString());
        // The detail is asked for with a model built from the exchange's own row, so both answers
        // speak of the same item.
        const JsonMap detail =
            J::map(J::map(awaitTask(Api::call(GoodsCatalogRequests::kGoodsDetailCode,
                                              GoodsCatalogRequests::goodsDetailParams(u"900101"_s, GoodsModel(row)))))
                       .value(u"obj"_s));
        EXPECT_TRUE(J::boolean(detail.value(u"ISGIFT"_s)));
        EXPECT_GT(J::dbl(detail.value(u"GIFTINTEGRAL"_s)), 0) << "a gift takes points";
        // Both answers must name the same points. If they were kept apart, the member could be
        // offered a gift at one price and see another in its detail.
        EXPECT_DOUBLE_EQ(J::dbl(detail.value(u"GIFTINTEGRAL"_s)), J::dbl(row.value(u"GIFTINTEGRAL"_s)));
    }
}
