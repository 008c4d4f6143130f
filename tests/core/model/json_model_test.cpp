/*
 * Tests JsonModel's reads, writes and presence checks, partly through two small subclasses whose
 * accessors name the fields. A model works on the JsonMap it was given instead of on a copy, and
 * so do the LineModel items that DETAILS() returns. The tests therefore write through one model
 * and look for the change in another model, in a held map or in the parsed answer.
 */
#include "core/model/json_model.h"

#include <gtest/gtest.h>

namespace {

class LineModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    double SALEQTY() const { return dbl(u"SALEQTY"_s); }
    QString className() const override { return u"LineModel"_s; }
};

class BillModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QList<LineModel> DETAILS() const { return listOf<LineModel>(u"DETAILS"_s); }
};

} // namespace

TEST(JsonModelTest, EmptyModelReadsDefaultsAndFillsOnWrite)
{
    JsonModel m;
    EXPECT_EQ(m.str("anything"), "");
    EXPECT_EQ(m.integer("anything"), 0);
    EXPECT_TRUE(m.raw("anything").isNull());
    // Taken before the write, so the 1 can show up here only if toJson() hands out the model's own
    // map.
    JsonMap held = m.toJson();
    m.set("A", 1);
    EXPECT_EQ(held.value("A").intValue(), 1);
    EXPECT_TRUE(JsonModel(Json()).values().isEmpty());
}

TEST(JsonModelTest, NestedItemsWriteIntoTheParentAnswer)
{
    const auto answer = Json::parse(QByteArrayView(R"({"BILLNO":"B1","DETAILS":[{"SALEQTY":"2"},{"SALEQTY":3}]})"));
    ASSERT_TRUE(answer);
    BillModel bill(answer->mapValue());
    auto lines = bill.DETAILS();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].SALEQTY(), 2);
    // Only the second line changes: the first keeps its "2" as text, though SALEQTY() read it as
    // the number 2.
    lines[1].set("SALEQTY", 5.5);
    EXPECT_EQ(bill.DETAILS()[1].SALEQTY(), 5.5);
    EXPECT_EQ(answer->encode(), QByteArray(R"({"BILLNO":"B1","DETAILS":[{"SALEQTY":"2"},{"SALEQTY":5.5}]})"));

    BillModel second(answer->mapValue());
    second.set("BILLNO", "B2");
    EXPECT_EQ(bill.str("BILLNO"), "B2");
}

TEST(JsonModelTest, SetterStoresUnconvertedAndToStringNamesTheClass)
{
    LineModel line;
    // The setter keeps the whole text; dbl() takes the leading 4.5 at reading time.
    line.set("SALEQTY", "4.5 kg");
    EXPECT_EQ(line.SALEQTY(), 4.5);
    EXPECT_EQ(line.raw("SALEQTY").stringValue(), "4.5 kg");
    EXPECT_EQ(line.toString(), R"(LineModel({"SALEQTY":"4.5 kg"}))");
}

TEST(JsonModelTest, HasTellsSentValuesFromMissingAndNullKeys)
{
    const auto record = Json::parse(QByteArrayView(R"({"NULL":null,"EMPTY":"","FALSE":false,"ZERO":0,"LIST":[]})"));
    ASSERT_TRUE(record);
    const JsonModel m(record->mapValue());
    const struct
    {
        const char* key;
        bool present;
    } cases[] = {{"MISSING", false}, {"NULL", false}, {"EMPTY", true}, {"FALSE", true}, {"ZERO", true}, {"LIST", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(m.has(QString::fromLatin1(c.key)), c.present);
    }
}
