// Count-card and time-card uses without widgets: the service line, the count, the commission
// list and text, and the bill's parameters for either kind.

#include "features/pos/widgets/pos_service_card_sale.h"

#include "core/model/j.h"
#include "features/pos/pos_requests.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs hand-built JSON maps through the static functions of ServiceCardSale and PosRequests and
// compares what comes back. The item below becomes a sale line through newGoods, and such a line
// later goes into a Bill; the rules from rulesAbc() feed both the readable text and the request
// list. A change to either fixture therefore moves the expected values of two tests.
const JsonMap kItem{{u"GOODSID"_s, u"G9"_s}, {u"GOODSNAME"_s, u"洗剪吹"_s}, {u"PRICE"_s, 30}, {u"CALCPRICE"_s, 25.5}};

TEST(ServiceCardSale, TheLineTakesTheCountPriceOnlyForCountCardsOfCompaniesThatPriceUses)
{
    const auto login = [](Json flag) {
        return LoginModel(
            JsonMap{{u"ShopID"_s, u"S1"_s}, {u"CompanyConfig"_s, JsonMap{{u"ISCALCCOUNTPRICE"_s, flag}}}});
    };
    const struct
    {
        const char* name;
        ServiceCardKind kind;
        Json flag;
        double price;
    } cases[] = {
        {"count card, flag on", ServiceCardKind::calc, Json(true), 25.5},
        {"count card, flag off", ServiceCardKind::calc, Json(false), 30},
        {"time card ignores the flag", ServiceCardKind::time, Json(true), 30},
    };
    // usesCountPrice decides from the card kind and the company flag, and newGoods then picks the
    // key: with true it reads CALCPRICE, 25.5, otherwise PRICE, 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GoodsModel line =
            ServiceCardSale::newGoods(kItem, ServiceCardSale::usesCountPrice(c.kind, login(c.flag)));
        EXPECT_DOUBLE_EQ(J::dbl(line.raw(u"PRICE"_s)), c.price);
        EXPECT_DOUBLE_EQ(J::dbl(line.raw(u"DISCOUNTPRICE"_s)), c.price);
        EXPECT_EQ(line.str(u"ID"_s), u"G9"_s);
        EXPECT_EQ(J::integer(line.raw(u"SALEQTY"_s)), 1);
        EXPECT_EQ(J::integer(line.raw(u"GOODSMODE"_s)), 1) << "a service";
    }
    // With no price key in the item, asking for the count price gives a line at 0 instead of a
    // failure.
    const GoodsModel unpriced = ServiceCardSale::newGoods(JsonMap{{u"GOODSID"_s, u"G"_s}}, true);
    EXPECT_DOUBLE_EQ(J::dbl(unpriced.raw(u"PRICE"_s)), 0.0);
}

TEST(ServiceCardSale, OnlyACountOfOneOrMoreIsRecorded)
{
    // Leading digits count and the rest is dropped: "12次" gives 12, and "2.9" gives 2, cut and not
    // rounded. Text without a number, zero and negatives give nullopt, so a caller can't take them
    // for a count.
    const struct
    {
        const char* text;
        std::optional<qint64> count;
    } cases[] = {{"", std::nullopt}, {"abc", std::nullopt}, {"0", std::nullopt}, {"-2", std::nullopt}, {"2.9", 2},
                 {"1", 1},           {"12次", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(ServiceCardSale::useCount(QString::fromUtf8(c.text)), c.count) << c.text;
}

// Rule A mixes numbers stored as text ("10"), as a double (1.0) and as an integer (2), rule B has
// no shares, and rule C lacks GOODSMODE and CALCTYPE. The tests below depend on these types and on
// B staying at index 1.
QList<JsonMap> rulesAbc()
{
    return {
        JsonMap{{u"NAME"_s, u"A"_s},
                {u"GOODSMODE"_s, u"1"_s},
                {u"CALCTYPE"_s, 2},
                {u"CALCVALUE"_s, u"10"_s},
                {u"saleArr"_s,
                 JsonList{Json(JsonMap{{u"ID"_s, u"e1"_s}, {u"NAME"_s, u"x"_s}, {u"MONEY"_s, 1.0}}),
                          Json(JsonMap{{u"ID"_s, u"e2"_s}, {u"NAME"_s, u"y"_s}, {u"MONEY"_s, 2}})}}},
        JsonMap{{u"NAME"_s, u"B"_s}, {u"saleArr"_s, JsonList{}}},
        JsonMap{{u"NAME"_s, u"C"_s},
                {u"CALCVALUE"_s, 0.5},
                {u"saleArr"_s, JsonList{Json(JsonMap{{u"ID"_s, u"e3"_s}, {u"NAME"_s, u"z"_s}, {u"MONEY"_s, 0.1}})}}}};
}

TEST(ServiceCardSale, CommissionTextSkipsRulesWithoutSharesAndSpacesOnlyBetweenRules)
{
    // Shares of one rule run together, "x:1元y:2元"; one space goes before C, and B adds neither
    // text nor a second space.
    const struct
    {
        S::Kind lang;
        const char* text;
    } cases[] = {{S::Kind::Zh, "Ax:1元y:2元 Cz:0.1元"}, {S::Kind::En, "Ax: 1 yuany: 2 yuan Cz: 0.1 yuan"}};
    for (const auto& c : cases) {
        LanguageScope language(c.lang);
        EXPECT_EQ(ServiceCardSale::commissionText(rulesAbc(), u"-"_s), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(ServiceCardSale::commissionText(std::nullopt, u"none"_s), u"none"_s);
    EXPECT_EQ(ServiceCardSale::commissionText(QList<JsonMap>{rulesAbc()[1]}, u"none"_s), u"none"_s);
}

TEST(ServiceCardUseRequest, CommissionListHasOneEntryPerShareWithWholeNumbersAsIntegers)
{
    EXPECT_EQ(PosRequests::serviceCardCommissionList(std::nullopt), u"[]"_s);
    // Compared as one string, so key order matters too. The text "10" becomes 10 and 1.0 becomes
    // 1, while 0.5 and 0.1 keep their fraction; the keys C lacks are left out instead of sent as
    // null.
    EXPECT_EQ(PosRequests::serviceCardCommissionList(rulesAbc()),
              uR"([{"EmpID":"e1","Name":"A","GoodsMode":1,"CalcType":2,"CalcValue":10,"Money":1},)"
              uR"({"EmpID":"e2","Name":"A","GoodsMode":1,"CalcType":2,"CalcValue":10,"Money":2},)"
              uR"({"EmpID":"e3","Name":"C","CalcValue":0.5,"Money":0.1}])"_s);
}

TEST(ServiceCardUseRequest, BillParametersInTheServersOrderForEitherKind)
{
    const LoginModel login(JsonMap{{u"ShopID"_s, 7}});
    ServiceCardSale::Bill bill;
    bill.member = VipInfoModel(JsonMap{{u"ID"_s, 42}});
    bill.line = ServiceCardSale::newGoods(kItem, false);
    bill.count = u"3"_s;
    bill.remark = u"note"_s;
    bill.photo = true;
    const JsonMap calc = PosRequests::serviceCardUseParams(bill, login);
    // keys() is compared as a list, so this fixes the order of the parameters and not just their
    // presence.
    EXPECT_EQ(calc.keys(),
              (QStringList{u"ShopId"_s, u"VipId"_s, u"Remark"_s, u"commissionList"_s, u"IsSms"_s, u"Qty"_s,
                           u"GoodsId"_s, u"ImageCount"_s}));
    EXPECT_EQ(calc.value(u"ShopId"_s), Json(u"7"_s));
    EXPECT_EQ(calc.value(u"VipId"_s), Json(u"42"_s));
    EXPECT_EQ(J::integer(calc.value(u"Qty"_s)), 3);
    EXPECT_EQ(calc.value(u"GoodsId"_s), Json(u"G9"_s));
    EXPECT_EQ(J::integer(calc.value(u"ImageCount"_s)), 1);
    EXPECT_EQ(PosRequests::serviceCardUseCode(ServiceCardKind::calc), u"210020507_v1"_s);

    // The same bill is reused with its photo flag still true, so the missing ImageCount comes from
    // the card kind, while the missing ShopId and GoodsId come from the empty login and the reset
    // line.
    bill.kind = ServiceCardKind::time;
    bill.line.reset();
    const JsonMap time = PosRequests::serviceCardUseParams(bill, LoginModel(JsonMap{}));
    EXPECT_EQ(time.keys(), (QStringList{u"VipId"_s, u"Remark"_s, u"commissionList"_s, u"IsSms"_s, u"Qty"_s}))
        << "no shop, no line, and a time card has no photo";
    EXPECT_EQ(PosRequests::serviceCardUseCode(ServiceCardKind::time), u"210020511_v1"_s);
    EXPECT_EQ(ServiceCardSale::completeMode(ServiceCardKind::time), 4);
}

} // namespace
