#include "features/goods/goods_requests.h"

#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using GoodsCatalogRequests::ChooseGoodsQuery;

TEST(GoodsCatalogRequests, ThePickerListSendsItsKeysInTheServersOrder)
{
    struct Case
    {
        const char* name;
        ChooseGoodsQuery query;
        QStringList keys;
        QStringList values; // as decimal text, in key order
    };
    const Case cases[] = {
        {"an opening: neither filter nor type", {.page = 1, .mode = -1, .shopId = u"900101"_s},
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s}, {u"1"_s, u"1"_s, u"-1"_s, u"900101"_s}},
        {"all types once the sidebar reported",
         {.page = 2, .mode = 0, .shopId = u"900102"_s, .typeId = QString()},
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s}, {u"2"_s, u"1"_s, u"0"_s, u"900102"_s, u""_s}},
        {"a search and a type; an empty shop stays empty",
         {.page = 1, .filter = u" 可乐"_s, .mode = 1, .shopId = QString(), .typeId = u"T4"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s},
         {u"1"_s, u" 可乐"_s, u"1"_s, u"1"_s, u""_s, u"T4"_s}},
        {"a cleared search sends the empty filter", {.page = 1, .filter = QString(), .mode = -1, .shopId = u"9"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s}, {u"1"_s, u""_s, u"1"_s, u"-1"_s, u"9"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap params = GoodsCatalogRequests::chooseGoodsParams(c.query);
        EXPECT_EQ(params.keys(), c.keys);
        QStringList values;
        for (const QString& k : params.keys())
            values << (params.value(k).isInt() ? QString::number(params.value(k).intValue()) : params.value(k).stringValue());
        EXPECT_EQ(values, c.values);
        for (const QString& k : {u"PN"_s, u"status"_s, u"Mode"_s})
            EXPECT_TRUE(params.value(k).isInt()) << k.toStdString() << " goes as a number";
    }
}

class GoodsCatalogRequestsServerTest : public LoopbackTest
{
};

TEST_F(GoodsCatalogRequestsServerTest, ThePickerListReadsThePagedAnswer)
{
    server.on(GoodsCatalogRequests::kChooseGoodsListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(
            R"({"PageData":{"PN":1,"PageNumber":3,"DataArr":[{"ID":"G1","NAME":"可乐","PRICE":3,"STOCKQTY":7}]}})")));
    });
    const PageResult<GoodsModel> page =
        awaitTask(GoodsCatalogRequests::chooseGoodsList({.page = 1, .mode = -1, .shopId = u"900101"_s}));
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items.at(0).ID(), u"G1"_s);
    EXPECT_EQ(page.items.at(0).values().value(u"STOCKQTY"_s).intValue(), 7) << "every key of the row comes along";
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PageNumber(), 3);
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030111_v1"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).signatureValid);
    EXPECT_EQ(sent.at(0).param(u"Mode"_s), u"-1"_s);
    EXPECT_FALSE(sent.at(0).hasParam(u"FilterStr"_s));
    EXPECT_FALSE(sent.at(0).hasParam(u"TypeID"_s));
}
