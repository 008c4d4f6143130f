/*
 * Checks the goods type request first in two halves without a server, the parameters it sends and
 * the rows it reads from an answer, and then as one call against a loopback server.
 */
#include "shared/widgets/goods_requests.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GoodsRequests, TypePagesSendOnlyThePageNumber)
{
    for (int page : {1, 2, 17}) {
        const JsonMap params = GoodsRequests::goodsTypesParams(page);
        // Comparing the whole key list also fails on an extra parameter, not just on a missing
        // one.
        EXPECT_EQ(params.keys(), QStringList{u"PN"_s}) << page;
        EXPECT_TRUE(params.value(u"PN"_s).isInt()) << "a number, not a text";
        EXPECT_EQ(params.value(u"PN"_s).intValue(), page);
    }
}

TEST(GoodsRequests, TypePagesReadTheRowsOfTheEnvelope)
{
    // The expected IDs are texts even where the answer holds a number: the row with ID 7 must come
    // out as "7".
    struct Case
    {
        const char* name;
        const char* json;
        QStringList ids;
        QStringList names;
    };
    const Case cases[] = {
        {"wrapped in PageData",
         R"({"PageData":{"PN":1,"DataArr":[{"ID":"T1","NAME":"饮料"},{"ID":7,"NAME":"零食"}]}})",
         {u"T1"_s, u"7"_s},
         {u"饮料"_s, u"零食"_s}},
        {"the envelope itself", R"({"PN":2,"DataArr":[{"ID":"T3","NAME":"日用"}]})", {u"T3"_s}, {u"日用"_s}},
        {"an empty page", R"({"PageData":{"PN":3,"DataArr":[]}})", {}, {}},
        {"no rows at all", R"({"PageData":{"PN":1}})", {}, {}},
        {"rows that are not records are dropped",
         R"({"DataArr":[{"ID":"T1","NAME":"饮料"},"x",3]})",
         {u"T1"_s},
         {u"饮料"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> data = Json::parse(QByteArrayView(c.json));
        // Stops here if the sample itself does not parse, before the optional is read.
        ASSERT_TRUE(data);
        QStringList ids, names;
        for (const GoodsTypeModel& t : GoodsRequests::goodsTypesFrom(*data)) {
            ids << t.ID();
            names << t.NAME();
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(names, c.names);
    }
}

class GoodsRequestsServerTest : public LoopbackTest
{};

TEST_F(GoodsRequestsServerTest, TypePageGoesToItsInterface)
{
    server.on(GoodsRequests::kGoodsTypesCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(Json(JsonMap{
            {u"PageData"_s, Json(JsonMap{{u"DataArr"_s, Json(JsonList{Json(JsonMap{{u"ID"_s, Json(u"T9"_s)}})})}})}}));
    });
    const QList<GoodsTypeModel> types = awaitTask(GoodsRequests::goodsTypes(4));
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.at(0).ID(), u"T9"_s);
    // The code is written out here, while the handler is set through the constant, so a changed
    // constant makes this check fail.
    const QList<LoopbackRequest> sent = server.requestsFor(u"21002030104"_s);
    ASSERT_EQ(sent.size(), 1);
    // The page was passed as the number 4 and is read from the request as text.
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"4"_s);
    EXPECT_TRUE(sent.at(0).signatureValid);
}
