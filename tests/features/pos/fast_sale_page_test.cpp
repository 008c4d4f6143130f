// Quick sale against the loopback server: the two sale requests with their keys, the salespeople's
// commission rows and how they follow the amount, the checks before the pay sheet, member and
// coupon changes, a failed sale with and without a paid scan, and the updater's safety check; the
// sale parameters as tables without widgets.

#include "features/pos/fast_sale_page.h"

#include "checkout_fixture.h"
#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/platform/windows_update_adapter.h"
#include "core/print/receipt_template.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/commission/commission_requests.h"
#include "features/commission/saler_commission_page.h"
#include "features/pos/pos2_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/vip/vip_requests.h"
#include "shared/models/bill_models.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace checkout_fixture;

// The lists stand in the order the builders write the keys. The page tests sort both sides before
// comparing; the builder tests at the end compare the order too. client_sn has to stay last,
// because those tests drop it with removeLast() when a payment has no number yet.
const QStringList kGuestKeys = {u"ShopId"_s,         u"Money"_s,        u"DiscountMoney"_s, u"CouponNo"_s,
                                u"PaytypeId"_s,      u"CustomerName"_s, u"CustomerPhone"_s, u"Remark"_s,
                                u"commissionList"_s, u"IsSms"_s,        u"ImageCount"_s,    u"client_sn"_s};
// Against the guest list, the customer's name and phone give way to VipId, and the fields for
// points and for the balance debit come in. A key added to one list therefore does not
// automatically belong in the other.
const QStringList kMemberKeys = {u"ShopId"_s,         u"Money"_s,       u"DiscountMoney"_s, u"CouponNo"_s,
                                 u"PaytypeId"_s,      u"GetIntegral"_s, u"VipId"_s,         u"Remark"_s,
                                 u"commissionList"_s, u"IsSms"_s,       u"IsPayVipMoney"_s, u"PayIntegral"_s,
                                 u"IntegralMoney"_s,  u"ImageCount"_s,  u"client_sn"_s};

// Passing std::nullopt leaves DISCOUNTRATE out of the map, while passing Json() stores the key
// with a null value. Both forms are needed, since the rate test checks that each one means no
// discount. The default 0.9 turns 100 into 90.00.
VipInfoModel member(std::optional<Json> rate = Json(0.9))
{
    // The balance of 500 is larger than the 90.00 that the balance case pays, so that case is not
    // about a shortage.
    VipInfoModel vip(JsonMap{{u"ID"_s, u"V1"_s},
                             {u"NAME"_s, u"张晓明"_s},
                             {u"DISCOUNTTYPENAME"_s, u"金卡九折"_s},
                             {u"MONEY"_s, 500},
                             {u"INTEGRAL"_s, 10},
                             {u"ISUSEPASSWD"_s, false}});
    if (rate)
        vip.set(u"DISCOUNTRATE"_s, *rate);
    return vip;
}

// The base class gets both sale codes, and this class adds the replies and gestures that belong to
// quick sale. A test usually calls open(), changes the sale through the cells, then runs
// confirm(), pay() and sale() to reach the request that was sent. The helpers work on the page
// opened last, so nothing but set-up and configuration may come before opening one.
class FastSalePageTest : public CheckoutTest
{
protected:
    FastSalePageTest() : CheckoutTest(PosRequests::kGuestFastSaleCode, PosRequests::kMemberFastSaleCode) {}

    void SetUp() override
    {
        CheckoutTest::SetUp();
        // E3 comes last in the reply, and chooseSalers() waits for its tick box as the sign that
        // the list is filled. Removing or renaming E3 would make every test that picks salespeople
        // time out.
        server.on(CommissionRequests::kSalerEmployeesCode, [](const LoopbackRequest&) {
            JsonList list;
            for (const auto& [id, name] : {std::pair{"E1", "王小明"}, {"E2", "李静"}, {"E3", "张伟"}})
                list.append(Json(JsonMap{{u"ID"_s, QString::fromUtf8(id)}, {u"NAME"_s, QString::fromUtf8(name)}}));
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // Type 2 gets an empty list and any other type gets the one coupon, so row 0 is C-50
        // wherever it is shown. Its minimum spend is 0 and it is not tied to members, so it fits
        // guest and member sales alike; 200 becomes 150.
        server.on(PosRequests::kCheckoutCouponsCode, [](const LoopbackRequest& r) {
            JsonList rows;
            if (r.param(u"Type"_s) != u"2")
                rows.append(Json(JsonMap{{u"COUPONCODE"_s, u"C-50"_s},
                                         {u"MONEY"_s, 50},
                                         {u"LIMITMONEY"_s, 0},
                                         {u"ISLITMITVIP"_s, false},
                                         {u"BEGINDATE"_s, u"2026-12-01"_s},
                                         {u"ENDDATE"_s, u"2027-01-31"_s}}));
            return LoopbackReply::ok(JsonMap{{u"PN"_s, 1},
                                             {u"PageNumber"_s, 1},
                                             {u"PageSize"_s, 20},
                                             {u"TotalNumber"_s, rows.size()},
                                             {u"DataArr"_s, rows}});
        });
        // The list holds the same V1 that tests pass to open(), with the rate 0.9, so a member
        // picked on the page and one given at the start lead to the same discount.
        server.on(VipRequests::kVipListCode, [](const LoopbackRequest&) {
            JsonList rows{Json(member().values())};
            return LoopbackReply::ok(JsonMap{
                {u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"PageSize"_s, 20}, {u"TotalNumber"_s, 1}, {u"DataArr"_s, rows}});
        });
    }
    // The amount arrives as a double, which is enough for the small sums used here. The test for
    // exact cents builds its page from text instead. Each call replaces the page pointer, so a
    // loop that opens several pages always works on the newest one.
    FastSalePage* open(double amount, std::optional<VipInfoModel> vip = std::nullopt, QSize size = QSize(1000, 800))
    {
        page = new FastSalePage(Decimal::fromDouble(amount), std::move(vip));
        show(page, size);
        return page;
    }
    void tap(QWidget* w)
    {
        // An ASSERT in a helper leaves only the helper. A missing widget is reported as a failure
        // and not clicked, but the calling test carries on with its next line.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        NavHarness::settle();
    }
    void confirm() { tap(confirmButton()); }
    LoopbackRequest sale(const QString& code, int index = 0)
    {
        // The wait ends when more than index requests with this code have arrived, so index 0
        // means the first since the last clearRequests(). After a timeout the failure is recorded
        // and an empty request returned, which spares the callers a read past the end of the list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(code).size() > index; }, 5000))
            << code.toStdString();
        const QList<LoopbackRequest> all = server.requestsFor(code);
        return all.size() > index ? all[index] : LoopbackRequest();
    }
    // The label has to exist, because the result of findChild is used without a check. The search
    // stays inside the current page, so a label of the same name on a page below is not picked up.
    QString value(const QString& name) const { return page->findChild<QLabel*>(name)->text(); }
    // Opens the split from its cell, ticks the employees and confirms.
    void chooseSalers(const QStringList& ids)
    {
        // The name fastSale.saler sits on the label with the value, the one value() reads. The
        // click is aimed at its parent, the cell around it.
        tap(page->findChild<QWidget*>(u"fastSale.saler"_s)->parentWidget());
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"salerCommission.tick.E3"_s); }, 5000));
        for (const QString& id : ids) {
            // click() toggles the box, so a salesperson who is already ticked would be removed.
            // The tests call this helper once per page, starting with nobody chosen.
            find<QCheckBox>(u"salerCommission.tick."_s + id)->click();
            NavHarness::settle();
        }
        find<QAbstractButton>(u"salerCommission.save"_s)->click();
        // Saving closes the split page some time later. Waiting until it is gone means that the
        // next value() reads the sale page after the choice has come back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find(u"SalerCommissionPage"_s); }, 5000));
        NavHarness::settle();
    }
    void chooseCoupon()
    {
        tap(page->findChild<QWidget*>(u"fastSale.coupon"_s)->parentWidget());
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"ChooseCouponPage.row.0"_s); }, 5000));
        // The row can be found before the page has come to rest, so the events are settled once
        // more before the click is aimed at the row's middle.
        NavHarness::settle();
        tap(find(u"ChooseCouponPage.row.0"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find(u"ChooseCouponPage"_s); }, 5000));
        NavHarness::settle();
    }
    JsonList commissionRows(const LoopbackRequest& r) const
    {
        // The rows travel as JSON text inside one parameter, so they are parsed a second time
        // here. Text that cannot be parsed falls back to a null Json instead of reading an empty
        // optional.
        return Json::parse(r.param(u"commissionList"_s)).value_or(Json()).listValue();
    }

    // Null until open() or a test sets it. Tests that reach the sale through the cashier assign it
    // themselves.
    FastSalePage* page = nullptr;
};

} // namespace

TEST_F(FastSalePageTest, WalkInCashSaleSendsTheGuestSaleAndEndsOnTheCompletionPage)
{
    open(88);
    EXPECT_EQ(amountDue(), u"88.00"_s);
    EXPECT_EQ(value(u"fastSale.amountDue"_s), u"¥88.00"_s);
    EXPECT_EQ(value(u"fastSale.discountType"_s), u"不打折"_s);
    // The points are the amount due times the company's rate of 2, so 88.00 gives 176.00. They are
    // shown even though no member is chosen.
    EXPECT_EQ(value(u"fastSale.integral"_s), u"176.00"_s);
    confirm();
    pay(u"现金"_s);
    const LoopbackRequest r = sale(PosRequests::kGuestFastSaleCode);
    EXPECT_EQ(saleKeys(r), sorted(kGuestKeys));
    EXPECT_EQ(r.param(u"ShopId"_s), u"12"_s);
    // The label shows two decimals, but the request carries the plain number, so 88.00 on screen
    // is sent as 88. The same holds for 57.60, which goes out as 57.6.
    EXPECT_EQ(r.param(u"Money"_s), u"88"_s);
    EXPECT_EQ(r.param(u"PaytypeId"_s), u"1"_s);
    EXPECT_EQ(r.param(u"commissionList"_s), u"[]"_s);
    // A cash sale sends client_sn as an empty string and does not leave the key out. The key is
    // missing only for a scan payment that has no order number yet, as the builder test shows.
    EXPECT_EQ(r.param(u"client_sn"_s), u""_s);
    EXPECT_EQ(r.param(u"ImageCount"_s), u"0"_s);
    EXPECT_TRUE(server.requestsFor(PosRequests::kMemberFastSaleCode).isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
    // The receipt is printed in the completion page's kind, here the quick sale's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printed.isEmpty(); }, 5000));
    EXPECT_EQ(printed.first(), (std::pair<QString, int>{u"B-1"_s, int(PosCompletePage::fastSale)}));
    EXPECT_FALSE(confirmButton()->isEnabled()) << "no second sale behind the completion page";
    // Continue has to take both the completion page and the finished sale page off the stack. If
    // the sale page stayed, the cashier would come back to an amount that is already paid.
    tap(find(u"posCompleteContinue"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav->names() == QStringList{u"Pos2Page"_s}; }, 5000))
        << nav->names().join(u' ').toStdString();
}

// The amount keyed is the amount shown, offered on the sheet, sent and printed, to the cent, at any
// size: single precision had 131,072.01 charged as 131,072.02.
TEST_F(FastSalePageTest, AKeyedAmountIsShownChargedAndPrintedToTheCent)
{
    // A float near 131,072 moves in steps of 1/64, so .01 would become .015625 and show as .02. At
    // 9,999,999.99 the step is 1 and at 123,456,789 it is 8, so those rows would be off by even
    // more. The last row guards the smallest amount, one cent.
    const struct
    {
        QString keyed, shown, sent;
    } cases[] = {
        {u"131072.01"_s, u"131072.01"_s, u"131072.01"_s},
        {u"9999999.99"_s, u"9999999.99"_s, u"9999999.99"_s},
        {u"123456789"_s, u"123456789.00"_s, u"123456789"_s},
        {u"0.01"_s, u"0.01"_s, u"0.01"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyed.toStdString());
        // sale() takes the first request with the code, so without this every later round would
        // read the request of the first one.
        server.clearRequests();
        // Parsing the text keeps the amount decimal from the start. open() would send it through a
        // double first, and the test would then no longer cover the exact path alone.
        page = new FastSalePage(*Decimal::parse(c.keyed));
        show(page, QSize(1000, 800));
        EXPECT_EQ(amountDue(), c.shown);
        EXPECT_EQ(value(u"fastSale.amountDue"_s), u"¥"_s + c.shown);
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QLabel>(u"choosePayTypeAmount"_s); }, 5000));
        // The sheet writes the full-width sign ￥ while the page uses ¥. They look alike but are
        // different characters, so the expected texts cannot be shared.
        EXPECT_EQ(find<QLabel>(u"choosePayTypeAmount"_s)->text(), u"￥"_s + c.shown);
        pay(u"现金"_s);
        const LoopbackRequest r = sale(PosRequests::kGuestFastSaleCode);
        EXPECT_EQ(r.param(u"Money"_s), c.sent);

        // The bill as the server books the request, on paper.
        const PrintBillModel bill(JsonMap{{u"SUMSALEMONEY"_s, r.param(u"Money"_s).toDouble()},
                                          {u"FAVORMONEY"_s, 0},
                                          {u"PAYMONEY"_s, r.param(u"Money"_s).toDouble()},
                                          {u"PAYTYPENAME"_s, u"现金"_s}});
        const QByteArray receipt = buildReceipt(ReceiptMode::fastSale, bill, ReceiptOptions());
        EXPECT_EQ(receipt.count(c.shown.toLatin1()), 2) << "sale amount and amount paid";
        ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
        // Dropping the harness takes this round's window away, so the completion page of one
        // amount cannot satisfy completionShown() for the next. page is assigned again before it
        // is next used.
        nav.reset();
    }
}

TEST_F(FastSalePageTest, MemberSaleDebitsTheBalanceOnlyForTheBalancePayType)
{
    // Paying from the balance is marked twice, by the pay type -199 and by the flag IsPayVipMoney.
    // The cash row proves that choosing a member alone does not set the flag, which would debit
    // the balance on top of the cash.
    const struct
    {
        QString payType, id, isPayVipMoney;
    } cases[] = {{u"现金"_s, u"1"_s, u"0"_s}, {u"会员余额"_s, u"-199"_s, u"1"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payType.toStdString());
        server.clearRequests();
        open(100, member());
        EXPECT_EQ(page->findChild<QWidget*>(u"posRetail.vipIcon"_s), nullptr) << "a given member is locked";
        EXPECT_EQ(amountDue(), u"90.00"_s);
        EXPECT_EQ(value(u"fastSale.discountType"_s), u"金卡九折"_s);
        confirm();
        pay(c.payType);
        const LoopbackRequest r = sale(PosRequests::kMemberFastSaleCode);
        EXPECT_EQ(saleKeys(r), sorted(kMemberKeys));
        EXPECT_EQ(r.param(u"PaytypeId"_s), c.id);
        EXPECT_EQ(r.param(u"IsPayVipMoney"_s), c.isPayVipMoney);
        EXPECT_EQ(r.param(u"VipId"_s), u"V1"_s);
        EXPECT_EQ(r.param(u"GetIntegral"_s), u"180"_s) << "90 at the company's rate 2";
        EXPECT_EQ(r.param(u"PayIntegral"_s), u"0"_s);
        EXPECT_TRUE(server.requestsFor(PosRequests::kGuestFastSaleCode).isEmpty());
        // The round ends only when the sale has finished. Otherwise a late step of the cash sale
        // could fall into the balance round, after its clearRequests().
        EXPECT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
    }
}

TEST_F(FastSalePageTest, AMemberWithoutARatePaysTheFullAmount)
{
    // The first row shows that a real rate still applies. The other three are ways for a rate to
    // be missing; if one of them were read as the number 0, the amount due would drop to 0.00
    // instead of staying at 100.00.
    const struct
    {
        const char* name;
        std::optional<Json> rate;
        QString due;
    } cases[] = {{"rate 0.8", Json(0.8), u"80.00"_s},
                 {"absent", std::nullopt, u"100.00"_s},
                 {"null", Json(), u"100.00"_s},
                 {"blank", Json(u""_s), u"100.00"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(100, member(c.rate));
        EXPECT_EQ(amountDue(), c.due);
    }
}

TEST_F(FastSalePageTest, SalespeopleSendOneRowEachWithTheCompanyRate)
{
    open(200);
    // Three people share 200 equally, about 66.67 each, and 5 % of that is 3.33. The rounded
    // shares add up to 9.99 and not 10.00; the missing cent is given to nobody.
    chooseSalers({u"E1"_s, u"E2"_s, u"E3"_s});
    EXPECT_EQ(value(u"fastSale.saler"_s), u"王小明3.33元,李静3.33元,张伟3.33元"_s);
    confirm();
    pay(u"现金"_s);
    const JsonList rows = commissionRows(sale(PosRequests::kGuestFastSaleCode));
    ASSERT_EQ(rows.size(), 3);
    const QString ids[] = {u"E1"_s, u"E2"_s, u"E3"_s};
    for (int i = 0; i < 3; ++i) {
        const JsonMap row = rows.at(i).mapValue();
        EXPECT_EQ(row.keys(), (QStringList{u"EmpID"_s, u"CalcValue"_s, u"Money"_s}));
        EXPECT_EQ(J::str(row.value(u"EmpID"_s)), ids[i]);
        EXPECT_EQ(J::dbl(row.value(u"CalcValue"_s)), 5) << "the company rate, not the share's";
        EXPECT_EQ(J::dbl(row.value(u"Money"_s)), 3.33);
    }
}

TEST_F(FastSalePageTest, ALaterDiscountKeepsTheRatesAndLowersEveryShare)
{
    open(200);
    chooseSalers({u"E1"_s, u"E2"_s});
    EXPECT_EQ(value(u"fastSale.saler"_s), u"王小明5元,李静5元"_s);
    // The coupon is chosen after the split on purpose. The shares have to be worked out again from
    // the stored choice, without the split page being opened a second time: 200 gives 100 each and
    // 5, then 150 gives 75 each and 3.75.
    chooseCoupon();
    EXPECT_EQ(amountDue(), u"150.00"_s);
    EXPECT_EQ(value(u"fastSale.saler"_s), u"王小明3.75元,李静3.75元"_s) << "half of 150 at 5 % each";
    confirm();
    pay(u"现金"_s);
    const LoopbackRequest r = sale(PosRequests::kGuestFastSaleCode);
    EXPECT_EQ(r.param(u"CouponNo"_s), u"C-50"_s);
    EXPECT_EQ(r.param(u"Money"_s), u"150"_s);
    const JsonList rows = commissionRows(r);
    ASSERT_EQ(rows.size(), 2);
    for (const Json& row : rows)
        EXPECT_EQ(J::dbl(row.mapValue().value(u"Money"_s)), 3.75);
}

TEST_F(FastSalePageTest, ClearingTheMemberRestoresNoDiscountAndKeepsCouponAndSalespeople)
{
    open(200);
    tap(find(u"posRetail.vipName"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"vip-list-row-V1"_s); }, 5000));
    NavHarness::settle();
    tap(find(u"vip-list-row-V1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return amountDue() == u"180.00"_s; }, 5000)) << amountDue().toStdString();
    EXPECT_EQ(value(u"posRetail.memberName"_s), u"张晓明"_s);
    EXPECT_EQ(value(u"fastSale.discountType"_s), u"金卡九折"_s);
    chooseSalers({u"E1"_s});
    chooseCoupon();
    // The member's rate applies to the full amount and the coupon comes off afterwards: 200 × 0.9
    // = 180, less 50 is 130. Taking the coupon first would give 135. The salesperson's 5 % of 130
    // is 6.5.
    EXPECT_EQ(amountDue(), u"130.00"_s);
    EXPECT_EQ(value(u"fastSale.saler"_s), u"王小明6.5元"_s);

    // The icon is there because this member was chosen on the page; for a member given at opening
    // it is absent. Clearing undoes only the rate, so 200 less 50 leaves 150 and the commission
    // rises to 7.5.
    tap(find(u"posRetail.vipIcon"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return amountDue() == u"150.00"_s; }, 5000)) << amountDue().toStdString();
    EXPECT_EQ(value(u"fastSale.discountType"_s), u"不打折"_s);
    EXPECT_EQ(value(u"posRetail.memberName"_s), u"选择会员"_s);
    EXPECT_EQ(value(u"fastSale.saler"_s), u"王小明7.5元"_s) << "the salesperson stays, on the new amount";
    confirm();
    pay(u"现金"_s);
    const LoopbackRequest r = sale(PosRequests::kGuestFastSaleCode);
    EXPECT_EQ(r.param(u"CouponNo"_s), u"C-50"_s);
    EXPECT_EQ(J::dbl(commissionRows(r).at(0).mapValue().value(u"Money"_s)), 7.5);
    // The choice between the two requests follows the member at the time of payment, so a member
    // who was chosen and cleared again leaves no trace in the sale.
    EXPECT_TRUE(server.requestsFor(PosRequests::kMemberFastSaleCode).isEmpty());
}

TEST_F(FastSalePageTest, RequiredSalespeopleStopTheSaleBeforeTheSheet)
{
    setConfig(u"ISNEEDSALER"_s, true);
    const struct
    {
        S::Kind kind;
        QString message;
    } cases[] = {{S::Kind::Zh, u"请选择销售人员。"_s},
                 {S::Kind::ZhHant, u"請選擇銷售人員。"_s},
                 {S::Kind::En, u"Select a salesperson."_s}};
    for (const auto& c : cases) {
        // The scope is set before the page is built and ends with the round, so each page is
        // created and refuses the sale in its own language.
        LanguageScope language(c.kind);
        open(50);
        confirm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(c.message); }, 5000));
        EXPECT_EQ(sheets(), 0);
        EXPECT_TRUE(server.requestsFor(u"21002060306"_s).isEmpty()) << "not even the pay types";
        EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
    }
    // This uses the page left open by the last round, although its language scope has ended. That
    // works because the widgets are found by object name and not by their text.
    chooseSalers({u"E2"_s});
    confirm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000)) << "with a salesperson the sheet opens";
}

TEST_F(FastSalePageTest, RoundingDownWaivesTheFractionUntilTheCashierTypesAnAmount)
{
    setConfig(u"ISPAYNOZERO"_s, true);
    open(58.6);
    auto* field = page->findChild<AppTextField*>(u"fastSale.discountMoney"_s);
    ASSERT_NE(field, nullptr);
    // With rounding down switched on, the fraction of 58.60 is entered as the deduction, which
    // leaves 58.00.
    EXPECT_EQ(field->text(), u"0.60"_s);
    EXPECT_EQ(amountDue(), u"58.00"_s);
    field->lineEdit()->setFocus();
    // Selecting everything makes the typed 1 replace the 0.60 instead of being added to it. The
    // typed amount then stands alone: 58.60 less 1 is 57.60, and the fraction is not waived again
    // on top.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), u"1"_s);
    // Still typing: Confirm takes the focus away first, so the typed amount counts.
    confirm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return amountDue() == u"57.60"_s; }, 5000)) << amountDue().toStdString();
    EXPECT_EQ(field->text(), u"1"_s);
    pay(u"现金"_s);
    const LoopbackRequest r = sale(PosRequests::kGuestFastSaleCode);
    EXPECT_EQ(r.param(u"DiscountMoney"_s), u"1"_s);
    EXPECT_EQ(r.param(u"Money"_s), u"57.6"_s);
}

TEST_F(FastSalePageTest, FailedCashSaleShowsTheServerMessageAloneAndConfirmWorksAgain)
{
    saleFailure = u"单据保存失败"_s;
    open(30);
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 5000));
    EXPECT_EQ(alertText(), u"单据保存失败"_s) << "no recovery hint when nothing was charged";
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
    EXPECT_FALSE(completionShown());
}

TEST_F(FastSalePageTest, SaleFailingAfterAPaidScanShowsTheHintAndBlocksTheNextConfirm)
{
    saleFailure = u"单据保存失败"_s;
    // The first reply hands out SN-1 and the second reports that number as paid. Together with
    // saleFailure this gives the awkward case: the customer has been charged, but the bill was not
    // saved.
    server.on(u"000330_10"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"client_sn"_s, u"SN-1"_s}}}});
    });
    server.on(u"000330_11"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"obj"_s,
             JsonMap{{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"PAID"_s}, {u"client_sn"_s, u"SN-1"_s}}}});
    });
    const auto scan = ScanBarCodePay::scanQRCode;
    // The scan is a replaceable function, and this one returns a fixed code at once, so no camera
    // or dialog is involved.
    ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        co_return u"134567890123456789"_s;
    };
    open(30);
    confirm();
    pay(u"扫码支付"_s);
    EXPECT_EQ(sale(PosRequests::kGuestFastSaleCode).param(u"client_sn"_s), u"SN-1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 5000));
    EXPECT_EQ(alertText(), PendingScanPayGuard::syncHint(u"单据保存失败"_s));
    EXPECT_TRUE(page->property("hasPendingScanPay").toBool());
    tap(find(u"dialogConfirm"_s));
    // Confirm is enabled again after the alert is closed, so the block does not come from the
    // button. The next press is accepted and then refused with the pending message, before any
    // sheet opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertText().isEmpty() && confirmButton()->isEnabled(); }, 5000));

    server.clearRequests();
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertText() == PendingScanPayGuard::pendingMessage(); }, 5000));
    EXPECT_EQ(sheets(), 0);
    // Only requests that carry an interface code count here; others may still arrive without
    // failing the check.
    for (const LoopbackRequest& r : server.requests())
        EXPECT_TRUE(r.interfaceCode.isEmpty()) << "nothing is sent while the payment is pending";
    ScanBarCodePay::scanQRCode = scan;
}

TEST_F(FastSalePageTest, BillPhotoIsUploadedUnderTheNewBillAfterTheSale)
{
    // The length is given by hand: four bytes of a JPEG header and the six characters of " photo"
    // make 10.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 photo", 10);
    PosRetailPhoto::pick = [jpeg](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return jpeg; };
    open(12);
    tap(page->findChild<QWidget*>(u"posRetail.photo"_s));
    // The delete button appears once the photo has been taken over, so it tells that the picture
    // is in place before Confirm is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"posRetail.photoDelete"_s); }, 5000));
    confirm();
    pay(u"现金"_s);
    EXPECT_EQ(sale(PosRequests::kGuestFastSaleCode).param(u"ImageCount"_s), u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploads.isEmpty(); }, 5000));
    // The sale itself carries only the count of pictures. The bytes follow in a separate upload,
    // which needs the number of the new bill and so cannot start before the sale has been
    // answered.
    EXPECT_EQ(uploads.first(), (std::pair<QByteArray, QString>{jpeg, u"B-1"_s}));
}

TEST_F(FastSalePageTest, FivePressesOpenOneSheetAndACancelledSheetFreesConfirm)
{
    open(20);
    // The presses use mouseClick directly and not tap(), which would settle after each one. This
    // way the later presses come while the first is still being prepared, as with an impatient
    // cashier.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000));
    // The wait above ends with the first sheet. Settling afterwards gives a second one the time to
    // appear before the count is checked again.
    NavHarness::settle();
    EXPECT_EQ(sheets(), 1);
    EXPECT_FALSE(confirmButton()->isEnabled()) << "disabled while the confirm is prepared";
    QTest::mouseClick(find<QAbstractButton>(u"choosePayTypeCancel"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
    EXPECT_TRUE(server.requestsFor(PosRequests::kGuestFastSaleCode).isEmpty());
}

TEST_F(FastSalePageTest, UpdaterWaitsWhileQuickSaleIsOpen)
{
    open(10);
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    // Leaving the page has to release the hold by itself; without that, one visit to quick sale
    // would keep updates waiting.
    AppNavigator::pop(page);
    NavHarness::settle();
    ASSERT_EQ(nav->names(), QStringList{u"Pos2Page"_s});
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowsUpdateSafety::canInstall(); }, 5000));
}

TEST_F(FastSalePageTest, TheCashiersKeypadAmountChecksOutHere)
{
    GoodsFixture goods(server);
    const struct
    {
        const char* name;
        QSize size;
        bool pane;
    } cases[] = {{"narrow: a page", QSize(700, 800), false},
                 {"wide: a pane beside the cashier", QSize(1280, 800), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav = std::make_unique<NavHarness>(c.size);
        auto* cashier = new Pos2Page;
        AppNavigator::setRoot(cashier);
        NavHarness::settle();
        for (const QString& key : {u"1"_s, u"2"_s, u"."_s, u"5"_s})
            tap(cashier->findChild<QWidget*>(u"calculatorKey."_s + key));
        // Each layout has its own checkout button: the wide one uses the button in the cart, the
        // narrow one the submit button under the keypad.
        auto* checkout =
            cashier->findChild<QAbstractButton*>(c.pane ? u"Pos2Page.cartCheckout"_s : u"posRetail.submit"_s);
        tap(checkout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<FastSalePage>(u"FastSalePage"_s); }, 5000));
        page = find<FastSalePage>(u"FastSalePage"_s);
        NavHarness::settle();
        EXPECT_EQ(page->findChild<QLabel*>(u"fastSale.amountDue"_s)->text(), u"¥12.50"_s);
        EXPECT_EQ(AppNavigator::adaptivePanes().size(), c.pane ? 1 : 0);
        // The sale is left the way it was opened. A pane is not on the page stack, so it is closed
        // through its own object, while the narrow page is popped.
        if (c.pane)
            AppNavigator::adaptivePanes().first()->close();
        else
            AppNavigator::pop(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find(u"FastSalePage"_s); }, 5000));
        // The panes are kept in AppNavigator and not in the harness, so they are reset here;
        // otherwise the count in a later round could include an old one.
        AppNavigator::resetAdaptivePanes();
    }
}

// 5 − 10 on the keypad is no sale: the cashier refuses it with the reason on either layout, and a
// page given such an amount still never opens the pay sheet with 0.00 while it shows -5.00.
TEST_F(FastSalePageTest, AnAmountBelowZeroNeverReachesThePaySheet)
{
    GoodsFixture goods(server);
    const QString why = u"快速销售金额不能为负数"_s;
    const struct
    {
        const char* name;
        QSize size;
        bool pane;
    } cases[] = {{"narrow", QSize(700, 800), false}, {"wide", QSize(1280, 800), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav = std::make_unique<NavHarness>(c.size);
        auto* cashier = new Pos2Page;
        AppNavigator::setRoot(cashier);
        NavHarness::settle();
        for (const QString& key : {u"5"_s, u"-"_s, u"1"_s, u"0"_s})
            tap(cashier->findChild<QWidget*>(u"calculatorKey."_s + key));
        // The message history survives from one round to the next, so finding the message would
        // prove nothing in the second round. The count before the press is taken and has to grow
        // by exactly one.
        const qsizetype told = Hud::history().count(why);
        tap(cashier->findChild<QAbstractButton*>(c.pane ? u"Pos2Page.cartCheckout"_s : u"posRetail.submit"_s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(why) == told + 1; }, 5000));
        EXPECT_EQ(find(u"FastSalePage"_s), nullptr);
        EXPECT_TRUE(AppNavigator::adaptivePanes().isEmpty());
        AppNavigator::resetAdaptivePanes();
    }

    // This bypasses the cashier's own refusal and gives the page the negative amount directly, so
    // the page's check is tested without the first one in front of it.
    open(-5);
    EXPECT_EQ(value(u"fastSale.amountDue"_s), u"¥-5.00"_s);
    const qsizetype told = Hud::history().count(why);
    confirm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(why) == told + 1; }, 5000));
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(server.requestsFor(u"21002060306"_s).isEmpty()) << "not even the pay types";
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
}

TEST_F(FastSalePageTest, APaidAmountIsNotWhereTheNextCustomerStarts)
{
    GoodsFixture goods(server);
    nav = std::make_unique<NavHarness>(QSize(700, 800));
    auto* cashier = new Pos2Page;
    AppNavigator::setRoot(cashier);
    NavHarness::settle();
    auto checkoutKeyed = [&](const QStringList& keys) {
        for (const QString& key : keys)
            tap(cashier->findChild<QWidget*>(u"calculatorKey."_s + key));
        tap(cashier->findChild<QAbstractButton*>(u"posRetail.submit"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<FastSalePage>(u"FastSalePage"_s); }, 5000));
        page = find<FastSalePage>(u"FastSalePage"_s);
        // The cashier opened this page, not open(), so the base fixture's pointer is set by hand
        // together with page before confirm() and value() are used.
        checkout = page;
        NavHarness::settle();
    };
    checkoutKeyed({u"5"_s});
    EXPECT_EQ(value(u"fastSale.amountDue"_s), u"¥5.00"_s);
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
    tap(find(u"posCompleteContinue"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names() == QStringList{u"Pos2Page"_s}; }, 5000));
    NavHarness::settle();
    // The keypad total has to be cleared by the completed sale, not by the next key. The second
    // checkout then proves that the typed digits were dropped as well as the label.
    EXPECT_EQ(cashier->findChild<QLabel*>(u"posRetail.shopMoney"_s)->text(), u"0.00"_s);

    // The next customer's 3 is 3, not 53.
    checkoutKeyed({u"3"_s});
    EXPECT_EQ(value(u"fastSale.amountDue"_s), u"¥3.00"_s);
}

TEST(FastSaleParams, BuildersFollowTheServersOrderAndLeaveOutMissingValues)
{
    PosRequests::FastSaleForm form;
    form.shopId = u"12"_s;
    form.discountMoneyText = u"0.6"_s;
    form.couponNo = u"C-1"_s;
    form.remark = u"备注"_s;
    form.commissionList = u"[]"_s;
    form.sms = true;
    form.hasPhoto = true;
    // An empty number and a missing one are different: cash sends client_sn as "", while
    // std::nullopt leaves the key out altogether.
    const struct
    {
        const char* name;
        std::optional<QString> clientSn;
        bool hasSn;
    } cases[] = {{"cash", u""_s, true}, {"scan before its order", std::nullopt, false}, {"scan", u"SN-9"_s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decimal takes the digits and the number of decimals, so this is 58.00 to pay, with 5
        // points used that are worth 0.05. At the points rate 0.5 given below, the sale earns 29.
        const PosRequests::GoodsSalePayment pay{PayTypeModel(JsonMap{{u"ID"_s, u"1"_s}}), Decimal(5800, 2), 5,
                                                Decimal(5, 2), c.clientSn};
        QStringList guest = kGuestKeys, vip = kMemberKeys;
        if (!c.hasSn) {
            guest.removeLast();
            vip.removeLast();
        }
        const JsonMap g = PosRequests::guestFastSaleParams(form, pay);
        EXPECT_EQ(g.keys(), guest);
        // The form holds the deduction as the text typed by the cashier; the builder has to turn
        // it into a number.
        EXPECT_EQ(g.value(u"DiscountMoney"_s), Json(0.6));
        EXPECT_EQ(g.value(u"ImageCount"_s), Json(1));
        EXPECT_EQ(g.value(u"IsSms"_s), Json(true));
        const JsonMap m =
            PosRequests::memberFastSaleParams(form, pay, VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}}), Json(0.5));
        EXPECT_EQ(m.keys(), vip);
        EXPECT_EQ(m.value(u"GetIntegral"_s), Json(29)) << "points on the amount after the deduction";
        EXPECT_EQ(m.value(u"PayIntegral"_s), Json(5));
        EXPECT_EQ(m.value(u"IntegralMoney"_s), Json(Decimal(5, 2)));
        EXPECT_EQ(m.value(u"IsPayVipMoney"_s), Json(false));
        if (c.hasSn) {
            EXPECT_EQ(g.value(u"client_sn"_s), Json(*c.clientSn));
        }
    }
    // This pay type has a name but no ID, and the member below is empty. Both IDs are then left
    // out of the request and not sent as blanks. ImageCount behaves differently: without a photo
    // it is still sent, as 0.
    const PosRequests::GoodsSalePayment bare{PayTypeModel(JsonMap{{u"NAME"_s, u"现金"_s}}), Decimal(1), 0, Decimal(),
                                             u""_s};
    EXPECT_FALSE(PosRequests::guestFastSaleParams(form, bare).contains(u"PaytypeId"_s));
    EXPECT_FALSE(PosRequests::memberFastSaleParams(form, bare, VipInfoModel(), Json(1)).contains(u"VipId"_s));
    form.hasPhoto = false;
    EXPECT_EQ(PosRequests::guestFastSaleParams(form, bare).value(u"ImageCount"_s), Json(0));
}

TEST(FastSaleParams, CommissionListCarriesTheCompanyRateOnEveryRow)
{
    EXPECT_EQ(PosRequests::fastSaleCommissionList({}, 5), u"[]"_s);
    // The two shares carry different last values, 34.56 and 50, and neither may reach the request:
    // CalcValue has to be the 5 passed in for both rows. The names stay behind too, as the check
    // of the row's keys shows.
    const QList<SalerShare> shares{{u"E1"_s, 3.46, u"王小明"_s, 34.56}, {u"E2"_s, 5, u"李静"_s, 50}};
    const JsonList rows = Json::parse(PosRequests::fastSaleCommissionList(shares, 5)).value_or(Json()).listValue();
    ASSERT_EQ(rows.size(), 2);
    const struct
    {
        QString id;
        double money;
    } expected[] = {{u"E1"_s, 3.46}, {u"E2"_s, 5}};
    for (int i = 0; i < 2; ++i) {
        const JsonMap row = rows.at(i).mapValue();
        EXPECT_EQ(row.keys(), (QStringList{u"EmpID"_s, u"CalcValue"_s, u"Money"_s}));
        EXPECT_EQ(row.value(u"EmpID"_s), Json(expected[i].id));
        EXPECT_EQ(J::dbl(row.value(u"CalcValue"_s)), 5);
        EXPECT_EQ(J::dbl(row.value(u"Money"_s)), expected[i].money);
    }
    // The codes are written out here because the page tests use the constants, and would follow a
    // changed constant without noticing.
    EXPECT_EQ(PosRequests::fastSaleCode(false), u"210020501_v3"_s);
    EXPECT_EQ(PosRequests::fastSaleCode(true), u"210020503_v4"_s);
}

TEST_F(FastSalePageTest, Screenshots)
{
    // An unset variable and an empty one both skip the test, so an ordinary run writes no
    // pictures.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Style and language are both set before the page is built. Two styles, three languages
        // and two sizes make twelve pictures.
        LookScope look(style);
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            for (QSize size : {QSize(700, 1000), QSize(1280, 900)}) {
                const bool two = size.width() > 1000;
                // The wide picture shows a member sale and the narrow one a guest sale, so both
                // forms are covered without doubling the number of pictures.
                open(200, two ? std::optional(member()) : std::nullopt, size);
                chooseSalers({u"E1"_s, u"E2"_s});
                // The sales section starts at x = 0 when the sections are stacked, and further
                // right when it forms a second column. This checks that each width really gave the
                // layout named in the picture's file name.
                EXPECT_EQ(page->findChild<QWidget*>(u"fastSale.columns"_s)
                                  ->findChild<QWidget*>(u"fastSale.salesSection"_s)
                                  ->x()
                              > 0,
                          two);
                saveShot(nav->window->grab(),
                         u"fast_sale_%1_%2_%3"_s.arg(style == UiStyle::classic ? "classic" : "modern", l.tag,
                                                     two ? "two" : "one"));
            }
        }
    }
}
