/*
 * Reads the record models for members, goods, bills, commissions, marketing and reports from JSON
 * fixtures, and checks that writes go through to the record. family() loads one file, and
 * checkReads compares a table of getters with expected Json values, once on a named record and
 * once on an empty map. itemOf reaches a nested map without going through a model, so that writes
 * can be checked independently. The write tests rely on models being handles on shared maps. A
 * test that needs a fixture loads it afresh, so changes made in one test do not reach another.
 */
#include "shared/models/bill_models.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/marketing_models.h"
#include "shared/models/report_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

// Failures show the value as JSON text, kind included (1 and 1.0 and "1" differ).
inline void PrintTo(const Json& v, std::ostream* os)
{
    *os << v.encode().toStdString();
}

namespace {

// One fixture file per model family; each holds named records with the awkward values the
// server really sends: numbers as text, text with units, JSON text for lists, nulls.
JsonMap family(const char* file)
{
    // A file that cannot be opened or parsed is reported here, but the function still returns,
    // since ASSERT macros need a void function. The empty map that follows from a failed parse
    // then stops checkReads at its first row.
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/models/") + QLatin1String(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const auto parsed = Json::parse(QByteArrayView(f.readAll()));
    EXPECT_TRUE(parsed && parsed->isMap()) << file;
    return parsed ? parsed->mapValue() : JsonMap();
}

// A getter read from one fixture record and from an empty one. Json equality tells 1 from
// 1.0 and "1" from 1, so a getter of the wrong kind fails here as well as a wrong value.
struct Read
{
    // The key of the record inside the family file. Several rows may name the same record, and
    // they then read the same map.
    const char* record;
    // A label for the failure trace only; the lookup does not use it.
    const char* what;
    // The tables fill this with lambdas taking auto, which receive the JsonMap by value. A typed
    // result is wrapped in Json and a raw one is returned as it is, so the wrapping shows which
    // kind of getter a row tests.
    std::function<Json(const JsonMap&)> get;
    // The literal's form matters: 2 for an integer getter, 2.0 for a real one, "2" for text.
    // Changing a getter's return type means changing the literal too.
    Json fromRecord;
    // Zero, false or empty text for typed getters. Json() is null and marks a raw getter, whose
    // caller can tell an absent value from a zero.
    Json fromEmpty;
};

// Returns void so that it can use ASSERT. A record that is missing from the file ends the whole
// table at that row, and the rows after it are not run.
void checkReads(const JsonMap& records, const std::vector<Read>& reads)
{
    for (const Read& r : reads) {
        // Record and label are joined because a bare label such as "row number text" occurs under
        // more than one record.
        SCOPED_TRACE(std::string(r.record) + ": " + r.what);
        const Json record = records.value(QLatin1String(r.record));
        // Without this, a mistyped record name could go unnoticed in rows that expect the same
        // answer from a full and an empty record, such as the null texts.
        ASSERT_TRUE(record.isMap());
        EXPECT_EQ(r.get(record.mapValue()), r.fromRecord);
        // Guards the case of a server that leaves the key out: the getter must still give a usable
        // value.
        EXPECT_EQ(r.get(JsonMap()), r.fromEmpty);
    }
}

// The index counts raw list entries, including those that a model's list would drop. It matches
// the index in the model's list only when no entry before it is skipped.
JsonMap itemOf(const JsonMap& records, const char* record, const char* list, int index)
{
    return records.value(QLatin1String(record)).mapValue().value(QLatin1String(list)).listValue().at(index).mapValue();
}

} // namespace

// The same wire value can come out in different kinds, depending on the getter. SEX and STATUS are
// reals, CALCCOUNT is an integer, and OWEMONEY and CALCPRICE are raw, so their text stays "12.5"
// and "25". Points from GETINTEGRAL are cut to whole numbers, while MONEY keeps its fraction and
// its sign.
TEST(MemberModels, ReadLeniently)
{
    // Rows for nested lists use value(0), which gives a default model when the list is empty. That
    // is why even they have a defined answer for the empty record: 0, empty text or null. The
    // expiry value 1735660800000 does not fit in 32 bits, so its getter has to work in 64.
    checkReads(
        family("member_rows.json"),
        {
            {"member", "numeric id as text", [](auto v) { return Json(VipInfoModel(v).ID()); }, "501", ""},
            {"member", "sex sent as text", [](auto v) { return Json(VipInfoModel(v).SEX()); }, 1.0, 0.0},
            {"member", "lost card sent as 2.0", [](auto v) { return Json(VipInfoModel(v).STATUS()); }, 2.0, 0.0},
            {"member", "balance with a unit", [](auto v) { return Json(VipInfoModel(v).MONEY()); }, 88.5, 0.0},
            {"member", "password flag as word", [](auto v) { return Json(VipInfoModel(v).ISUSEPASSWD()); }, true,
             false},
            {"member", "null WeChat identity", [](auto v) { return Json(VipInfoModel(v).OPENID()); }, "", ""},
            {"member", "expiry digits", [](auto v) { return Json(VipInfoModel(v).INVALIDDATE()); }, 1735660800000LL, 0},
            {"member", "debt kept raw", [](auto v) { return VipInfoModel(v).OWEMONEY(); }, "12.5", Json()},
            {"member", "count cards from JSON text, non-maps dropped",
             [](auto v) { return Json(VipInfoModel(v).calcServicList().size()); }, 1, 0},
            {"member", "count card uses",
             [](auto v) { return Json(VipInfoModel(v).calcServicList().value(0).CALCCOUNT()); }, 3, 0},
            {"member", "count card price raw",
             [](auto v) { return VipInfoModel(v).calcServicList().value(0).CALCPRICE(); }, "25", Json()},
            {"member", "time cards", [](auto v) { return Json(VipInfoModel(v).timeServicList().size()); }, 1, 0},
            {"member", "coupon code number",
             [](auto v) { return Json(VipInfoModel(v).couponList().value(0).COUPONCODE()); }, "9001", ""},
            {"member", "coupon minimum spend",
             [](auto v) { return Json(VipInfoModel(v).couponList().value(0).LITMITMONEY()); }, 100.0, 0.0},
            {"history", "row number raw", [](auto v) { return VipIntegralMoneyModel(v).RN(); }, "3", Json()},
            {"history", "points truncate", [](auto v) { return Json(VipIntegralMoneyModel(v).GETINTEGRAL()); }, 15, 0},
            {"history", "negative change", [](auto v) { return Json(VipIntegralMoneyModel(v).MONEY()); }, -20.0, 0.0},
            {"pointsType", "default flag 1", [](auto v) { return Json(IntegralTypeModel(v).ISDEF()); }, true, false},
            {"pointsType", "rate text", [](auto v) { return Json(IntegralTypeModel(v).RATE()); }, 1.5, 0.0},
            {"pointsType", "amount raw", [](auto v) { return IntegralTypeModel(v).MONEY(); }, 100, Json()},
            {"package", "uses text", [](auto v) { return Json(AddCalcCountSetModel(v).QTY()); }, 10.0, 0.0},
            {"package", "days real", [](auto v) { return Json(AddCalcCountSetModel(v).DAYCOUNT()); }, 30.0, 0.0},
        });
}

// Follows a write from a card, through the list it came from, into the member's record.
TEST(MemberModels, CardWritesReachTheMemberRecord)
{
    const JsonMap records = family("member_rows.json");
    const VipInfoModel member(records.value("member").mapValue());
    // The list itself is built for this call, but its models wrap the maps in the record. Changing
    // a card therefore needs no call that stores the list back.
    auto cards = member.timeServicList();
    // Must hold before element 0 is used below.
    ASSERT_EQ(cards.size(), 1);
    cards[0].setINVALIDDATE_DATE(1735660800000LL);
    // Looks at the raw map and not at a getter, so an error that the setter and getter share could
    // not hide here.
    EXPECT_EQ(itemOf(records, "member", "timeServicList", 0).value("INVALIDDATE_DATE"), Json(1735660800000LL));
    // Reads again through a newly built list. This getter returns the value raw, so J::str turns
    // the stored number into its digits for the comparison.
    EXPECT_EQ(J::str(member.timeServicList()[0].INVALIDDATE_DATE()), "1735660800000");
}

// A key's kind depends on the model. BILLTYPE is text in GoodsStockInputModel and a flag in
// SupplierCheckModeal, while the bill test below reads it as an integer from BillInfoModel. Code
// moved from one model to another cannot assume that the kind stays the same.
TEST(GoodsModels, ReadLeniently)
{
    // Flags accept several spellings: the rows cover words, digits as text and the letter Y. An
    // integer getter cuts off a fraction, so SALEQTY gives 2, while PRICE keeps 12.5. A null
    // STATUS reads as 0, the same as an absent one, so the two cannot be told apart through this
    // getter.
    checkReads(
        family("goods_rows.json"),
        {
            {"goods", "numeric id", [](auto v) { return Json(GoodsModel(v).ID()); }, "12", ""},
            {"goods", "service mode as text", [](auto v) { return Json(GoodsModel(v).GOODSMODE()); }, 1, 0},
            {"goods", "price with a unit", [](auto v) { return Json(GoodsModel(v).PRICE()); }, 12.5, 0.0},
            {"goods", "gift flag word", [](auto v) { return Json(GoodsModel(v).ISGIFT()); }, true, false},
            {"goods", "no-discount text 0", [](auto v) { return Json(GoodsModel(v).ISNODISCOUNT()); }, false, false},
            {"goods", "null status is not enabled", [](auto v) { return Json(GoodsModel(v).STATUS()); }, 0, 0},
            {"goods", "quantity truncates", [](auto v) { return Json(GoodsModel(v).SALEQTY()); }, 2, 0},
            {"goods", "stock limit text", [](auto v) { return Json(GoodsModel(v).MINSTOCKNUMBER()); }, 5, 0},
            {"goods", "gift points raw", [](auto v) { return GoodsModel(v).GIFTINTEGRAL(); }, "300", Json()},
            {"category", "top level has no parent", [](auto v) { return Json(GoodsTypeModel(v).has(u"PID"_s)); }, false,
             false},
            {"category", "sort number raw", [](auto v) { return GoodsTypeModel(v).ORDERNO(); }, "2", Json()},
            {"purchase", "bill id raw", [](auto v) { return PurStockModel(v).BILLID(); }, 7001, Json()},
            {"purchase", "final flag text", [](auto v) { return Json(PurStockModel(v).ISCHECK()); }, true, false},
            {"purchase", "lines from JSON text", [](auto v) { return Json(PurStockModel(v).GOODSLIST().size()); }, 1,
             0},
            {"transfer", "destination raw", [](auto v) { return StockTransferModel(v).INSHOPID(); }, 2, Json()},
            {"transfer", "lines list", [](auto v) { return Json(StockTransferModel(v).GOODSLIST().size()); }, 1, 0},
            {"stockInput", "bill kind as text", [](auto v) { return Json(GoodsStockInputModel(v).BILLTYPE()); }, "2",
             ""},
            {"stockInput", "bill number", [](auto v) { return Json(GoodsStockInputModel(v).BILLNO()); }, "9", ""},
            {"supplier", "row number text", [](auto v) { return Json(SupplierModel(v).RN()); }, 4, 0},
            {"supplier", "stopped Y", [](auto v) { return Json(SupplierModel(v).ISSTOP()); }, true, false},
            {"supplier", "balance raw", [](auto v) { return SupplierModel(v).CURRMONEY(); }, "-30.5", Json()},
            {"statement", "outbound flag text", [](auto v) { return Json(SupplierCheckModeal(v).BILLTYPE()); }, true,
             false},
        });
}

// A cart line and a count line edit the goods record itself and keep no copy, so another screen
// holding the same record sees the change at once.
TEST(GoodsModels, CartAndCountLinesWriteIntoTheListedRecord)
{
    const JsonMap records = family("goods_rows.json");
    // Still the map inside records: taking it out gives another handle on it, not a copy.
    const JsonMap listed = records.value("goods").mapValue();
    GoodsModel line(listed);
    line.setSALEQTY(3);
    line.setDISCOUNTRATE(0.9);
    line.setDISCOUNTPRICE(11.25);
    line.setNEWQTY("7");
    // A second model over the same map. Its values can come only from the map, so a setter that
    // kept its value inside the line object would fail here.
    const GoodsModel seen(listed);
    EXPECT_EQ(seen.SALEQTY(), 3);
    // DISCOUNTRATE() returns raw Json and has to go through J::dbl, while DISCOUNTPRICE() below is
    // a real already.
    EXPECT_EQ(J::dbl(seen.DISCOUNTRATE()), 0.9);
    EXPECT_EQ(seen.DISCOUNTPRICE(), 11.25);
    EXPECT_EQ(seen.NEWQTY(), 7.0) << "stored unconverted, read as a real";
}

// Covers bills, receipts, held sales, expenses and pay types. The list getter is spelled
// GoodsList() on BillInfoModel and GOODSLIST() on PrintBillModel; both give models made from the
// maps they find, and the receipt's list may arrive as JSON text.
TEST(BillModels, ReadLeniently)
{
    // has() is false for a key that is present but null, so code that tests for a second pay type
    // treats null like a missing key. VIPNAME() is raw: a name sent as the number 12 stays a
    // number, and a caller that needs text must convert it. A pay type id is text and keeps its
    // minus sign, as in "-199".
    checkReads(
        family("bill_rows.json"),
        {
            {"bill", "recharge kind as text", [](auto v) { return Json(BillInfoModel(v).BILLTYPE()); }, 6, 0},
            {"bill", "recharge amount text", [](auto v) { return Json(BillInfoModel(v).ADDMONEY()); }, 100.0, 0.0},
            {"bill", "discount text", [](auto v) { return Json(BillInfoModel(v).FAVORMONEY()); }, 5.5, 0.0},
            {"bill", "balance before recharge", [](auto v) { return Json(BillInfoModel(v).CURRMONEY()); }, 50.0, 0.0},
            {"bill", "null points offset", [](auto v) { return Json(BillInfoModel(v).INTEGRALMONEY()); }, 0.0, 0.0},
            {"bill", "deleted member flag", [](auto v) { return Json(BillInfoModel(v).VIPED()); }, true, false},
            {"bill", "second pay type null is absent",
             [](auto v) { return Json(BillInfoModel(v).has(u"PAYTYPENAME1"_s)); }, false, false},
            {"bill", "photo count text", [](auto v) { return Json(BillInfoModel(v).IMAGECOUNT()); }, 2, 0},
            {"bill", "lines skip non-maps", [](auto v) { return Json(BillInfoModel(v).GoodsList().size()); }, 2, 0},
            {"bill", "line quantity text", [](auto v) { return Json(BillInfoModel(v).GoodsList().value(0).QTY()); },
             2.0, 0.0},
            {"bill", "deleted goods flag", [](auto v) { return Json(BillInfoModel(v).GoodsList().value(0).GOODSED()); },
             true, false},
            {"bill", "card start raw", [](auto v) { return BillInfoModel(v).GoodsList().value(0).BEGINDATE(); },
             1700000000000LL, Json()},
            {"receipt", "member name raw", [](auto v) { return PrintBillModel(v).VIPNAME(); }, 12, Json()},
            {"receipt", "member balance", [](auto v) { return Json(PrintBillModel(v).VIPMONEY()); }, 30.0, 0.0},
            {"receipt", "line points paid from JSON text",
             [](auto v) { return Json(PrintBillModel(v).GOODSLIST().value(0).PAYINTEGRAL()); }, 20.0, 0.0},
            {"receipt", "line exchange points",
             [](auto v) { return Json(PrintBillModel(v).GOODSLIST().value(0).INTEGRAL()); }, 5.0, 0.0},
            {"held", "print flag text", [](auto v) { return Json(TempSaleModel(v).ISPRINT()); }, true, false},
            {"held", "sms flag word false", [](auto v) { return Json(TempSaleModel(v).ISSMS()); }, false, false},
            {"expense", "row number text", [](auto v) { return Json(ShopMoneyOutModel(v).RN()); }, 7, 0},
            {"expense", "amount raw", [](auto v) { return ShopMoneyOutModel(v).EXPENDMONEY(); }, "35.00", Json()},
            {"expense", "shop id", [](auto v) { return Json(ShopMoneyOutModel(v).SHOPID()); }, "3", ""},
            {"expense", "bill id", [](auto v) { return Json(ShopMoneyOutModel(v).BILLID()); }, "88", ""},
            {"payType", "balance pay type id", [](auto v) { return Json(PayTypeModel(v).ID()); }, "-199", ""},
            {"payType", "system flag 1", [](auto v) { return Json(PayTypeModel(v).ISSYS()); }, true, false},
        });
}

// Covers commission rules, bookings, staff hours and mall goods. A missing CALCTYPE reads as 0, so
// a rule without the key behaves like one that says 0. The hour getters do the same: an hour that
// was not sent and an hour of zero both read as 0.
TEST(CommissionModels, ReadLeniently)
{
    // A share's MONEY() is text and keeps its trailing zero, "12.50"; J::dbl turns it into 12.5
    // for arithmetic, and turns the empty text of an absent share into 0.0. SERVICETIME() and
    // BEGINTIME() are raw, so one time comes back as text and the other as a number, as they were
    // sent.
    checkReads(family("commission_rows.json"),
               {
                   {"rule", "missing calc type is a percentage",
                    [](auto v) { return Json(GoodsCommissionModel(v).CALCTYPE()); }, 0, 0},
                   {"rule", "value text", [](auto v) { return Json(GoodsCommissionModel(v).CALCVALUE()); }, 5.0, 0.0},
                   {"rule", "goods id raw", [](auto v) { return GoodsCommissionModel(v).GOODSID(); }, 12, Json()},
                   {"rule", "shares from JSON text",
                    [](auto v) { return Json(GoodsCommissionModel(v).saleArr().size()); }, 1, 0},
                   {"rule", "share money kept as text",
                    [](auto v) { return Json(GoodsCommissionModel(v).saleArr().value(0).MONEY()); }, "12.50", ""},
                   {"rule", "share money as a number",
                    [](auto v) { return Json(J::dbl(GoodsCommissionModel(v).saleArr().value(0).MONEY())); }, 12.5, 0.0},
                   {"rule", "employees skip non-maps",
                    [](auto v) { return Json(GoodsCommissionModel(v).empArr().size()); }, 1, 0},
                   {"rule", "employee id", [](auto v) { return Json(GoodsCommissionModel(v).empArr().value(0).ID()); },
                    "7", ""},
                   {"booking", "quantity text", [](auto v) { return Json(BookManagerModel(v).QTY()); }, 2, 0},
                   {"booking", "appointment raw", [](auto v) { return BookManagerModel(v).SERVICETIME(); },
                    "1700000000000", Json()},
                   {"booking", "null avatar", [](auto v) { return Json(BookManagerModel(v).IMAGEURL()); }, "", ""},
                   {"bookable", "reserved text", [](auto v) { return Json(BookServiceModel(v).SERVICEQTY()); }, 3, 0},
                   {"bookable", "limit real", [](auto v) { return Json(BookServiceModel(v).LIMITQTY()); }, 10, 0},
                   {"bookable", "period start raw", [](auto v) { return BookServiceModel(v).BEGINTIME(); },
                    1700000000000LL, Json()},
                   {"bookable", "price text", [](auto v) { return Json(BookServiceModel(v).PRICE()); }, 99.0, 0.0},
                   {"staff", "first hour", [](auto v) { return Json(ServiceEmployeeModel(v).HH00()); }, 0, 0},
                   {"staff", "morning hour text", [](auto v) { return Json(ServiceEmployeeModel(v).HH09()); }, 30, 0},
                   {"staff", "last hour real", [](auto v) { return Json(ServiceEmployeeModel(v).HH23()); }, 45, 0},
                   {"staff", "hour not sent", [](auto v) { return Json(ServiceEmployeeModel(v).HH12()); }, 0, 0},
                   {"mall", "price text", [](auto v) { return Json(OnlineMallModel(v).PRICE()); }, 9.9, 0.0},
                   {"mall", "reference price as text", [](auto v) { return Json(OnlineMallModel(v).REMARKPRICE()); },
                    "12.5", ""},
               });
}

// Shows how a list of models is stored: as the models' own maps, which stay shared after the call.
TEST(CommissionModels, SharesAreStoredAsPlainMapsAndEditedInPlace)
{
    // Starts from a rule with no record behind it, so what the checks below find was put there by
    // the setters.
    GoodsCommissionModel rule;
    CommissionSaleModel first(JsonMap{{u"ID"_s, u"e1"_s}, {u"MONEY"_s, u"12.50"_s}});
    CommissionSaleModel second(JsonMap{{u"ID"_s, u"e2"_s}, {u"RATE"_s, 40}});
    rule.setSaleArr({first, second});

    // raw() gives the stored value itself, without the conversion to models that saleArr() does.
    const Json stored = rule.raw(u"saleArr"_s);
    ASSERT_TRUE(stored.isList()) << "stored as a list of maps, not of models";
    // Compared as bytes to catch conversions on the way in: "12.50" must stay text with its zero,
    // 40 must stay a number, and the keys a share lacks must not be filled in.
    EXPECT_EQ(stored.encode(), QByteArray(R"([{"ID":"e1","MONEY":"12.50"},{"ID":"e2","RATE":40}])"));

    auto shares = rule.saleArr();
    ASSERT_EQ(shares.size(), 2);
    // The model read back wraps the very map in the stored list, so the edit on the next line
    // needs no setSaleArr afterwards.
    EXPECT_TRUE(shares[1].values().isSameObject(stored.listValue().at(1).mapValue()));
    // This share had no MONEY before. The key is added as the real 3.5, and the text getter gives
    // it back as "3.5".
    shares[1].set(u"MONEY"_s, 3.5);
    EXPECT_EQ(rule.saleArr()[1].MONEY(), "3.5") << "the next read sees the edit";

    EmployeeModel chosen(JsonMap{{u"ID"_s, 9}, {u"NAME"_s, u"小王"_s}});
    rule.setEmpArr({chosen});
    // Set after the list was stored, on purpose: had setEmpArr copied the map, the stored employee
    // would still read as not selected.
    chosen.setIsSelect(true);
    EXPECT_TRUE(rule.empArr()[0].isSelect()) << "the stored map is the employee's own";
}

// Covers coupon campaigns, issued coupons, discount activities and gifts. The minimum spend is
// LIMITMONEY() on a gift's coupon but LITMITMONEY() on a member's coupon in the member test, so
// the getter's spelling has to be taken from the model in use.
TEST(MarketingModels, ReadLeniently)
{
    // INTEGRAL() is raw on a recharge gift, "50", and a whole number on a registration gift, 50.
    // DAYCOUNT() is the integer 30 inside CalcList(), though AddCalcCountSetModel gives it as
    // 30.0. A phone number sent as a number is too large for 32 bits and must come out as plain
    // digits, "13800000000".
    checkReads(
        family("marketing_rows.json"),
        {
            {"campaign", "self-claimed text 0", [](auto v) { return Json(CouponModel(v).ISLITMITVIP()); }, false,
             false},
            {"campaign", "amount text", [](auto v) { return Json(CouponModel(v).MONEY()); }, 20.0, 0.0},
            {"campaign", "start raw", [](auto v) { return CouponModel(v).BEGINDATE(); }, 1700000000000LL, Json()},
            {"issued", "row number text", [](auto v) { return Json(CouponVipModel(v).RN()); }, 1.0, 0.0},
            {"issued", "used word", [](auto v) { return Json(CouponVipModel(v).ISUSE()); }, true, false},
            {"issued", "phone number", [](auto v) { return Json(CouponVipModel(v).MOBILENO()); }, "13800000000", ""},
            {"activity", "valid text 1", [](auto v) { return Json(DiscountActivityModel(v).ISVALID()); }, true, false},
            {"activity", "end raw", [](auto v) { return DiscountActivityModel(v).ENDDATE(); }, "1700000000000", Json()},
            {"rechargeGift", "gifted uses from JSON text",
             [](auto v) { return Json(AddGiftModel(v).CalcList().size()); }, 1, 0},
            {"rechargeGift", "gifted uses text", [](auto v) { return Json(AddGiftModel(v).CalcList().value(0).QTY()); },
             2, 0},
            {"rechargeGift", "days real", [](auto v) { return Json(AddGiftModel(v).CalcList().value(0).DAYCOUNT()); },
             30, 0},
            {"rechargeGift", "points raw", [](auto v) { return AddGiftModel(v).INTEGRAL(); }, "50", Json()},
            {"regGift", "points truncate", [](auto v) { return Json(RegGiftModel(v).INTEGRAL()); }, 50, 0},
            {"regGift", "gift money", [](auto v) { return Json(RegGiftModel(v).MONEY()); }, 10.0, 0.0},
            {"regGift", "coupon campaign raw",
             [](auto v) { return RegGiftModel(v).CouponList().value(0).CONPONBILLID(); }, 5, Json()},
            {"regGift", "coupon minimum spend",
             [](auto v) { return Json(RegGiftModel(v).CouponList().value(0).LIMITMONEY()); }, 100.0, 0.0},
        });
}

// Report rows lean towards reals. RN() is 2.0 on a voided bill and 3.0 on a checkout row, and
// IMAGECOUNT() is 2.0 on a sales row where BillInfoModel gives the integer 2. Comparing as Json
// makes these differences count.
TEST(ReportModels, ReadLeniently)
{
    // Gross profit is text: sent as text it keeps its form, "12.50", and sent as a number it
    // becomes "12.5", so the two must not be compared as strings. Three models, CGTJReportModel,
    // DBTJReportModel and PDTJReportModel, read the same "purchase" record, which works because a
    // model only wraps a map and does not check which record it was given.
    checkReads(
        family("report_rows.json"),
        {
            {"voided", "total with a unit", [](auto v) { return Json(DJZFTJReportModel(v).TOTALMONEY()); }, 88.5, 0.0},
            {"voided", "row number text", [](auto v) { return Json(DJZFTJReportModel(v).RN()); }, 2.0, 0.0},
            {"inquiry", "null recent activity", [](auto v) { return Json(HYYECXReportModel(v).LASTMODE()); }, "", ""},
            {"inquiry", "debt text", [](auto v) { return Json(HYYECXReportModel(v).OWEMONEY()); }, 5.0, 0.0},
            {"analysis", "gross profit as sent", [](auto v) { return Json(HYZHFXReportModel(v).GROSSPROFIT()); },
             "12.50", ""},
            {"analysis", "avatar number as text", [](auto v) { return Json(HYZHFXReportModel(v).IMAGEURL()); }, "3",
             ""},
            {"sales", "gross profit number as text",
             [](auto v) { return Json(SPXSFXReportModel(v).GROSSPROFITMONEY()); }, "12.5", ""},
            {"sales", "photo count text", [](auto v) { return Json(SPXSFXReportModel(v).IMAGECOUNT()); }, 2.0, 0.0},
            {"checkout", "row number text", [](auto v) { return Json(SYJZTJReportModel(v).RN()); }, 3.0, 0.0},
            {"checkout", "points earned text", [](auto v) { return Json(SYJZTJReportModel(v).GETINTEGRAL()); }, 8.0,
             0.0},
            {"checkout", "discount raw", [](auto v) { return SYJZTJReportModel(v).FAVORMONEY(); }, "1.5", Json()},
            {"overview", "commission text", [](auto v) { return Json(DPJYGKReportModel(v).CommisstionMoney()); }, 66.6,
             0.0},
            {"overview", "null walk-in sales", [](auto v) { return Json(DPJYGKReportModel(v).SaleGuestMoney()); }, 0.0,
             0.0},
            {"payList", "pay type id", [](auto v) { return Json(SZJYTJReport_PayListModel(v).PAYTYPEID()); }, "-199",
             ""},
            {"payList", "count text", [](auto v) { return Json(SZJYTJReport_PayListModel(v).FCOUNT()); }, 3.0, 0.0},
            {"purchase", "purchase goods code", [](auto v) { return Json(CGTJReportModel(v).GOODSCODE()); }, "6901",
             ""},
            {"purchase", "transfer quantity raw", [](auto v) { return DBTJReportModel(v).QTY(); }, "3", Json()},
            {"purchase", "count goods code", [](auto v) { return Json(PDTJReportModel(v).GOODSCODE()); }, "6901", ""},
        });
}

// The names are compared letter for letter, as the classes spell them, so renaming a class fails
// here.
TEST(RecordModels, ClassNamesAreTheRecordKinds)
{
    // A model built without a record is enough, since the name does not depend on the data.
    EXPECT_EQ(SupplierCheckModeal().className(), "SupplierCheckModeal");
    EXPECT_EQ(DPJYGK_InMoneyPayTypeListReportModel().className(), "DPJYGK_InMoneyPayTypeListReportModel");
    // toString() is the class name with the record's JSON in brackets. The JSON keeps the kinds
    // apart: RN is a bare 1 here, while the text ID in the next check is quoted.
    EXPECT_EQ(DynamicModel(JsonMap{{u"RN"_s, 1}}).toString(), R"(DynamicModel({"RN":1}))");
    EXPECT_EQ(VipInfoModel(JsonMap{{u"ID"_s, u"7"_s}}).toString(), R"(VipInfoModel({"ID":"7"}))");
}
