// The loads, saves and lookups of the stock bill editors: the code each goes under, its
// parameters and what the answer becomes.

#include "features/stock/stock_requests.h"

#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Callers pass well-formed JSON literals, because the parse result is dereferenced directly.
Json parsed(const char* text)
{
    return *Json::parse(QByteArrayView(text));
}

class StockBillRequestsTest : public LoopbackTest
{};

} // namespace

// Runs four loaders through one table. Each case registers a reply under its own code and then
// checks the object that comes back and the request the server recorded under that code.
TEST_F(StockBillRequestsTest, BillLoadsSendTheBillIdAndGiveTheAnswersObject)
{
    using Load = std::function<QCoro::Task<JsonMap>(Json)>;
    // The purchase loader takes a code as well as the id, while the count and transfer loaders
    // take just the id. The lambdas bring them to one signature so that a single loop can drive
    // them.
    const struct
    {
        const char* name;
        QString code;
        Load load;
    } cases[] = {
        {"purchase in", StockRequests::kPurInDetailCode,
         [](Json id) { return StockRequests::loadPurBill(StockRequests::kPurInDetailCode, id); }},
        {"purchase return", StockRequests::kPurOutDetailCode,
         [](Json id) { return StockRequests::loadPurBill(StockRequests::kPurOutDetailCode, id); }},
        {"count", StockRequests::kCheckBillLoadCode, [](Json id) { return StockRequests::loadCheckBill(id); }},
        {"transfer", StockRequests::kTransferBillLoadCode, [](Json id) { return StockRequests::loadTransferBill(id); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is registered under the case's own code, so a load sent under a different one
        // would leave requestsFor(c.code) empty.
        server.on(c.code, [](const LoopbackRequest&) {
            return LoopbackReply::ok(parsed(R"({"obj":{"BILLID":"B7","ISCHECK":true,"GOODSLIST":[]}})"));
        });
        // The answer wraps the bill in "obj". The load hands back the inner map, which is why
        // BILLID is read from the result directly.
        const JsonMap obj = awaitTask(c.load(Json(u"B7"_s)));
        EXPECT_EQ(obj.value(u"BILLID"_s).stringValue(), u"B7"_s);
        EXPECT_TRUE(obj.value(u"ISCHECK"_s).boolValue());
        const QList<LoopbackRequest> sent = server.requestsFor(c.code);
        // Asserted rather than expected, since the next line indexes the list.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.at(0).param(u"BillID"_s), u"B7"_s);
    }
    // An answer without a bill gives an empty one, never a failure.
    server.on(StockRequests::kTransferBillLoadCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // The reply registered just above has no "obj", and loading B8 must therefore give an empty
    // map instead of raising an error.
    EXPECT_TRUE(awaitTask(StockRequests::loadTransferBill(Json(u"B8"_s))).isEmpty());
}

TEST_F(StockBillRequestsTest, ABarcodeLookupSendsShopAndCodeAndGivesTheRecord)
{
    // Both ways the server can say "not found", an empty obj and no obj, must end in a record
    // without an ID.
    const struct
    {
        const char* name;
        const char* answer;
        QString id; // empty: the record has no ID
    } cases[] = {
        {"a known code", R"({"obj":{"ID":"G1","NAME":"可乐"}})", u"G1"_s},
        {"an unknown code: an empty record", R"({"obj":{}})", QString()},
        {"an unknown code: no record at all", R"({})", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = parsed(c.answer);
        // The parsed answer is captured by value, so the handler keeps its own copy and does not
        // refer to the loop's variables.
        server.on(StockRequests::kBarcodeLookupCode,
                  [answer](const LoopbackRequest&) { return LoopbackReply::ok(answer); });
        const GoodsModel goods = awaitTask(StockRequests::lookupBarcode(u"900101"_s, u"690123"_s));
        EXPECT_EQ(goods.has(u"ID"_s), !c.id.isEmpty());
        if (!c.id.isEmpty()) {
            EXPECT_EQ(goods.ID(), c.id);
        }
    }
    // The code is spelled out here instead of using kBarcodeLookupCode, which pins the constant's
    // value. Requests are not cleared between cases, hence three.
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030110"_s);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(sent.at(0).param(u"Code"_s), u"690123"_s);
}

TEST_F(StockBillRequestsTest, APurchaseSaveGoesUnderTheGivenCodeAndRaisesTheServersRefusal)
{
    JsonMap params;
    params.insert(u"BillID"_s, u"B3"_s);
    server.on(StockRequests::kPurOutVoidCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // One function serves several purchase operations, so the code passed in is what decides
    // between them.
    awaitTask(StockRequests::sendPurBill(StockRequests::kPurOutVoidCode, params));
    // The literal pins the value of kPurOutVoidCode, which differs from the purchase's code
    // checked below in a single digit.
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030243"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"BillID"_s), u"B3"_s);
    EXPECT_TRUE(server.requestsFor(u"21002030233"_s).isEmpty()) << "the return's code, not the purchase's";

    server.on(StockRequests::kPurInSaveCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"单据已作废"_s); });
    // The refusal's text must reach the caller unchanged, as an error of the awaited task.
    EXPECT_EQ(apiError(StockRequests::sendPurBill(StockRequests::kPurInSaveCode, params)), u"单据已作废"_s);
}

TEST_F(StockBillRequestsTest, TheStockPerShopReadsThePagedAnswer)
{
    // PN and PageNumber carry different values, 1 and 2, so a reader that mixed up the two would
    // fail the PageNumber check below.
    server.on(StockRequests::kGoodsStockShopsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            parsed(R"({"PageData":{"PN":1,"PageNumber":2,"DataArr":[{"SHOPNAME":"一店","STOCKQTY":4}]}})"));
    });
    const GoodsModel goods(JsonMap{{u"ID"_s, u"G9"_s}});
    // The shop list goes out with its quotes intact, and the page number 1 is sent as the text
    // "1".
    const PageResult<GoodsModel> page =
        awaitTask(StockRequests::goodsStockShops(StockRequests::goodsStockShopsParams(goods, u"'900101'"_s, 1)));
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items.at(0).values().value(u"STOCKQTY"_s).intValue(), 4);
    // pageData is dereferenced on the next line, so an answer read without its paging must stop
    // the test here.
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PageNumber(), 2);
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030291"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"GoodsID"_s), u"G9"_s);
    EXPECT_EQ(sent.at(0).param(u"Shops"_s), u"'900101'"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"1"_s);
}

// Needs no fixture: the parameters are built without sending a request.
TEST(StockBillRequests, ATransferLoadOrVoidSendsTheBillIdAsItCame)
{
    // A text, a number and a null id. Each must come out equal to what went in, and the null one
    // still has its BillID key.
    const Json ids[] = {Json(u"B1"_s), Json(qint64(42)), Json()};
    for (const Json& id : ids) {
        const JsonMap params = StockRequests::transferBillIdParams(id);
        EXPECT_EQ(params.keys(), QStringList{u"BillID"_s});
        EXPECT_EQ(params.value(u"BillID"_s), id);
    }
}
