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
