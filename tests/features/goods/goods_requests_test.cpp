/*
 * Pins down what the goods catalogue requests send and how their answers are read. The plain tests
 * call the parameter builders and compare keys and values without a server. The fixture tests go
 * the whole way: they register a loopback answer, await the request task, then check what came
 * back and, for the goods lists, the request the server recorded. A rule that runs through the
 * tables is the difference between a key sent with empty text and a key left out.
 */
#include "features/goods/goods_requests.h"

#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using GoodsCatalogRequests::ChooseGoodsQuery;

// Keys are compared as a list, so the same keys in another order fail. The optional keys FilterStr
// and TypeID have fixed places: FilterStr goes between PN and status, TypeID at the end.
TEST(GoodsCatalogRequests, ThePickerListSendsItsKeysInTheServersOrder)
{
    struct Case
    {
        const char* name;
        ChooseGoodsQuery query;
        QStringList keys;
        QStringList values; // as decimal text, in key order
    };
    // A field that the initializer does not name leaves its key out, while a field set to a null
    // QString still sends the key with empty text. So the first case has no TypeID, and the
    // second, with .typeId = QString(), expects TypeID with "".
    const Case cases[] = {
        {"an opening: neither filter nor type",
         {.page = 1, .mode = -1, .shopId = u"900101"_s},
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s},
         {u"1"_s, u"1"_s, u"-1"_s, u"900101"_s}},
        {"all types once the sidebar reported",
         {.page = 2, .mode = 0, .shopId = u"900102"_s, .typeId = QString()},
         {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s},
         {u"2"_s, u"1"_s, u"0"_s, u"900102"_s, u""_s}},
        {"a search and a type; an empty shop stays empty",
         {.page = 1, .filter = u" 可乐"_s, .mode = 1, .shopId = QString(), .typeId = u"T4"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s},
         {u"1"_s, u" 可乐"_s, u"1"_s, u"1"_s, u""_s, u"T4"_s}},
        {"a cleared search sends the empty filter",
         {.page = 1, .filter = QString(), .mode = -1, .shopId = u"9"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s},
         {u"1"_s, u""_s, u"1"_s, u"-1"_s, u"9"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap params = GoodsCatalogRequests::chooseGoodsParams(c.query);
        EXPECT_EQ(params.keys(), c.keys);
        QStringList values;
        // Numbers and strings are both flattened to text here so that one table column can hold
        // them. That hides whether a value was 1 or "1", which is why the loop further down checks
        // isInt() for the three numeric keys.
        for (const QString& k : params.keys())
            values << (params.value(k).isInt() ? QString::number(params.value(k).intValue())
                                               : params.value(k).stringValue());
        EXPECT_EQ(values, c.values);
        for (const QString& k : {u"PN"_s, u"status"_s, u"Mode"_s})
            EXPECT_TRUE(params.value(k).isInt()) << k.toStdString() << " goes as a number";
    }
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one: every test of a suite must use the same fixture class.
class GoodsCatalogRequestsServerTest : public LoopbackTest
{};

TEST_F(GoodsCatalogRequestsServerTest, ThePickerListReadsThePagedAnswer)
{
    server.on(GoodsCatalogRequests::kChooseGoodsListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(
            R"({"PageData":{"PN":1,"PageNumber":3,"DataArr":[{"ID":"G1","NAME":"可乐","PRICE":3,"STOCKQTY":7}]}})")));
    });
    const PageResult<GoodsModel> page =
        awaitTask(GoodsCatalogRequests::chooseGoodsList({.page = 1, .mode = -1, .shopId = u"900101"_s}));
    // ASSERT rather than EXPECT, since at(0) on an empty list would abort the whole run instead of
    // failing this test.
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items.at(0).ID(), u"G1"_s);
    EXPECT_EQ(page.items.at(0).values().value(u"STOCKQTY"_s).intValue(), 7) << "every key of the row comes along";
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PageNumber(), 3);
    // The answer was registered through the constant, but the lookup spells the code out. A
    // changed constant would still get its answer and then fail here, with no request found under
    // the literal.
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030111_v1"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).signatureValid);
    // A mode of -1 is a real value and travels, whereas the filter and type that were never set
    // must not appear at all, not even empty.
    EXPECT_EQ(sent.at(0).param(u"Mode"_s), u"-1"_s);
    EXPECT_FALSE(sent.at(0).hasParam(u"FilterStr"_s));
    EXPECT_FALSE(sent.at(0).hasParam(u"TypeID"_s));
}

TEST_F(GoodsCatalogRequestsServerTest, TheLabelListSendsItsQueryAndReadsThePagedAnswer)
{
    using GoodsCatalogRequests::TagGoodsQuery;
    const struct
    {
        const char* name;
        // Unlike the picker query, this one can also leave its mode unset: the first case names
        // none and expects no Mode key, the second sets qint64(1) and expects it.
        TagGoodsQuery query;
        QStringList sent; // names of the query's parameters that go out
        QStringList absent;
    } cases[] = {
        {"an opening: no filter, mode or type",
         {.page = 1, .shopId = u"900101"_s},
         {u"PN"_s, u"status"_s, u"ShopId"_s},
         {u"FilterStr"_s, u"Mode"_s, u"TypeID"_s}},
        {"services of a type after a search",
         {.page = 2, .filter = u"剪"_s, .mode = qint64(1), .shopId = u"900101"_s, .typeId = u"T2"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s},
         {}},
    };
    // The label list is answered under the same code as the picker list, so the two differ only in
    // the parameters they send.
    server.on(GoodsCatalogRequests::kChooseGoodsListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(
            QByteArrayView(R"({"PageData":{"PN":1,"PageNumber":1,"DataArr":[{"ID":"G2","NAME":"洗剪吹"}]}})")));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap params = GoodsCatalogRequests::tagGoodsParams(c.query);
        // The builder is checked for exact order here. The recorded request is then checked only
        // for presence and absence, key by key.
        EXPECT_EQ(params.keys(), c.sent);
        const PageResult<GoodsModel> page = awaitTask(GoodsCatalogRequests::tagGoodsList(c.query));
        ASSERT_EQ(page.items.size(), 1);
        EXPECT_EQ(page.items.at(0).ID(), u"G2"_s);
        // Requests pile up over the cases because nothing clears them, so the one just sent is the
        // last in the list.
        const LoopbackRequest last = server.requestsFor(u"21002030111_v1"_s).last();
        for (const QString& k : c.sent)
            EXPECT_TRUE(last.hasParam(k)) << k.toStdString();
        for (const QString& k : c.absent)
            EXPECT_FALSE(last.hasParam(k)) << k.toStdString();
        // The canned answer says PN 1 in both cases, so only the recorded request can show that
        // the second case asked for page 2.
        EXPECT_EQ(last.param(u"PN"_s), QString::number(c.query.page));
    }
}

namespace {

QStringList keysOf(const JsonMap& params)
{
    return params.keys();
}

// Reads each value with stringValue(), so it suits maps whose values are text. The category test
// patches the one numeric key, PN, itself.
QStringList textsOf(const JsonMap& params)
{
    QStringList values;
    for (const QString& k : params.keys())
        values << params.value(k).stringValue();
    return values;
}

} // namespace

TEST(GoodsCatalogRequests, CategorySavesSendIdAndParentOnlyWhereTheyBelong)
{
    // The four records cover the ways an ID or PID can be given: as text, as a number, as an
    // explicit null and not at all. The builders must turn numbers into text and treat null like a
    // missing key.
    const GoodsTypeModel top(JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}});
    const GoodsTypeModel numericId(JsonMap{{u"ID"_s, qint64(17)}, {u"PID"_s, qint64(3)}});
    const GoodsTypeModel noId(JsonMap{{u"NAME"_s, u"无编号"_s}, {u"PID"_s, Json()}});
    const GoodsTypeModel sub(JsonMap{{u"ID"_s, u"T5"_s}, {u"PID"_s, u"T1"_s}});
    // The blanks around the name are deliberate input: the expected rows hold the same blanks, so
    // a builder that trimmed would fail. The two null strings must still go out as empty OrderNo
    // and Remark.
    const GoodsCatalogRequests::TypeFields typed{u" 果汁 "_s, QString(), QString()};
    struct Case
    {
        const char* name;
        JsonMap params;
        QStringList keys;
        QStringList values;
    };
    // No parent and a parent without ID give different results: std::nullopt sends PID as "",
    // while the record noId drops the PID key. In the numeric edit the two "3" values have
    // separate sources: PID comes from the record's number 3, OrderNo from the typed text.
    const Case cases[] = {
        {"a new top-level category: both ID and PID, empty",
         GoodsCatalogRequests::addTypeParams(std::nullopt, typed),
         {u"ID"_s, u"PID"_s, u"Name"_s, u"OrderNo"_s, u"Remark"_s},
         {u""_s, u""_s, u" 果汁 "_s, u""_s, u""_s}},
        {"a new sub-category takes the parent's ID",
         GoodsCatalogRequests::addTypeParams(top, typed),
         {u"ID"_s, u"PID"_s, u"Name"_s, u"OrderNo"_s, u"Remark"_s},
         {u""_s, u"T1"_s, u" 果汁 "_s, u""_s, u""_s}},
        {"a parent without ID leaves PID out",
         GoodsCatalogRequests::addTypeParams(noId, typed),
         {u"ID"_s, u"Name"_s, u"OrderNo"_s, u"Remark"_s},
         {u""_s, u" 果汁 "_s, u""_s, u""_s}},
        {"an edit sends its own ID and PID as text",
         GoodsCatalogRequests::editTypeParams(numericId, {u"酒"_s, u"3"_s, u"备注"_s}),
         {u"ID"_s, u"PID"_s, u"Name"_s, u"OrderNo"_s, u"Remark"_s},
         {u"17"_s, u"3"_s, u"酒"_s, u"3"_s, u"备注"_s}},
        {"a top-level edit has no PID",
         GoodsCatalogRequests::editTypeParams(top, typed),
         {u"ID"_s, u"Name"_s, u"OrderNo"_s, u"Remark"_s},
         {u"T1"_s, u" 果汁 "_s, u""_s, u""_s}},
        {"the sub-category load asks by the parent's ID, first page",
         GoodsCatalogRequests::subTypesParams(top),
         {u"PID"_s, u"PN"_s},
         {u"T1"_s, u""_s}},
        {"a sub-category delete", GoodsCatalogRequests::deleteParams(sub), {u"ID"_s}, {u"T5"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.params), c.keys);
        QStringList values = textsOf(c.params);
        for (int i = 0; i < c.keys.size(); ++i)
            if (c.keys.at(i) == u"PN"_s) {
                EXPECT_EQ(c.params.value(u"PN"_s).intValue(), 1) << "the page goes as a number";
                // PN is a number and has just been checked as one. Its slot is blanked so that the
                // text comparison below matches the "" that the table holds for it.
                values[i] = QString();
            }
        EXPECT_EQ(values, c.values);
    }
}

// Adding sends ID and PID empty. Editing never takes over the record's PID, here "X", and a record
// without ID loses the ID key instead of sending it empty. The edit page refuses such a record
// before it gets this far, so this case covers the builder alone.
TEST(GoodsCatalogRequests, UnitSavesSendAnEmptyParentOnlyWhenAdding)
{
    const GoodsUnitModel unit(JsonMap{{u"ID"_s, u"U2"_s}, {u"PID"_s, u"X"_s}, {u"NAME"_s, u"箱"_s}});
    const GoodsUnitModel noId(JsonMap{{u"NAME"_s, u"箱"_s}});
    struct Case
    {
        const char* name;
        JsonMap params;
        QStringList keys;
        QStringList values;
    };
    const Case cases[] = {
        {"adding",
         GoodsCatalogRequests::addUnitParams(u" 瓶"_s, QString()),
         {u"ID"_s, u"PID"_s, u"Name"_s, u"Remark"_s},
         {u""_s, u""_s, u" 瓶"_s, u""_s}},
        {"editing: a PID on the record is not sent",
         GoodsCatalogRequests::editUnitParams(unit, u"箱"_s, u"12 瓶"_s),
         {u"ID"_s, u"Name"_s, u"Remark"_s},
         {u"U2"_s, u"箱"_s, u"12 瓶"_s}},
        {"editing a record without ID",
         GoodsCatalogRequests::editUnitParams(noId, u"箱"_s, QString()),
         {u"Name"_s, u"Remark"_s},
         {u"箱"_s, u""_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.params), c.keys);
        EXPECT_EQ(textsOf(c.params), c.values);
    }
}

// Separates "no ID" from "an empty ID". Absent and null both give std::nullopt, but "" stays a
// value, and the number 42 becomes "42".
TEST(GoodsCatalogRequests, ARecordIdIsTextAndMissingOnlyWhenAbsentOrNull)
{
    const struct
    {
        const char* name;
        JsonMap record;
        std::optional<QString> id;
    } cases[] = {
        {"text", JsonMap{{u"ID"_s, u"T1"_s}}, u"T1"_s},
        {"a number", JsonMap{{u"ID"_s, qint64(42)}}, u"42"_s},
        {"an empty text is still an ID", JsonMap{{u"ID"_s, u""_s}}, u""_s},
        {"null", JsonMap{{u"ID"_s, Json()}}, std::nullopt},
        {"absent", JsonMap{{u"NAME"_s, u"x"_s}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GoodsCatalogRequests::recordId(GoodsTypeModel(c.record)), c.id);
    }
}

// The save returns a plain QString, so a missing ID comes back as empty text. An answer that is
// null instead of a map must end the same way and not fail.
TEST_F(GoodsCatalogRequestsServerTest, ACategorySaveReadsTheNewIdFromTheAnswer)
{
    const struct
    {
        const char* name;
        const char* answer;
        QString id;
    } cases[] = {
        {"an ID", R"({"ID":"T9"})", u"T9"_s},
        {"a numeric ID", R"({"ID":12})", u"12"_s},
        {"none", R"({})", u""_s},
        {"no map at all", R"(null)", u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs its own answer before it sends. The handler captures c by reference,
        // so it may only be called while that case's turn of the loop is running.
        server.on(GoodsCatalogRequests::kTypeSaveCode,
                  [&](const LoopbackRequest&) { return LoopbackReply::ok(*Json::parse(QByteArrayView(c.answer))); });
        EXPECT_EQ(awaitTask(GoodsCatalogRequests::saveType(GoodsCatalogRequests::addTypeParams(std::nullopt, {}))),
                  c.id);
    }
}
