/*
 * Covers the request side of the pickers in three steps: the parameters that are sent, the parsing
 * of the answers, and the text made from a rate. Those parts run on literal JSON and plain numbers
 * with no server. The last test then sends both lists through a loopback server to check the
 * interface code, the signature and the parameters that arrive.
 */
#include "features/pickers/pickers_requests.h"

#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PickersRequests, DiscountTypesAskWithAnEmptyNameAndReadTheWholeList)
{
    const JsonMap params = PickersRequests::discountTypesParams();
    // Compares the whole key list, so an added parameter such as a page number fails here too.
    EXPECT_EQ(params.keys(), QStringList{u"Name"_s});
    // The type is checked apart from the text, to tell an empty string from a value of another
    // type.
    EXPECT_EQ(params.value(u"Name"_s).type(), Json::Type::String);
    EXPECT_EQ(params.value(u"Name"_s).stringValue(), u""_s);

    struct Case
    {
        const char* name;
        const char* json;
        QStringList names;
    };
    // Malformed answers give fewer rows, not an error. In the last case the bare 7 is dropped and
    // the record before it is kept.
    const Case cases[] = {
        {"rows in List",
         R"({"List":[{"ID":"D1","NAME":"金卡","RATE":0.9},{"ID":"D2","NAME":"银卡"}]})",
         {u"金卡"_s, u"银卡"_s}},
        {"no List", R"({"PN":1})", {}},
        {"a List that is not a list", R"({"List":"none"})", {}},
        {"items that are not records are dropped", R"({"List":[{"NAME":"员工"},7]})", {u"员工"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageResult<DiscountModel> result =
            PickersRequests::discountTypesFrom(*Json::parse(QByteArrayView(c.json)));
        QStringList names;
        for (const DiscountModel& d : result.items)
            names << d.NAME();
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(result.pageData) << "one unpaged answer: the list never asks for more";
    }
}

TEST(PickersRequests, IntegralTypesAreAskedPageByPage)
{
    for (int page : {1, 2, 9}) {
        const JsonMap params = PickersRequests::integralTypesParams(page);
        EXPECT_EQ(params.keys(), QStringList{u"PN"_s});
        EXPECT_TRUE(params.value(u"PN"_s).isInt());
        EXPECT_EQ(params.value(u"PN"_s).intValue(), page);
    }
    const PageResult<IntegralTypeModel> result = PickersRequests::integralTypesFrom(
        *Json::parse(QByteArrayView(R"({"PageData":{"PN":1,"PageNumber":2,"DataArr":[{"ID":"I1","RATE":0.1}]}})")));
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items.at(0).ID(), u"I1"_s);
    ASSERT_TRUE(result.pageData);
    // PageNumber is 2 while PN is 1, so reading the wrong field would be noticed.
    EXPECT_EQ(result.pageData->PageNumber(), 2);
}

TEST(PickersRequests, RatesAreShownThroughSinglePrecision)
{
    // The discount column has two fixed decimals and the integral column drops trailing zeros: 2
    // becomes "2.00" and "2". As a float 0.955 is about 0.95499998, which gives "0.95" at two
    // decimals but still "0.955" in the longer form.
    const struct
    {
        double rate;
        const char* discount;
        const char* integral;
    } cases[] = {
        {0.95, "0.95", "0.95"}, {0.955, "0.95", "0.955"}, // the float below 0.955 rounds down
        {0.1, "0.10", "0.1"},   {1.0 / 3.0, "0.33", "0.333333"}, {2, "2.00", "2"}, {0, "0.00", "0"},
    };
    // The integral text starts with a translated label, so the language is fixed for the
    // comparison.
    LanguageScope language(S::Kind::Zh);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(PickersRequests::discountRateValue(c.rate), QString::fromLatin1(c.discount));
        EXPECT_EQ(PickersRequests::integralRateText(c.rate), u"积分系数="_s + QString::fromLatin1(c.integral));
    }
}

class PickersRequestsServerTest : public LoopbackTest
{};

TEST_F(PickersRequestsServerTest, EachListGoesSignedToItsInterface)
{
    server.on(PickersRequests::kDiscountTypesCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(R"({"List":[{"ID":"D1","NAME":"金卡"}]})")));
    });
    server.on(PickersRequests::kIntegralTypesCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(R"({"PN":3,"DataArr":[{"ID":"I3"}]})")));
    });
    // The 5 is accepted but never reaches the server, as the PN check below shows, while the 3 for
    // the integral types is sent.
    EXPECT_EQ(awaitTask(PickersRequests::discountTypes(5)).items.at(0).ID(), u"D1"_s);
    EXPECT_EQ(awaitTask(PickersRequests::integralTypes(3)).items.at(0).ID(), u"I3"_s);
    // The codes are written out here although the handlers use the constants, so a changed
    // constant leaves these lookups empty and fails the count.
    const QList<LoopbackRequest> discounts = server.requestsFor(u"21002060201"_s);
    ASSERT_EQ(discounts.size(), 1);
    EXPECT_TRUE(discounts.at(0).signatureValid);
    EXPECT_TRUE(discounts.at(0).hasParam(u"Name"_s));
    EXPECT_FALSE(discounts.at(0).hasParam(u"PN"_s)) << "the page number is not sent";
    const QList<LoopbackRequest> integrals = server.requestsFor(u"21002060401_v1"_s);
    ASSERT_EQ(integrals.size(), 1);
    EXPECT_EQ(integrals.at(0).param(u"PN"_s), u"3"_s);
}
