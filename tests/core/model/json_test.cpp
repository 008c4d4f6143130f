#include "core/model/json.h"

#include <gtest/gtest.h>

TEST(JsonParse, KeepsIntegerRealAndKeyOrder)
{
    const auto v = Json::parse(QByteArrayView(R"({"b":1,"a":1.0,"c":[true,null,"x"]})"));
    ASSERT_TRUE(v);
    const JsonMap m = v->mapValue();
    EXPECT_EQ(m.keys(), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(m.value("b").isInt());
    EXPECT_TRUE(m.value("a").isReal());
    EXPECT_EQ(v->encode(), QByteArray(R"({"b":1,"a":1.0,"c":[true,null,"x"]})"));
}

TEST(JsonParse, RefusesWhatIsNotOneJsonValue)
{
    for (const char* text : {"", "{", "[1,]", "{\"a\":1} x", "nope", "{'a':1}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Json::parse(QByteArrayView(text)));
    }
}

TEST(JsonParse, LargeUnsignedBecomesRealAndTextIsUtf8)
{
    const auto v = Json::parse(QByteArrayView("[18446744073709551615, \"\xe4\xbc\x9a\xe5\x91\x98\"]"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->listValue().at(0).isReal());
    EXPECT_EQ(v->listValue().at(1).stringValue(), QString::fromUtf8("会员"));
}

TEST(JsonParse, DuplicateKeyKeepsFirstPlaceAndLastValue)
{
    const auto v = Json::parse(QByteArrayView(R"({"a":1,"b":2,"a":3})"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->encode(), QByteArray(R"({"a":3,"b":2})"));
}

TEST(JsonEncode, EscapesAndRealForms)
{
    JsonMap m{{"s", "a\"b\\c\n\x01"}, {"r", 12.0}, {"e", 1e-7}, {"big", 1e21}, {"nan", std::nan("")},
              {"d", Decimal(1250, 2)}, {"zh", "中"}};
    EXPECT_EQ(Json(m).encode(),
              QByteArray(R"({"s":"a\"b\\c\n\u0001","r":12.0,"e":1e-7,"big":1e+21,"nan":null,"d":12.5,"zh":"中"})"));
}

TEST(JsonMapTest, CopiesShareAndDeepCopyDoesNot)
{
    JsonMap a{{"x", 1}};
    JsonMap b = a;
    b.insert("y", 2);
    EXPECT_TRUE(a.contains("y"));
    EXPECT_TRUE(a.isSameObject(b));

    JsonMap nested{{"inner", JsonMap{{"k", 1}}}};
    JsonMap deep = nested.deepCopy();
    deep.value("inner").mapValue().insert("k", 2);
    EXPECT_EQ(nested.value("inner").mapValue().value("k").intValue(), 1);
}

TEST(JsonMapTest, ReplaceKeepsPositionRemoveAndLargeMapLookup)
{
    JsonMap m;
    for (int i = 0; i < 100; ++i)
        m.insert(QString("k%1").arg(i), i);
    m.insert("k5", "five");
    EXPECT_EQ(m.keys().at(5), "k5");
    EXPECT_EQ(m.value("k5").stringValue(), "five");
    EXPECT_TRUE(m.remove("k0"));
    EXPECT_FALSE(m.remove("k0"));
    EXPECT_EQ(m.value("k99").intValue(), 99);
    EXPECT_EQ(m.keys().first(), "k1");
    m["k200"] = 7;
    EXPECT_EQ(m.value("k200").intValue(), 7);
    EXPECT_EQ(m.size(), 100);
}

TEST(JsonEquality, KindsMatter)
{
    EXPECT_FALSE(Json(1) == Json(1.0));
    EXPECT_TRUE(Json(JsonList{1, "a"}) == Json(JsonList{1, "a"}));
    EXPECT_FALSE(Json(JsonMap{{"a", 1}, {"b", 2}}) == Json(JsonMap{{"b", 2}, {"a", 1}}));
}
