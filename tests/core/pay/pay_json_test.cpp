/*
 * Checks the JSON writer and the map reader used by the payment code. The encoding tests compare
 * exact text in a compact and an indented form, for scalars, containers and models. The decoding
 * tests accept a map or JSON text that holds one, and expect an empty result for anything else,
 * including text nested beyond the parser's limit.
 */
#include "core/pay/pay_json.h"

#include "core/model/deep_json.h"

#include "shared/models/goods_models.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

// Scalars and empty containers read the same in both forms. Whole reals lose their fraction below
// 1e15, so 3.0 is "3", while from 1e15 on they keep ".0". Small values turn to an exponent between
// 0.000001 and 1.5e-7. NaN and the infinities have no JSON form and become null. Decimals drop
// trailing zeros, so 12.50 is "12.5".
TEST(PayJsonEncode, ScalarsInBothForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        Json value;
        const char* text;
    } cases[] = {
        {Json(), "null"},
        {Json(true), "true"},
        {Json(false), "false"},
        {Json(7), "7"},
        {Json(-42), "-42"},
        {Json(3.0), "3"},
        {Json(-0.0), "0"},
        {Json(123456789012345.0), "123456789012345"},
        {Json(1e15), "1000000000000000.0"},
        {Json(-2e15), "-2000000000000000.0"},
        {Json(0.1), "0.1"},
        {Json(12.5), "12.5"},
        {Json(0.000001), "0.000001"},
        {Json(1.5e-7), "1.5e-7"},
        {Json(1e21), "1e+21"},
        {Json(1.0 / 3.0), "0.3333333333333333"},
        {Json(std::nan("")), "null"},
        {Json(inf), "null"},
        {Json(-inf), "null"},
        {Json(*Decimal::parse(u"12.50")), "12.5"},
        {Json(*Decimal::parse(u"1e2")), "100"},
        {Json(*Decimal::parse(u"0.050")), "0.05"},
        {Json(u"a\"b\\c\n\t中文"_s), "\"a\\\"b\\\\c\\n\\t中文\""},
        {Json(u"\x01"_s), "\"\\u0001\""},
        {Json(JsonMap()), "{}"},
        {Json(JsonList()), "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PayJson::encode(c.value), QString::fromUtf8(c.text));
        EXPECT_EQ(PayJson::encode(c.value, true), QString::fromUtf8(c.text));
    }
}

// The indented form puts a space on both sides of the colon, and an empty map stays "{}" on one
// line instead of opening a block.
TEST(PayJsonEncode, CompactAndPrettyContainers)
{
    const Json sample(JsonMap{{u"a"_s, 1}, {u"b"_s, JsonList{true, nullptr}}, {u"c"_s, JsonMap()}});
    EXPECT_EQ(PayJson::encode(sample), uR"({"a":1,"b":[true,null],"c":{}})"_s);
    EXPECT_EQ(PayJson::encode(sample, true),
              u"{\n"
              u"  \"a\" : 1,\n"
              u"  \"b\" : [\n"
              u"    true,\n"
              u"    null\n"
              u"  ],\n"
              u"  \"c\" : {}\n"
              u"}"_s);

    // Keys stay in insertion order; deeper levels indent two more spaces each.
    const Json nested(JsonList{JsonMap{{u"z"_s, 2.0}, {u"a"_s, JsonList{JsonList{}, JsonMap{{u"k"_s, u"v"_s}}}}}, 0.5});
    EXPECT_EQ(PayJson::encode(nested), uR"([{"z":2,"a":[[],{"k":"v"}]},0.5])"_s);
    EXPECT_EQ(PayJson::encode(nested, true),
              u"[\n"
              u"  {\n"
              u"    \"z\" : 2,\n"
              u"    \"a\" : [\n"
              u"      [],\n"
              u"      {\n"
              u"        \"k\" : \"v\"\n"
              u"      }\n"
              u"    ]\n"
              u"  },\n"
              u"  0.5\n"
              u"]"_s);
}

TEST(PayJsonEncode, ModelsAreWrittenAsTheirMaps)
{
    const GoodsModel goods(JsonMap{{u"ID"_s, u"7"_s}, {u"PRICE"_s, 12.0}});
    EXPECT_EQ(PayJson::encode(goods), uR"({"ID":"7","PRICE":12})"_s);
    EXPECT_EQ(PayJson::encode(goods, true), u"{\n  \"ID\" : \"7\",\n  \"PRICE\" : 12\n}"_s);
}

TEST(PayJsonDecode, OnlyMapsComeBack)
{
    const JsonMap map{{u"x"_s, 1}};
    const auto same = PayJson::decodeMap(Json(map));
    ASSERT_TRUE(same);
    // A value that already is a map comes back as the same object, not as a rebuilt copy.
    EXPECT_TRUE(same->isSameObject(map));

    const auto fromText = PayJson::decodeMap(Json(uR"( {"BillId":"B1","n":[1]} )"_s));
    ASSERT_TRUE(fromText);
    EXPECT_EQ(Json(*fromText).encodeText(), uR"({"BillId":"B1","n":[1]})"_s);

    // Valid JSON is not enough: lists, numbers and null are refused, even a list whose only
    // element is a map. Broken and empty text give the same empty result, so a caller cannot tell
    // the reasons apart.
    for (const Json& v :
         {Json(u"[1,2]"_s), Json(u"{bad"_s), Json(u""_s), Json(u"12"_s), Json(12), Json(), Json(JsonList{JsonMap{}})}) {
        SCOPED_TRACE(v.encodeText().toStdString());
        EXPECT_FALSE(PayJson::decodeMap(v).has_value());
    }
}

// The limit is inclusive: kMaxDepth levels still decode and one more does not. Far deeper text
// must come back as no map instead of exhausting the stack.
TEST(PayJsonDecode, TextNestedTooDeeplyIsNoMap)
{
    const struct
    {
        int depth;
        bool decoded;
    } cases[] = {{Json::kMaxDepth, true}, {Json::kMaxDepth + 1, false}, {DeepJson::kCrashDepth, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const Json text(QString::fromLatin1(DeepJson::maps(c.depth)));
        // Starts as the opposite of the expected answer, so the check fails if the lambda never
        // runs.
        bool decoded = !c.decoded;
        DeepJson::onSmallStack([&] { decoded = PayJson::decodeMap(text).has_value(); });
        EXPECT_EQ(decoded, c.decoded);
    }
}
