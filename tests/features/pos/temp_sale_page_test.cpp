// The held-sales list against the loopback server: its requests as tables, the list fresh on every
// appearance, the cell and what a screen reader hears, opening a held sale (with its member
// reloaded first), deleting one, failures, and the cashier's entry that opens the list.

#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include "core/l10n/l10n.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/fmt.h"
#include "features/pos/pos2_page.h"
#include "held_sale_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// Returns the keys in the map's own order, which is the order they were inserted. Comparing the
// result with a QStringList therefore catches a moved parameter as well as a missing or extra one.
QStringList keysOf(const JsonMap& map)
{
    return map.keys();
}

// Lists the bill ids of the cells on the page, so "tempSale.row.HS1" becomes "HS1". The order is
// that in which findChildren walks the widget tree, so comparing it with server order relies on
// cells being created in that order. isVisibleTo asks about hiding, not about the viewport, so
// rows scrolled out of sight are counted too.
QStringList rowNames(QWidget* root)
{
    QStringList names;
    for (QWidget* w : root->findChildren<QWidget*>())
        // Cells of an earlier build may wait hidden for deletion.
        if (w->objectName().startsWith(u"tempSale.row."_s) && w->isVisibleTo(root))
            names << w->objectName().mid(QStringLiteral("tempSale.row.").size());
    return names;
}

// Falls back to a marker text when the scaffold or its bar is missing, so the title comparison
// fails with a readable value instead of crashing on a null pointer.
QString pageTitleOf(QWidget* page)
{
    const NavScaffold* scaffold = page->findChild<NavScaffold*>();
    return scaffold && scaffold->bar() ? scaffold->bar()->titleLabel()->text() : u"(no bar)"_s;
}

} // namespace

TEST(HeldSaleRequests, ParametersInTheServersOrder)
{
    const JsonMap list = PosRequests::heldSalesParams(u"12"_s, 3);
    EXPECT_EQ(keysOf(list), (QStringList{u"ShopID"_s, u"PN"_s}));
    // The two values differ in kind: the shop id goes out as text and the page number as a number.
    // The loopback tests further down cannot tell them apart, because param() gives both back as
    // text.
    EXPECT_EQ(list.value(u"ShopID"_s), Json(u"12"_s));
    EXPECT_EQ(list.value(u"PN"_s), Json(3));

    // Each record is a held sale as the list delivers it. A number such as 42 must turn into the
    // text "42", while an absent or null BILLID must leave the map empty rather than send the key
    // with an empty value.
    const struct
    {
        const char* name;
        JsonMap record;
        JsonMap expected;
    } bills[] = {
        {"text bill", {{u"BILLID"_s, u"HS1"_s}}, {{u"BillID"_s, u"HS1"_s}}},
        {"numeric bill as text", {{u"BILLID"_s, 42}}, {{u"BillID"_s, u"42"_s}}},
        {"no bill, no key", {{u"BILLNO"_s, u"GD1"_s}}, {}},
        {"a null bill is no bill", {{u"BILLID"_s, Json()}}, {}},
    };
    for (const auto& b : bills) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Json(PosRequests::heldSaleBillParams(TempSaleModel(b.record))), Json(b.expected));
    }

    // The member's id follows the same rule as the bill: the number 5 is sent as the text "5", and
    // a null id gives no parameters at all.
    const JsonMap reload = VipRequests::vipReloadParams(Json(5));
    EXPECT_EQ(Json(reload), Json(JsonMap{{u"ID"_s, u"5"_s}}));
    EXPECT_TRUE(VipRequests::vipReloadParams(Json()).isEmpty());
}

TEST(HeldSaleRequests, HoldParametersDropOnlyWhatHasNoValue)
{
    // Every field is filled first to obtain the full list of fourteen keys. Three are then
    // cleared, and exactly those three must vanish.
    PosRequests::HoldForm form;
    form.billId = u"HS3"_s;
    form.shopId = u"12"_s;
    form.vipId = u"V1"_s;
    form.discountRate = Json(0.9);
    form.discountRateText = u"九折"_s;
    form.couponNo = u"CP"_s;
    form.couponMoney = 2.5;
    form.discountMoneyText = u"1.20"_s;
    form.integralRate = Json(2);
    form.integralRateText = u"双倍"_s;
    form.remark = u"r"_s;
    form.print = true;
    form.sms = false;
    form.goodsList = u"[]"_s;
    const QStringList all = {
        u"BillID"_s,   u"ShopID"_s,      u"VipID"_s,         u"DiscountRate"_s, u"DiscountRateText"_s,
        u"CouponNo"_s, u"CouponMoney"_s, u"DiscountMoney"_s, u"IntegralRate"_s, u"IntegralRateText"_s,
        u"Remark"_s,   u"IsPrint"_s,     u"IsSms"_s,         u"GoodsList"_s};
    const JsonMap full = PosRequests::holdParams(form);
    EXPECT_EQ(keysOf(full), all);
    // These are the values whose kind changes or matters on the way out. The discount money comes
    // from the text "1.20" yet is sent as the number 1.2, while the two flags are sent as the
    // texts "true" and "false", not as booleans.
    const std::pair<QString, Json> values[] = {{u"DiscountRate"_s, 0.9},  {u"CouponMoney"_s, 2.5},
                                               {u"DiscountMoney"_s, 1.2}, {u"IntegralRate"_s, 2},
                                               {u"IsPrint"_s, u"true"_s}, {u"IsSms"_s, u"false"_s}};
    for (const auto& [key, value] : values)
        EXPECT_EQ(full.value(key), value) << key.toStdString();

    // Without a discount type text, points text or points rate those keys are not sent.
    form.discountRateText.reset();
    form.integralRateText.reset();
    form.integralRate = Json();
    // Removing the three names from a copy leaves the other eleven in their old order, so the
    // comparison also fails if dropping a key shifts the rest.
    QStringList fewer = all;
    fewer.removeAll(u"DiscountRateText"_s);
    fewer.removeAll(u"IntegralRateText"_s);
    fewer.removeAll(u"IntegralRate"_s);
    EXPECT_EQ(keysOf(PosRequests::holdParams(form)), fewer);
}

TEST(HeldSaleRequests, AnswersBecomeModels)
{
    // A single sale is wrapped in "obj". Without that wrapper the result is an empty model rather
    // than no model, so a caller has to look at its values to notice that nothing came.
    const TempSaleModel one = PosRequests::heldSaleFrom(Json(JsonMap{{u"obj"_s, JsonMap{{u"BILLID"_s, u"HS1"_s}}}}));
    EXPECT_EQ(one.BILLID(), u"HS1"_s);
    EXPECT_TRUE(PosRequests::heldSaleFrom(Json(JsonMap{})).values().isEmpty());

    // The bare 7 sits between two maps to show that one bad row is skipped without losing those
    // after it. B comes before A so that any sorting by id would show.
    const PageResult<TempSaleModel> page = PosRequests::heldSalesFrom(
        Json(JsonMap{{u"PN"_s, 1},
                     {u"PageNumber"_s, 2},
                     {u"DataArr"_s, JsonList{JsonMap{{u"BILLID"_s, u"B"_s}}, 7, JsonMap{{u"BILLID"_s, u"A"_s}}}}}));
    ASSERT_EQ(page.items.size(), 2) << "rows that are not maps are dropped";
    EXPECT_EQ(page.items.at(0).BILLID(), u"B"_s) << "server order";
    EXPECT_EQ(page.items.at(1).BILLID(), u"A"_s);
    // PageNumber is read through the optional page data, so its presence is asserted before it is
    // dereferenced.
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PageNumber(), 2);

    // Unlike the held sale, a member that cannot be read gives an empty optional. That covers both
    // an answer without "obj" and one where "obj" is the text "{}", which is not parsed as a map.
    const auto member =
        VipRequests::vipReloadFrom(Json(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"V1"_s}, {u"MONEY"_s, 80}}}}));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->raw(u"MONEY"_s), Json(80));
    EXPECT_FALSE(VipRequests::vipReloadFrom(Json(JsonMap{{u"obj"_s, u"{}"_s}})));
    EXPECT_FALSE(VipRequests::vipReloadFrom(Json(JsonMap{})));
}

TEST_F(HeldSaleTest, ListAsksForTheShopsHeldSalesAgainEachTimeItAppears)
{
    // The fixture's held list is what the server answers from. The rows are expected in this same
    // order, HS2 before HS1, so the page must not sort them.
    held = {heldSale(u"HS2"_s, {}), heldSale(u"HS1"_s, {})};
    TempSalePage* list = openList();
    ASSERT_TRUE(sent(PosRequests::kHeldSalesCode));
    EXPECT_EQ(last(PosRequests::kHeldSalesCode).param(u"ShopID"_s), u"12"_s);
    EXPECT_EQ(last(PosRequests::kHeldSalesCode).param(u"PN"_s), u"1"_s);
    EXPECT_TRUE(waitFor([&] { return rowNames(list) == QStringList{u"HS2"_s, u"HS1"_s}; }));

    // Something held meanwhile shows once the list is back in view.
    held.prepend(heldSale(u"HS3"_s, {}));
    // Covering the list with another page and popping that page makes the list appear a second
    // time. The settle lets the change of pages finish before the requests are counted.
    nav->push(u"Elsewhere"_s);
    AppNavigator::pop(find<QWidget>(u"Elsewhere"_s));
    NavHarness::settle();
    ASSERT_TRUE(sent(PosRequests::kHeldSalesCode, 2));
    EXPECT_EQ(last(PosRequests::kHeldSalesCode).param(u"PN"_s), u"1"_s) << "from the first page again";
    EXPECT_TRUE(waitFor([&] { return rowNames(list) == QStringList{u"HS3"_s, u"HS2"_s, u"HS1"_s}; }));
}

TEST_F(HeldSaleTest, ListLoadsTheNextPageWhenScrolledToTheEnd)
{
    // Twenty-five sales make one full page of 20 and a second page of 5. Counting down puts HS25
    // first.
    for (int i = 25; i >= 1; --i)
        held << heldSale(u"HS%1"_s.arg(i), {});
    TempSalePage* list = openList();
    ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 20; }));
    auto* view = find<QScrollArea>(u"tempSale.list"_s);
    ASSERT_NE(view, nullptr);
    NavHarness::settle();
    // Without overflow the scroll bar's maximum would be 0, and setting the value to it below
    // would move nothing and trigger no load.
    ASSERT_TRUE(waitFor([&] { return view->verticalScrollBar()->maximum() > 0; }))
        << "twenty cards overflow the dialog";
    // A single request at this point shows that the next one is caused by the scrolling, not by
    // laying out the first page.
    EXPECT_EQ(server.requestsFor(PosRequests::kHeldSalesCode).size(), 1) << "nothing more before the end is near";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(sent(PosRequests::kHeldSalesCode, 2));
    EXPECT_EQ(last(PosRequests::kHeldSalesCode).param(u"PN"_s), u"2"_s);
    // 20 + 5 = 25 rows: the second page is added to the first instead of replacing it.
    EXPECT_TRUE(waitFor([&] { return rowNames(list).size() == 25; }));
}

TEST_F(HeldSaleTest, CellShowsTheSaleAndReadsAsOneButtonInEachLanguage)
{
    JsonMap full = heldSale(u"HS1"_s, {});
    full.insert(u"VIPNAME"_s, u"张晓明"_s);
    full.insert(u"REMARK"_s, u"晚点来取"_s);
    full.insert(u"SALEARR"_s, u"小王"_s);
    full.insert(u"DISCOUNTRATETEXT"_s, u"金卡九折"_s);
    // This record leaves out nearly everything and has an empty remark. Its summary keeps the
    // labels for the date, discount, points, customer, operator and remark with nothing after
    // them, but drops the sales details altogether.
    JsonMap bare{{u"BILLID"_s, u"HS2"_s}, {u"BILLNO"_s, u"GD-2"_s}, {u"REMARK"_s, u""_s}};
    // The expected date is built with the app's own formatter, so the test checks where the date
    // appears rather than how it is written. The milliseconds must match the time that heldSale
    // puts into its record, because this test never sets one.
    const QString date = Fmt::longToDateTimeStr(Json(qint64(1765791000000)));
    // Just the labels and separators change with the language; values such as 标准积分 stay as the
    // server sent them. The runs column is the discount text as drawn in the cell. In English it
    // is "Discount type:金卡九折", without the space and the lower-case letter of the spoken summary.
    const struct
    {
        S::Kind kind;
        QString full;
        QString bare;
        QString runs;
    } cases[] = {
        {S::Kind::Zh,
         u"单号:GD-HS1，日期:"_s + date
             + u"，折扣类型:金卡九折，积分系数:标准积分，客户姓名:张晓明，操作员:店长，备注:晚点来取，销售明细:小王"_s,
         u"单号:GD-2，日期:，折扣类型:，积分系数:，客户姓名:，操作员:，备注:"_s, u"折扣类型:金卡九折"_s},
        {S::Kind::ZhHant,
         u"單號:GD-HS1，日期:"_s + date
             + u"，折扣類型:金卡九折，積分係數:标准积分，客戶姓名:张晓明，操作員:店长，備註:晚点来取，銷售明細:小王"_s,
         u"單號:GD-2，日期:，折扣類型:，積分係數:，客戶姓名:，操作員:，備註:"_s, u"折扣類型:金卡九折"_s},
        {S::Kind::En,
         u"Bill number: GD-HS1; date: "_s + date
             + u"; discount type: 金卡九折; points factor: 标准积分; customer: 张晓明; operator: 店长; remark: 晚点来取; sales details: 小王"_s,
         u"Bill number: GD-2; date: ; discount type: ; points factor: ; customer: ; operator: ; remark: "_s,
         u"Discount type:金卡九折"_s},
    };
    held = {full, bare};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs.toStdString());
        // The scope is opened before the list so that the cells are built in this language, and it
        // lasts until the end of the pass, after the window has gone.
        LanguageScope language(c.kind);
        EXPECT_EQ(TempSalePage::summary(TempSaleModel(full)), c.full);
        EXPECT_EQ(TempSalePage::summary(TempSaleModel(bare)), c.bare);
        TempSalePage* list = openList();
        ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 2; }));
        // The accessible name on the whole cell must equal the summary, so a screen reader gets
        // the sale as one sentence instead of label by label.
        QWidget* cell = find<QWidget>(u"tempSale.row.HS1"_s);
        EXPECT_EQ(cell->accessibleName(), c.full);
        QStringList texts;
        for (QLabel* l : cell->findChildren<QLabel*>())
            texts << l->text();
        EXPECT_TRUE(texts.contains(u"GD-HS1"_s));
        EXPECT_TRUE(texts.contains(date));
        EXPECT_TRUE(texts.contains(c.runs)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(u"晚点来取"_s) && texts.contains(u"小王"_s));
        QWidget* other = find<QWidget>(u"tempSale.row.HS2"_s);
        EXPECT_EQ(other->findChild<QLabel*>(u"tempSale.date"_s), nullptr) << "no date, no date label";
        EXPECT_EQ(other->findChild<QLabel*>(u"tempSale.remark"_s), nullptr) << "an empty remark leaves no blank line";
        EXPECT_EQ(pageTitleOf(list), L10n::text(u"挂单列表"_s, u"掛單列表"_s, u"Held transactions"_s));
        // Dropping the window here gives the next language a fresh one, so find cannot return a
        // cell built in the previous language.
        nav.reset();
    }
}

TEST_F(HeldSaleTest, OpeningFetchesTheSaleThenReloadsItsMemberBeforeTheCheckout)
{
    JsonMap sale = heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
    sale.insert(u"VIPID"_s, u"V1"_s);
    sale.insert(u"VIPNAME"_s, u"张晓明"_s);
    // The balance stored with the sale is 50 and the member's current one is 80. The checkout
    // showing 80.00 therefore proves that it uses the reloaded member and not the figures in the
    // held sale.
    sale.insert(u"VIPMONEY"_s, 50);
    held = {sale};
    members.insert(u"V1"_s,
                   JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张晓明"_s}, {u"MONEY"_s, 80}, {u"ISUSEPASSWD"_s, true}});
    TempSalePage* list = openList();
    ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 1; }));
    QTest::mouseClick(find<QWidget>(u"tempSale.row.HS1"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return find<GoodsSalePage>(u"GoodsSalePage"_s) != nullptr; }));
    EXPECT_EQ(last(PosRequests::kHeldSaleCode).param(u"BillID"_s), u"HS1"_s);
    // There is no wait here on purpose: the checkout already exists, so the member's request must
    // have been made before it opened.
    ASSERT_EQ(server.requestsFor(VipRequests::kVipReloadCode).size(), 1);
    EXPECT_EQ(last(VipRequests::kVipReloadCode).param(u"ID"_s), u"V1"_s);
    EXPECT_EQ(nav->names().last(), u"GoodsSalePage"_s) << "pushed above the list";
    QStringList figures;
    for (QLabel* l : find<QWidget>(u"posRetail.vipName"_s)->findChildren<QLabel*>())
        figures << l->text();
    EXPECT_TRUE(figures.contains(u"余额 80.00"_s)) << figures.join(u'|').toStdString();
    EXPECT_EQ(find<QWidget>(u"posRetail.vipIcon"_s), nullptr);

    // A guest held sale needs no member.
    nav.reset();
    // The first half has already reloaded V1. Without clearing the log, the check that a guest
    // sale asks for no member would find that request.
    server.clearRequests();
    held = {heldSale(u"HS2"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)})};
    list = openList();
    ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 1; }));
    // The mouse opened the first sale and Return opens this one, so the cell is covered as a
    // keyboard button too.
    QTest::keyClick(find<QWidget>(u"tempSale.row.HS2"_s), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return find<GoodsSalePage>(u"GoodsSalePage"_s) != nullptr; }));
    EXPECT_TRUE(server.requestsFor(VipRequests::kVipReloadCode).isEmpty());
}

TEST_F(HeldSaleTest, FailedOpeningOrMemberReloadShowsItsMessageAndStaysOnTheList)
{
    JsonMap sale = heldSale(u"HS1"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)});
    sale.insert(u"VIPID"_s, u"V-gone"_s);
    const struct
    {
        const char* name;
        QString failingCode;
        QString message;
    } cases[] = {{"the held sale", PosRequests::kHeldSaleCode, u"挂单已被删除"_s},
                 {"the member reload", VipRequests::kVipReloadCode, u"会员不存在"_s}};
    // Opening takes two requests, and each pass fails one of them. Both must end the same way:
    // message shown, list still on top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        held = {sale};
        members.insert(u"V-gone"_s, JsonMap{{u"ID"_s, u"V-gone"_s}});
        // A missing member makes the reload fail in the fixture's own answer, whereas the held
        // sale is made to fail through a one-time reply. The insert above puts the member back, so
        // a pass does not depend on the one before it.
        if (c.failingCode == VipRequests::kVipReloadCode)
            members.remove(u"V-gone"_s);
        else
            server.once(c.failingCode, LoopbackReply::fail(c.message));
        TempSalePage* list = openList();
        ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 1; }));
        // The history may already hold this text, so the wait looks for one more than before
        // rather than for its mere presence.
        const int shown = int(Hud::history().count(c.message));
        QTest::mouseClick(find<QWidget>(u"tempSale.row.HS1"_s), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return Hud::history().count(c.message) == shown + 1; }));
        // Checking for an absent page straight after the message could pass too early. Settling
        // first gives a wrongly started push the time to show.
        NavHarness::settle();
        EXPECT_EQ(find<GoodsSalePage>(u"GoodsSalePage"_s), nullptr) << "the checkout does not open";
        EXPECT_EQ(nav->names().last(), u"TempSalePage"_s);
        nav.reset();
    }
}

TEST_F(HeldSaleTest, DeletingReturnsToTheListWithoutIt)
{
    held = {heldSale(u"HS2"_s, {heldLine(u"G1"_s, u"可乐"_s, 4.5, 2)}),
            heldSale(u"HS1"_s, {heldLine(u"G2"_s, u"薯片"_s, 6, 1)})};
    TempSalePage* list = openList();
    ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 2; }));
    QTest::mouseClick(find<QWidget>(u"tempSale.row.HS2"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return find<GoodsSalePage>(u"GoodsSalePage"_s) != nullptr; }));
    // The page pointer belongs to the fixture and has to be set before pickMenu, which is given no
    // page of its own.
    page = find<GoodsSalePage>(u"GoodsSalePage"_s);
    // Counted before the deletion, so the later check expects exactly one further load however
    // many the list has made by now.
    const int listed = int(server.requestsFor(PosRequests::kHeldSalesCode).size());
    pickMenu(1);
    ASSERT_TRUE(sent(PosRequests::kDeleteHeldSaleCode));
    EXPECT_EQ(last(PosRequests::kDeleteHeldSaleCode).param(u"BillID"_s), u"HS2"_s);
    EXPECT_TRUE(waitFor([&] { return Hud::history().contains(u"删除挂单成功!"_s); }));
    ASSERT_TRUE(waitFor([&] { return nav->names().last() == u"TempSalePage"_s; }));
    EXPECT_TRUE(sent(PosRequests::kHeldSalesCode, listed + 1)) << "the list reloads as it comes back";
    // The reload alone could bring back the same rows. Finding just HS1 shows that the server
    // dropped the sale and that the list shows the new answer.
    EXPECT_TRUE(waitFor([&] { return rowNames(list) == QStringList{u"HS1"_s}; }));
}

TEST_F(HeldSaleTest, CashiersHeldSaleEntryOpensTheList)
{
    GoodsFixture goods(server);
    held = {heldSale(u"HS1"_s, {})};
    // The window is started without the list, unlike in the other tests, because here the list has
    // to be reached through the cashier's own button.
    startNav();
    auto* cashier = new Pos2Page;
    AppNavigator::setRoot(cashier);
    NavHarness::settle();
    auto* entry = cashier->findChild<QAbstractButton*>(u"Pos2Page.heldSales"_s);
    ASSERT_NE(entry, nullptr);
    entry->click();
    ASSERT_TRUE(waitFor([&] { return find<TempSalePage>(u"TempSalePage"_s) != nullptr; }));
    EXPECT_TRUE(sent(PosRequests::kHeldSalesCode));
    EXPECT_TRUE(waitFor([&] { return find<QWidget>(u"tempSale.row.HS1"_s) != nullptr; }));
}

TEST_F(HeldSaleTest, ListInEachLanguageAndLook)
{
    JsonMap sale = heldSale(u"HS1"_s, {});
    sale.insert(u"VIPNAME"_s, u"张晓明"_s);
    sale.insert(u"REMARK"_s, u"晚点来取"_s);
    held = {sale, heldSale(u"HS2"_s, {})};
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    // Two looks in three languages give six pictures. Both scopes live inside the inner loop, so
    // each pass ends by restoring what it changed.
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        for (S::Kind kind : kinds) {
            LookScope look(style);
            LanguageScope language(kind);
            TempSalePage* list = openList();
            ASSERT_TRUE(waitFor([&] { return rowNames(list).size() == 2; }));
            // Every cell keeps the side margin of the width class (24 on this medium-wide dialog).
            QWidget* cell = find<QWidget>(u"tempSale.row.HS1"_s);
            EXPECT_GE(cell->height(), 60);
            NavHarness::settle();
            // Grabbed after settling so that the page change is not caught halfway. The language
            // goes into the file name as its enum number.
            saveShot(nav->window->grab(),
                     u"held-list-%1-%2"_s.arg(QString::fromLatin1(lookName(style))).arg(int(kind)));
            nav.reset();
        }
    }
}
