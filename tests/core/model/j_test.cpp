/*
 * Tables of what J's readers make of any Json value: text, a double, an integer, a truth value, a
 * map, a list of maps or an amount. The number readers answer 0 and the map readers an empty
 * result for input they cannot read. J::amount is stricter and returns no value, which keeps an
 * unreadable price apart from a price of 0. Each table row is traced by its encoded input, key or
 * name, so a failure points to its row.
 */
#include "core/model/j.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Makes a JSON string and parses nothing: text("[oops") is a value holding those characters, and
// it is up to the reader under test to decode it.
Json text(const char* s)
{
    return Json(QString::fromUtf8(s));
}
const double kInf = std::numeric_limits<double>::infinity();

struct StrCase
{
    Json in;
    const char* out;
};

} // namespace

TEST(JStr, Table)
{
    // Whole doubles lose their fraction and negative zero its sign. Plain digits are used for
    // 123456789012345680000 and 0.000001, exponents for 1.5e21 and 1e-7. Decimal(1250, 2) is 12.50
    // and prints as "12.5", without the trailing zero.
    const StrCase cases[] = {
        {Json(), ""},
        {Json(true), "1"},
        {Json(false), "0"},
        {Json(12.0), "12"},
        {Json(-0.0), "0"},
        {Json(12.5), "12.5"},
        {Json(0.1), "0.1"},
        {Json(1e-7), "1e-7"},
        {Json(1.5e21), "1.5e+21"},
        {Json(100.0), "100"},
        {Json(7), "7"},
        {Json(-7), "-7"},
        {text("abc"), "abc"},
        {Json(std::nan("")), "NaN"},
        {Json(kInf), "Infinity"},
        {Json(-kInf), "-Infinity"},
        {Json(0.000001), "0.000001"},
        {Json(123456789012345680000.0), "123456789012345680000"},
        {Json(Decimal(1250, 2)), "12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.encode().constData());
        EXPECT_EQ(J::str(c.in), QString::fromUtf8(c.out));
    }
}

TEST(JDbl, Table)
{
    // Text is read as far as it looks like a number, after leading blanks: "  3.5kg" gives 3.5 and
    // "1,234" stops at the comma and gives 1. "¥12" does not start with a number and gives 0. A
    // value too large for a double also gives 0, not infinity, while the largest finite double is
    // kept.
    const struct
    {
        Json in;
        double out;
    } cases[] = {
        {Json(), 0},          {Json(3), 3},        {Json(2.25), 2.25},
        {Json(true), 1},      {Json(false), 0},    {text("  3.5kg"), 3.5},
        {text("+.5"), 0.5},   {text("1e3"), 1000}, {text("word"), 0},
        {text(""), 0},        {text("NaN"), 0},    {text("12.50"), 12.5},
        {text("1,234"), 1},   {text("-.5"), -0.5}, {text("3e2"), 300},
        {text("12."), 12},    {text("¥12"), 0},    {Json(JsonList{1}), 0},
        {Json(JsonMap{}), 0}, {text("1e400"), 0},  {text("-1e400 kg"), 0},
        {text("1e99999"), 0}, {text("1e-400"), 0}, {text("1.7976931348623157e308"), 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.encode().constData());
        EXPECT_DOUBLE_EQ(J::dbl(c.in), c.out);
    }
}

TEST(JInteger, Table)
{
    // Fractions are cut off towards zero, so -7.9 becomes -7 where rounding down would give -8.
    // Infinity and NaN have no integer value and read as 0.
    const struct
    {
        Json in;
        qint64 out;
    } cases[] = {
        {Json(), 0},        {Json(9), 9},       {text("12.9"), 12}, {Json(-7.9), -7},        {Json(12.9), 12},
        {text("word"), 0},  {Json(true), 1},    {Json(kInf), 0},    {Json(std::nan("")), 0}, {text("12.9 pcs"), 12},
        {text("1e400"), 0}, {text("-3.7"), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.encode().constData());
        EXPECT_EQ(J::integer(c.in), c.out);
    }
}

TEST(JBoolean, Table)
{
    // Numeric text follows its whole part: "01" and "-2" are true, while "0.5" and "000" are
    // false. The number NaN is true, although it reads as 0 elsewhere.
    const struct
    {
        Json in;
        bool out;
    } cases[] = {
        {Json(), false},        {Json(true), true},         {Json(0), false},     {Json(2), true},
        {Json(0.0), false},     {Json(std::nan("")), true}, {text("true"), true}, {text("True"), true},
        {text("Y"), true},      {text("yes"), true},        {text("1"), true},    {text("01"), true},
        {text("-2"), true},     {text("7"), true},          {text("-1"), true},   {text("T"), true},
        {text("false"), false}, {text("N"), false},         {text("no"), false},  {text("0"), false},
        {text("00"), false},    {text("000"), false},       {text("+0"), false},  {text("0.5"), false},
        {text(".5"), false},    {text(""), false},          {text("  1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.encode().constData());
        EXPECT_EQ(J::boolean(c.in), c.out);
    }
}

TEST(JMap, SameObjectDecodedTextAndFallbacks)
{
    JsonMap original{{"a", 1}};
    JsonMap same = J::map(Json(original));
    same.insert("b", 2);
    // A copied JsonMap still refers to the same entries, and J::map must hand back that object.
    // The key inserted through "same" therefore shows up in "original".
    EXPECT_TRUE(original.contains("b"));

    EXPECT_EQ(J::map(text(R"(  {"x":"y"})")).value("x").stringValue(), "y");
    EXPECT_TRUE(J::map(text("{not json")).isEmpty());
    EXPECT_TRUE(J::map(Json()).isEmpty());
    // A list is not unwrapped, even when its only item is a map.
    EXPECT_TRUE(J::map(Json(JsonList{JsonMap{{"a", 1}}})).isEmpty());
}

TEST(JMapList, KeepsMapsOnlyAndDecodesText)
{
    JsonMap item{{"k", 1}};
    // Of the five items only the real map is kept. Text is decoded when it is the whole input, as
    // below, but not when it is an item of a list.
    const auto fromList = J::mapList(Json(JsonList{item, 5, "{\"a\":1}", Json(), JsonList{}}));
    ASSERT_EQ(fromList.size(), 1);
    EXPECT_TRUE(fromList.first().isSameObject(item));

    const auto fromText = J::mapList(text(R"([1, {"a": 2}])"));
    ASSERT_EQ(fromText.size(), 1);
    EXPECT_EQ(fromText.first().value("a").intValue(), 2);
    EXPECT_TRUE(J::mapList(Json()).isEmpty());
    EXPECT_TRUE(J::mapList(text("[oops")).isEmpty());
    EXPECT_TRUE(J::mapList(text("{\"a\":1}")).isEmpty());
}

TEST(JReaders, NumbersBeyondADoubleReadAsTheirTextOrAsUnreadable)
{
    // 1e400 is valid JSON but beyond a double's range of about 1.8e308. The parse must still
    // succeed and keep the number's spelling, so that str() can return it while dbl() and
    // integer() give 0.
    const auto answer = Json::parse(QByteArrayView(R"({"MONEY":1e400,"LOSS":-1e400,"QTY":2})"));
    ASSERT_TRUE(answer);
    const JsonMap row = answer->mapValue();
    const struct
    {
        const char* key;
        const char* text;
        double real;
        qint64 integer;
    } cases[] = {
        {"MONEY", "1e400", 0, 0},
        {"LOSS", "-1e400", 0, 0},
        {"QTY", "2", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Json v = row.value(QString::fromLatin1(c.key));
        EXPECT_EQ(J::str(v), QString::fromLatin1(c.text));
        EXPECT_EQ(J::dbl(v), c.real);
        EXPECT_EQ(J::integer(v), c.integer);
    }
}

// Prices, balances, stock and totals from the server: what a page may show and sell.
TEST(JAmount, HostileServerNumbersAreNoAmount)
{
    // The limit of 1e13 is itself excluded: 9999999999999.99 passes and 1e13 does not. A null
    // value counts as 0, but an empty text is no amount. The text "1e400" shows that a 0 from
    // J::dbl is not enough to go by, since it may stand for a number too large to read.
    const struct
    {
        const char* name;
        Json in;
        std::optional<double> out;
    } cases[] = {
        {"nothing is 0", Json(), 0.0},
        {"a price", Json(12.5), 12.5},
        {"an integer", Json(60), 60.0},
        {"a price as text", text(" 12.50元"), 12.5},
        {"a negative balance", Json(-3.5), -3.5},
        {"a truth value", Json(true), 1.0},
        {"an exact decimal", Json(*Decimal::parse(u"0.1")), 0.1},
        {"just below the limit", Json(9999999999999.99), 9999999999999.99},
        {"1e308", Json(1e308), std::nullopt},
        {"infinity", Json(kInf), std::nullopt},
        {"minus infinity", Json(-kInf), std::nullopt},
        {"NaN", Json(std::nan("")), std::nullopt},
        {"the largest 64-bit integer", Json(qint64(9223372036854775807LL)), std::nullopt},
        {"the limit itself", Json(1e13), std::nullopt},
        {"a huge exact decimal", Json(*Decimal::parse(u"1e20")), std::nullopt},
        {"the text 1e400, which reads as 0", text("1e400"), std::nullopt},
        {"the text 1e+308", text("1e+308"), std::nullopt},
        {"the text 9223372036854775807", text("9223372036854775807"), std::nullopt},
        {"the text Infinity", text("Infinity"), std::nullopt},
        {"the text inf", text("inf"), std::nullopt},
        {"the text NaN", text("NaN"), std::nullopt},
        {"the text abc", text("abc"), std::nullopt},
        {"an empty text", text(""), std::nullopt},
        {"a list", Json(JsonList{Json(1)}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so a missing amount never equals 0.0, and present values must match
        // exactly, without a tolerance.
        EXPECT_EQ(J::amount(c.in), c.out);
    }
}
