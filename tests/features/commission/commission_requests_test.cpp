// The commission settings requests as tables: the parameters in the server's order, and the
// answers read into models.

#include "features/commission/commission_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CommissionRequests;

// Compares each builder's keys with an ordered list, so a parameter that is added, dropped or
// moved fails its row. The expected lists are not alphabetical, so this holds only while JsonMap
// keeps its keys in insertion order.
TEST(CommissionRequests, ParametersInTheServersOrder)
{
    // The two models differ in whether GOODSMODE is present. Without it the builders must leave
    // the GoodsMode key out altogether, not send a zero or an empty value.
    const GoodsModel withMode(JsonMap{{u"ID"_s, u"G1"_s}, {u"GOODSMODE"_s, qint64(1)}});
    const GoodsModel withoutMode(JsonMap{{u"ID"_s, u"G2"_s}});
    const JsonList rules{Json(JsonMap{{u"Name"_s, u"商品消费"_s}, {u"CalcType"_s, qint64(0)}, {u"CalcValue"_s, 5.0}})};
    const struct
    {
        const char* what;
        JsonMap params;
        QStringList keys;
    } cases[] = {
        {"save rates", saveRatesParams(u"5.00"_s, u"2.00"_s), {u"addMoneyRate"_s, u"fastPayRate"_s}},
        {"list",
         itemListParams({.filter = u"可"_s, .page = 2, .goodsMode = 1, .isConfig = true}),
         {u"Filter"_s, u"PN"_s, u"GoodsMode"_s, u"IsConfig"_s}},
        {"scan",
         scanParams(u"690"_s, 0, u"12"_s),
         {u"Filter"_s, u"PN"_s, u"IsGift"_s, u"GoodsMode"_s, u"ShopId"_s, u"TypeID"_s}},
        {"rules with mode", itemRulesParams(withMode), {u"GoodsID"_s, u"GoodsMode"_s}},
        {"rules without mode", itemRulesParams(withoutMode), {u"GoodsID"_s}},
        {"save item",
         saveItemParams(withMode, rules),
         {u"GoodsID"_s, u"GoodsMode"_s, u"ConfigArr"_s, u"InterfaceCode"_s}},
        {"save item without mode",
         saveItemParams(withoutMode, rules),
         {u"GoodsID"_s, u"ConfigArr"_s, u"InterfaceCode"_s}},
        {"batch", saveBatchParams(2, 0, rules), {u"type"_s, u"GoodsMode"_s, u"ConfigArr"_s}},
    };
    // The table checks keys only; the values that matter are checked one by one after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.params.keys(), c.keys);
    }
    // Mode 0 is a real choice, so it has to go out as the number 0 and not be dropped as if it
    // were unset.
    EXPECT_EQ(scanParams(u"690"_s, 0, u"12"_s).value(u"GoodsMode"_s), Json(qint64(0)));
    EXPECT_EQ(itemListParams({.isConfig = true}).value(u"IsConfig"_s), Json(true));
    // ConfigArr travels as one string of JSON text, not as a nested list. The 5.0 given above is
    // written as 5, and the keys keep their order.
    EXPECT_EQ(saveItemParams(withMode, rules).value(u"ConfigArr"_s),
              Json(uR"([{"Name":"商品消费","CalcType":0,"CalcValue":5}])"_s));
    EXPECT_EQ(saveItemParams(withMode, rules).value(u"InterfaceCode"_s), Json(kSaveItemCode));
    // An empty rule list still yields the text of an empty array.
    EXPECT_EQ(saveBatchParams(2, 0, JsonList()).value(u"ConfigArr"_s), Json(u"[]"_s));
}

TEST(CommissionRequests, ListAnswersReadThePagaDataEnvelopeElsePageData)
{
    // PN and PageNumber hold different numbers, so the last check of this test shows which of the
    // two is read.
    const JsonMap envelope{{u"PN"_s, qint64(1)},
                           {u"PageNumber"_s, qint64(3)},
                           {u"DataArr"_s, JsonList{Json(JsonMap{{u"ID"_s, u"G1"_s}})}}};
    // The wrapper is chosen by presence, not by content: an empty PagaData beside a PageData with
    // one row gives 0 items. In the last case the envelope itself is the top level, and its
    // DataArr is not picked up.
    const struct
    {
        const char* what;
        JsonMap data;
        int items;
    } cases[] = {
        {"PagaData", {{u"PagaData"_s, envelope}}, 1},
        {"PageData", {{u"PageData"_s, envelope}}, 1},
        {"PagaData first", {{u"PagaData"_s, JsonMap{{u"DataArr"_s, JsonList()}}}, {u"PageData"_s, envelope}}, 0},
        {"neither", envelope, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PageResult<GoodsModel> page = itemsFrom(Json(c.data));
        EXPECT_EQ(page.items.size(), c.items);
    }
    EXPECT_EQ(itemsFrom(Json(JsonMap{{u"PagaData"_s, envelope}})).pageData->PageNumber(), 3);
}

TEST(CommissionRequests, RatesAndRulesAnswers)
{
    // One rate comes as text and one as an integer; both must end up as numbers.
    const Rates r = ratesFrom(Json(JsonMap{{u"addMoneyRate"_s, u"2.5"_s}, {u"fastPayRate"_s, qint64(4)}}));
    EXPECT_EQ(r.addMoneyRate, 2.5);
    EXPECT_EQ(r.fastPayRate, 4);
    // A null answer reads as a rate of 0.
    EXPECT_EQ(ratesFrom(Json()).addMoneyRate, 0);

    // The second rule carries only a NAME, yet it still becomes a model and keeps its place.
    const QList<GoodsCommissionModel> rules = itemRulesFrom(
        Json(JsonMap{{u"List"_s,
                      JsonList{Json(JsonMap{{u"NAME"_s, u"人工"_s}, {u"CALCTYPE"_s, qint64(1)}, {u"CALCVALUE"_s, 3.0}}),
                               Json(JsonMap{{u"NAME"_s, u"洗发"_s}})}}}));
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].CALCTYPE(), 1);
    EXPECT_EQ(rules[0].CALCVALUE(), 3);
    EXPECT_EQ(rules[1].NAME(), u"洗发"_s) << "the server's order";
}
