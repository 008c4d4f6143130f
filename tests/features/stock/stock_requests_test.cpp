// The parameters of the stock statistics, key by key in the server's order.

#include "features/stock/stock_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList keysOf(const JsonMap& m)
{
    return m.keys();
}

const StockRequests::StatRange kRange{1700000000000, 1700086400000, u"'900101','900102'"_s, 2};

} // namespace

TEST(StockRequests, ListsCarryRangeFilterAndSegment)
{
    using namespace StockRequests;
    const struct
    {
        const char* name;
        JsonMap params;
        QStringList keys;
    } cases[] = {
        {"purchase before any search", purchaseStatParams(kRange, std::nullopt), {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s}},
        {"purchase after clearing the search", purchaseStatParams(kRange, QString()),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s}},
        {"transfer", transferStatParams(kRange, u"690"_s), {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s, u"type"_s}},
        {"count", checkStatParams(kRange, QString()), {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s, u"type"_s}},
        {"purchase detail", purchaseStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s}},
        {"transfer detail", transferStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s, u"type"_s}},
        {"count detail", checkStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s, u"type"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.params), c.keys);
        EXPECT_EQ(c.params.value(u"BeginDate"_s).intValue(), 1700000000000);
        EXPECT_EQ(c.params.value(u"EndDate"_s).intValue(), 1700086400000);
        EXPECT_EQ(c.params.value(u"Shops"_s).stringValue(), u"'900101','900102'"_s);
        if (c.params.contains(u"type"_s)) {
            EXPECT_EQ(c.params.value(u"type"_s).intValue(), 2);
        }
    }
    EXPECT_EQ(transferStatParams(kRange, u"690"_s).value(u"filter"_s).stringValue(), u"690"_s);
    EXPECT_TRUE(purchaseStatParams(kRange, QString()).value(u"filter"_s).isString());
}

TEST(StockRequests, GoodsIdentifiersTravelAsText)
{
    const struct
    {
        Json id;
        const char* text;
    } cases[] = {{Json(), ""}, {Json(u"9001G001"_s), "9001G001"}, {Json(qint64(42)), "42"}, {Json(42.0), "42"}, {Json(4.5), "4.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StockRequests::goodsIdText(c.id), QString::fromLatin1(c.text));
        EXPECT_EQ(StockRequests::checkStatDetailParams(kRange, c.id).value(u"GoodsID"_s).stringValue(),
                  QString::fromLatin1(c.text));
    }
}
