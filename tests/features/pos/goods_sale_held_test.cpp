// The checkout and held sales: the readers of a held record and the held line list as tables; the
// menu, holding (new and again), reopening with its cart, member and commission rows, paying a
// reopened sale, unreadable commission rows, and failed calls that change nothing.

#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/ui/nav/frame_scheduler.h"
#include "held_sale_fixture.h"
#include "shared/sale/pos_retail_calc.h"

#include "core/ui/form/form_controls.h"
#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Drives a checkout page against the fixture's loopback server and compares what it sends and
// shows with fixed expectations. A cart or a held record opens the page, a menu pick or a payment
// sends a request, and the test reads the recorded request back. recordOf closes the circle by
// turning a hold request into the record that reopens it. Messages pile up in the Hud history, so
// tests that count them compare before and after, and nav.reset() drops one page before the next
// opens. The HeldSaleReaders tests need no page and call the conversion functions directly.
GoodsModel cartLine(const QString& id, const QString& name, double price, qint64 qty)
{
    // Rate 1 with the discount price equal to the price is an undiscounted line, so 2 pieces at
    // 3.5 come to 7.
    return GoodsModel(JsonMap{{u"ID"_s, id},
                              {u"NAME"_s, name},
                              {u"PRICE"_s, price},
                              {u"SALEQTY"_s, qty},
                              {u"DISCOUNTRATE"_s, 1},
                              {u"DISCOUNTPRICE"_s, price},
                              {u"GOODSMODE"_s, 0}});
}

// Two rules with every key a held row carries, one of them with two salespeople.
QList<JsonMap> commissionRows()
{
    // One identifier is text and the other a number, so the round trip through held text meets
    // both kinds.
    const JsonList sales{JsonMap{{u"ID"_s, u"E1"_s}, {u"NAME"_s, u"小王"_s}, {u"MONEY"_s, 1.5}, {u"RATE"_s, 50}},
                         JsonMap{{u"ID"_s, 9}, {u"NAME"_s, u"小李"_s}, {u"MONEY"_s, 1.5}, {u"RATE"_s, 50}}};
    // The second rule has no GOODSID, UNITNAME, PURPRICE, saleArr or empArr, so writing and
    // reading rows also meets absent keys.
    return {JsonMap{{u"GOODSID"_s, u"G1"_s},
                    {u"NAME"_s, u"销售提成"_s},
                    {u"UNITNAME"_s, u"瓶"_s},
                    {u"GOODSMODE"_s, 0},
                    {u"PRICE"_s, 3.5},
                    {u"PURPRICE"_s, 2},
                    {u"CALCTYPE"_s, 0},
                    {u"CALCVALUE"_s, 10},
                    {u"SORTINDEX"_s, 1},
                    {u"isEdit"_s, true},
                    {u"saleArr"_s, sales},
                    {u"empArr"_s, JsonList{JsonMap{{u"ID"_s, u"E1"_s}}}}},
            JsonMap{{u"NAME"_s, u"服务提成"_s},
                    {u"GOODSMODE"_s, 1},
                    {u"PRICE"_s, 3.5},
                    {u"CALCTYPE"_s, 1},
                    {u"CALCVALUE"_s, 0.5},
                    {u"SORTINDEX"_s, 2},
                    {u"isEdit"_s, false}}};
}

// The server's record of a hold request: its lines read back under the server's keys.
JsonMap recordOf(const LoopbackRequest& hold, const QString& billId)
{
    // The GoodsList parameter is itself JSON text, so it is decoded into maps before its keys can
    // be renamed.
    QList<JsonMap> lines;
    // The request carries no goods name, so a fixed one is filled in. Commission is passed on as
    // the text it was sent as, because the reopening page parses that text itself.
    for (const JsonMap& sent : J::mapList(hold.param(u"GoodsList"_s)))
        lines.append(JsonMap{{u"GOODSID"_s, sent.value(u"GoodsId"_s)},
                             {u"GOODSNAME"_s, u"可乐"_s},
                             {u"QTY"_s, sent.value(u"Qty"_s)},
                             {u"PRICE"_s, sent.value(u"Price"_s)},
                             {u"DISCOUNT"_s, sent.value(u"Discount"_s)},
                             {u"PAYPRICE"_s, sent.value(u"PayPrice"_s)},
                             {u"COMMISSION"_s, sent.value(u"Commission"_s)}});
    JsonList goods;
    for (const JsonMap& l : lines)
        goods.append(l);
    // With no VIPID in the record, the reopened sale is a guest sale.
    return JsonMap{{u"BILLID"_s, billId}, {u"GOODSLIST"_s, goods}};
}

// A message from an earlier case still counts, so callers take the number first and check how much
// it grew.
int occurrences(const QString& text)
{
    return int(Hud::history().count(text));
}

// Serves twice: as the text of the reader's exception and as the message the page shows in
// simplified Chinese.
const QString kFormatZh = u"未能读取数据，因为它的格式不正确。"_s;

} // namespace

// Several keys change their name on the way: GOODSID becomes ID, QTY becomes SALEQTY, PAYPRICE
// becomes DISCOUNTPRICE and SERVICEMINUT becomes SERVICEMINUTE.
TEST(HeldSaleReaders, HeldLineBecomesACartLineKeyByKey)
{
    // The value types are mixed on purpose of the check: the price is the text "40" and must stay
    // text, the stock is 0 and must not count as absent, and the flag "1" is the one value that is
    // converted, to true.
    const JsonMap full{{u"GOODSID"_s, 7},          {u"GOODSCODE"_s, u"690"_s}, {u"GOODSNAME"_s, u"洗车"_s},
                       {u"GOODSMODE"_s, 1},        {u"SPECS"_s, u"大"_s},      {u"STOCKQTY"_s, 0},
                       {u"SERVICEMINUT"_s, 30},    {u"UNITNAME"_s, u"次"_s},   {u"QTY"_s, 2.5},
                       {u"PRICE"_s, u"40"_s},      {u"DISCOUNT"_s, 0.9},       {u"PAYPRICE"_s, 36.0},
                       {u"ISNODISCOUNT"_s, u"1"_s}};
    const GoodsModel line = GoodsSalePage::goodsFromTemp(full);
    const struct
    {
        QString key;
        Json value;
    } expected[] = {{u"ID"_s, 7},
                    {u"CODE"_s, u"690"_s},
                    {u"NAME"_s, u"洗车"_s},
                    {u"GOODSMODE"_s, 1},
                    {u"SPECS"_s, u"大"_s},
                    {u"STOCKQTY"_s, 0},
                    {u"SERVICEMINUTE"_s, 30},
                    {u"UNITNAME"_s, u"次"_s},
                    {u"SALEQTY"_s, 2.5},
                    {u"PRICE"_s, u"40"_s},
                    {u"DISCOUNTRATE"_s, 0.9},
                    {u"DISCOUNTPRICE"_s, 36.0},
                    {u"ISNODISCOUNT"_s, true}};
    for (const auto& e : expected)
        EXPECT_EQ(line.raw(e.key), e.value) << e.key.toStdString() << ": the value is copied as it came";
    // Thirteen keys go in and thirteen are expected. The loop above would not notice an extra key,
    // the size does.
    EXPECT_EQ(line.values().size(), qsizetype(std::size(expected))) << "nothing else lands on the line";

    // A sparse line: absent keys stay absent, and the discount exclusion is always a truth value.
    const GoodsModel sparse = GoodsSalePage::goodsFromTemp(JsonMap{{u"GOODSID"_s, u"G1"_s}, {u"QTY"_s, 1}});
    // The lists are compared in order. ID, SALEQTY, ISNODISCOUNT is not alphabetical, so this also
    // relies on JsonMap keeping the order of insertion.
    EXPECT_EQ(sparse.values().keys(), (QStringList{u"ID"_s, u"SALEQTY"_s, u"ISNODISCOUNT"_s}));
    EXPECT_EQ(sparse.raw(u"ISNODISCOUNT"_s), Json(false));
}

// The same record is read twice, before and after it gains a VIPID, so the identifier alone
// decides whether a member comes out.
TEST(HeldSaleReaders, HeldMemberComesOnlyWithAMemberIdentifier)
{
    JsonMap sale{{u"VIPNAME"_s, u"张三"_s}, {u"VIPMONEY"_s, 20}, {u"DISCOUNTRATE"_s, 0.8}};
    EXPECT_FALSE(GoodsSalePage::vipFromTemp(TempSaleModel(sale))) << "a name without VIPID is a guest sale";

    sale.insert(u"VIPID"_s, 42);
    sale.insert(u"VIPINTEGRAL"_s, 300);
    sale.insert(u"DISCOUNTRATETEXT"_s, u"八折"_s);
    const std::optional<VipInfoModel> member = GoodsSalePage::vipFromTemp(TempSaleModel(sale));
    // Stops here when the optional is empty, since the checks below dereference it.
    ASSERT_TRUE(member);
    // VIPMONEY and VIPINTEGRAL lose their prefix, and DISCOUNTRATETEXT arrives as
    // DISCOUNTTYPENAME, the name under which a member record keeps its discount label.
    const std::pair<QString, Json> expected[] = {
        {u"ID"_s, 42},        {u"NAME"_s, u"张三"_s},   {u"MONEY"_s, 20},
        {u"INTEGRAL"_s, 300}, {u"DISCOUNTRATE"_s, 0.8}, {u"DISCOUNTTYPENAME"_s, u"八折"_s}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(member->raw(key), value) << key.toStdString();
    // Six values and no more: a seventh key on the member would pass the loop but fail here.
    EXPECT_EQ(member->values().size(), qsizetype(std::size(expected)));

    const auto bare = GoodsSalePage::vipFromTemp(TempSaleModel(JsonMap{{u"VIPID"_s, u"V1"_s}}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->values().keys(), QStringList{u"ID"_s}) << "keys absent from the record are not invented";
}

// Null, empty and blank text mean no rows. Other text has to parse as a JSON list, otherwise the
// reader throws instead of returning an empty list, which lets the page tell "none" from
// "unreadable".
TEST(HeldSaleReaders, StoredCommissionRowsReadOnlyFromAJsonList)
{
    // The last two cases are valid JSON of the wrong shape: an object and a number are refused
    // like broken text. Inside a list, though, entries that are not objects are skipped without an
    // error.
    const struct
    {
        const char* name;
        Json stored;
        bool throws;
        QStringList names;
    } cases[] = {
        {"none", Json(), false, {}},
        {"empty text", u""_s, false, {}},
        {"blank text", u"  \n"_s, false, {}},
        {"empty list", u"[]"_s, false, {}},
        {"padded list", u"  [{\"NAME\":\"a\"}] "_s, false, {u"a"_s}},
        {"objects kept in order, others skipped",
         u"[{\"NAME\":\"a\"},3,\"x\",null,{\"NAME\":\"b\"}]"_s,
         false,
         {u"a"_s, u"b"_s}},
        {"not JSON", u"[{\"NAME\":"_s, true, {}},
        {"plain words", u"提成"_s, true, {}},
        {"an object", u"{\"NAME\":\"a\"}"_s, true, {}},
        {"a number", u"12"_s, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throws) {
            // Another type of exception is not caught here and fails the test, so the type is
            // checked along with the text.
            try {
                GoodsSalePage::commissionFromTemp(c.stored);
                // Reached when the call returns normally, which would otherwise let the case pass
                // unnoticed.
                ADD_FAILURE() << "expected a format error";
            } catch (const GoodsSalePage::CommissionFormatError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), kFormatZh);
            }
            // A throwing case has no rows to compare.
            continue;
        }
        QStringList names;
        for (const GoodsCommissionModel& row : GoodsSalePage::commissionFromTemp(c.stored))
            names << row.NAME();
        // The order counts: "a" and "b" must come out as they stood around the skipped entries.
        EXPECT_EQ(names, c.names);
    }
}

TEST(HeldSaleReaders, HeldLineListKeepsStoredValuesAndWritesRowsAsText)
{
    // The identifier is the number 7 here and must be written as the text "7", while quantity,
    // prices and rate stay numbers.
    GoodsModel plain(JsonMap{{u"ID"_s, 7},
                             {u"NAME"_s, u"可乐"_s},
                             {u"SALEQTY"_s, 2},
                             {u"PRICE"_s, 3.5},
                             {u"DISCOUNTPRICE"_s, 3.15},
                             {u"DISCOUNTRATE"_s, 0.9}});
    // The price is null, and the discount price and rate are absent; neither kind may leave a key
    // behind. The quantity 1.0 must be written as 1.0, not shortened to 1.
    GoodsModel noPrice(JsonMap{{u"ID"_s, u"G2"_s}, {u"SALEQTY"_s, 1.0}, {u"PRICE"_s, Json()}});
    GoodsModel withRows = cartLine(u"G1"_s, u"可乐"_s, 3.5, 1);
    setXgxzGoodsDataArr(withRows, commissionRows());

    // The expected rows go through commissionDictionary too, so this case proves how they are
    // nested in the line, not which keys that function picks.
    JsonList rows;
    for (const JsonMap& row : commissionRows())
        rows.append(PosRetailCalc::commissionDictionary(row));
    // Commission is JSON text inside JSON: the rows are encoded first and the outer encoding then
    // escapes their quotes. A line without rows still carries the text "[]", never a missing key.
    const struct
    {
        const char* name;
        GoodsModel line;
        QString expected;
    } cases[] = {
        {"values as stored, identifier as text, no rows", plain,
         uR"([{"GoodsId":"7","Qty":2,"Price":3.5,"PayPrice":3.15,"Discount":0.9,"Commission":"[]"}])"_s},
        {"missing and null values left out", noPrice, uR"([{"GoodsId":"G2","Qty":1.0,"Commission":"[]"}])"_s},
        {"rows as their own JSON text", withRows,
         Json(JsonList{JsonMap{{u"GoodsId"_s, u"G1"_s},
                               {u"Qty"_s, 1},
                               {u"Price"_s, 3.5},
                               {u"PayPrice"_s, 3.5},
                               {u"Discount"_s, 1},
                               {u"Commission"_s, Json(rows).encodeText()}}})
             .encodeText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PosRetailCalc::tempGoodsList({c.line}), c.expected);
    }
    // The key name is counted in the finished text, so two lines must give two objects.
    EXPECT_EQ(PosRetailCalc::tempGoodsList({plain, noPrice}).count(u"GoodsId"_s), 2) << "one object per line";
    // No lines still give a readable list rather than empty text.
    EXPECT_EQ(PosRetailCalc::tempGoodsList({}), u"[]"_s);
}

TEST_F(HeldSaleTest, HoldingANewGuestCartSendsTheDefaultsAndReturnsToTheCashier)
{
    openCart({cartLine(u"G1"_s, u"可乐"_s, 3.5, 2)});
    // The deletion entry belongs to a reopened sale, so entry 0 is the whole menu here.
    EXPECT_EQ(openMenu(), QStringList{u"保存挂单"_s}) << "a new checkout has nothing to delete";
    QTest::keyClick(find<QWidget>(u"goodsSale.menu"_s), Qt::Key_Escape);
    NavHarness::settle();
    EXPECT_EQ(find<QWidget>(u"goodsSale.menu"_s), nullptr) << "Escape closes the menu";

    // Declining the question sends nothing.
    pickMenu(0, false);
    // Pending work runs before the check; looking at once would pass even if a request was about
    // to leave.
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(PosRequests::kHoldSaleCode).isEmpty());

    pickMenu(0);
    // Waits for the request to arrive; the next step reads the latest one and needs it to exist.
    ASSERT_TRUE(sent(PosRequests::kHoldSaleCode));
    const LoopbackRequest r = last(PosRequests::kHoldSaleCode);
    // Parameters are compared as text, so the rate is "1" and the flag "false". A guest without
    // choices still sends rate 1 and its label for both the discount and the points.
    const std::pair<QString, QString> expected[] = {
        {u"BillID"_s, u""_s},
        {u"ShopID"_s, u"12"_s},
        {u"VipID"_s, u""_s},
        {u"DiscountRate"_s, u"1"_s},
        {u"DiscountRateText"_s, u"不打折"_s},
        {u"CouponNo"_s, u""_s},
        {u"CouponMoney"_s, u"0"_s},
        {u"DiscountMoney"_s, u"0"_s},
        {u"IntegralRate"_s, u"1"_s},
        {u"IntegralRateText"_s, u"标准积分"_s},
        {u"Remark"_s, u""_s},
        {u"IsSms"_s, u"false"_s},
        {u"GoodsList"_s, PosRetailCalc::tempGoodsList({cartLine(u"G1"_s, u"可乐"_s, 3.5, 2)})},
    };
    for (const auto& [key, value] : expected) {
        // BillID, VipID, CouponNo and Remark are expected empty, so presence is checked apart from
        // the value: an empty result alone would not show that the key was sent.
        EXPECT_TRUE(r.hasParam(key)) << key.toStdString();
        EXPECT_EQ(r.param(key), value) << key.toStdString();
    }
    EXPECT_TRUE(r.param(u"IsPrint"_s) == u"true"_s || r.param(u"IsPrint"_s) == u"false"_s) << "a word, not 1 or 0";
    EXPECT_TRUE(waitFor([&] { return Hud::history().contains(u"挂单成功!"_s); }));
    // The checkout has left the stack and the cashier page alone remains.
    EXPECT_TRUE(waitFor([&] { return nav->names() == QStringList{u"Pos2Page"_s}; }))
        << nav->names().join(u' ').toStdString();
}

// Rows pass from the cart line to request text, to a held record, to a reopened line and to a
// second request, and the two texts must match.
TEST_F(HeldSaleTest, CommissionRowsHeldAsTextComeBackEqualWhenReopened)
{
    GoodsModel line = cartLine(u"G1"_s, u"可乐"_s, 3.5, 2);
    // The rows have to be on the line before it goes into the cart, as the page is built from that
    // cart.
    setXgxzGoodsDataArr(line, commissionRows());
    openCart({line});
    pickMenu(0);
    ASSERT_TRUE(sent(PosRequests::kHoldSaleCode));
    const LoopbackRequest first = last(PosRequests::kHoldSaleCode);
    // Two layers are unpacked: the list text gives the first line, and its Commission is again
    // text. A missing line or key would leave this empty, which the next check catches.
    const QString heldRows = J::mapList(first.param(u"GoodsList"_s)).value(0).value(u"Commission"_s).stringValue();
    ASSERT_FALSE(heldRows.isEmpty());
    EXPECT_EQ(J::mapList(heldRows).size(), 2);

    // Drops the first checkout before the second is opened. The request was copied into first, so
    // it can still be used.
    nav.reset();
    openHeld(recordOf(first, u"HS7"_s));
    ASSERT_EQ(lines()->count(), 1);
    EXPECT_TRUE(lines()->texts(0).commission.contains(u"小王"_s)) << "the row shows its salespeople";
    EXPECT_FALSE(lines()->texts(0).missingCommission);

    // Held again unchanged, the reopened line writes exactly the rows it was held with.
    pickMenu(0);
    // Waits for two, because the first hold is still recorded: waiting for one would return at
    // once with the old request.
    ASSERT_TRUE(sent(PosRequests::kHoldSaleCode, 2));
    const LoopbackRequest again = last(PosRequests::kHoldSaleCode);
    EXPECT_EQ(again.param(u"BillID"_s), u"HS7"_s) << "a reopened sale is held again under its own bill";
    // Texts are compared, not parsed rows, so key order and number format must survive as well.
    EXPECT_EQ(J::mapList(again.param(u"GoodsList"_s)).value(0).value(u"Commission"_s).stringValue(), heldRows);
}

// One bad line must not keep the sale from opening. The page notes the failures while it is built
// and speaks after it is visible, once for every line it could not read.
TEST_F(HeldSaleTest, UnreadableCommissionOpensTheLineBareAndSaysSoOncePerLineAfterTheFirstFrame)
{
    const struct
    {
        S::Kind kind;
        QString message;
    } languages[] = {{S::Kind::Zh, kFormatZh},
                     {S::Kind::ZhHant, u"無法讀取資料，因為格式不正確。"_s},
                     {S::Kind::En, u"The data could not be read because it is not in a valid format."_s}};
    // In the last case "nope" is no JSON and "{}" is no list, while the middle line is good: three
    // lines open and two messages appear.
    const struct
    {
        const char* name;
        QList<Json> commissions;
        int messages;
    } cases[] = {
        {"text that is not JSON", {u"{oops"_s}, 1},
        {"a JSON object", {u"{\"NAME\":\"a\"}"_s}, 1},
        {"two such lines beside a good one",
         {u"nope"_s, u"[{\"NAME\":\"销售提成\",\"saleArr\":[{\"ID\":\"E1\",\"NAME\":\"小王\",\"MONEY\":1}]}]"_s,
          u"{}"_s},
         2},
    };
    for (const auto& l : languages) {
        // Set before the page is built, so that the message comes out in this language.
        LanguageScope language(l.kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + l.message.toStdString());
            // The position in the table becomes the goods number: the second text belongs to G1.
            QList<JsonMap> held;
            for (int i = 0; i < c.commissions.size(); ++i)
                held << heldLine(u"G%1"_s.arg(i), u"商品%1"_s.arg(i), 5, 1, c.commissions.at(i));
            // Cases of one language share the same message, so the count starts from what earlier
            // cases left.
            const int before = occurrences(l.message);
            startNav();
            // Built and pushed by hand, so that the history can be read between the push and the
            // first settled frame.
            page = new GoodsSalePage({.heldSale = TempSaleModel(heldSale(u"HS1"_s, held))});
            AppNavigator::push(page);
            EXPECT_EQ(occurrences(l.message), before) << "nothing is said before the first frame";
            NavHarness::settle();
            EXPECT_EQ(occurrences(l.message), before + c.messages);
            ASSERT_EQ(lines()->count(), int(c.commissions.size())) << "every line opens, readable rows or not";
            // The unreadable lines are counted by their mark. The good line has a salesperson and
            // must not add to the number, so marks and messages agree.
            int bare = 0;
            for (int i = 0; i < lines()->count(); ++i)
                bare += lines()->texts(i).missingCommission ? 1 : 0;
            EXPECT_EQ(bare, c.messages) << "the unreadable lines show the no-commission mark";
            nav.reset();
        }
    }

    // A checkout that is never shown says nothing.
    const int before = occurrences(kFormatZh);
    // Never pushed, so no first frame comes. The page has no parent and stays in the hands of this
    // test, which deletes it below.
    auto* hidden =
        new GoodsSalePage({.heldSale = TempSaleModel(heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"a"_s, 1, 1, u"x"_s)}))});
    // Gives scheduled work its chance to run; without this an unchanged count would prove nothing.
    FrameScheduler::settle();
    EXPECT_EQ(occurrences(kFormatZh), before);
    delete hidden;
}

// The held key SERVICEMINUT lacks the last letter of the cart key SERVICEMINUTE. A slip in that
// renaming would lose the 30 minutes on the row, which is what this checks through the page.
TEST_F(HeldSaleTest, HeldServiceLineShowsItsMinutes)
{
    JsonMap service = heldLine(u"S1"_s, u"洗车"_s, 40, 1);
    service.insert(u"GOODSMODE"_s, 1);
    service.insert(u"SERVICEMINUT"_s, 30);
    openHeld(heldSale(u"HS1"_s, {service}));
    ASSERT_EQ(lines()->count(), 1);
    EXPECT_TRUE(lines()->texts(0).detail.contains(u"时长:30分钟"_s)) << lines()->texts(0).detail.toStdString();
}

TEST_F(HeldSaleTest, MemberSaleOpensLockedAndGuestSaleOpensWithoutDiscount)
{
    JsonMap member = heldSale(u"HS2"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
    // This identifier is what makes the record a member sale; the second record below has the same
    // name but lacks it.
    member.insert(u"VIPID"_s, u"V1"_s);
    member.insert(u"VIPNAME"_s, u"张晓明"_s);
    member.insert(u"VIPMONEY"_s, 50);
    member.insert(u"DISCOUNTRATE"_s, 0.9);
    member.insert(u"DISCOUNTRATETEXT"_s, u"金卡九折"_s);
    openHeld(member);
    EXPECT_EQ(find<QWidget>(u"posRetail.vipIcon"_s), nullptr) << "the held member can be neither changed nor cleared";
    EXPECT_EQ(labelText(u"goodsSale.memberName"_s), u"张晓明"_s);
    EXPECT_EQ(labelText(u"goodsSale.discountType"_s), u"金卡九折"_s);
    // Both entries appear because the sale was held before, whoever it belongs to.
    EXPECT_EQ(openMenu(), (QStringList{u"保存挂单"_s, u"删除挂单"_s}));
    QTest::keyClick(find<QWidget>(u"goodsSale.menu"_s), Qt::Key_Escape);
    NavHarness::settle();
    nav.reset();

    // Held with a discount type but no member: the checkout starts without a discount.
    JsonMap guest = heldSale(u"HS3"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
    // A name and a rate of 0.8 without VIPID give no member, so the discount label falls back to
    // none instead of keeping 八折.
    guest.insert(u"VIPNAME"_s, u"张晓明"_s);
    guest.insert(u"DISCOUNTRATE"_s, 0.8);
    guest.insert(u"DISCOUNTRATETEXT"_s, u"八折"_s);
    openHeld(guest);
    EXPECT_EQ(labelText(u"goodsSale.discountType"_s), u"不打折"_s);
    EXPECT_NE(find<QWidget>(u"posRetail.vipIcon"_s), nullptr) << "a guest sale offers the member picker";
    EXPECT_EQ(labelText(u"goodsSale.memberName"_s), u"选择会员"_s);
    EXPECT_EQ(openMenu().size(), 2) << "still a held sale, so it can be deleted";
}

TEST_F(HeldSaleTest, HeldSettingsComeBackIntoTheCheckout)
{
    // 2 pieces at 10 give 20, the sum from which the amount due below is worked out.
    JsonMap sale = heldSale(u"HS4"_s, {heldLine(u"G1"_s, u"可乐"_s, 10, 2)});
    sale.insert(u"COUPONNO"_s, u"CP-9"_s);
    sale.insert(u"COUPONMONEY"_s, 3);
    // Text with three decimals: the field must show it rounded to two, 1.46.
    sale.insert(u"DISCOUNTMONEY"_s, u"1.456"_s);
    sale.insert(u"INTEGRALRATE"_s, 2);
    sale.insert(u"INTEGRALRATETEXT"_s, u"双倍积分"_s);
    sale.insert(u"REMARK"_s, u"晚点来取"_s);
    openHeld(sale);
    EXPECT_EQ(labelText(u"goodsSale.coupon"_s), u"CP-9  优惠:¥3.00"_s);
    EXPECT_EQ(find<AppTextField>(u"goodsSale.discountMoney"_s)->text(), u"1.46"_s);
    EXPECT_EQ(labelText(u"goodsSale.integralType"_s), u"双倍积分"_s);
    EXPECT_EQ(find<AppTextField>(u"goodsSale.remark"_s)->text(), u"晚点来取"_s);
    // 20 - 3 - 1.46 = 15.54. The unrounded 1.456 would give 15.544 and look the same here, so the
    // rounding is proved by the field's text above.
    EXPECT_EQ(labelText(u"posRetail.shopMoney"_s), u"15.54"_s) << "20 less the coupon 3 and the held 1.46";
}

// Guest and member payments go out under different codes, and both must carry the held bill as
// TempBillID. The client sends no deletion of its own for it.
TEST_F(HeldSaleTest, PayingAReopenedSaleNamesItAndDeletesNothing)
{
    const struct
    {
        const char* name;
        bool member;
        QString code;
    } cases[] = {{"guest", false, PosRequests::kGuestGoodsSaleCode},
                 {"member", true, PosRequests::kMemberGoodsSaleCode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty record, so the check for deletions looks at this payment
        // alone.
        server.clearRequests();
        JsonMap sale = heldSale(u"HS9"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
        if (c.member)
            sale.insert(u"VIPID"_s, u"V1"_s);
        openHeld(sale);
        pay(u"现金"_s);
        ASSERT_TRUE(sent(c.code));
        EXPECT_EQ(last(c.code).param(u"TempBillID"_s), u"HS9"_s);
        EXPECT_TRUE(server.requestsFor(PosRequests::kDeleteHeldSaleCode).isEmpty());
        nav.reset();
    }
}

// Two sources are mixed: balance and password setting come from the reloaded member, the discount
// from the held sale.
TEST_F(HeldSaleTest, RestoredMemberAsksForThePasswordOfTheReloadedRecord)
{
    JsonMap sale = heldSale(u"HS5"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
    sale.insert(u"VIPID"_s, u"V1"_s);
    sale.insert(u"VIPNAME"_s, u"张晓明"_s);
    sale.insert(u"VIPMONEY"_s, 50);
    sale.insert(u"DISCOUNTRATE"_s, 0.9);
    sale.insert(u"DISCOUNTRATETEXT"_s, u"金卡九折"_s);
    // Balance and discount differ from the held ones, 80 against 50 and 0.7 against 0.9, so every
    // label shows which source was used.
    const VipInfoModel reloaded(JsonMap{{u"ID"_s, u"V1"_s},
                                        {u"NAME"_s, u"张晓明"_s},
                                        {u"MONEY"_s, 80},
                                        {u"INTEGRAL"_s, 12},
                                        {u"DISCOUNTRATE"_s, 0.7},
                                        {u"DISCOUNTTYPENAME"_s, u"钻石七折"_s},
                                        {u"ISUSEPASSWD"_s, true},
                                        {u"PASSWORD"_s, u"e14fcd72fc01736928c70c08a0328de5"_s}});
    openHeld(sale, reloaded);
    // The balance is searched by its text among the labels below the member's name, since the test
    // has no name for that label.
    QStringList figures;
    for (QLabel* l : find<QWidget>(u"posRetail.vipName"_s)->findChildren<QLabel*>())
        figures << l->text();
    EXPECT_TRUE(figures.contains(u"余额 80.00"_s))
        << "today's balance, not the held one: " << figures.join(u'|').toStdString();
    EXPECT_EQ(labelText(u"goodsSale.discountType"_s), u"金卡九折"_s) << "the lines were priced at the held discount";
    pay(u"会员余额"_s);
    EXPECT_TRUE(waitFor([&] { return find<QWidget>(u"PayPasswordDialog"_s) != nullptr; }))
        << "the reloaded record's password setting applies";
    // The sale waits for the password: with the dialog open nothing has been sent yet.
    EXPECT_TRUE(server.requestsFor(PosRequests::kMemberGoodsSaleCode).isEmpty());
}

TEST_F(HeldSaleTest, FailedHoldOrDeleteChangesNothingAndShowsTheFailureInEachLanguage)
{
    // A refusal without a message: the client's own words for it, in each language. (An answer
    // that cannot be read is no refusal: the hold may have been made.)
    const struct
    {
        S::Kind kind;
        QString failure;
    } languages[] = {
        {S::Kind::Zh, u"服务器异常"_s}, {S::Kind::ZhHant, u"伺服器異常"_s}, {S::Kind::En, u"Server error"_s}};
    // The number is the position in the menu. Entry 1 exists because the sale is opened from a
    // held record.
    const struct
    {
        const char* name;
        QString code;
        int entry;
    } actions[] = {{"hold", PosRequests::kHoldSaleCode, 0}, {"delete", PosRequests::kDeleteHeldSaleCode, 1}};
    for (const auto& l : languages) {
        LanguageScope language(l.kind);
        const QString failure = l.failure;
        for (const auto& a : actions) {
            SCOPED_TRACE(std::string(a.name) + " " + failure.toStdString());
            held = {heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2), heldLine(u"G2"_s, u"薯片"_s, 6, 1)})};
            openHeld(held.first());
            const QStringList before = nav->names();
            const int shown = occurrences(failure);
            // Must be set before the pick. It replaces one answer for this code: success 0 and no
            // message, so the client supplies its own words.
            server.once(a.code, LoopbackReply::json(JsonMap{{u"success"_s, 0}}));
            pickMenu(a.entry);
            ASSERT_TRUE(sent(a.code));
            // Exactly one more message: showing the failure twice would fail as well.
            EXPECT_TRUE(waitFor([&] { return occurrences(failure) == shown + 1; }));
            // A page that closes late would be missed if the stack were read at once.
            NavHarness::settle();
            EXPECT_EQ(nav->names(), before) << "the checkout stays";
            EXPECT_EQ(lines()->count(), 2);
            EXPECT_EQ(held.size(), 1) << "the held sale is still there";
            // The cashier can go on to pay or try again, so the button may not stay locked.
            EXPECT_TRUE(page->findChild<QAbstractButton*>(u"posRetail.submit"_s)->isEnabled());
            nav.reset();
        }
    }
}

TEST_F(HeldSaleTest, MenuEntriesWorkFromTheKeyboard)
{
    openHeld(heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)}));
    // Qt reports no focus widget while the application has no active window, so the focus checks
    // below depend on this step.
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    openMenu();
    QWidget* menu = find<QWidget>(u"goodsSale.menu"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(u"goodsSale.menu.0"_s)) << "the first entry takes the focus";
    // Keys go to whichever widget holds the focus, so the test follows the path a cashier's keys
    // would take.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(u"goodsSale.menu.1"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return on the second entry leads to the deletion question. It is left unanswered, so no
    // deletion is confirmed.
    EXPECT_TRUE(waitFor([&] { return labelText(u"dialogMessage"_s) == u"您是否要进行删除挂单操作？"_s; }));
}

TEST_F(HeldSaleTest, MenuOfAReopenedSaleInEachLanguageAndLook)
{
    const struct
    {
        S::Kind kind;
        QStringList entries;
    } languages[] = {{S::Kind::Zh, {u"保存挂单"_s, u"删除挂单"_s}},
                     {S::Kind::ZhHant, {u"儲存掛單"_s, u"刪除掛單"_s}},
                     {S::Kind::En, {u"Save held transaction"_s, u"Delete held transaction"_s}}};
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        for (const auto& l : languages) {
            SCOPED_TRACE(std::string(lookName(style)) + " " + l.entries.first().toStdString());
            // Look and language are set before the page is built, and both last until after
            // nav.reset() at the end of the round.
            LookScope look(style);
            LanguageScope language(l.kind);
            openHeld(heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)}));
            QAbstractButton* more = find<QAbstractButton>(u"goodsSale.more"_s);
            EXPECT_EQ(more->toolTip(), L10n::text(u"更多操作"_s, u"更多操作"_s, u"More actions"_s));
            EXPECT_EQ(openMenu(), l.entries);
            // Just below the button, from its left edge as far as the window lets it: the button
            // sits at the bar's right end.
            QWidget* first = find<QWidget>(u"goodsSale.menu.0"_s);
            QWidget* card = first->parentWidget();
            // Button and card have different parents, so both corners are converted to window
            // coordinates before they are compared.
            const QPoint under = more->mapTo(nav->window.get(), QPoint(0, more->height()));
            const QPoint at = card->mapTo(nav->window.get(), QPoint(0, 0));
            EXPECT_EQ(at.y(), under.y());
            // The card keeps 8 from the right edge. In a window 1000 wide with a card of 180 the
            // limit is 812, so a button starting at 940 still gets its card at 812.
            EXPECT_EQ(at.x(), std::min(under.x(), nav->window->width() - card->width() - 8));
            EXPECT_GE(card->width(), 180);
            EXPECT_GT(at.x(), 0) << "the card does not fill the window";
            EXPECT_EQ(first->height(), 48);
            NavHarness::settle();
            // Look and language are both in the name, so the six rounds write six different
            // pictures.
            saveShot(nav->window->grab(),
                     u"held-menu-%1-%2"_s.arg(QString::fromLatin1(lookName(style))).arg(int(l.kind)));
            nav.reset();
        }
    }
}
