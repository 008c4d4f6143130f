// The requests and texts of the stock lists: keys in the server's order, the limit marks and the
// bar texts in each language.

#include "core/l10n/l10n.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace StockRequests;

// An absent optional leaves its key out, while an empty string is sent as an empty value. That is
// the difference between a fresh list and one whose search was cleared. The alert list sends
// TypeID in both cases, even without a type to filter by.
TEST(GoodsStockRequests, ListParamsLeaveOutWhatIsAbsent)
{
    const struct
    {
        const char* name;
        JsonMap params;
        QStringList keys;
    } cases[] = {
        {"fresh list",
         goodsStockParams(1, std::nullopt, u"'900101'"_s, std::nullopt),
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s}},
        {"after the sidebar and a cleared search",
         goodsStockParams(2, QString(), u"'900101'"_s, QString()),
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s}},
        {"alerts before a search",
         stockTipsParams(1, std::nullopt, u"900101"_s),
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s}},
        {"alerts after a search",
         stockTipsParams(3, u"690"_s, u"900101"_s),
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared in order, so a key inserted at another place fails here although
        // the same keys are present.
        EXPECT_EQ(c.params.keys(), c.keys);
        EXPECT_EQ(c.params.value(u"status"_s).intValue(), 1);
        EXPECT_EQ(c.params.value(u"Mode"_s).intValue(), 0);
    }
    // The quoted shop list has to arrive exactly as given, with no further quoting.
    EXPECT_EQ(goodsStockParams(2, QString(), u"'a','b'"_s, QString()).value(u"ShopId"_s).stringValue(), u"'a','b'"_s);
    EXPECT_EQ(goodsStockParams(2, QString(), u""_s, QString()).value(u"PN"_s).intValue(), 2);
    const JsonMap tips = stockTipsParams(3, u"690"_s, u"900101"_s);
    EXPECT_EQ(tips.value(u"ShopId"_s).stringValue(), u"900101"_s);
    EXPECT_EQ(tips.value(u"FilterStr"_s).stringValue(), u"690"_s);
    // TypeID must be present as empty text; the type check tells it from a JSON null.
    EXPECT_TRUE(tips.value(u"TypeID"_s).isString());
    EXPECT_EQ(tips.value(u"TypeID"_s).stringValue(), QString());
}

TEST(GoodsStockRequests, DeletionSendsTheIdAsTextOrNothing)
{
    const struct
    {
        Json id;
        // Holds the text that must be sent, or nothing when the ID key must be missing. The number
        // 42 has to go out as the text 42.
        std::optional<QString> sent;
    } cases[] = {{Json(u"G1"_s), u"G1"_s}, {Json(qint64(42)), u"42"_s}, {Json(), std::nullopt}};
    for (const auto& c : cases) {
        const JsonMap params = deleteGoodsParams(c.id);
        SCOPED_TRACE(c.sent.value_or(u"(absent)"_s).toStdString());
        EXPECT_EQ(params.contains(u"ID"_s), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(params.value(u"ID"_s).stringValue(), *c.sent);
        }
    }
}

// A limit counts only when it is above zero, and the comparison is strict: stock 20 with a maximum
// of 20 is unmarked, 20.5 is over. The two marks are independent, so the text limits 5 and 2 with
// a stock of 3 set both, since 3 < 5 and 3 > 2.
TEST(GoodsStockRequests, OnlyARealLimitIsMarked)
{
    const struct
    {
        const char* name;
        Json stock, min, max;
        bool under, over;
    } cases[] = {
        {"below the minimum", Json(3.0), Json(qint64(5)), Json(qint64(20)), true, false},
        {"above the maximum", Json(25.0), Json(qint64(5)), Json(qint64(20)), false, true},
        {"on the minimum", Json(5.0), Json(qint64(5)), Json(qint64(20)), false, false},
        {"on the maximum", Json(20.0), Json(qint64(5)), Json(qint64(20)), false, false},
        {"a fraction above the maximum", Json(20.5), Json(qint64(5)), Json(qint64(20)), false, true},
        {"a fraction below the minimum", Json(4.9), Json(qint64(5)), Json(qint64(20)), true, false},
        {"no limits at all", Json(3.0), Json(), Json(), false, false},
        {"no maximum, above the minimum", Json(25.0), Json(qint64(5)), Json(), false, false},
        {"limits of 0 are none", Json(3.0), Json(qint64(0)), Json(qint64(0)), false, false},
        {"negative limits are none", Json(-2.0), Json(qint64(-1)), Json(qint64(-5)), false, false},
        {"limits sent as text", Json(3.0), Json(u"5"_s), Json(u"2"_s), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonMap row{{u"STOCKQTY"_s, c.stock}};
        // A null limit is left out of the row, so these cases test a missing key and not a stored
        // null.
        if (!c.min.isNull())
            row.insert(u"MINSTOCKNUMBER"_s, c.min);
        if (!c.max.isNull())
            row.insert(u"MAXSTOCKNUMBER"_s, c.max);
        const StockWarn warn = stockWarn(GoodsModel(row));
        EXPECT_EQ(warn.under, c.under);
        EXPECT_EQ(warn.over, c.over);
    }
}

TEST(GoodsStockRequests, BarTextsReadInEachLanguage)
{
    // The quantity's fraction is cut off, not rounded: 12.7 has to read as 12 in the bar, while
    // the cost of 100.0 loses its empty decimals.
    const JsonMap sum{{u"STOCKQTY"_s, 12.7}, {u"STOCKCOSTAMOUNT"_s, 100.0}};
    const struct
    {
        const char* name;
        // Each text is made once, while the table is being built and before the loop sets a
        // language. It must therefore stay translatable until it is displayed.
        QString text;
        // The three expected texts stand in the order of the kinds array below, because both are
        // read with the same index k.
        const char16_t* shown[3];
    } cases[] = {
        {"sums",
         goodsStockSumText(Json(sum)),
         {u"合计数量:12 库存成本¥100", u"合計數量:12 庫存成本¥100", u"Total quantity:12 · Stock cost ¥100"}},
        {"no sums yet in the answer",
         goodsStockSumText(Json()),
         {u"合计数量:0 库存成本¥", u"合計數量:0 庫存成本¥", u"Total quantity:0 · Stock cost ¥"}},
        {"three alerts", stockTipsCountText(3), {u"共有3个商品库存预警", u"共有3個商品庫存預警", u"3 stock alerts"}},
        {"one alert", stockTipsCountText(1), {u"共有1个商品库存预警", u"共有1個商品庫存預警", u"1 stock alert"}},
        {"no alerts", stockTipsCountText(0), {u"共有0个商品库存预警", u"共有0個商品庫存預警", u"0 stock alerts"}},
        {"one zero-stock item",
         noStockCountText(1),
         {u"共有1个商品零库存", u"共有1個商品零庫存", u"1 zero-stock product"}},
        {"none without stock",
         noStockCountText(0),
         {u"共有0个商品零库存", u"共有0個商品零庫存", u"0 zero-stock products"}},
    };
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(k));
            // The scope lives for one turn of the loop, so each comparison runs under its own
            // language. English also checks the singular, 1 stock alert against 3 stock alerts.
            LanguageScope language(kinds[k]);
            EXPECT_EQ(stockOtherDisplayText(L10n::current(), c.text), QString::fromUtf16(c.shown[k]));
        }
    }
}
