/*
 * Checks the two pure halves of a barcode lookup without a server: building the request
 * parameters, and turning the answer's data into a goods record or nothing. The last test pins
 * down that the record shares its map with the answer.
 */
#include "shared/widgets/barcode_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(BarcodeRequests, LookupSendsTheShopThenTheCodeAsTyped)
{
    const JsonMap params = BarcodeRequests::lookupParams(u"900101"_s, u"  0123 "_s);
    // keys() is compared as a list, so the order of the parameters is checked as well as their
    // names.
    EXPECT_EQ(params.keys(), (QStringList{u"ShopId"_s, u"Code"_s}));
    EXPECT_EQ(params.value(u"ShopId"_s).stringValue(), u"900101"_s);
    EXPECT_EQ(params.value(u"Code"_s).stringValue(), u"  0123 "_s) << "blanks inside a code are part of it";
    EXPECT_EQ(BarcodeRequests::kLookupCode, u"21002030110"_s);
}

TEST(BarcodeRequests, AnAnswerIsARecordOnlyWhenItsIdIsNotBlank)
{
    struct Case
    {
        const char* what;
        Json data;
        // Also decides the expected outcome: an empty optional means that goodsFrom must return
        // none.
        std::optional<QString> name; // none: not found
    };
    const Case cases[] = {
        {"record", JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"G1"_s}, {u"NAME"_s, u"可乐"_s}}}}, u"可乐"_s},
        {"numeric id", JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, 17}, {u"NAME"_s, u"水"_s}}}}, u"水"_s},
        {"record as JSON text", JsonMap{{u"obj"_s, u"{\"ID\":\"G2\",\"NAME\":\"茶\"}"_s}}, u"茶"_s},
        {"blank id", JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"  "_s}, {u"NAME"_s, u"x"_s}}}}, std::nullopt},
        {"empty obj", JsonMap{{u"obj"_s, JsonMap()}}, std::nullopt},
        {"no obj", JsonMap{{u"other"_s, 1}}, std::nullopt},
        {"obj not a map", JsonMap{{u"obj"_s, JsonList{}}}, std::nullopt},
        {"data not a map", Json(u"none"_s), std::nullopt},
        {"null data", Json(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<GoodsModel> goods = BarcodeRequests::goodsFrom(c.data);
        // Stops on a mismatch, so below this line c.name holds a value whenever goods does.
        ASSERT_EQ(goods.has_value(), c.name.has_value()) << c.what;
        if (goods) {
            EXPECT_EQ(goods->NAME(), *c.name) << c.what;
        }
    }
}

TEST(BarcodeRequests, TheRecordIsTheAnswersOwnMap)
{
    // Owners write the sale quantity into the record; it stays the server's map, not a copy.
    const JsonMap obj{{u"ID"_s, u"G1"_s}, {u"PRICE"_s, 3}};
    std::optional<GoodsModel> goods = BarcodeRequests::goodsFrom(JsonMap{{u"obj"_s, obj}});
    ASSERT_TRUE(goods);
    // Writes through the model and reads back through obj. The value 2 appears there only because
    // both refer to the same map data.
    goods->setSALEQTY(2);
    EXPECT_EQ(obj.value(u"SALEQTY"_s).intValue(), 2);
}
