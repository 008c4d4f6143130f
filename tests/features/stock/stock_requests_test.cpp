// The parameters of the stock statistics, key by key in the server's order.

#include "features/stock/stock_requests.h"

#include "shared/models/goods_models.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the parameter maps StockRequests builds for the statistics lists, their details and the
// saving of a count. Table rows pair an input with the exact keys expected, and string lists
// compare in order, so a missing, extra or moved key fails. Values are checked apart from the
// keys, because the type sent matters too: several numbers must travel as text.
QStringList keysOf(const JsonMap& m)
{
    return m.keys();
}

// The bounds lie 86,400,000 apart, one day in milliseconds. The shop list is already quoted and
// must arrive unchanged; the closing 2 comes back as "type" in the requests that have that key.
const StockRequests::StatRange kRange{1700000000000, 1700086400000, u"'900101','900102'"_s, 2};

} // namespace

TEST(StockRequests, ListsCarryRangeFilterAndSegment)
{
    using namespace StockRequests;
    // No filter and an empty filter are different inputs: std::nullopt leaves the "filter" key
    // out, while QString() keeps it with empty text.
    const struct
    {
        const char* name;
        JsonMap params;
        QStringList keys;
    } cases[] = {
        {"purchase before any search",
         purchaseStatParams(kRange, std::nullopt),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s}},
        {"purchase after clearing the search",
         purchaseStatParams(kRange, QString()),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s}},
        {"transfer",
         transferStatParams(kRange, u"690"_s),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s, u"type"_s}},
        {"count",
         checkStatParams(kRange, QString()),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s, u"type"_s}},
        {"purchase detail",
         purchaseStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s}},
        {"transfer detail",
         transferStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s, u"type"_s}},
        {"count detail",
         checkStatDetailParams(kRange, Json(u"G1"_s)),
         {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s, u"type"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.params), c.keys);
        EXPECT_EQ(c.params.value(u"BeginDate"_s).intValue(), 1700000000000);
        EXPECT_EQ(c.params.value(u"EndDate"_s).intValue(), 1700086400000);
        EXPECT_EQ(c.params.value(u"Shops"_s).stringValue(), u"'900101','900102'"_s);
        // The key comparison has already settled whether "type" belongs here; the purchase
        // requests go without it.
        if (c.params.contains(u"type"_s)) {
            EXPECT_EQ(c.params.value(u"type"_s).intValue(), 2);
        }
    }
    EXPECT_EQ(transferStatParams(kRange, u"690"_s).value(u"filter"_s).stringValue(), u"690"_s);
    // QString() is a null string, yet it must be sent as a JSON string and not as a JSON null.
    EXPECT_TRUE(purchaseStatParams(kRange, QString()).value(u"filter"_s).isString());
}

TEST(StockRequests, GoodsIdentifiersTravelAsText)
{
    // A null id becomes empty text. A whole number held as a double shows no fraction, so 42.0
    // gives 42, while 4.5 stays 4.5.
    const struct
    {
        Json id;
        const char* text;
    } cases[] = {{Json(), ""},
                 {Json(u"9001G001"_s), "9001G001"},
                 {Json(qint64(42)), "42"},
                 {Json(42.0), "42"},
                 {Json(4.5), "4.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StockRequests::goodsIdText(c.id), QString::fromLatin1(c.text));
        EXPECT_EQ(StockRequests::checkStatDetailParams(kRange, c.id).value(u"GoodsID"_s).stringValue(),
                  QString::fromLatin1(c.text));
    }
}

TEST(StockRequests, CountSaveSendsKeysInTheServerOrder)
{
    using namespace StockRequests;
    const QList<GoodsModel> lines{GoodsModel(
        JsonMap{{u"ID"_s, 7}, {u"OLDQTY"_s, 10}, {u"NEWQTY"_s, 12}, {u"OLDCOSTPRICE"_s, 2.5}, {u"NEWCOSTPRICE"_s, 3}})};
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const QStringList full{u"IsCheck"_s, u"billid"_s,    u"shopid"_s, u"OldQty"_s, u"NewQty"_s,
                           u"DiffQty"_s, u"DiffMoney"_s, u"remark"_s, u"List"_s,   u"BillDate"_s};
    // Completing a bill drops OldQty and NewQty but keeps both differences. A new bill sends an
    // empty billid, whereas an existing bill without an id leaves the key out; a missing date
    // likewise removes BillDate.
    const struct
    {
        const char* name;
        CheckSaveInput in;
        QStringList keys;
        Json billid;
    } cases[] = {
        {"new bill held", {false, false, Json(), u"S1"_s, u" r "_s, lines, date}, full, Json(QString())},
        {"held bill held again", {false, true, Json(42), u"S1"_s, QString(), lines, date}, full, Json(u"42"_s)},
        {"held bill completed",
         {true, true, Json(42), u"S1"_s, QString(), lines, date},
         {u"IsCheck"_s, u"billid"_s, u"shopid"_s, u"DiffQty"_s, u"DiffMoney"_s, u"remark"_s, u"List"_s, u"BillDate"_s},
         Json(u"42"_s)},
        {"existing bill without id or date",
         {false, true, Json(), u"S1"_s, QString(), lines, std::nullopt},
         {u"IsCheck"_s, u"shopid"_s, u"OldQty"_s, u"NewQty"_s, u"DiffQty"_s, u"DiffMoney"_s, u"remark"_s, u"List"_s},
         Json()},
    };
    for (const auto& c : cases) {
        const JsonMap p = checkSaveParams(c.in);
        EXPECT_EQ(p.keys(), c.keys) << c.name;
        // For a key that was left out, value() must equal a null Json; the key list above is what
        // tells a missing billid from a null one.
        EXPECT_EQ(p.value(u"billid"_s), c.billid) << c.name;
        EXPECT_EQ(p.value(u"IsCheck"_s), Json(c.in.complete ? u"true"_s : u"false"_s)) << c.name;
    }
    const JsonMap held = checkSaveParams(cases[0].in);
    EXPECT_EQ(held.value(u"OldQty"_s), Json(10));
    EXPECT_EQ(held.value(u"NewQty"_s), Json(12));
    EXPECT_EQ(held.value(u"DiffQty"_s), Json(2));
    // With the single line above, 1 is the quantity difference of 2 times the cost difference of
    // 0.5.
    EXPECT_EQ(held.value(u"DiffMoney"_s), Json(1));
    EXPECT_EQ(held.value(u"remark"_s), Json(u" r "_s)) << "the remark is sent as typed";
    EXPECT_EQ(held.value(u"BillDate"_s), Json(qint64(1700000000123)));

    const JsonMap empty = checkSaveParams({false, false, Json(), u"S1"_s, QString(), {}, std::nullopt});
    // List is a string holding JSON text, so no lines give the two characters [] and not an empty
    // array. The totals are still sent, as 0.
    EXPECT_EQ(empty.value(u"List"_s), Json(u"[]"_s));
    EXPECT_EQ(empty.value(u"OldQty"_s), Json(0));
    EXPECT_EQ(empty.value(u"DiffMoney"_s), Json(0));
}
