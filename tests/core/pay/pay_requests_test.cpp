// The pay-type request: what is sent and what the answer becomes.

#include "core/pay/pay_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PayRequests, PayTypesAskWithAnEmptyNameOnly)
{
    const JsonMap params = PayRequests::payTypesParams();
    // The whole key list is compared, so any further parameter added to the request would fail
    // here as well.
    EXPECT_EQ(params.keys(), QStringList{u"Name"_s});
    EXPECT_TRUE(params.value(u"Name"_s).isString()) << "an empty text, not left out";
    EXPECT_EQ(params.value(u"Name"_s).stringValue(), QString());
    EXPECT_EQ(PayRequests::kPayTypesCode, u"21002060306"_s);
}

TEST(PayRequests, PayTypesAreReadFromTheListInTheServersOrder)
{
    // List may hold rows or the same rows as JSON text. A bad row is dropped without losing its
    // neighbours: from "x" and a map naming 现金, one pay type comes back. Rows under another key,
    // here DataArr, and a null answer give an empty list, not an error.
    const struct
    {
        const char* name;
        Json data;
        QStringList names;
    } cases[] = {
        {"a list", JsonMap{{u"List"_s, JsonList{JsonMap{{u"NAME"_s, u"微信"_s}}, JsonMap{{u"NAME"_s, u"现金"_s}}}}},
         {u"微信"_s, u"现金"_s}},
        {"a list as JSON text", JsonMap{{u"List"_s, u"[{\"NAME\":\"银行卡\"}]"_s}}, {u"银行卡"_s}},
        {"rows that are no maps are skipped", JsonMap{{u"List"_s, JsonList{u"x"_s, JsonMap{{u"NAME"_s, u"现金"_s}}}}},
         {u"现金"_s}},
        {"no list", JsonMap{{u"DataArr"_s, JsonList{JsonMap{{u"NAME"_s, u"现金"_s}}}}}, {}},
        {"no answer", Json(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        for (const PayTypeModel& p : PayRequests::payTypesFrom(c.data))
            names << p.NAME();
        EXPECT_EQ(names, c.names);
    }
}

// The models share the answer's maps, so the sheet can tell two pay types of one name apart.
TEST(PayRequests, PayTypesWrapTheAnswersOwnMaps)
{
    const JsonMap row{{u"NAME"_s, u"现金"_s}};
    const QList<PayTypeModel> read = PayRequests::payTypesFrom(JsonMap{{u"List"_s, JsonList{row}}});
    ASSERT_EQ(read.size(), 1);
    // Equal contents would not do here: the check is for identity, so no step from the list to the
    // model may copy the map deeply.
    EXPECT_TRUE(read[0].values().isSameObject(row));
}
