// The purchase bill editor against the loopback server: what each bill action checks, asks and
// sends, loading a listed bill (and refusing to save one that did not load), the barcode lookups
// with their refocus, the line table's cells and the exit question.

#include "features/stock/purchase/pur_bill_editor.h"

#include "core/app/app_navigator.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "support/await_task.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kLookup = StockRequests::kBarcodeLookupCode;

// A mode of 1 makes the record a service, which the bill refuses; the default 0 is ordinary goods.
// The default price of 2.5 is what the totals in the tests below are counted with.
JsonMap goodsRecord(const QString& id, const QString& code, int mode = 0, double price = 2.5)
{
    return JsonMap{{u"ID"_s, id},          {u"CODE"_s, code},      {u"NAME"_s, u"商品"_s + code},
                   {u"GOODSMODE"_s, mode}, {u"PURPRICE"_s, price}, {u"UNITNAME"_s, u"瓶"_s}};
}

// Runs a real editor in a real window against a local server that answers by request code. SetUp
// registers the usual answers; a test that needs another one registers it for the same code before
// the editor sends its request. Each open() builds a new window, and the tests follow the editor
// through a guarded pointer that turns null when the page is deleted.
class PurBillEditorTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        // Shortens the time notices stay on screen, so the tests do not wait for them. The scale
        // is global and TearDown puts it back to 1.
        Hud::setDurationScale(0.01);
        // Looks in the catalogue when the request arrives, so a test may add goods after SetUp. An
        // unknown code is answered with success and an empty object, which the editor has to
        // recognise as goods that do not exist.
        server.on(kLookup, [this](const LoopbackRequest& r) {
            const QString code = r.param(u"Code"_s);
            return LoopbackReply::ok(JsonMap{{u"obj"_s, catalogue.value(code, JsonMap())}});
        });
        // Saving and voiding succeed for both kinds unless a test replaces the answer for one of
        // these codes.
        for (const QString& code : {u"21002030232"_s, u"21002030242"_s, u"21002030233"_s, u"21002030243"_s})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"B1"_s}}); });
        catalogue.insert(u"6901"_s, goodsRecord(u"12"_s, u"6901"_s));
        catalogue.insert(u"6902"_s, goodsRecord(u"13"_s, u"6902"_s));
        catalogue.insert(u"S01"_s, goodsRecord(u"90"_s, u"S01"_s, 1));
    }
    void TearDown() override
    {
        // The choosers are static hooks that outlive the test. One test installs a lambda that
        // refers to a local list, so a hook left in place would point to data that is gone.
        PurBillEditor::chooseSupplier = nullptr;
        PurBillEditor::chooseGoods = nullptr;
        Hud::setDurationScale(1);
        // The window and the editor in it are destroyed while the server and the base fixture are
        // still there.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Starts from a cleared session, so it can be called again within a test to change the user.
    // It has to run before the editor opens. An administrator needs no permission list here; a
    // clerk gets one from the server.
    void signIn(bool admin)
    {
        Session::instance().clear();
        JsonMap login{{u"UserID"_s, u"u-7"_s},    {u"UserName"_s, u"店长"_s}, {u"CompanyID"_s, u"9001"_s},
                      {u"ShopID"_s, u"900101"_s}, {u"TradeType"_s, u"2"_s},   {u"IsAdmin"_s, admin}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        if (!admin) {
            // A clerk who keeps the purchase bills but may not void them.
            server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
                JsonList granted;
                // Only the two codes for keeping bills are granted. Voiding stays out of the list,
                // and that is what the permission test relies on.
                for (const QString& code : {PermissionCodes::kPurchaseIn, PermissionCodes::kPurchaseReturn})
                    granted.append(JsonMap{{u"MODULECODE"_s, code}, {u"ISPURVIEW"_s, qint64(1)}});
                return LoopbackReply::ok(JsonMap{{u"List"_s, granted}});
            });
            // The permissions must have arrived before a page asks for them, so the load is
            // awaited here.
            awaitTask(Purview::instance().load());
        }
    }
    // Shows the page in a fresh window, which replaces the one from an earlier call, so tests may
    // open one editor after another in a loop. The window has to be active, since keyboard focus
    // is given only within an active window and many tests type into fields.
    PurBillEditor* open(PurBillEditor* page, QSize size = QSize(1280, 860))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"PurInStockPage"_s);
        editor = page;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // A listed bill whose detail answer is given.
    PurBillEditor* openListed(bool isIn, const JsonMap& row, const JsonMap& obj, QSize size = QSize(1280, 860))
    {
        // The detail answer is registered before the page is built, because a listed bill asks for
        // it when it opens.
        server.on(isIn ? u"21002030231"_s : u"21002030241"_s, [obj](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
        });
        PurStockModel bill(row);
        auto* page = isIn ? static_cast<PurBillEditor*>(new EditPurInStockPage(bill))
                          : static_cast<PurBillEditor*>(new EditPurOutStockPage(bill));
        open(page, size);
        // The guarded pointer is checked first: should the page disappear while loading, the wait
        // runs out instead of using a deleted object.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->loaded(); }, 5000));
        NavHarness::settle();
        return page;
    }
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // A failed assertion here ends only this helper, not the calling test. Clicking a disabled
    // button does nothing, so a tap alone does not prove that the action ran.
    void tap(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        NavHarness::settle();
    }
    // Gives an empty text when no dialog is open, so a comparison with the expected question fails
    // without a crash.
    QString dialogText() const
    {
        auto* l = find<QLabel>(u"dialogMessage"_s);
        return l ? l->text() : QString();
    }
    // Waits for the confirm button whichever answer is given, since its presence shows that the
    // dialog is up.
    void answerDialog(bool yes)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"dialogConfirm"_s) != nullptr; }, 5000));
        tap(yes ? u"dialogConfirm"_s : u"dialogCancel"_s);
    }
    // The index counts from 0 over the requests with this code since the list was last cleared. On
    // a timeout an empty request is returned, so the caller's checks fail instead of reading past
    // the end.
    LoopbackRequest waitFor(const QString& code, int index = 0)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(code).size() > index; }, 5000))
            << code.toStdString();
        const auto all = server.requestsFor(code);
        return all.size() > index ? all[index] : LoopbackRequest();
    }
    bool editorGone() const { return editor.isNull(); }
    QLineEdit* desktopField() const { return find<AppTextField>(u"purBill.desktopBarcode.field"_s)->lineEdit(); }
    // Types a code as a scanner does and ends it with Return. Selecting everything first lets the
    // new code replace the old one. It does not wait for the lookup's answer, so callers have to
    // wait for the effect they need.
    void scan(QLineEdit* field, const QString& code)
    {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Searches the whole history, so a notice that has already left the screen still counts.
    bool hudSaid(const QString& text) const { return Hud::history().contains(text); }

    std::unique_ptr<NavHarness> nav;
    // Becomes null when the page is deleted, which is how editorGone() sees that the editor was
    // left.
    QPointer<PurBillEditor> editor;
    QHash<QString, JsonMap> catalogue;
};

// A new bill lacks both supplier and pay type, so only the order of the checks decides which
// notice appears. The first failed check ends the action, before any question or request.
TEST_F(PurBillEditorTest, SubmitNeedsASupplierBeforeAPayType)
{
    open(new AddPurInStockPage);
    tap(u"purBill.submit"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"请选择供应商"_s); }, 5000));
    EXPECT_FALSE(hudSaid(u"请选择支付账户"_s));
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr) << "nothing is asked";
    EXPECT_TRUE(server.requestsFor(u"21002030232"_s).isEmpty());
}

// Holding skips the supplier and pay type checks that submitting makes. The missing IDs go out as
// empty values, and their keys must be there; hasParam is needed because an absent parameter could
// also read as empty.
TEST_F(PurBillEditorTest, NewBillHeldWithoutSupplierOrPayTypeSendsEmptyIds)
{
    open(new AddPurInStockPage);
    tap(u"purBill.hold"_s);
    EXPECT_EQ(dialogText(), u"是否要挂单？"_s);
    answerDialog(true);
    const LoopbackRequest r = waitFor(u"21002030232"_s);
    EXPECT_EQ(r.param(u"IsCheck"_s), u"false"_s);
    for (const QString& key : {u"billid"_s, u"supplierid"_s, u"payTypeID"_s}) {
        EXPECT_TRUE(r.hasParam(key)) << key.toStdString();
        EXPECT_EQ(r.param(key), QString()) << key.toStdString();
    }
    // The bill names no shop itself; this is the shop of the signed-in user.
    EXPECT_EQ(r.param(u"shopid"_s), u"900101"_s);
    EXPECT_TRUE(r.hasParam(u"BillDate"_s)) << "a new bill is dated now";
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
}

TEST_F(PurBillEditorTest, HeldReturnHeldAgainStaysAReturn)
{
    const JsonMap obj{{u"ISCHECK"_s, false},
                      {u"ISCANCEL"_s, false},
                      {u"SUPPLIERID"_s, u"S1"_s},
                      {u"SUPPLIERCODE"_s, u"GYS1"_s},
                      {u"SUPPLIERNAME"_s, u"华润"_s},
                      {u"SUPPLIERCURRMONEY"_s, 100},
                      {u"BILLDATE"_s, qint64(1700000000000)},
                      {u"FAVORMONEY"_s, 0},
                      {u"PAYMONEY"_s, 10},
                      {u"GOODSLIST"_s, JsonList{JsonMap{{u"GOODSID"_s, 12}, {u"QTY"_s, 3}, {u"PRICE"_s, 10}}}}};
    openListed(false, JsonMap{{u"BILLID"_s, 9}, {u"ISCHECK"_s, false}}, obj);
    tap(u"purBill.hold"_s);
    answerDialog(true);
    const LoopbackRequest r = waitFor(u"21002030242"_s);
    EXPECT_EQ(r.param(u"IsCheck"_s), u"false"_s);
    // The number 9 of the listed row arrives as text and marks the save as a change to that bill;
    // a new bill sends an empty ID.
    EXPECT_EQ(r.param(u"billid"_s), u"9"_s);
    EXPECT_EQ(r.param(u"supplierid"_s), u"S1"_s);
    // The goods travel as one JSON text inside a single parameter. The loaded line has no produce
    // date, so 0 is sent for it.
    EXPECT_EQ(r.param(u"List"_s), u"[{\"GoodsID\":12,\"Qty\":3,\"Price\":10,\"ProduceDate\":0}]"_s);
    EXPECT_TRUE(server.requestsFor(u"21002030232"_s).isEmpty()) << "never filed as a purchase-in bill";
}

TEST_F(PurBillEditorTest, ListedBillShowsLoadedTotalsAndTheExistingBillRule)
{
    // A listed return counts like a purchase-in: 100 - 27 + 10.
    const JsonMap obj{{u"ISCHECK"_s, false},
                      {u"SUPPLIERID"_s, u"S1"_s},
                      {u"SUPPLIERCODE"_s, u"GYS1"_s},
                      {u"SUPPLIERNAME"_s, u"华润"_s},
                      {u"CURRMONEY"_s, 1},
                      {u"SUPPLIERCURRMONEY"_s, 100},
                      {u"FAVORMONEY"_s, 5},
                      {u"OTHERMONEY"_s, 2.0},
                      {u"PAYMONEY"_s, 10},
                      {u"GOODSLIST"_s, JsonList{JsonMap{{u"GOODSID"_s, 12}, {u"QTY"_s, 3}, {u"PRICE"_s, 10}}}}};
    openListed(false, JsonMap{{u"BILLID"_s, 9}}, obj);
    // The total is 30 - 5 + 2 = 27, and 100 - 27 + 10 = 83. Had CURRMONEY been taken as the
    // starting balance, the result would be 1 - 27 + 10 = -16.
    EXPECT_EQ(find<QLabel>(u"purBill.balance"_s)->text(), u"本期结余:¥83.00"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.supplier.balance"_s)->text(), u"上期结余：¥100.00"_s)
        << "a held bill counts from the supplier's balance now";
    EXPECT_EQ(find<AppTextField>(u"purBill.other"_s)->text(), u"2"_s);
    // The bar leaves out favour and other money, so it reads 30 where the bill's total is 27.
    EXPECT_EQ(find<QLabel>(u"purBill.bar.amount"_s)->text(), u"¥30.00"_s) << "the bar shows the goods money";
    EXPECT_EQ(find<QLabel>(u"purBill.date.value"_s)->text(), QString()) << "no BILLDATE, no date";
    tap(u"purBill.hold"_s);
    answerDialog(true);
    // A new bill is dated at saving, but a listed one without a date must not be given one.
    EXPECT_FALSE(waitFor(u"21002030242"_s).hasParam(u"BillDate"_s));
}

TEST_F(PurBillEditorTest, FullPayWritesTheTotalHalfToEvenOnItsSingleValue)
{
    // 0.125 is held exactly and lies halfway, so half to even gives 0.12. The nearest single value
    // to 10.005 lies slightly above it and gives 10.01, whereas the exact decimal would be a tie
    // and give 10.00.
    const std::pair<double, QString> cases[] = {{0.125, u"0.12"_s}, {10.005, u"10.01"_s}};
    for (const auto& [price, expected] : cases) {
        const JsonMap obj{{u"ISCHECK"_s, false},
                          {u"GOODSLIST"_s, JsonList{JsonMap{{u"GOODSID"_s, 12}, {u"QTY"_s, 1}, {u"PRICE"_s, price}}}}};
        openListed(true, JsonMap{{u"BILLID"_s, 3}}, obj);
        tap(u"purBill.fullPay"_s);
        EXPECT_EQ(find<AppTextField>(u"purBill.pay"_s)->text(), expected) << price;
        server.clearRequests();
    }
}

// Line amounts, goods money and balance are exact sums shown to the cent, however large; each
// 32-bit rounding of a sum above 2^17 could move it by one.
TEST_F(PurBillEditorTest, LargeSumsShowToTheCent)
{
    // 3 x 66692.29 = 200076.87, and with 43.2 the sum is 200120.07. At that size neighbouring
    // 32-bit values lie 1/64, about 0.016, apart, which is more than a cent.
    const JsonMap obj{{u"ISCHECK"_s, false},
                      {u"SUPPLIERID"_s, u"S1"_s},
                      {u"SUPPLIERCODE"_s, u"GYS1"_s},
                      {u"SUPPLIERNAME"_s, u"华润"_s},
                      {u"SUPPLIERCURRMONEY"_s, 0},
                      {u"GOODSLIST"_s,
                       JsonList{JsonMap{{u"GOODSID"_s, 12}, {u"QTY"_s, 1}, {u"PRICE"_s, 43.2}},
                                JsonMap{{u"GOODSID"_s, 13}, {u"QTY"_s, 3}, {u"PRICE"_s, 66692.29}}}}};
    openListed(true, JsonMap{{u"BILLID"_s, 5}}, obj);
    EXPECT_EQ(find<QLabel>(u"purBill.row.amount.1"_s)->text(), u"¥200076.87"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.total.money"_s)->text(), u"金额:¥200120.07"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.bar.amount"_s)->text(), u"¥200120.07"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.balance"_s)->text(), u"本期结余:¥-200120.07"_s);
}

TEST_F(PurBillEditorTest, VoidWithoutPermissionAsksNothing)
{
    // The user has to change before the bill opens, because the fixture signs in an administrator.
    signIn(false);
    const JsonMap obj{{u"ISCHECK"_s, true}, {u"GOODSLIST"_s, JsonList()}};
    openListed(true, JsonMap{{u"BILLID"_s, 4}, {u"ISCHECK"_s, true}}, obj);
    EXPECT_EQ(find(u"purBill.hold"_s), nullptr) << "a completed bill offers only void";
    tap(u"purBill.void"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"您无权进行此操作."_s); }, 5000));
    // The permission is checked before the question, so a clerk is never asked to confirm
    // something that is then refused.
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);
    EXPECT_TRUE(server.requestsFor(u"21002030233"_s).isEmpty());
}

// The return's own code and question are used, and the bill's ID is sent as stored, here a text.
// The parameter is spelled BillID, unlike the billid of the save request.
TEST_F(PurBillEditorTest, VoidAsksThenSendsTheBillAndPopsTrue)
{
    const JsonMap obj{{u"ISCHECK"_s, true}, {u"GOODSLIST"_s, JsonList()}};
    openListed(false, JsonMap{{u"BILLID"_s, u"R7"_s}, {u"ISCHECK"_s, true}}, obj);
    EXPECT_FALSE(find<AppTextField>(u"purBill.favor"_s)->lineEdit()->isEnabled()) << "completed bills are read-only";
    tap(u"purBill.void"_s);
    EXPECT_EQ(dialogText(), u"是否要作废退货单？"_s);
    answerDialog(true);
    EXPECT_EQ(waitFor(u"21002030243"_s).param(u"BillID"_s), u"R7"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
}

TEST_F(PurBillEditorTest, ABillThatDidNotLoadCannotBeSaved)
{
    server.on(u"21002030231"_s, [](const LoopbackRequest&) { return LoopbackReply::fail(u"网络繁忙"_s); });
    open(new EditPurInStockPage(PurStockModel(JsonMap{{u"BILLID"_s, 5}})));
    // Waiting for the failure notice makes sure that the load has ended, not that it is merely
    // still running, when the actions are tried.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"网络繁忙"_s); }, 5000));
    // Stands in for the supplier page and answers at once. With a supplier chosen, submit gets
    // past its first check and stops at the pay type.
    PurBillEditor::chooseSupplier = [](QWidget*) -> QCoro::Task<std::optional<SupplierModel>> {
        co_return SupplierModel(JsonMap{{u"ID"_s, u"S1"_s}, {u"NAME"_s, u"华润"_s}, {u"CODE"_s, u"G1"_s}});
    };
    tap(u"purBill.supplier"_s);
    for (const QString& action : {u"purBill.hold"_s, u"purBill.submit"_s}) {
        Hud::dismiss();
        tap(action);
        // Submit stops at the missing pay type before it reaches the check for an unloaded bill.
        // Hold has no such check, so it shows the refusal to save.
        if (action == u"purBill.submit"_s) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"请选择支付账户"_s); }, 5000)) << "checks come first";
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"单据尚未加载，无法保存。"_s); }, 5000));
        EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);
    }
    EXPECT_TRUE(server.requestsFor(u"21002030232"_s).isEmpty());
}

TEST_F(PurBillEditorTest, WhileOneActionRunsEveryActionIsDisabled)
{
    // An answer delayed by 30 seconds keeps the save running for the rest of the test.
    server.on(u"21002030232"_s, [](const LoopbackRequest&) { return LoopbackReply::ok().after(30000); });
    open(new AddPurInStockPage);
    tap(u"purBill.hold"_s);
    answerDialog(true);
    waitFor(u"21002030232"_s);
    EXPECT_FALSE(find<QPushButton>(u"purBill.hold"_s)->isEnabled());
    EXPECT_FALSE(find<QPushButton>(u"purBill.submit"_s)->isEnabled());
    // Leaving meanwhile drops the answer when it comes.
    tap(u"purBill.exit"_s);
    answerDialog(true);
    // The wait of 5 seconds is far shorter than the delayed answer, so the page has to close
    // without waiting for the save to end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
}

TEST_F(PurBillEditorTest, AFailedSaveKeepsEveryEntryAndTheButtons)
{
    server.on(u"21002030232"_s, [](const LoopbackRequest&) { return LoopbackReply::fail(u"库存单据冲突"_s); });
    open(new AddPurInStockPage);
    scan(desktopField(), u"6901"_s);
    // The line appears only after the lookup has been answered, so the test waits for it before
    // going on to the money field and the save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
    QTest::keyClicks(find<AppTextField>(u"purBill.favor"_s)->lineEdit(), u"1.5"_s);
    tap(u"purBill.hold"_s);
    answerDialog(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"库存单据冲突"_s); }, 5000));
    // Actions are disabled while a save runs, so an enabled button shows that the failure ended
    // the running state and that the save can be tried again.
    EXPECT_TRUE(find<QPushButton>(u"purBill.hold"_s)->isEnabled());
    EXPECT_EQ(find<AppTextField>(u"purBill.favor"_s)->text(), u"1.5"_s);
    EXPECT_EQ(editor->lines().size(), 1);
}

// The three money fields keep their amount when a text they cannot take is pasted, say why, and
// the held bill sends the amount still shown.
TEST_F(PurBillEditorTest, HostileNumbersAreRefusedWholeAndTheShownMoneyIsSent)
{
    // The refusal texts are compared literally, so the language has to be fixed before the first
    // page opens.
    LanguageScope zh(S::Kind::Zh);
    const struct
    {
        // Pairs the field on the page with the parameter that carries its amount in the save
        // request.
        QString field, param;
    } fields[] = {{u"purBill.favor"_s, u"favorMoney"_s},
                  {u"purBill.other"_s, u"otherMoney"_s},
                  {u"purBill.pay"_s, u"payMoney"_s}};
    for (const auto& f : fields) {
        for (const HostileNumber& c : hostileNumbers()) {
            SCOPED_TRACE(f.field.toStdString() + ": " + c.name);
            // waitFor() takes the first request with the code, which must be the one from this
            // pass and not from the previous text.
            server.clearRequests();
            open(new AddPurInStockPage);
            // The amount already in the field, which has to survive when the pasted text is
            // refused.
            QTest::keyClicks(find<AppTextField>(f.field)->lineEdit(), u"7"_s);
            pasteInto(find<AppTextField>(f.field), c.text);
            auto* field = find<AppTextField>(f.field);
            const QString message = hostileMessage(NumberRule{9, 2, true}, c);
            // An empty message means that the rule accepts the text, so the pasted text itself
            // must be shown; otherwise the field still shows 7.
            const QString shown = message.isEmpty() ? c.text : u"7"_s;
            EXPECT_EQ(field->text(), shown);
            EXPECT_EQ(shownRefusal(field), message);
            tap(u"purBill.hold"_s);
            answerDialog(true);
            const LoopbackRequest r = waitFor(u"21002030232"_s);
            // Compared as numbers, because the same amount may be written differently in the field
            // and in the request.
            EXPECT_EQ(r.param(f.param).toDouble(), shown.toDouble());
            EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
        }
    }
}

TEST_F(PurBillEditorTest, ExitAlwaysAsksAlsoOnAReadOnlyBillAndOnBack)
{
    const JsonMap obj{{u"ISCANCEL"_s, true}, {u"ISCHECK"_s, true}, {u"GOODSLIST"_s, JsonList()}};
    openListed(true, JsonMap{{u"BILLID"_s, 4}, {u"ISCANCEL"_s, true}, {u"ISCHECK"_s, true}}, obj);
    EXPECT_EQ(find(u"purBill.bar"_s), nullptr) << "a voided bill has no bottom bar";
    // Stands for the back key: it asks the page whether it may be left instead of removing it
    // directly.
    nav->navigator->maybePop();
    NavHarness::settle();
    EXPECT_EQ(dialogText(), u"您是否要退出【采购入库】？单据未保存将会丢失。"_s);
    answerDialog(false);
    EXPECT_FALSE(editorGone()) << "the back key alone does not leave";
    tap(u"purBill.exit"_s);
    EXPECT_EQ(dialogText(), u"您是否要退出【采购入库】？单据未保存将会丢失。"_s);
    answerDialog(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
}

TEST_F(PurBillEditorTest, BarcodesAddRaiseOrAreRefused)
{
    open(new AddPurInStockPage);
    QLineEdit* field = desktopField();
    scan(field, u"6901"_s);
    // The second scan follows without waiting for the first answer, so two lookups for the same
    // goods may be under way. Whichever comes first makes the line, and the other raises it to 2.
    scan(field, u"6901"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kLookup).size() == 2; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !editor->lines().isEmpty() && editor->lines()[0].dbl(u"SALEQTY"_s) == 2; }, 5000));
    EXPECT_EQ(editor->lines().size(), 1) << "the same code twice is one line of 2";
    EXPECT_EQ(server.requestsFor(kLookup)[0].param(u"ShopId"_s), u"900101"_s);

    struct Case
    {
        QString code;
        QString message;
        // Whether the refused code is selected again in the field. An unknown code is, so that the
        // next scan types over it; a service is refused without that.
        bool reselected;
    };
    const Case cases[] = {{u"0000"_s, u"商品档案不存在！"_s, true}, {u"S01"_s, u"服务不能库存管理."_s, false}};
    for (const Case& c : cases) {
        Hud::dismiss();
        scan(field, c.code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(c.message); }, 5000)) << c.code.toStdString();
        NavHarness::settle();
        EXPECT_EQ(field->selectedText() == c.code, c.reselected) << c.code.toStdString();
        EXPECT_EQ(editor->lines().size(), 1);
    }
    // The number of lookups so far is also the index of the next one, which is how the request
    // with the empty code is picked out.
    const int sent = int(server.requestsFor(kLookup).size());
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    const LoopbackRequest empty = waitFor(kLookup, sent);
    EXPECT_TRUE(empty.hasParam(u"Code"_s)) << "an empty code is sent too";
    EXPECT_EQ(empty.param(u"Code"_s), QString());
}

// Uses the narrow window, where the scan panel has a barcode field of its own. The rest of the
// bill is hidden while scanning, and a failed lookup has to select the code in the panel's field.
TEST_F(PurBillEditorTest, ScanModeHidesTheBillAndReselectsInItsOwnField)
{
    open(new AddPurOutStockPage, QSize(500, 860));
    tap(u"purBill.scan"_s);
    ASSERT_TRUE(editor->scanning());
    EXPECT_FALSE(find(u"purBill.document"_s)->isVisible());
    EXPECT_FALSE(find(u"purBill.settlement"_s)->isVisible());
    EXPECT_FALSE(find(u"purBill.bar"_s)->isVisible());
    QLineEdit* field = find<StockPurchaseScanPanel>(u"purScanPanel"_s)->barcodeField()->lineEdit();
    // The notice history outlives a test: count this test's notices only.
    const qsizetype before = Hud::history().count(u"商品档案不存在！"_s);
    scan(field, u"7777"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"商品档案不存在！"_s) > before; }, 5000));
    NavHarness::settle();
    EXPECT_EQ(field->selectedText(), u"7777"_s);
    tap(u"purBill.torch"_s);
    // The test machine has no flash, so the torch button can only answer with this notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"抱歉，该设备没有闪光灯而无法使用手电筒功能！"_s); }, 5000));
    tap(u"purBill.stopScan"_s);
    EXPECT_TRUE(find(u"purBill.document"_s)->isVisible());
}

TEST_F(PurBillEditorTest, TableCellsAndLinePageKeepTotalsInStep)
{
    open(new AddPurInStockPage);
    scan(desktopField(), u"6901"_s);
    scan(desktopField(), u"6902"_s);
    scan(desktopField(), u"6901"_s);
    // Three recorded requests do not mean that three answers were applied, so the wait also looks
    // at the lines: two of them, the first with a quantity of 2.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requestsFor(kLookup).size() == 3 && editor->lines().size() == 2
                && editor->lines()[0].dbl(u"SALEQTY"_s) == 2;
        },
        5000));
    NavHarness::settle();
    // Two of 6901 and one of 6902 at 2.5 each make 3 x 2.5 = 7.50.
    EXPECT_EQ(find<QLabel>(u"purBill.total.money"_s)->text(), u"金额:¥7.50"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.goods.title"_s)->text(), u"商品明细（2）"_s);

    auto* qty = find<PurInlineNumberField>(u"purBill.row.qty.1"_s);
    ASSERT_NE(qty, nullptr);
    QLineEdit* cell = qty->field()->lineEdit();
    cell->setFocus(Qt::OtherFocusReason);
    cell->selectAll();
    QTest::keyClicks(cell, u"4"_s);
    // Neither Return nor a change of focus has happened yet. The new sum is 2 x 2.5 + 4 x 2.5 =
    // 15.00, and the second row's own amount is 10.00.
    EXPECT_EQ(find<QLabel>(u"purBill.total.money"_s)->text(), u"金额:¥15.00"_s) << "each keystroke counts";
    EXPECT_EQ(find<QLabel>(u"purBill.row.amount.1"_s)->text(), u"¥10.00"_s);

    tap(u"purBill.row.delete.0"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
    NavHarness::settle();
    // After the deletion the remaining line moves up to index 0 and its shown number starts again
    // at 1, so names and numbers follow the position and not the goods.
    EXPECT_EQ(find<QLabel>(u"purBill.row.number.0"_s)->text(), u"1"_s);
    EXPECT_EQ(find<QLabel>(u"purBill.goods.title"_s)->text(), u"商品明细（1）"_s);
}

// A price below zero would book a negative cost; the cell refuses it as the goods form does, the
// line keeps its price, and neither hold nor submit saves the bill until the cell is put right.
TEST_F(PurBillEditorTest, ANegativePriceInACellIsRefusedAndTheBillIsNotSaved)
{
    LanguageScope zh(S::Kind::Zh);
    for (const bool isIn : {true, false}) {
        SCOPED_TRACE(isIn ? "purchase-in" : "return");
        const QString code = isIn ? u"21002030232"_s : u"21002030242"_s;
        server.clearRequests();
        Hud::dismiss();
        open(isIn ? static_cast<PurBillEditor*>(new AddPurInStockPage)
                  : static_cast<PurBillEditor*>(new AddPurOutStockPage));
        scan(desktopField(), u"6901"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
        NavHarness::settle();
        auto* price = find<PurInlineNumberField>(u"purBill.row.price.0"_s);
        ASSERT_NE(price, nullptr);
        QLineEdit* cell = price->field()->lineEdit();
        cell->setFocus(Qt::OtherFocusReason);
        cell->selectAll();
        QTest::keyClicks(cell, u"-1.5"_s);
        EXPECT_EQ(shownRefusal(price->field()), u"不能输入负数"_s);
        // Moving the focus away is the moment a cell could write its text into the line, so the
        // price is checked after it.
        desktopField()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(editor->lines()[0].dbl(u"PURPRICE"_s), 2.5) << "leaving the cell does not write 0 or -1.5";
        EXPECT_EQ(find<QLabel>(u"purBill.total.money"_s)->text(), u"金额:¥2.50"_s);

        // The refused text is still in the cell, so hold must name the refusal and stop before its
        // question. The line's own price of 2.5 is not saved in its place.
        tap(u"purBill.hold"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"不能输入负数"_s); }, 5000));
        EXPECT_EQ(find(u"dialogConfirm"_s), nullptr) << "nothing is asked";
        EXPECT_TRUE(server.requestsFor(code).isEmpty());

        // Zero is a price the bill takes (a free sample).
        cell->setFocus(Qt::OtherFocusReason);
        cell->selectAll();
        QTest::keyClicks(cell, u"0"_s);
        // Typing an acceptable price clears the refusal at once, and the hold that was blocked
        // above now goes through to the server.
        EXPECT_EQ(shownRefusal(price->field()), QString());
        tap(u"purBill.hold"_s);
        answerDialog(true);
        waitFor(code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editorGone(); }, 5000));
    }
}

// After a pick by hand the keys go to the picked line's quantity, also when the pick raised a line.
TEST_F(PurBillEditorTest, AManualPickPutsTheKeyboardOnItsQuantity)
{
    // The third pick repeats the goods of the first, so it raises row 0 instead of adding a row.
    QList<GoodsModel> picks{GoodsModel(goodsRecord(u"12"_s, u"6901"_s)), GoodsModel(goodsRecord(u"13"_s, u"6902"_s)),
                            GoodsModel(goodsRecord(u"12"_s, u"6901"_s))};
    // Each call takes the next goods from the local list, which is held by reference; TearDown
    // removes the hook. The list has one entry for each of the three steps.
    PurBillEditor::chooseGoods = [&picks](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
        co_return picks.takeFirst();
    };
    open(new AddPurInStockPage);
    const struct
    {
        int row;
        double before;
    } steps[] = {{0, 1}, {1, 1}, {0, 6}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        tap(u"purBill.manual"_s);
        NavHarness::settle();
        auto* qty = find<PurInlineNumberField>(u"purBill.row.qty."_s + QString::number(step.row));
        ASSERT_NE(qty, nullptr);
        // Nothing in the test sets the focus or selects text, so the editor has to do both after
        // the pick; otherwise the 5 typed next would not land in the cell or would be added to the
        // old digits.
        ASSERT_TRUE(qty->field()->lineEdit()->hasFocus());
        EXPECT_EQ(editor->lines()[step.row].dbl(u"SALEQTY"_s), step.before);
        QTest::keyClicks(qty->field()->lineEdit(), u"5"_s);
        EXPECT_EQ(editor->lines()[step.row].dbl(u"SALEQTY"_s), 5) << "the typed digits replace the quantity";
    }
}

TEST_F(PurBillEditorTest, HundredScansTypedAtFiveMillisecondsPerKeyArriveExactly)
{
    open(new AddPurInStockPage);
    QStringList codes;
    for (int i = 0; i < 10; ++i) {
        // The index is padded to five digits, so i = 3 gives 6900001000003. The codes differ only
        // in the last digit, and a single lost or swapped key would show.
        const QString code = u"69000010%1"_s.arg(i, 5, 10, QChar(u'0'));
        codes << code;
        catalogue.insert(code, goodsRecord(u"G"_s + QString::number(i), code));
    }
    QLineEdit* field = desktopField();
    QStringList sent;
    for (int n = 0; n < 100; ++n) {
        // 7 and 10 share no factor, so the steps run 0, 7, 4, 1 and on through all ten codes
        // before repeating. Each code is sent ten times and never twice in a row.
        const QString code = codes[(n * 7) % 10];
        sent << code;
        field->selectAll();
        // Five milliseconds per key imitates a hand scanner. Lookups are answered while later
        // codes are still being typed, and their handling must not disturb the field.
        QTest::keyClicks(field, code, Qt::NoModifier, 5);
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kLookup).size() == 100; }, 10000));
    QStringList received;
    for (const LoopbackRequest& r : server.requestsFor(kLookup))
        received << r.param(u"Code"_s);
    // The requests may arrive in another order than they were typed, so both lists are sorted and
    // only the set of codes with their counts is compared.
    received.sort();
    sent.sort();
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Lookups that have arrived are not yet lines, so the test waits until the quantities
            // add up to the 100 scans. Ten codes then make ten lines.
            double sum = 0;
            for (const GoodsModel& l : editor->lines())
                sum += l.dbl(u"SALEQTY"_s);
            return sum == 100;
        },
        10000));
    EXPECT_EQ(editor->lines().size(), 10);
}

TEST_F(PurBillEditorTest, Screenshots)
{
    // An unset and an empty variable both skip the test. Otherwise it goes through two styles,
    // three languages, two kinds and two widths, 24 editors in all, with two pictures each.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
        const char* inTitle;
    } languages[] = {{S::Kind::Zh, "zh", "采购入库"},
                     {S::Kind::ZhHant, "zh_hant", "採購入庫"},
                     {S::Kind::En, "en", "Purchase receipt"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        const char* styleTag = style == UiStyle::classic ? "classic" : "modern";
        for (const auto& l : languages) {
            // Style and language are set before the editor is built, and the scopes end with their
            // loop turns.
            LanguageScope language(l.kind);
            for (bool isIn : {true, false}) {
                const char* kindTag = isIn ? "in" : "out";
                for (QSize size : {QSize(500, 900), QSize(1280, 900)}) {
                    open(isIn ? static_cast<PurBillEditor*>(new AddPurInStockPage)
                              : static_cast<PurBillEditor*>(new AddPurOutStockPage),
                         size);
                    // The language table holds only the purchase-in title, so the return's title
                    // is not compared.
                    if (isIn) {
                        EXPECT_EQ(editor->title(), QString::fromUtf8(l.inTitle));
                    }
                    // The desktop barcode field is used only in the wide window. The narrow one is
                    // shown without lines, and its second picture is taken in scan mode.
                    if (size.width() > 1000) {
                        scan(desktopField(), u"6901"_s);
                        scan(desktopField(), u"6902"_s);
                        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 2; }, 5000));
                    }
                    NavHarness::settle();
                    saveShot(nav->window->grab(),
                             u"pur_editor_%1_%2_%3_%4"_s.arg(styleTag, l.tag, kindTag).arg(size.width()));
                    if (size.width() > 1000) {
                        tap(u"purBill.row.edit.0"_s);
                        EXPECT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<PurGoodsEditor*>(); }, 5000));
                        NavHarness::settle();
                        saveShot(nav->window->grab(), u"pur_line_%1_%2_%3"_s.arg(styleTag, l.tag, kindTag));
                        // Closes the line page again before the next editor is opened in a new
                        // window.
                        AppNavigator::pop(nav->window->findChild<PurGoodsEditor*>());
                        NavHarness::settle();
                    } else {
                        tap(u"purBill.scan"_s);
                        saveShot(nav->window->grab(), u"pur_editor_scan_%1_%2_%3"_s.arg(styleTag, l.tag, kindTag));
                    }
                }
            }
        }
    }
}

} // namespace
