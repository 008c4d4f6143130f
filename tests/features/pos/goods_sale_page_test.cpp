// Checkout against the loopback server: the two sale requests with their keys in order, the checks
// before the pay sheet, the amounts, the bill photo, one sheet however often Confirm is pressed,
// a failed sale (with and without a paid scan payment) and the updater's safety check; the sale
// parameters as tables without widgets.

#include "features/pos/goods_sale_page.h"

#include "checkout_fixture.h"
#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/platform/windows_update_adapter.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/fmt.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/sale/pos_retail_calc.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace checkout_fixture;

// Opens the checkout with a cart the test keeps sharing, presses Confirm, picks a pay type on the
// sheet and then reads what the loopback server recorded. Because the cart is shared, a test can
// see whether the page emptied it after success or left it alone after a failure. The page works
// asynchronously, so tests wait for a request, a message or a button state before they judge the
// outcome. The GoodsSaleParams test and the member rate test check the calculations behind the
// requests without showing a page.
GoodsModel line(const QString& id, const QString& name, double price, qint64 qty)
{
    // Rate 1 and a discount price equal to the price describe a line to which no member rate has
    // been applied yet.
    return GoodsModel(JsonMap{{u"ID"_s, id},
                              {u"NAME"_s, name},
                              {u"PRICE"_s, price},
                              {u"SALEQTY"_s, qty},
                              {u"DISCOUNTRATE"_s, 1},
                              {u"DISCOUNTPRICE"_s, price},
                              {u"GOODSMODE"_s, 0}});
}

// A commission row with one salesperson, as the line editor leaves it.
void assignSaler(const GoodsModel& goods)
{
    // The rows are attached although the line comes in by const reference, so a const GoodsModel
    // does not promise unchanged rows. Call this before the line is handed to open().
    JsonMap sale{{u"ID"_s, u"E1"_s}, {u"NAME"_s, u"小王"_s}, {u"MONEY"_s, 1.5}};
    setXgxzGoodsDataArr(
        goods,
        QList<JsonMap>{JsonMap{
            {u"NAME"_s, u"销售提成"_s}, {u"CALCTYPE"_s, 0}, {u"CALCVALUE"_s, 10}, {u"saleArr"_s, JsonList{sale}}}});
}

// open() can be called several times in one test. It replaces cart and page each time, so pointers
// taken from an earlier page should not be used afterwards.
class GoodsSalePageTest : public CheckoutTest
{
protected:
    GoodsSalePageTest() : CheckoutTest(PosRequests::kGuestGoodsSaleCode, PosRequests::kMemberGoodsSaleCode) {}

    // Returns the page that is also kept in the member; the default size suits tests that do not
    // look at the layout.
    GoodsSalePage* open(QList<GoodsModel> lines, std::optional<VipInfoModel> member = std::nullopt,
                        QSize size = QSize(1000, 800))
    {
        // The test keeps its own share of the list, which is how it can see later what the page
        // did to the cart.
        cart = std::make_shared<QList<GoodsModel>>(std::move(lines));
        page = new GoodsSalePage({.cart = cart, .member = std::move(member)});
        show(page, size);
        return page;
    }
    // A failed ASSERT leaves just this helper, not the calling test, which runs on.
    void confirm()
    {
        QAbstractButton* b = confirmButton();
        ASSERT_NE(b, nullptr);
        // A mouse click, not a direct call: a disabled button ignores it, and the test with five
        // presses depends on that.
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Counts from the last clearRequests() and accepts more than count, so it proves arrival and
    // not an exact number.
    bool sent(const QString& code, int count = 1) const
    {
        // Waiting keeps the event loop running, so the page and the loopback server can go on
        // meanwhile.
        return QTest::qWaitFor([&] { return server.requestsFor(code).size() >= count; }, 5000);
    }

    std::shared_ptr<QList<GoodsModel>> cart;
    GoodsSalePage* page = nullptr;
};

} // namespace

TEST_F(GoodsSalePageTest, WalkInCashSaleSendsTheGuestSaleAndEmptiesTheCallersCart)
{
    // 2 × 3.5 + 10 = 17, the amount for the label and for the request.
    open({line(u"G1"_s, u"可乐"_s, 3.5, 2), line(u"G2"_s, u"薯片"_s, 10, 1)});
    EXPECT_EQ(amountDue(), u"17.00"_s);
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(sent(PosRequests::kGuestGoodsSaleCode));
    const LoopbackRequest r = server.requestsFor(PosRequests::kGuestGoodsSaleCode).first();
    // The expected names are sorted, so this checks which keys are sent and not their order; the
    // order is checked by the GoodsSaleParams test.
    EXPECT_EQ(saleKeys(r),
              sorted({u"ShopId"_s, u"Money"_s, u"DiscountMoney"_s, u"CouponNo"_s, u"PaytypeId"_s, u"CustomerName"_s,
                      u"CustomerPhone"_s, u"Remark"_s, u"IsSms"_s, u"goodsdetail"_s, u"ImageCount"_s, u"TempBillID"_s,
                      u"client_sn"_s}));
    EXPECT_EQ(r.param(u"ShopId"_s), u"12"_s);
    // The request has the bare number 17, while the label shows 17.00.
    EXPECT_EQ(r.param(u"Money"_s), u"17"_s);
    EXPECT_EQ(r.param(u"PaytypeId"_s), u"1"_s);
    EXPECT_EQ(r.param(u"ImageCount"_s), u"0"_s);
    // This cart was never held and nothing was scanned, so both keys are sent with empty values
    // rather than left out.
    EXPECT_EQ(r.param(u"TempBillID"_s), u""_s);
    EXPECT_EQ(r.param(u"client_sn"_s), u""_s);
    EXPECT_TRUE(server.requestsFor(PosRequests::kMemberGoodsSaleCode).isEmpty());

    // The cart is looked at after the completion page is up, since it is emptied by a successful
    // sale and not by the press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
    EXPECT_TRUE(cart->isEmpty()) << "the caller's own list is emptied";
    EXPECT_FALSE(confirmButton()->isEnabled()) << "Confirm stays disabled behind the completion page";
}

TEST_F(GoodsSalePageTest, MemberSaleDebitsTheBalanceOnlyForTheBalancePayType)
{
    // The balance has its own pay type identifier, and that choice alone turns IsPayVipMoney from
    // 0 to 1.
    const struct
    {
        QString payType;
        QString id;
        QString isPayVipMoney;
    } cases[] = {{u"现金"_s, u"1"_s, u"0"_s}, {u"会员余额"_s, u"-199"_s, u"1"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payType.toStdString());
        // Both cases use the same sale code, so without this first() would return the cash sale
        // again in the second case.
        server.clearRequests();
        // With ISUSEPASSWD off, paying from the balance goes straight on without a password
        // dialog.
        VipInfoModel vip(JsonMap{{u"ID"_s, u"V1"_s},
                                 {u"NAME"_s, u"张晓明"_s},
                                 {u"DISCOUNTRATE"_s, 0.9},
                                 {u"MONEY"_s, 500},
                                 {u"INTEGRAL"_s, 10},
                                 {u"ISUSEPASSWD"_s, false}});
        open({line(u"G1"_s, u"可乐"_s, 3.5, 2), line(u"G2"_s, u"薯片"_s, 10, 1)}, vip);
        EXPECT_EQ(page->findChild<QWidget*>(u"posRetail.vipIcon"_s), nullptr) << "a locked member has no buttons";
        confirm();
        pay(c.payType);
        ASSERT_TRUE(sent(PosRequests::kMemberGoodsSaleCode));
        const LoopbackRequest r = server.requestsFor(PosRequests::kMemberGoodsSaleCode).first();
        // Compared with the guest sale, the member sale adds points, member and balance keys and
        // drops the customer's name and phone.
        EXPECT_EQ(saleKeys(r),
                  sorted({u"ShopId"_s, u"Money"_s, u"DiscountMoney"_s, u"CouponNo"_s, u"PaytypeId"_s, u"GetIntegral"_s,
                          u"VipId"_s, u"Remark"_s, u"SaleEmpList"_s, u"IsSms"_s, u"goodsdetail"_s, u"IsPayVipMoney"_s,
                          u"PayIntegral"_s, u"IntegralMoney"_s, u"ImageCount"_s, u"TempBillID"_s, u"client_sn"_s}));
        EXPECT_EQ(r.param(u"PaytypeId"_s), c.id);
        EXPECT_EQ(r.param(u"IsPayVipMoney"_s), c.isPayVipMoney);
        EXPECT_EQ(r.param(u"VipId"_s), u"V1"_s);
        // The lines came in at rate 1 and keep it in spite of the member's 0.9: 17 × 2 = 34,
        // whereas 15.3 would give 30.6.
        EXPECT_EQ(r.param(u"GetIntegral"_s), u"34"_s) << "17 at the company's rate 2";
        EXPECT_TRUE(server.requestsFor(PosRequests::kGuestGoodsSaleCode).isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return completionShown(); }, 5000));
    }
}

TEST_F(GoodsSalePageTest, ChecksBeforeTheSheetStopTheSaleAndSendNothing)
{
    // An empty cart.
    open({});
    confirm();
    // Gives a sheet time to appear before its absence is checked.
    NavHarness::settle();
    EXPECT_TRUE(Hud::history().contains(u"请选择商品"_s));
    EXPECT_EQ(sheets(), 0);

    // Salespeople required and the second line has none.
    setConfig(u"ISNEEDSALER"_s, true);
    // The first line has a salesperson, the other two have none. The alert must name the second,
    // so the check stops at the first gap it finds.
    GoodsModel first = line(u"G1"_s, u"可乐"_s, 3.5, 1);
    GoodsModel second = line(u"G2"_s, u"薯片"_s, 10, 1);
    GoodsModel third = line(u"G3"_s, u"牛奶"_s, 6, 1);
    assignSaler(first);
    open({first, second, third});
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 5000));
    EXPECT_EQ(alertText(), u"薯片尚未录入员工提成"_s);
    NavHarness::settle();
    EXPECT_EQ(sheets(), 0);
    EXPECT_TRUE(server.requestsFor(u"21002060306"_s).isEmpty()) << "not even the pay types";
    EXPECT_TRUE(server.requestsFor(PosRequests::kGuestGoodsSaleCode).isEmpty());
}

// The waived fraction is a suggestion: it follows the total until the field is edited, and from
// then on the typed amount is taken as it is.
TEST_F(GoodsSalePageTest, RoundingDownWaivesTheFractionUntilTheCashierTypesAnAmount)
{
    setConfig(u"ISPAYNOZERO"_s, true);
    open({line(u"G1"_s, u"礼盒"_s, 100.37, 1)});
    auto* field = page->findChild<AppTextField*>(u"goodsSale.discountMoney"_s);
    ASSERT_NE(field, nullptr);
    // Rounding down turns 100.37 into 100, and the 0.37 in between is entered as the discount.
    EXPECT_EQ(field->text(), u"0.37"_s);
    EXPECT_EQ(amountDue(), u"100.00"_s);

    field->lineEdit()->setFocus();
    // Selecting the old text makes the key replace it; otherwise the 5 could be added to the 0.37
    // already there.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), u"5"_s);
    // Leaving the field recomputes.
    page->findChild<AppTextField*>(u"goodsSale.remark"_s)->lineEdit()->setFocus();
    // 100.37 - 5 = 95.37. Rounding again would give 95.00 and override what the cashier entered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return amountDue() == u"95.37"_s; }, 5000)) << amountDue().toStdString();
    // The typed text stays as typed and is not rewritten as 5.00.
    EXPECT_EQ(field->text(), u"5"_s);
}

TEST_F(GoodsSalePageTest, BillPhotoIsUploadedUnderTheNewBillAfterTheSale)
{
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 photo", 10);
    // Takes the place of the photo chooser, so no dialog opens. The bytes are captured by value
    // and live as long as the stored function.
    PosRetailPhoto::pick = [jpeg](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return jpeg; };
    open({line(u"G1"_s, u"可乐"_s, 3.5, 1)});
    QTest::mouseClick(page->findChild<QWidget*>(u"posRetail.photo"_s), Qt::LeftButton);
    // The delete button shows that the photo is attached; confirming earlier could send the sale
    // without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"posRetail.photoDelete"_s); }, 5000));
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(sent(PosRequests::kGuestGoodsSaleCode));
    // The sale carries only the number of photos, the picture itself follows on its own.
    EXPECT_EQ(server.requestsFor(PosRequests::kGuestGoodsSaleCode).first().param(u"ImageCount"_s), u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploads.isEmpty(); }, 5000));
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().first, jpeg);
    // The photo is filed under the new bill's number, so the upload has to wait for the sale's
    // answer.
    EXPECT_EQ(uploads.first().second, u"B-1"_s);
    EXPECT_EQ(PosRequests::kBillImageFolder, u"billimage"_s);
}

TEST_F(GoodsSalePageTest, FivePressesOpenOneSheet)
{
    open({line(u"G1"_s, u"可乐"_s, 3.5, 1)});
    // No waiting between the presses, so the later ones arrive while the first is still being
    // handled.
    for (int i = 0; i < 5; ++i)
        confirm();
    NavHarness::settle();
    EXPECT_EQ(sheets(), 1);
    EXPECT_FALSE(confirmButton()->isEnabled()) << "disabled from the first press";
    QTest::mouseClick(find<QAbstractButton>(u"choosePayTypeCancel"_s), Qt::LeftButton);
    // Waits until the sheet is gone; the button is released after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000)) << "a cancelled sheet frees it";
    EXPECT_TRUE(server.requestsFor(PosRequests::kGuestGoodsSaleCode).isEmpty());
}

// After a refusal the cashier must be able to try again at once, so cart, amount, member and photo
// all have to be as before.
TEST_F(GoodsSalePageTest, FailedCashSaleShowsTheServerMessageAloneAndKeepsEverything)
{
    // Set before paying: the fixture's server then refuses the sale with these words.
    saleFailure = u"库存不足"_s;
    const QByteArray jpeg("\xFF\xD8 photo", 8);
    PosRetailPhoto::pick = [jpeg](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return jpeg; };
    VipInfoModel vip(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张晓明"_s}, {u"MONEY"_s, 5}});
    open({line(u"G1"_s, u"可乐"_s, 3.5, 2)}, vip);
    QTest::mouseClick(page->findChild<QWidget*>(u"posRetail.photo"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"posRetail.photoDelete"_s); }, 5000));
    confirm();
    pay(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"库存不足"_s); }, 5000));
    // The hint belongs to a payment already taken by scan. With cash it would mislead, so the
    // server's words must stand alone.
    EXPECT_FALSE(Hud::history().contains(PendingScanPayGuard::syncHint(u"库存不足"_s)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));
    EXPECT_EQ(cart->size(), 1);
    EXPECT_EQ(amountDue(), u"7.00"_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsSale.memberName"_s)->text(), u"张晓明"_s);
    EXPECT_NE(page->findChild<QWidget*>(u"posRetail.photoDelete"_s), nullptr) << "the photo stays";
    // Without a saved sale there is no bill to file the photo under.
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_FALSE(completionShown());

    // A cash payment left nothing pending: the next Confirm opens the sheet again.
    confirm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, 5000));
}

// The money has been taken but the sale was not saved. A second Confirm could charge the customer
// twice, so it has to end in an alert.
TEST_F(GoodsSalePageTest, SaleFailingAfterAPaidScanBlocksTheNextConfirm)
{
    saleFailure = u"单据保存失败"_s;
    // Creates the payment order. Its number SN-1 must reach the sale request as client_sn, which
    // ties the sale to the payment.
    server.on(u"000330_10"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"client_sn"_s, u"SN-1"_s}}}});
    });
    // Reports the same order as paid, so the flow goes on to the sale.
    server.on(u"000330_11"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"obj"_s,
             JsonMap{{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"PAID"_s}, {u"client_sn"_s, u"SN-1"_s}}}});
    });
    // The scanner function is shared by the whole program, so it is kept here and put back at the
    // end.
    const auto scan = ScanBarCodePay::scanQRCode;
    ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        co_return u"134567890123456789"_s;
    };
    open({line(u"G1"_s, u"可乐"_s, 3.5, 2)});
    confirm();
    pay(u"扫码支付"_s);
    ASSERT_TRUE(sent(PosRequests::kGuestGoodsSaleCode));
    EXPECT_EQ(server.requestsFor(PosRequests::kGuestGoodsSaleCode).first().param(u"client_sn"_s), u"SN-1"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return Hud::history().contains(PendingScanPayGuard::syncHint(u"单据保存失败"_s)); }, 5000));
    // The page carries the pending state as a property, which can be read without access to its
    // internals.
    EXPECT_TRUE(page->property("hasPendingScanPay").toBool());
    // The button is free again even now: the next attempt is stopped by the alert, not by a locked
    // button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmButton()->isEnabled(); }, 5000));

    // Clears the sale and payment traffic, so whatever is recorded next comes from the second
    // press.
    server.clearRequests();
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 5000));
    EXPECT_EQ(alertText(), PendingScanPayGuard::pendingMessage());
    NavHarness::settle();
    EXPECT_EQ(sheets(), 0);
    // Requests without an interface code are let through; one that has a code fails the test.
    for (const LoopbackRequest& r : server.requests())
        EXPECT_TRUE(r.interfaceCode.isEmpty())
            << "nothing is sent while the payment is pending: " << r.interfaceCode.toStdString();
    ScanBarCodePay::scanQRCode = scan;
}

// An open checkout blocks an installation, and leaving it must lift the block again.
TEST_F(GoodsSalePageTest, UpdaterWaitsWhileCheckoutIsOpen)
{
    open({line(u"G1"_s, u"可乐"_s, 3.5, 1)});
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    AppNavigator::pop(page);
    NavHarness::settle();
    ASSERT_EQ(nav->names(), QStringList{u"Pos2Page"_s});
    // Polled, because the block may be lifted somewhat later than the page leaves the stack.
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowsUpdateSafety::canInstall(); }, 5000));
}

TEST_F(GoodsSalePageTest, MemberWithoutARatePaysListPrices)
{
    // The optional separates a key that is absent from one that is present but null. Both, like
    // blank text, must count as no discount and not as rate 0, which would make the goods free.
    const struct
    {
        const char* name;
        std::optional<Json> rate;
        QString due;
    } cases[] = {{"rate 0.9", Json(0.9), u"15.30"_s},
                 {"absent", std::nullopt, u"17.00"_s},
                 {"null", Json(), u"17.00"_s},
                 {"blank", Json(u" "_s), u"17.00"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VipInfoModel vip(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张晓明"_s}});
        if (c.rate)
            vip.set(u"DISCOUNTRATE"_s, *c.rate);
        const Json rate = GoodsSalePage::memberDiscountRate(vip);
        QList<GoodsModel> lines{line(u"G1"_s, u"可乐"_s, 3.5, 2), line(u"G2"_s, u"薯片"_s, 10, 1)};
        // Changes the lines in place. At 0.9 the prices become 3.15 and 9, so 2 × 3.15 + 9 =
        // 15.30.
        PosRetailCalc::setGoodsDiscount(lines, rate);
        EXPECT_EQ(Fmt::fixed(Json(PosRetailCalc::totals(lines).due)), c.due);
    }
}

TEST(GoodsSaleParams, BuildersFollowTheServersOrderAndLeaveOutMissingValues)
{
    // One form serves every case; the loop replaces just the held bill in it.
    PosRequests::GoodsSaleForm form;
    form.shopId = u"12"_s;
    // The discount arrives as the field's text and must leave as the number 0.37.
    form.discountMoneyText = u"0.37"_s;
    form.couponNo = u"C-1"_s;
    form.remark = u"备注"_s;
    form.sms = true;
    form.goodsDetail = u"[]"_s;
    form.hasPhoto = true;
    // An empty text and no value differ: the empty text is sent as an empty parameter, while
    // nullopt drops the key. The tail lists what remains.
    const struct
    {
        const char* name;
        PayTypeModel payType;
        std::optional<QString> clientSn;
        std::optional<QString> tempBillId;
        QStringList tail;
    } cases[] = {
        {"cash",
         PayTypeModel(JsonMap{{u"ID"_s, u"1"_s}}),
         u""_s,
         u""_s,
         {u"ImageCount"_s, u"TempBillID"_s, u"client_sn"_s}},
        {"scan before its order",
         PayTypeModel(JsonMap{{u"ID"_s, u"-3"_s}}),
         std::nullopt,
         u""_s,
         {u"ImageCount"_s, u"TempBillID"_s}},
        {"held sale without a bill",
         PayTypeModel(JsonMap{{u"ID"_s, u"1"_s}}),
         u""_s,
         std::nullopt,
         {u"ImageCount"_s, u"client_sn"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.tempBillId = c.tempBillId;
        // 17.37 is paid with 5 points spent, which take 0.05 off.
        const PosRequests::GoodsSalePayment pay{c.payType, Decimal(1737, 2), 5, Decimal(5, 2), c.clientSn};
        const JsonMap guest = PosRequests::guestGoodsSaleParams(form, pay);
        // Whole lists are compared, so a key in the wrong place fails even if the set is right.
        EXPECT_EQ(guest.keys(),
                  (QStringList{u"ShopId"_s, u"Money"_s, u"DiscountMoney"_s, u"CouponNo"_s, u"PaytypeId"_s,
                               u"CustomerName"_s, u"CustomerPhone"_s, u"Remark"_s, u"IsSms"_s, u"goodsdetail"_s}
                   + c.tail));
        EXPECT_EQ(guest.value(u"DiscountMoney"_s), Json(0.37));
        EXPECT_EQ(guest.value(u"ImageCount"_s), Json(1));
        const JsonMap member =
            PosRequests::memberGoodsSaleParams(form, pay, VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}}), Json(0.5));
        // (17.37 - 0.05) × 0.5 = 8.66, and the fraction is dropped: 8 points, not 9.
        EXPECT_EQ(member.value(u"GetIntegral"_s), Json(8)) << "points on the amount after the deduction";
        EXPECT_EQ(member.value(u"PayIntegral"_s), Json(5));
        // Neither pay type 1 nor -3 is the member balance, so the flag stays false.
        EXPECT_EQ(member.value(u"IsPayVipMoney"_s), Json(false));
    }
    // A pay type without an ID and a member without one send neither key.
    const PosRequests::GoodsSalePayment bare{PayTypeModel(JsonMap{{u"NAME"_s, u"现金"_s}}), Decimal(1), 0, Decimal(),
                                             u""_s};
    // A missing identifier leaves its key out instead of sending an empty one.
    EXPECT_FALSE(PosRequests::guestGoodsSaleParams(form, bare).contains(u"PaytypeId"_s));
    EXPECT_FALSE(PosRequests::memberGoodsSaleParams(form, bare, VipInfoModel(), Json(1)).contains(u"VipId"_s));
}

TEST_F(GoodsSalePageTest, Screenshots)
{
    // An unset variable and an empty one both read as empty, so either skips the test.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    VipInfoModel vip(JsonMap{{u"ID"_s, u"V1"_s},
                             {u"NAME"_s, u"张晓明"_s},
                             {u"DISCOUNTRATE"_s, 0.9},
                             {u"DISCOUNTTYPENAME"_s, u"金卡九折"_s},
                             {u"MONEY"_s, 520.5},
                             {u"INTEGRAL"_s, 1280}});
    // Two looks, three languages and two sizes make twelve pictures.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            // The narrow window shows a guest sale and the wide one a member sale, so the two
            // sizes also cover both kinds.
            for (QSize size : {QSize(700, 1000), QSize(1280, 900)}) {
                GoodsModel a = line(u"G1"_s, u"可口可乐 330ml"_s, 3.5, 2);
                assignSaler(a);
                open({a, line(u"G2"_s, u"乐事薯片 原味"_s, 10, 1)},
                     size.width() > 1000 ? std::optional(vip) : std::nullopt, size);
                // Lets the layout finish before the window is grabbed.
                NavHarness::settle();
                saveShot(nav->window->grab(),
                         u"goods_sale_%1_%2_%3"_s.arg(style == UiStyle::classic ? "classic" : "modern", l.tag,
                                                      size.width() > 1000 ? "two" : "one"));
            }
        }
    }
}
