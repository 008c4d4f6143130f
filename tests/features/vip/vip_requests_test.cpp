/*
 * Checks the member list and its filter options at three levels: the parameters built for a
 * request, the reading of an answer, and the whole trip to a loopback server and back. The shop ID
 * is not passed in by the caller but comes from the session, so a test signs in before it builds
 * or sends a request. Conditions that are not set still go out, as an empty string or -1 depending
 * on the field. Answers are given as raw JSON, which lets the cases vary their shape.
 */
#include "features/vip/vip_requests.h"

#include "core/model/j.h"
#include "core/session/session.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The order matters as much as the names, because the list is compared position by position with
// the keys of the built parameters. A new parameter has to be entered here at the place where it
// is sent.
const QStringList kKeys = {u"Name"_s,     u"ShopId"_s,   u"VipFlag"_s, u"DiscountTypeName"_s,
                           u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s,
                           u"PN"_s,       u"Status"_s};

class VipRequestsTest : public LoopbackTest
{};

} // namespace

TEST_F(VipRequestsTest, TheListSendsTheTenKeysInTheServersOrder)
{
    struct Case
    {
        const char* name;
        std::optional<QString> shopId; // none: nobody signed in
        QString keyword;
        int page;
    };
    const Case cases[] = {
        {"all members, first page", u"900101"_s, QString(), 1},
        {"a keyword as typed, not trimmed", u"900102"_s, u" 李 "_s, 3},
        {"nobody signed in still sends the shop key, as null", std::nullopt, u"138"_s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is a single shared object, so without this the case with nobody signed in
        // would still find the shop of the case before it.
        Session::instance().clear();
        if (c.shopId)
            Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, *c.shopId}}), u"sid"_s);
        const JsonMap params = VipRequests::vipListParams(c.keyword, c.page);
        EXPECT_EQ(params.keys(), kKeys);
        EXPECT_EQ(params.value(u"Name"_s).stringValue(), c.keyword);
        if (c.shopId) {
            EXPECT_EQ(params.value(u"ShopId"_s).type(), Json::Type::String);
            EXPECT_EQ(params.value(u"ShopId"_s).stringValue(), *c.shopId);
        } else {
            // The key stays and only its value is null. Leaving it out would already have failed
            // the comparison of keys above.
            EXPECT_TRUE(params.value(u"ShopId"_s).isNull());
        }
        for (const QString& off : {u"VipFlag"_s, u"DiscountTypeName"_s}) {
            // An unset text condition is an empty string, neither null nor -1, which is why the
            // type is checked together with the value.
            EXPECT_EQ(params.value(off).type(), Json::Type::String) << off.toStdString();
            EXPECT_EQ(params.value(off).stringValue(), QString()) << off.toStdString();
        }
        for (const QString& off : {u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s, u"Status"_s}) {
            EXPECT_TRUE(params.value(off).isInt()) << off.toStdString() << " goes as a number";
            // For these fields -1 means no condition, so 0 stays free as a real value.
            EXPECT_EQ(params.value(off).intValue(), -1) << off.toStdString();
        }
        EXPECT_TRUE(params.value(u"PN"_s).isInt());
        EXPECT_EQ(params.value(u"PN"_s).intValue(), c.page);
    }
}

TEST_F(VipRequestsTest, TheAnswerBecomesMembersAndItsEnvelope)
{
    struct Case
    {
        const char* name;
        const char* json;
        QStringList ids;
        // The total comes from TotalNumber and from no other counter: the first case also carries
        // VipCount 40 and expects 21.
        qint64 total;
    };
    const Case cases[] = {
        {"the envelope itself",
         R"({"PN":1,"PageNumber":2,"TotalNumber":21,"VipCount":40,
            "DataArr":[{"ID":"V1","NAME":"张"},{"ID":2,"NAME":"李"}]})",
         {u"V1"_s, u"2"_s},
         21},
        {"wrapped in PageData", R"({"PageData":{"PN":2,"TotalNumber":3,"DataArr":[{"ID":"V3"}]}})", {u"V3"_s}, 3},
        {"no rows", R"({"PN":1,"TotalNumber":0})", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> data = Json::parse(QByteArrayView(c.json));
        ASSERT_TRUE(data);
        // The rows are found in the map itself or under PageData. A numeric ID reads as text, so 2
        // becomes "2", and a missing DataArr gives no members while the envelope is still there.
        const PageResult<VipInfoModel> result = VipRequests::vipListFrom(*data);
        QStringList ids;
        for (const VipInfoModel& m : result.items)
            ids << m.ID();
        EXPECT_EQ(ids, c.ids);
        ASSERT_TRUE(result.pageData);
        EXPECT_EQ(result.pageData->TotalNumber(), c.total);
    }
}

TEST_F(VipRequestsTest, TheListGoesSignedToItsInterface)
{
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
    server.on(VipRequests::kVipListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(R"({"PN":1,"DataArr":[{"ID":"V9","NAME":"王"}]})")));
    });
    // Page 2 is asked for although the canned answer says PN 1, so the PN checked below can only
    // have come from the request.
    const PageResult<VipInfoModel> result = awaitTask(VipRequests::vipList(u"王"_s, 2));
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items.at(0).NAME(), u"王"_s);
    // The interface code is written out here while the handler is registered through the constant,
    // so a changed constant makes this test fail.
    const QList<LoopbackRequest> sent = server.requestsFor(u"210020104_1_2"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).signatureValid);
    EXPECT_EQ(sent.at(0).param(u"Name"_s), u"王"_s);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"2"_s);
    // Numbers arrive as text at the server, so the integer -1 of the parameters is read back as
    // "-1".
    EXPECT_EQ(sent.at(0).param(u"birthday"_s), u"-1"_s);
    EXPECT_EQ(sent.at(0).param(u"Status"_s), u"-1"_s);
}

TEST_F(VipRequestsTest, TheFilterOptionsAskForTheShopAndReadBothLists)
{
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900102"_s}}), u"sid"_s);
    server.on(VipRequests::kVipFilterOptionsCode, [](const LoopbackRequest&) {
        // The second T1 is dropped and the first name wins, and a tag without an ID is keyed by
        // its own text as "value:常客". D3 has no name to show and is left out. The discount list is
        // itself a string of JSON, so it has to be parsed a second time.
        return LoopbackReply::ok(Json::parse(uR"({
            "TagsList": [{"ID": "T1", "VIPFLAG": "金卡会员"}, {"ID": "T1", "VIPFLAG": "again"}, {"VIPFLAG": "常客"}],
            "DiscountTypeList": "[{\"ID\": \"D2\", \"DISCOUNTTYPENAME\": \"金卡九折\"}, {\"ID\": \"D3\"}]"})"_s)
                                     .value());
    });
    const VipRequests::VipFilterOptions options = awaitTask(VipRequests::vipFilterOptions());
    const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kVipFilterOptionsCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"ShopID"_s), u"900102"_s);
    EXPECT_FALSE(sent.at(0).hasParam(u"ShopId"_s)) << "this interface spells the key its own way";
    // The prefix in the key tells the two kinds apart, so a tag whose text happens to equal
    // another tag's ID cannot be mistaken for it.
    EXPECT_EQ(options.tags, (QList<VipFilterOption>{{u"id:T1"_s, u"金卡会员"_s}, {u"value:常客"_s, u"常客"_s}}));
    EXPECT_EQ(options.discountTypes, (QList<VipFilterOption>{{u"id:D2"_s, u"金卡九折"_s}}))
        << "a list sent as JSON text is read too";
}

TEST_F(VipRequestsTest, TheFilteredListSendsTheConditionsAndKeepsVipCount)
{
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
    server.on(VipRequests::kVipListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(Json::parse(uR"({"PN":1,"PageNumber":1,"TotalNumber":1,"VipCount":57,
            "DataArr":[{"ID":"V1"}]})"_s)
                                     .value());
    });
    VipListFilter f;
    // Designated initialisers must follow the order in which the fields are declared, and the
    // fields not named keep their defaults. The flag text is expected at the server exactly as
    // given, with its quotes and trailing comma.
    f.applyPanel({.vipFlag = u"'A','B',"_s, .lossVip = 90});
    // This call hands back the answer as a map instead of a list of members, so VipCount can be
    // read from it directly.
    const JsonMap answer = awaitTask(VipRequests::vipListPage(f.params(u"王"_s, 1)));
    EXPECT_EQ(J::integer(answer.value(u"VipCount"_s)), 57);
    const LoopbackRequest sent = server.requestsFor(VipRequests::kVipListCode).last();
    EXPECT_EQ(sent.param(u"VipFlag"_s), u"'A','B',"_s);
    EXPECT_EQ(sent.param(u"LossVip"_s), u"90"_s);
    EXPECT_EQ(sent.param(u"Name"_s), u"王"_s);
}
