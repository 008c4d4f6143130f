/*
 * The cases here pin the request signature from its parts upward: the digest, the order of
 * parameter names, the text form of one value, and then ApiSign::sign, which puts the three
 * together. A signed map holds its parameters in that order, each as text and without the nulls,
 * and ends with the signature over the joined text plus the secret. The tests share nothing but
 * the secret, so they can run in any order.
 */
#include "core/net/api_sign.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Some expected signatures below are literal digests made with this secret appended, so changing
// it means working those digests out again.
const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

// The keys come in the map's own order, so a comparison with this list checks where each parameter
// stands as well as which ones are there.
QStringList keysOf(const JsonMap& m)
{
    return m.keys();
}

TEST(ApiSignMd5, MatchesKnownDigestsOfUtf8Bytes)
{
    const struct
    {
        QString text;
        const char* hex;
    } cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {QStringLiteral("中文"), "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ApiSign::md5Hex(c.text), QLatin1String(c.hex));
    }
}

TEST(ApiSignOrder, NaturalOrderOverCodeUnits)
{
    // A run of digits counts as one number: "a2" comes before "a10" because 2 is less than 10,
    // although '1' sorts before '2' as a character. The run of 24 nines against a 1 with 23 zeros
    // rules out reading the digits into a 64-bit integer.
    const struct
    {
        const char16_t* a;
        const char16_t* b;
        int expected; // sign of the comparison
    } cases[] = {
        {u"Page", u"PageSize", -1},
        {u"a2", u"a10", -1},
        {u"a10", u"a2", 1},
        {u"InterfaceCode", u"appid", -1},
        {u"appid", u"timestamp", -1},
        {u"x9", u"x10", -1},
        {u"x10", u"y", -1},
        {u"A", u"a", -1}, // upper case first
        {u"1", u"A", -1},
        {u"a01", u"a1", 0}, // leading zeros do not count
        {u"same", u"same", 0},
        {u"", u"a", -1},
        {u"a99999999999999999999999", u"a100000000000000000000000", -1}, // beyond 64 bits
        {u"a\u0663", u"a2", 1}, // only ASCII digits are digits
        {u"k2x", u"k02y", -1}, // equal runs move on to the rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " vs " + QString::fromUtf16(c.b).toStdString());
        const int r = ApiSign::numericCompare(QStringView(c.a), QStringView(c.b));
        // Only the sign of the result is promised, so it is reduced first: -7 gives 0 - 1 = -1,
        // and 7 gives 1 - 0 = 1. The swapped call below must give the opposite sign, as a sort
        // needs.
        EXPECT_EQ((r > 0) - (r < 0), c.expected);
        const int back = ApiSign::numericCompare(QStringView(c.b), QStringView(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.expected);
    }
}

TEST(ApiSignValue, TextFormOfEachKind)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers lose their fraction and negative zero its sign. The large 1e21 is written out
    // in full, while the small 1e-7 keeps its exponent. A Decimal drops its trailing zero, and
    // text keeps its outer spaces.
    const struct
    {
        Json value;
        const char* text;
    } cases[] = {
        {Json(), ""},
        {Json(true), "1"},
        {Json(false), "0"},
        {Json(-42), "-42"},
        {Json(100.0), "100"},
        {Json(-5.0), "-5"},
        {Json(-0.0), "0"},
        {Json(0.5), "0.5"},
        {Json(12.5), "12.5"},
        {Json(0.1), "0.1"},
        {Json(1e-7), "1e-7"},
        {Json(1e21), "1000000000000000000000"},
        {Json(std::nan("")), "NaN"},
        {Json(inf), "Infinity"},
        {Json(-inf), "-Infinity"},
        {Json(*Decimal::parse(u"12.50")), "12.5"},
        {Json(QStringLiteral(" a b ")), " a b "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.encode().toStdString());
        EXPECT_EQ(ApiSign::formatValue(c.value), QString::fromUtf8(c.text));
    }
}

TEST(ApiSignValue, NestedValuesAreRefusedWithTheirText)
{
    const Json nested[] = {Json(JsonMap{{QStringLiteral("a"), 1}}), Json(JsonList{1, QStringLiteral("x")})};
    for (const Json& v : nested) {
        SCOPED_TRACE(v.encode().toStdString());
        // The message is part of what is checked, so the error is caught by hand; a call that
        // returns normally runs into ADD_FAILURE.
        try {
            ApiSign::formatValue(v);
            ADD_FAILURE() << "no error";
        } catch (const ApiSignArgumentError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("接口参数不支持嵌套对象，请先转成 JSON 字符串：") + v.encodeText());
        }
        // One nested value refuses the whole map, even beside a parameter that could be signed.
        EXPECT_THROW(ApiSign::sign(JsonMap{{QStringLiteral("ok"), 1}, {QStringLiteral("bad"), v}}, kSecret),
                     ApiSignArgumentError);
    }
}

TEST(ApiSignMap, WorkedExampleSortsDropsNullsAndSignsLast)
{
    const JsonMap params{{QStringLiteral("ShopID"), QStringLiteral("12")},
                         {QStringLiteral("Page"), 1},
                         {QStringLiteral("PageSize"), 20},
                         {QStringLiteral("BeginDate"), QStringLiteral("2024-05-01")},
                         {QStringLiteral("EndDate"), Json()}};
    const JsonMap out = ApiSign::sign(params, kSecret);

    EXPECT_EQ(keysOf(out), (QStringList{"BeginDate", "Page", "PageSize", "ShopID", "signature"}));
    // Numbers leave sign as text, the same text that went into the digest.
    EXPECT_EQ(out.value("Page"), Json(QStringLiteral("1")));
    EXPECT_EQ(out.value("PageSize"), Json(QStringLiteral("20")));
    // md5("BeginDate=2024-05-01&Page=1&PageSize=20&ShopID=12" + secret)
    EXPECT_EQ(out.value("signature").stringValue(), QStringLiteral("d6e9cc52b4cfc4dea156e14842480387"));
    EXPECT_EQ(params.size(), 5) << "the input is left as it was";
}

TEST(ApiSignMap, AllNullSignsTheSecretAlone)
{
    const JsonMap out = ApiSign::sign(JsonMap{{QStringLiteral("a"), Json()}, {QStringLiteral("b"), Json()}}, kSecret);
    EXPECT_EQ(keysOf(out), QStringList{"signature"});
    EXPECT_EQ(out.value("signature").stringValue(), QStringLiteral("753d72ed2122aa7e98089dd07aac2823"));
}

TEST(ApiSignMap, ValuesAreSignedRawWithoutEncoding)
{
    // The value of q holds the very characters that join parameters, and they go into the digest
    // unescaped. Names are sorted first, which is why amount leads although it was given last.
    const JsonMap params{{QStringLiteral("q"), QStringLiteral("a b&c=d")},
                         {QStringLiteral("flag"), true},
                         {QStringLiteral("amount"), 100.0}};
    const JsonMap out = ApiSign::sign(params, kSecret);
    EXPECT_EQ(keysOf(out), (QStringList{"amount", "flag", "q", "signature"}));
    EXPECT_EQ(out.value("signature").stringValue(),
              ApiSign::md5Hex(QStringLiteral("amount=100&flag=1&q=a b&c=d") + kSecret));
}

} // namespace
