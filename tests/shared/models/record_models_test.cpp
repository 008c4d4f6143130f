#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/marketing_models.h"
#include "shared/models/report_models.h"
#include "shared/models/vip_models.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

JsonMap record(const char* json)
{
    const auto v = Json::parse(QByteArrayView(json));
    EXPECT_TRUE(v && v->isMap()) << json;
    return v ? v->mapValue() : JsonMap();
}

struct ReadCase
{
    const char* name;
    const char* json;
    std::function<QString(const JsonMap&)> read;
    const char* expected;
};

QString num(double d) { return J::str(Json(d)); }

} // namespace

TEST(RecordModels, LenientReadsAcrossFamilies)
{
    const ReadCase cases[] = {
        {"member SEX as text", R"({"SEX":"1"})", [](auto m) { return num(VipInfoModel(m).SEX()); }, "1"},
        {"member STATUS as 2.0", R"({"STATUS":2.0})", [](auto m) { return num(VipInfoModel(m).STATUS()); }, "2"},
        {"member STATUS as text", R"({"STATUS":"2"})", [](auto m) { return num(VipInfoModel(m).STATUS()); }, "2"},
        {"member without time cards", R"({})", [](auto m) { return QString::number(VipInfoModel(m).timeServicList().size()); }, "0"},
        {"count cards sent as JSON text", R"({"calcServicList":"[{\"GOODSNAME\":\"洗车\",\"CALCCOUNT\":\"3\"}]"})",
         [](auto m) { auto l = VipInfoModel(m).calcServicList(); return l.value(0).GOODSNAME() + QString::number(l.value(0).CALCCOUNT()); }, "洗车3"},
        {"member without password", R"({})", [](auto m) { return VipInfoModel(m).PASSWORD(); }, ""},
        {"goods STATUS missing", R"({"NAME":"x"})", [](auto m) { return QString::number(GoodsModel(m).STATUS()); }, "0"},
        {"goods GOODSMODE as text", R"({"GOODSMODE":"1"})", [](auto m) { return QString::number(GoodsModel(m).GOODSMODE()); }, "1"},
        {"goods price with unit", R"({"PRICE":"12.50元"})", [](auto m) { return num(GoodsModel(m).PRICE()); }, "12.5"},
        {"goods flag as word", R"({"ISGIFT":"true"})", [](auto m) { return QString::number(GoodsModel(m).ISGIFT()); }, "1"},
        {"bill lines", R"({"GoodsList":[{"GOODSNAME":"A","QTY":"2"},5,{"GOODSNAME":"B"}]})",
         [](auto m) { auto l = BillInfoModel(m).GoodsList(); return QString::number(l.size()) + l[0].GOODSNAME() + num(l[0].QTY()); }, "2A2"},
        {"bill second pay type absent", R"({"PAYTYPENAME":"现金"})", [](auto m) { return QString::number(BillInfoModel(m).raw(u"PAYTYPENAME1"_s).isNull()); }, "1"},
        {"receipt raw name kept", R"({"VIPNAME":12})", [](auto m) { return PrintBillModel(m).VIPNAME().encodeText(); }, "12"},
        {"campaign ISLITMITVIP text 0", R"({"ISLITMITVIP":"0"})", [](auto m) { return QString::number(CouponModel(m).ISLITMITVIP()); }, "0"},
        {"gift rule CalcList as text", R"({"CalcList":"[{\"GOODSID\":\"g1\",\"QTY\":2}]"})",
         [](auto m) { auto l = AddGiftModel(m).CalcList(); return l.value(0).GOODSID() + QString::number(l.value(0).QTY()); }, "g12"},
        {"voided bill total as text", R"({"TOTALMONEY":"88.5 元"})", [](auto m) { return num(DJZFTJReportModel(m).TOTALMONEY()); }, "88.5"},
        {"gross profit kept as sent", R"({"GROSSPROFIT":"12.50"})", [](auto m) { return HYZHFXReportModel(m).GROSSPROFIT(); }, "12.50"},
        {"gross profit money kept", R"({"GROSSPROFITMONEY":12.5})", [](auto m) { return SPXSFXReportModel(m).GROSSPROFITMONEY(); }, "12.5"},
        {"inquiry without LASTMODE", R"({})", [](auto m) { return HYYECXReportModel(m).LASTMODE(); }, ""},
        {"transfer shops raw", R"({"INSHOPNAME":"二店"})", [](auto m) { return J::str(StockTransferModel(m).INSHOPNAME()); }, "二店"},
        {"purchase report row", R"({"QTY":"3"})", [](auto m) { return J::str(DBTJReportModel(m).QTY()); }, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(record(c.json)), QString::fromUtf8(c.expected));
    }
}

TEST(RecordModels, ItemWritesReachTheHoldingRecord)
{
    JsonMap member = record(R"({"timeServicList":[{"GOODSNAME":"月卡","INVALIDDATE":"2025-01-01"}]})");
    auto cards = VipInfoModel(member).timeServicList();
    ASSERT_EQ(cards.size(), 1);
    cards[0].setINVALIDDATE_DATE(1735660800000LL);
    EXPECT_EQ(member.value("timeServicList").listValue().at(0).mapValue().value("INVALIDDATE_DATE").intValue(),
              1735660800000LL);

    JsonMap goods = record(R"({"ID":"g","PRICE":10})");
    GoodsModel line(goods);
    line.setSALEQTY(2);
    line.setDISCOUNTRATE(0.8);
    EXPECT_EQ(GoodsModel(goods).SALEQTY(), 2);
    EXPECT_EQ(J::dbl(GoodsModel(goods).DISCOUNTRATE()), 0.8);
}

TEST(RecordModels, ClassNamesAreTheRecordKinds)
{
    EXPECT_EQ(SupplierCheckModeal().className(), "SupplierCheckModeal");
    EXPECT_EQ(DPJYGK_InMoneyPayTypeListReportModel().className(), "DPJYGK_InMoneyPayTypeListReportModel");
    EXPECT_EQ(VipInfoModel(record(R"({"ID":"7"})")).toString(), R"(VipInfoModel({"ID":"7"}))");
}
