// The points-exchange arithmetic as tables: cart totals and membership, the goods page's split of
// its width, the checkout's goodsdetail and SaleArr rows, the commission summary, the request and
// the header's arrangement at large text.

#include "features/pos/vip_exchange_cart.h"
#include "features/pos/vip_exchange_views.h"
#include "features/pos/vip_goods_gift_page.h"
#include "features/vip/vip_requests.h"

#include "core/session/session.h"
#include "core/ui/text/ui_text.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QLabel>

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A null argument leaves its key out of the record, which is how the tables tell an absent
// quantity, points value or price from one that is 0. The id keeps its kind, text or number,
// because some cases depend on that.
GoodsModel line(const Json& id, const Json& qty, const Json& points, const Json& price = Json())
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, u"goods "_s + J::str(id)}};
    if (!qty.isNull())
        m.insert(u"SALEQTY"_s, qty);
    if (!points.isNull())
        m.insert(u"GIFTINTEGRAL"_s, points);
    if (!price.isNull())
        m.insert(u"DISCOUNTPRICE"_s, price);
    return GoodsModel(m);
}

// Builds one commission item with the salespeople who share it. An empty sales list stands for an
// item that nobody has been entered for.
JsonMap commissionRow(const QString& name, const Json& calcValue, JsonList sales)
{
    return JsonMap{
        {u"NAME"_s, name}, {u"GOODSMODE"_s, 0}, {u"CALCTYPE"_s, 1}, {u"CALCVALUE"_s, calcValue}, {u"saleArr"_s, sales}};
}

// RATE and the person's NAME are filled in although the request carries neither, so the SaleArr
// test would show them if they leaked into a row.
JsonMap saler(const Json& id, const QString& name, const Json& money)
{
    return JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"RATE"_s, 50}, {u"MONEY"_s, money}};
}

} // namespace

TEST(VipExchangeCart, TotalsTruncateEachValueBeforeMultiplying)
{
    struct Case
    {
        const char* name;
        QList<GoodsModel> lines;
        qint64 count, points;
    };
    // The 12.9 case fixes the order of the steps: truncating first gives 3 × 12 = 36, while
    // multiplying first would give 38.7 and so 38. Points that arrive as the text "30" count as
    // the number 30, giving 60 for two.
    const Case cases[] = {
        {"empty cart", {}, 0, 0},
        {"2 at 100 and 1 at 50", {line(u"1"_s, 2, 100), line(u"2"_s, 1, 50)}, 3, 250},
        {"12.9 points count as 12", {line(u"1"_s, 3, 12.9)}, 3, 36},
        {"no points still counts the quantity", {line(u"1"_s, 4, Json())}, 4, 0},
        {"points as text", {line(u"1"_s, 2, u"30"_s)}, 2, 60},
        {"a line at 0 adds nothing", {line(u"1"_s, 0, 100), line(u"2"_s, 1, 7)}, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VipbCartTotal t = vipbCartTotal(c.lines);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.points, c.points);
    }
}

TEST(VipExchangeCart, UpdateKeepsOneLinePerIdAndDropsLinesAtZero)
{
    QList<GoodsModel> cart;
    GoodsModel a = line(101, 1, 10); // a numeric ID matches the text "101"
    vipbUpdateExchangeCart(cart, a);
    ASSERT_EQ(cart.size(), 1);
    // The line was built without a discount rate, so the 1.0 comes from adding it to the cart. Its
    // kind is checked as well because a whole number 1 would also read back as 1.0.
    EXPECT_EQ(cart[0].raw(u"DISCOUNTRATE"_s).type(), Json::Type::Real);
    EXPECT_EQ(cart[0].dbl(u"DISCOUNTRATE"_s), 1.0);

    a.setSALEQTY(2);
    vipbUpdateExchangeCart(cart, a);
    ASSERT_EQ(cart.size(), 1) << "raising the same goods again keeps one line";
    EXPECT_EQ(cart[0].SALEQTY(), 2) << "the cart holds the grid's record, not a copy";

    GoodsModel sameIdOtherRecord = line(u"101"_s, 5, 10);
    vipbUpdateExchangeCart(cart, sameIdOtherRecord);
    EXPECT_EQ(cart.size(), 1);

    vipbUpdateExchangeCart(cart, line(u"7"_s, 1, 1));
    vipbUpdateExchangeCart(cart, line(u"8"_s, 1, 1));
    // The text "101" at quantity 0 takes out the line that was first added under the number 101,
    // which leaves 7 and 8.
    vipbUpdateExchangeCart(cart, line(u"101"_s, 0, 10));
    ASSERT_EQ(cart.size(), 2);
    EXPECT_EQ(cart[0].ID(), u"7"_s) << "the others keep their order";
    EXPECT_EQ(cart[1].ID(), u"8"_s);

    vipbUpdateExchangeCart(cart, line(u"9"_s, 0, 1));
    EXPECT_EQ(cart.size(), 2) << "a line at 0 that is not in the cart changes nothing";
}

TEST(VipExchangeCart, TheGoodsPageSplitsItsWidth)
{
    struct Case
    {
        double width;
        WindowClass window;
        bool wide;
        double pane;
        int gridPercent;
    };
    // The grid's share is what the pane leaves: (840 − 360) / 840 is 57 percent and (1200 − 400) /
    // 1200 is 67. At 300 that sum would be negative, so a fixed 62 applies. An infinite width has
    // to be replaced before dividing, since infinity over infinity is not a number.
    const Case cases[] = {
        {840, WindowClass::expanded, true, 360, 57},
        {1200, WindowClass::large, true, 400, 67},
        {839, WindowClass::medium, false, 360, 57},
        {900, WindowClass::medium, false, 360, 60}, // wide enough, but a medium window stacks
        {qInf(), WindowClass::large, true, 400, 67}, // unbounded counts as 1200
        {300, WindowClass::compact, false, 360, 62}, // narrower than the pane: the fixed share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const VipbExchangeLayout l = vipbExchangeLayout(c.width, c.window);
        EXPECT_EQ(l.wide, c.wide);
        EXPECT_DOUBLE_EQ(l.paneWidth, c.pane);
        // Rounded to a whole percent so that the table can hold 57 instead of 0.571428…
        EXPECT_EQ(qRound(l.goodsShare * 100), c.gridPercent);
    }
}

TEST(VipGoodsGiftRows, GoodsDetailKeepsTheServersKindsAndOrder)
{
    struct Case
    {
        const char* name;
        GoodsModel line;
        QString json;
    };
    // Price and PayPrice are texts with two decimals, and PayPrice is the price times the
    // quantity, so 12 × 2 gives "24.00". PayIntegral stays the points of one piece: 100 at
    // quantity 2, not 200. The rounding matters for 0.1 three times, which in doubles is slightly
    // more than 0.3. A missing price still gives "0.00", while a missing id, quantity or points
    // value drops its key.
    const Case cases[] = {
        {"the documented line", line(u"101"_s, 2, 100, 12),
         uR"([{"GoodsId":"101","Qty":2,"Price":"12.00","PayPrice":"24.00","Discount":1,"PayIntegral":100,"SaleArr":[]}])"_s},
        {"a number ID stays a number, points stay real", line(7, 1, 99.9, 0.1),
         uR"([{"GoodsId":7,"Qty":1,"Price":"0.10","PayPrice":"0.10","Discount":1,"PayIntegral":99.9,"SaleArr":[]}])"_s},
        {"0.1 three times", line(u"3"_s, 3, 5, 0.1),
         uR"([{"GoodsId":"3","Qty":3,"Price":"0.10","PayPrice":"0.30","Discount":1,"PayIntegral":5,"SaleArr":[]}])"_s},
        {"quantity 0 is still sent", line(u"4"_s, 0, 5, 2),
         uR"([{"GoodsId":"4","Qty":0,"Price":"2.00","PayPrice":"0.00","Discount":1,"PayIntegral":5,"SaleArr":[]}])"_s},
        {"absent keys are left out", GoodsModel(JsonMap{{u"NAME"_s, u"x"_s}}),
         uR"([{"Price":"0.00","PayPrice":"0.00","Discount":1,"SaleArr":[]}])"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the encoded text checks key order, number or text, and decimals in one go,
        // which comparing single values would not.
        EXPECT_EQ(Json(VipGoodsGiftPage::goodsDetail({c.line})).encodeText(), c.json);
    }
}

TEST(VipGoodsGiftRows, SaleArrWritesOneRowPerSalespersonWithTheItemsName)
{
    GoodsModel l = line(u"101"_s, 1, 10, 12);
    // Of the three items just the first yields rows, one for each of its two salespeople. The
    // second has nobody, and the third holds a text where the list should be, which is passed over
    // without an error.
    setXgxzGoodsDataArr(l,
                        QList<JsonMap>{
                            commissionRow(u"销售提成"_s, 5.0, {saler(u"E1"_s, u"张三"_s, 5), saler(9, u"李四"_s, 2.5)}),
                            commissionRow(u"服务提成"_s, 2.5, {}),
                            JsonMap{{u"NAME"_s, u"无名单"_s}, {u"saleArr"_s, u"not a list"_s}},
                        });
    EXPECT_EQ(Json(VipGoodsGiftPage::saleArrOf(l)).encodeText(),
              uR"([{"EmpID":"E1","Name":"销售提成","GoodsMode":0,"CalcType":1,"CalcValue":5,"Money":5},)"
              uR"({"EmpID":9,"Name":"销售提成","GoodsMode":0,"CalcType":1,"CalcValue":5,"Money":2.5}])"_s);

    GoodsModel half = line(u"2"_s, 1, 10, 12);
    setXgxzGoodsDataArr(half, QList<JsonMap>{commissionRow(u"提成"_s, 2.5, {saler(u"E1"_s, u"张三"_s, 1)})});
    // The 5.0 above is written as 5, but a real fraction has to survive, so 2.5 must not be cut to
    // 2.
    EXPECT_EQ(VipGoodsGiftPage::saleArrOf(half).at(0).mapValue().value(u"CalcValue"_s).encodeText(), u"2.5"_s);
    EXPECT_TRUE(VipGoodsGiftPage::saleArrOf(line(u"3"_s, 1, 1)).isEmpty()) << "a line never edited";
}

TEST(VipGoodsGiftRows, CommissionTextSummarisesOrFallsBack)
{
    // Taken from the page instead of being written out, so the fallback cases hold in whichever
    // language the tests run.
    const QString none = VipGoodsGiftPage::notEnteredText();
    struct Case
    {
        const char* name;
        std::optional<QList<JsonMap>> rows;
        QString text;
    };
    // Each item gives its name followed by "person:amount元" for everyone in it, and items are
    // joined by a space. Whole amounts lose their decimals, so 5 reads "5元" next to "2.5元". No
    // rows at all and rows without people both end in the fallback.
    const Case cases[] = {
        {"never edited", std::nullopt, none},
        {"rows without salespeople", QList<JsonMap>{commissionRow(u"销售提成"_s, 5, {})}, none},
        {"two salespeople",
         QList<JsonMap>{commissionRow(u"销售提成"_s, 5, {saler(1, u"张三"_s, 5), saler(2, u"李四"_s, 2.5)})},
         u"销售提成张三:5元李四:2.5元"_s},
        {"two items, the empty one skipped",
         QList<JsonMap>{commissionRow(u"A"_s, 5, {saler(1, u"甲"_s, 1)}), commissionRow(u"B"_s, 5, {}),
                        commissionRow(u"C"_s, 5, {saler(2, u"乙"_s, 0.1)})},
         u"A甲:1元 C乙:0.1元"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipGoodsGiftPage::commissionText(c.rows), c.text);
    }
}

TEST(VipExchangeRequest, SendsTheSixKeysInOrder)
{
    // The session is one object shared by the whole test program, so a login left by an earlier
    // test is cleared before this one sets shop 12. Both ids are numbers here and must leave as
    // text.
    Session::instance().clear();
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, 12}}), u"sid"_s);
    VipRequests::ExchangeForm form{.remark = QString(), .goodsDetail = u"[]"_s, .sms = true, .payIntegral = 200};
    const JsonMap p = VipRequests::exchangeParams(VipInfoModel(JsonMap{{u"ID"_s, 55}}), form);
    EXPECT_EQ(p.keys(),
              (QStringList{u"ShopId"_s, u"VipId"_s, u"Remark"_s, u"goodsdetail"_s, u"IsSms"_s, u"PayIntegral"_s}));
    EXPECT_EQ(p.value(u"ShopId"_s), Json(u"12"_s));
    EXPECT_EQ(p.value(u"VipId"_s), Json(u"55"_s));
    EXPECT_EQ(p.value(u"Remark"_s), Json(QString())) << "an empty remark is still sent";
    EXPECT_EQ(p.value(u"IsSms"_s), Json(true));
    EXPECT_EQ(p.value(u"PayIntegral"_s), Json(200));

    Session::instance().clear();
    // With no login and a member without an ID, both id keys disappear, whereas the remark is sent
    // even when empty.
    const JsonMap anonymous = VipRequests::exchangeParams(VipInfoModel(JsonMap{}), form);
    EXPECT_EQ(anonymous.keys(), (QStringList{u"Remark"_s, u"goodsdetail"_s, u"IsSms"_s, u"PayIntegral"_s}));
    EXPECT_EQ(VipRequests::exchangeBillIdFrom(Json(JsonMap{{u"BillId"_s, 88}})), u"88"_s);
    EXPECT_EQ(VipRequests::exchangeBillIdFrom(Json()), QString());
}

TEST(VipExchangeHeaderLayout, LargeTextPutsTheMemberUnderTheFigures)
{
    struct Case
    {
        double scale;
        double base;
        bool twoRows;
    };
    // Two rows start as soon as the scale passes 1, already at 1.1, and a smaller scale keeps one
    // row. A base size of 0 changes nothing in that rule.
    const Case cases[] = {{1.0, 16, false}, {1.1, 16, true}, {0.9, 16, false}, {1.2, 0, true}, {1.0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(VipbExchangeHeader::twoRows(c.scale, c.base), c.twoRows) << c.scale << " " << c.base;

    // The scale goes back to 1 whatever happens.
    struct ScaleReset
    {
        // A failed ASSERT returns from the test in the middle of the loop and skips the reset at
        // its end. This destructor still runs, so later tests do not inherit the large text.
        ~ScaleReset() { UiText::setScale(1.0); }
    } reset;
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        UiText::setScale(scale);
        VipbExchangeHeader header(
            VipInfoModel(JsonMap{{u"NAME"_s, u"王小明"_s}, {u"INTEGRAL"_s, 320}, {u"MONEY"_s, 12}}));
        // The height comes from the size hint because two rows need more of it than one.
        header.resize(600, header.sizeHint().height());
        header.show();
        // The labels get their places when the pending layout events run; before that their
        // geometry would say nothing.
        QApplication::processEvents();
        const auto* points = header.findChild<QLabel*>(u"vipbExchange.header.points"_s);
        const auto* name = header.findChild<QLabel*>(u"vipbExchange.header.name"_s);
        const auto* balance = header.findChild<QLabel*>(u"vipbExchange.header.balance"_s);
        ASSERT_TRUE(points && name && balance);
        EXPECT_EQ(header.isTwoRows(), scale > 1);
        // geometry() is relative to a widget's parent, so these comparisons mean something as long
        // as the three labels share one.
        EXPECT_EQ(points->geometry().top(), balance->geometry().top());
        if (scale > 1) {
            EXPECT_GT(name->geometry().top(), points->geometry().bottom()) << "the member under the figures";
        } else {
            EXPECT_LT(points->geometry().right(), name->geometry().left()) << "points, member, balance in a row";
            EXPECT_LT(name->geometry().right(), balance->geometry().left());
        }
        UiText::setScale(1.0);
    }
}
