// The demo's commission settings: rates kept in the sign-in answer, items listed by tab, and saves
// that move items between the tabs.

#include "demo_fixture.h"

#include "core/pay/pay_json.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the commission endpoints through the API client and checks each save by reading the data
// back with a later request. listPage fetches page one of a list for a goods mode and a configured
// flag, and ids reduces such a page to its item ids in answer order. The tests compare these id
// lists before and after a save, so the reads around each save must stay in their order. The
// sample rule text is shared by the single save and the batch save.
JsonMap listPage(qint64 goodsMode, bool configured, const QString& filter = {})
{
    const JsonMap data = J::map(awaitTask(Api::call(
        u"21002060613_v1"_s,
        JsonMap{
            {u"Filter"_s, filter}, {u"PN"_s, qint64(1)}, {u"GoodsMode"_s, goodsMode}, {u"IsConfig"_s, configured}})));
    return J::map(data.value(u"PagaData"_s));
}

QStringList ids(const JsonMap& page)
{
    QStringList out;
    for (const JsonMap& row : J::mapList(page.value(u"DataArr"_s)))
        out << J::str(row.value(u"ID"_s));
    return out;
}

const QString kRule = uR"([{"Name":"商品消费","CalcType":1,"CalcValue":2.5}])"_s;

} // namespace

TEST_F(DemoTest, CommissionRatesAreKeptInTheSignInAnswer)
{
    signInRetail();
    // The rates go out as text and are compared as numbers, so "7.50" has to come back as 7.5.
    awaitTask(Api::call(u"21002060612"_s, JsonMap{{u"addMoneyRate"_s, u"7.50"_s}, {u"fastPayRate"_s, u"3.00"_s}}));
    const JsonMap rates = J::map(awaitTask(Api::call(u"21002060611"_s, JsonMap())));
    EXPECT_EQ(J::dbl(rates.value(u"addMoneyRate"_s)), 7.5);
    EXPECT_EQ(J::dbl(rates.value(u"fastPayRate"_s)), 3);
    // Signing in again fetches a new answer, so the session's company config below is read after
    // the save and not from the sign-in that preceded it.
    signInRetail();
    const CompanyConfigModel config = Session::instance().loginModelOrEmpty().CompanyConfig();
    EXPECT_EQ(config.ADDMONEYRATE(), 7.5);
    EXPECT_EQ(config.FASTPAYRATE(), 3);
    // 101 lies just above the upper limit, and the second rate is valid, so the refusal can only
    // come from the first.
    EXPECT_EQ(apiError(Api::call(u"21002060612"_s, JsonMap{{u"addMoneyRate"_s, u"101"_s}, {u"fastPayRate"_s, u"3"_s}})),
              u"提成比例必须在0到100之间"_s);
}

TEST_F(DemoTest, CommissionListsSplitEachKindByTab)
{
    signInRetail();
    const JsonMap goods = listPage(0, true);
    EXPECT_EQ(J::integer(goods.value(u"TotalNumber"_s)), 10);
    for (const JsonMap& row : J::mapList(goods.value(u"DataArr"_s))) {
        EXPECT_EQ(J::integer(row.value(u"GOODSMODE"_s)), 0);
        EXPECT_FALSE(J::str(row.value(u"REMARK"_s)).isEmpty()) << "a configured row sums up its rules";
    }
    const QStringList services = ids(listPage(1, true));
    EXPECT_FALSE(services.isEmpty());
    EXPECT_LE(services.size(), 10);
    // Only the first pages of the two tabs are compared, since listPage asks for no other.
    for (const QString& id : ids(listPage(0, false)))
        EXPECT_FALSE(ids(goods).contains(id)) << "an item stands in one tab only";
}

TEST_F(DemoTest, CommissionSavesMoveItemsBetweenTabsAndTheRulesAnswerFollows)
{
    signInRetail();
    // Needs at least one unconfigured item in the demo data, because first() must not be called on
    // an empty list.
    const QString id = ids(listPage(0, false)).first();
    awaitTask(
        Api::call(u"21002060614"_s, JsonMap{{u"GoodsID"_s, id}, {u"GoodsMode"_s, qint64(0)}, {u"ConfigArr"_s, kRule}}));
    EXPECT_FALSE(ids(listPage(0, false)).contains(id));
    // The saved item may sort onto a later page of the configured tab, which listPage does not
    // fetch. Its absence from page one is therefore accepted when PageNumber is above 1.
    EXPECT_TRUE(ids(listPage(0, true)).contains(id) || J::integer(listPage(0, true).value(u"PageNumber"_s)) > 1);
    const JsonMap rules =
        J::map(awaitTask(Api::call(u"21002060615"_s, JsonMap{{u"GoodsID"_s, id}, {u"GoodsMode"_s, qint64(0)}})));
    const QList<JsonMap> list = J::mapList(rules.value(u"List"_s));
    // Stops the test here if the count is wrong, as first() below needs a rule to read.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(J::integer(list.first().value(u"CALCTYPE"_s)), 1);
    EXPECT_EQ(J::dbl(list.first().value(u"CALCVALUE"_s)), 2.5);

    // An empty rule array clears the item's rules, which undoes the save above.
    awaitTask(Api::call(u"21002060614"_s,
                        JsonMap{{u"GoodsID"_s, id}, {u"GoodsMode"_s, qint64(0)}, {u"ConfigArr"_s, u"[]"_s}}));
    EXPECT_TRUE(ids(listPage(0, false)).contains(id)) << "no rules: back to the unconfigured tab";
}

TEST_F(DemoTest, CommissionBatchWritesTheScopeOfOneKind)
{
    signInRetail();
    // Counted before the batch, so that a write spilling over into mode 1 would show as a smaller
    // unconfigured total.
    const qint64 servicesBefore = J::integer(listPage(1, false).value(u"TotalNumber"_s));
    awaitTask(Api::call(u"21002060616"_s,
                        JsonMap{{u"type"_s, qint64(0)}, {u"GoodsMode"_s, qint64(0)}, {u"ConfigArr"_s, kRule}}));
    EXPECT_EQ(J::integer(listPage(0, false).value(u"TotalNumber"_s)), 0);
    EXPECT_EQ(J::integer(listPage(1, false).value(u"TotalNumber"_s)), servicesBefore) << "services untouched";
}

TEST_F(DemoTest, CommissionScanLooksAmongThePagesKind)
{
    signInRetail();
    const JsonMap goods = J::mapList(listPage(0, false).value(u"DataArr"_s)).first();
    const QString code = J::str(goods.value(u"CODE"_s));
    auto scan = [&](qint64 mode) {
        const JsonMap data = J::map(awaitTask(Api::call(u"210020114"_s,
                                                        JsonMap{{u"Filter"_s, code},
                                                                {u"PN"_s, qint64(1)},
                                                                {u"IsGift"_s, qint64(-1)},
                                                                {u"GoodsMode"_s, mode},
                                                                {u"ShopId"_s, u""_s},
                                                                {u"TypeID"_s, u""_s}})));
        return ids(J::map(data.value(u"PagaData"_s)));
    };
    // The scanned code must give exactly the one item it was taken from, and the same code under
    // mode 1 must give nothing.
    EXPECT_EQ(scan(0), QStringList{J::str(goods.value(u"ID"_s))});
    EXPECT_TRUE(scan(1).isEmpty());
}
