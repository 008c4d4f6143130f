// The transfer bill editor against the loopback server: the completion checks in order, holding
// without shops, what a save sends, the barcode lookups, a change of source shop, a listed bill
// that failed to load, scan mode, and the lines as a table or as cards by width.

#include "features/stock/stock_transfer_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <list>

using namespace Qt::StringLiterals;

namespace {

// Drives the transfer bill editor in a test window while a loopback server answers its requests. A
// test opens a page, queues a source shop, types barcodes and reads the result from the editor's
// lines and totals, the HUD history or the requests the server recorded. The fixture changes
// process-wide state (the session, the HUD speed and the static shop chooser), so its set-up and
// tear-down have to stay paired. Three plain tests skip the window and call the completion checks
// and the save request builder directly.
const QString kLookup = StockRequests::kBarcodeLookupCode;
const QString kSave = StockRequests::kTransferBillSaveCode;

// The name is built from the id, so a label check can expect 门店900101 after shop 900101 is chosen.
ShopModel shop(const QString& id)
{
    return ShopModel(JsonMap{{u"ID"_s, id}, {u"CODE"_s, id}, {u"NAME"_s, u"门店"_s + id}});
}

GoodsModel line(const QString& id)
{
    return GoodsModel(JsonMap{{u"ID"_s, id}, {u"SALEQTY"_s, 1}, {u"COSTPRICE"_s, 2}});
}

// Holds the window, the current editor and the canned answers for one test. The server handlers
// and the shop chooser capture this object, so what a test puts into catalogue or shops takes
// effect on the next lookup or choice.
class StockTransferBillViewTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The session is a singleton, so whatever an earlier test left in it is cleared before
        // this login.
        Session::instance().clear();
        JsonMap login{{u"UserID"_s, u"u-7"_s},
                      {u"CompanyID"_s, u"9001"_s},
                      {u"ShopID"_s, u"900101"_s},
                      {u"TradeType"_s, u"2"_s},
                      {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // Shortens HUD messages to a hundredth of their time. The scale is static, so TearDown
        // sets it back to 1 for the tests that follow.
        Hud::setDurationScale(0.01);
        // The catalogue is read when a request arrives, not when the handler is set. A code it
        // does not hold is still answered with ok but with an empty obj, which is how the editor
        // learns that the goods do not exist.
        server.on(kLookup, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, catalogue.value(r.param(u"Code"_s), JsonMap())}});
        });
        server.on(kSave, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"T1"_s}}); });
        catalogue.insert(u"6901"_s,
                         JsonMap{{u"ID"_s, u"12"_s},
                                 {u"CODE"_s, u"6901"_s},
                                 {u"NAME"_s, u"可乐"_s},
                                 {u"GOODSMODE"_s, 0},
                                 {u"COSTPRICE"_s, 2.5},
                                 {u"UNITNAME"_s, u"瓶"_s}});
        // GOODSMODE 1 makes this entry a service, which the editor refuses to put on a stock bill;
        // the goods above have 0.
        catalogue.insert(
            u"S01"_s,
            JsonMap{{u"ID"_s, u"90"_s}, {u"CODE"_s, u"S01"_s}, {u"NAME"_s, u"洗剪吹"_s}, {u"GOODSMODE"_s, 1}});
        // Replaces the shop picker, so no picker page opens. The next shop in the queue is the
        // choice, and an empty queue returns nothing, as if no shop had been picked.
        StockTransferBillView::chooseShop = [this](QWidget*) -> QCoro::Task<std::optional<ShopModel>> {
            if (shops.isEmpty())
                co_return std::nullopt;
            co_return shops.takeFirst();
        };
    }
    void TearDown() override
    {
        // The window goes first, so its pages are destroyed while the chooser and the server they
        // may still use are in place.
        nav.reset();
        StockTransferBillView::chooseShop = saved;
        Hud::setDurationScale(1);
        LoopbackTest::TearDown();
    }
    // Shows the page above a root page in a new window and makes it the current editor. The new
    // harness is built before the assignment destroys the old one, so loops that want the old
    // window gone first reset nav themselves.
    StockTransferBillView* open(StockTransferBillView* page, QSize size = QSize(1280, 860))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"StockTransferPage"_s);
        editor = page;
        // The task finishes with the value the page closes with. It is kept so that a test can
        // wait for that value later, after the editor itself is gone.
        pushed.push_back(AppNavigator::push(page));
        NavHarness::settle();
        return page;
    }
    // Looks a widget up by object name in the current window and returns null if there is none of
    // that name and type. It needs an open window, because nav is used unchecked.
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // A failed ASSERT in a helper leaves the helper alone and the calling test runs on, so the
    // name in the message is what identifies the missing button.
    void tap(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        NavHarness::settle();
    }
    void answerDialog(bool yes)
    {
        // The dialog may appear a few event rounds after the tap that caused it, so this waits for
        // it instead of looking once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"dialogConfirm"_s) != nullptr; }, 5000));
        tap(yes ? u"dialogConfirm"_s : u"dialogCancel"_s);
    }
    // Fills the queue with one shop and taps the button, which takes it. If lines exist and the
    // shop differs, the editor then asks a question that the caller has to answer with
    // answerDialog.
    void chooseOut(const QString& id)
    {
        shops = {shop(id)};
        tap(u"stockTransfer.outShop"_s);
    }
    // Types into the toolbar's barcode field as a scanner would, ending with Return. It comes back
    // before the lookup is answered, so callers wait for the line or the message.
    void scan(const QString& code)
    {
        QLineEdit* field = find<AppTextField>(u"stock_scan_barcode"_s)->lineEdit();
        field->setFocus(Qt::OtherFocusReason);
        // The field can still hold the last barcode; selecting it makes the new code replace it
        // instead of being appended.
        field->selectAll();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Searches the history and not the message on screen, which may be gone already at the
    // shortened duration.
    bool hudSaid(const QString& text) const { return Hud::history().contains(text); }

    std::unique_ptr<NavHarness> nav;
    // Turns null when the page is deleted, which is how the tests see that the editor has closed.
    QPointer<StockTransferBillView> editor;
    // What the editor's page closed with: the list beneath reloads on true.
    std::list<QCoro::Task<PageResultValue>> pushed;
    // Goods by barcode, as the lookup handler returns them.
    QHash<QString, JsonMap> catalogue;
    QList<ShopModel> shops;
    // Taken when the fixture is constructed, before SetUp replaces the chooser. Saving it any
    // later would keep the lambda that captures this fixture, and restoring that would leave a
    // dangling pointer behind.
    decltype(StockTransferBillView::chooseShop) saved = StockTransferBillView::chooseShop;
};

} // namespace

TEST(StockTransferChecks, CompletionChecksSourceDestinationDifferenceAndLinesInOrder)
{
    LanguageScope zh(S::Kind::Zh);
    const StockBillGoods::Lines none;
    const StockBillGoods::Lines some{line(u"12"_s)};
    // Several rows break more than one rule, to show which message wins. With nothing filled in
    // the source shop is reported, and with the same shop twice and no lines the shops are
    // reported before the lines.
    const struct
    {
        std::optional<ShopModel> out, in;
        StockBillGoods::Lines lines;
        // Empty when the bill can be completed.
        std::optional<QString> problem;
    } cases[] = {
        {std::nullopt, std::nullopt, none, u"请选择调出门店"_s},
        {std::nullopt, shop(u"2"_s), some, u"请选择调出门店"_s},
        {shop(u"1"_s), std::nullopt, some, u"请选择调入门店"_s},
        {shop(u"1"_s), shop(u"1"_s), none, u"调入调出不能是同个门店"_s},
        {shop(u"1"_s), shop(u"2"_s), none, u"请选择要调拨的商品"_s},
        {shop(u"1"_s), shop(u"2"_s), some, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockTransferBillView::completeProblem(c.out, c.in, c.lines), c.problem)
            << (c.problem ? c.problem->toStdString() : "none");
}

TEST(StockTransferChecks, SameShopNeedsTwoIdsEqualAsText)
{
    // The numeric id 1 equals the text "1", because ids are compared as text. Two shops that both
    // lack an id are not the same shop, and neither is a missing one.
    const struct
    {
        std::optional<ShopModel> a, b;
        bool same;
    } cases[] = {{shop(u"1"_s), shop(u"1"_s), true},
                 {ShopModel(JsonMap{{u"ID"_s, 1}}), shop(u"1"_s), true},
                 {shop(u"1"_s), shop(u"2"_s), false},
                 {ShopModel(JsonMap()), ShopModel(JsonMap()), false},
                 {std::nullopt, shop(u"1"_s), false}};
    for (const auto& c : cases)
        EXPECT_EQ(StockTransferBillView::sameShop(c.a, c.b), c.same);
}

TEST(StockTransferRequests, TheSaveSendsItsKeysInOrder)
{
    StockRequests::TransferSaveInput in;
    in.complete = true;
    in.existing = true;
    in.billId = Json(qint64(77));
    in.inShopId = u"900102"_s;
    in.outShopId = u"900101"_s;
    in.remark = u"补货"_s;
    in.lines = {line(u"12"_s)};
    in.billDate = QDateTime::fromMSecsSinceEpoch(1700000000000);
    const JsonMap p = StockRequests::transferSaveParams(in);
    // The expected list is not alphabetical, so this also shows that the map keeps its keys in the
    // order they were added.
    EXPECT_EQ(
        p.keys(),
        QStringList({u"IsCheck"_s, u"billid"_s, u"InShopID"_s, u"OutShopID"_s, u"remark"_s, u"List"_s, u"BillDate"_s}));
    // The flag travels as the text "true", not as a JSON boolean.
    EXPECT_EQ(p.value(u"IsCheck"_s), Json(u"true"_s));
    EXPECT_EQ(p.value(u"billid"_s), Json(u"77"_s)) << "the bill id as text";
    EXPECT_EQ(p.value(u"BillDate"_s), Json(qint64(1700000000000)));
    // The lines go out as one string of encoded JSON, so the check looks for a fragment inside
    // that string.
    EXPECT_TRUE(p.value(u"List"_s).stringValue().contains(u"\"GoodsID\":\"12\""_s))
        << p.value(u"List"_s).stringValue().toStdString();

    // billId still holds 77 here, so it is the existing flag that decides whether the id is sent.
    in.existing = false;
    in.complete = false;
    const JsonMap fresh = StockRequests::transferSaveParams(in);
    EXPECT_EQ(fresh.value(u"billid"_s), Json(QString())) << "a new bill sends an empty id";
    // An existing row with no id leaves the key out altogether, unlike a new bill, which sends the
    // key with an empty value.
    in.existing = true;
    in.billId = Json();
    EXPECT_FALSE(StockRequests::transferSaveParams(in).contains(u"billid"_s)) << "a row without BILLID sends none";
}

TEST_F(StockTransferBillViewTest, TheSameBarcodeThreeTimesGivesOneLineOfThree)
{
    open(new AddStockTransferPage);
    chooseOut(u"900101"_s);
    // Each round waits for its own request and then for the quantity to reach i before the next
    // scan. A repeated code therefore has to raise SALEQTY on the first line, and a second line
    // would show up in the size check below.
    for (int i = 1; i <= 3; ++i) {
        scan(u"6901"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kLookup).size() == i; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !editor->lines().isEmpty() && editor->lines().first().dbl(u"SALEQTY"_s) == i; }, 5000));
    }
    EXPECT_EQ(editor->lines().size(), 1);
    EXPECT_EQ(editor->totals().qty, 3);
    EXPECT_EQ(server.requestsFor(kLookup).last().param(u"ShopId"_s), u"900101"_s) << "looked up in the source shop";
}

TEST_F(StockTransferBillViewTest, UnknownCodesAndServicesAddNothing)
{
    open(new AddStockTransferPage);
    chooseOut(u"900101"_s);
    const struct
    {
        QString code;
        QString message;
    } cases[] = {{u"0000"_s, u"商品档案不存在！"_s}, {u"S01"_s, u"服务不能库存管理."_s}};
    for (const auto& c : cases) {
        // The count has to rise above what it was before the scan, so an earlier copy of the same
        // message cannot satisfy the wait.
        const qsizetype before = Hud::history().count(c.message);
        scan(c.code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(c.message) > before; }, 5000))
            << c.code.toStdString();
        EXPECT_TRUE(editor->lines().isEmpty());
    }
}

TEST_F(StockTransferBillViewTest, ABillWithoutShopsIsHeldButNotCompleted)
{
    open(new AddStockTransferPage);
    // The primary action completes the bill and runs the completion checks, so without shops it
    // ends in a message and no request.
    tap(u"AdaptiveActions.primary"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"请选择调出门店"_s); }, 5000));
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());

    // The secondary action holds the bill. It skips the shop checks but asks for confirmation
    // first.
    tap(u"AdaptiveActions.secondary"_s);
    answerDialog(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(kSave).isEmpty(); }, 5000));
    const LoopbackRequest sent = server.requestsFor(kSave).first();
    // An empty value compares equal to a default QString, so the value checks below could not tell
    // an empty parameter from an absent one. This loop proves that the keys were sent.
    for (const QString& key :
         {u"IsCheck"_s, u"billid"_s, u"InShopID"_s, u"OutShopID"_s, u"remark"_s, u"List"_s, u"BillDate"_s})
        EXPECT_TRUE(sent.hasParam(key)) << key.toStdString();
    // IsCheck false marks the bill as held; the missing shops go out as empty texts and the
    // missing lines as an empty JSON array.
    EXPECT_EQ(sent.param(u"IsCheck"_s), u"false"_s);
    EXPECT_EQ(sent.param(u"InShopID"_s), QString());
    EXPECT_EQ(sent.param(u"OutShopID"_s), QString());
    EXPECT_EQ(sent.param(u"List"_s), u"[]"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000)) << "a held bill closes the editor";
    // A task cannot be copied, so it is moved out of the list to be awaited.
    EXPECT_EQ(QCoro::waitFor(std::move(pushed.back())), QVariant(true)) << "and has the list reload";
}

TEST_F(StockTransferBillViewTest, OnlyABillThatCanChangeAsksBeforeLeaving)
{
    server.on(StockRequests::kTransferBillLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            JsonMap{{u"obj"_s, JsonMap{{u"ISCHECK"_s, true}, {u"ISCANCEL"_s, false}, {u"GOODSLIST"_s, JsonList{}}}}});
    });
    const struct
    {
        const char* name;
        // A factory, so that a row's page is created when its turn comes and not while the table
        // is built.
        std::function<StockTransferBillView*()> page;
        bool asks;
    } cases[] = {
        {"completed",
         [] {
             return new EditStockTransferPage(
                 StockTransferModel(JsonMap{{u"BILLID"_s, u"T4"_s}, {u"ISCHECK"_s, true}}));
         },
         false},
        {"voided",
         [] {
             return new EditStockTransferPage(
                 StockTransferModel(JsonMap{{u"BILLID"_s, u"T5"_s}, {u"ISCHECK"_s, true}, {u"ISCANCEL"_s, true}}));
         },
         false},
        {"new", [] { return new AddStockTransferPage; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.page());
        AppNavigator::pop(editor.data());
        NavHarness::settle();
        // The two outcomes exclude each other: either the question is shown and the page is still
        // there, or the page is gone and nothing was asked.
        EXPECT_EQ(find(u"dialogConfirm"_s) != nullptr, c.asks);
        EXPECT_EQ(editor.isNull(), !c.asks);
    }
}

// The line amounts and the totals are exact sums shown to the cent, also above 2^17 where a
// 32-bit running sum moves them.
TEST_F(StockTransferBillViewTest, LargeAmountsShowToTheCent)
{
    server.on(StockRequests::kTransferBillLoadCode, [](const LoopbackRequest&) {
        // The second line is 3 x 66692.29 = 200076.87, and with 1 x 43.20 the total is 200120.07.
        // At this size 32-bit values lie 1/64 = 0.015625 apart, which is too coarse to hold every
        // cent.
        const JsonList goods{
            JsonMap{{u"GOODSID"_s, 12}, {u"GOODSNAME"_s, u"可乐"_s}, {u"QTY"_s, 1}, {u"PRICE"_s, 43.2}},
            JsonMap{{u"GOODSID"_s, 13}, {u"GOODSNAME"_s, u"雪碧"_s}, {u"QTY"_s, 3}, {u"PRICE"_s, 66692.29}}};
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"ISCHECK"_s, false}, {u"GOODSLIST"_s, goods}}}});
    });
    open(new EditStockTransferPage(StockTransferModel(JsonMap{{u"BILLID"_s, u"T7"_s}})));
    // The load is asynchronous, and the table can be checked only once the lines have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->loaded(); }, 5000));
    NavHarness::settle();
    auto* table = find<QTableWidget>(u"stockTransfer.table"_s);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    // Row 1 is the second line and column 5 its amount.
    EXPECT_EQ(table->item(1, 5)->text(), u"¥200076.87"_s);
    EXPECT_EQ(find<QLabel>(u"stockTransfer.qty"_s)->text(), u"数量:4.00"_s);
    EXPECT_EQ(find<QLabel>(u"stockTransfer.money"_s)->text(), u"金额:¥200120.07"_s);
}

TEST_F(StockTransferBillViewTest, ChangingTheSourceShopAsksBeforeDroppingTheLines)
{
    open(new AddStockTransferPage);
    chooseOut(u"900101"_s);
    scan(u"6901"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));

    // The same shop again keeps the lines without a question.
    chooseOut(u"900101"_s);
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);
    EXPECT_EQ(editor->lines().size(), 1);

    // A different shop puts the lines in question, because their goods were looked up in the old
    // source shop. Declining has to leave both the lines and the shop as they were.
    chooseOut(u"900102"_s);
    answerDialog(false);
    EXPECT_EQ(editor->lines().size(), 1) << "declining keeps the lines";
    EXPECT_EQ(find<QLabel>(u"stockTransfer.outShop.value"_s)->text(), u"门店900101"_s) << "and the shop";

    // The declined choice already took its shop from the queue, so the shop is queued and chosen
    // again.
    chooseOut(u"900102"_s);
    answerDialog(true);
    EXPECT_TRUE(editor->lines().isEmpty());
    EXPECT_EQ(find<QLabel>(u"stockTransfer.outShop.value"_s)->text(), u"门店900102"_s);
    EXPECT_EQ(editor->totals().count, 0);
}

TEST_F(StockTransferBillViewTest, ABillThatFailedToLoadIsNotSaved)
{
    server.on(StockRequests::kTransferBillLoadCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"网络繁忙"_s); });
    open(new EditStockTransferPage(StockTransferModel(JsonMap{{u"BILLID"_s, u"T9"_s}})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"网络繁忙"_s); }, 5000));
    // A failed load leaves loaded() false, and the save depends on that flag. The editor holds
    // none of the stored bill's lines at this point, so it has to refuse before a request goes
    // out.
    EXPECT_FALSE(editor->loaded());
    tap(u"AdaptiveActions.primary"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"单据尚未加载，无法保存。"_s); }, 5000));
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());
}

TEST_F(StockTransferBillViewTest, ScanModeUsesThePanelAndHidesTheBill)
{
    open(new AddStockTransferPage, QSize(1000, 860));
    chooseOut(u"900101"_s);
    tap(u"stock_transfer_scan_product"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<StockScanPanel>(u"stock_scan_panel"_s) != nullptr; }, 5000));
    NavHarness::settle();
    auto* panel = find<StockScanPanel>(u"stock_scan_panel"_s);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NE(find(u"stock_header_stop"_s), nullptr);
    // These widgets stay in the tree and are merely hidden while scanning, so find still returns
    // them and isVisible carries the answer.
    for (const QString& hidden :
         {u"stockTransfer.bottom"_s, u"stockTransfer.document"_s, u"stock_transfer_add_product"_s})
        EXPECT_FALSE(find(hidden)->isVisible()) << hidden.toStdString() << " is shown while scanning";

    // The panel has a barcode field of its own; scan() would type into the toolbar's field
    // instead.
    QLineEdit* field = panel->barcodeField()->lineEdit();
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, u"6901"_s);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000)) << "a panel scan adds a line";
    EXPECT_EQ(server.requestsFor(kLookup).last().param(u"ShopId"_s), u"900101"_s);

    QWidget* stop = find(u"stock_header_stop"_s);
    ASSERT_NE(stop, nullptr);
    // The named widget may be a wrapper around the real control. A button inside it is clicked if
    // there is one, otherwise the mouse click goes to its first child, or to the widget itself if
    // it has no children.
    if (auto* button = stop->findChild<QAbstractButton*>())
        button->click();
    else
        QTest::mouseClick(stop->findChildren<QWidget*>().value(0, stop), Qt::LeftButton);
    // Unlike the bill's widgets, the panel is removed on stop and not hidden, so the wait is for
    // find to return null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"stock_scan_panel"_s) == nullptr; }, 5000));
    NavHarness::settle();
    EXPECT_TRUE(find(u"stockTransfer.bottom"_s)->isVisible());
    EXPECT_TRUE(find(u"stockTransfer.document"_s)->isVisible());
    EXPECT_EQ(find<AppTextField>(u"stock_scan_barcode"_s)->text(), u"6901"_s)
        << "the toolbar field and the panel share one barcode";
}

TEST_F(StockTransferBillViewTest, WideWindowsListTheLinesInATable)
{
    // A loaded line with a fractional quantity and a production date.
    const QDateTime produced(QDate(2026, 3, 5), QTime(10, 0));
    server.on(StockRequests::kTransferBillLoadCode, [&](const LoopbackRequest&) {
        const JsonMap goods{{u"GOODSID"_s, u"12"_s},
                            {u"GOODSCODE"_s, u"6901"_s},
                            {u"GOODSNAME"_s, u"可乐"_s},
                            {u"PRICE"_s, 2},
                            {u"QTY"_s, 2.5},
                            {u"PRODUCEDATE"_s, produced.toMSecsSinceEpoch()}};
        return LoopbackReply::ok(JsonMap{
            {u"obj"_s, JsonMap{{u"ISCHECK"_s, false}, {u"ISCANCEL"_s, false}, {u"GOODSLIST"_s, JsonList{goods}}}}});
    });
    // The switch between table and cards lies somewhere between these two widths. Each round also
    // resizes to the other width, so both directions are covered.
    const struct
    {
        int width;
        bool table;
    } cases[] = {{1000, true}, {700, false}};
    for (const auto& c : cases) {
        open(new EditStockTransferPage(StockTransferModel(JsonMap{{u"BILLID"_s, u"T3"_s}})), QSize(c.width, 860));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000)) << c.width;
        NavHarness::settle();
        auto* table = find<QTableWidget>(u"stockTransfer.table"_s);
        EXPECT_EQ(table != nullptr, c.table) << c.width;
        // The card's name ends with the goods id, here 12 from the loaded line.
        EXPECT_EQ(find(u"stockTransfer.line.12"_s) != nullptr, !c.table) << "cards below the table width, " << c.width;
        if (QWidget* card = find(u"stockTransfer.line.12"_s)) {
            // The card stacks its lines at this width; each gets the height it needs.
            const auto cutOff = [card] {
                // Collects the names of visible row_ widgets that are lower than their content
                // needs, so a failure message can list them.
                QStringList cut;
                for (QWidget* text : card->findChildren<QWidget*>()) {
                    // The height of wrapped text depends on the width it was given, so it is asked
                    // for at the current width; other widgets use their size hint.
                    const int needed =
                        text->hasHeightForWidth() ? text->heightForWidth(text->width()) : text->sizeHint().height();
                    if (text->objectName().startsWith(u"row_"_s) && text->isVisible() && text->height() < needed)
                        cut << text->objectName();
                }
                return cut;
            };
            // Wrapped rows may need more than one layout pass to reach their final height, so this
            // polls until nothing is cut off.
            EXPECT_TRUE(QTest::qWaitFor([&] { return cutOff().isEmpty(); }, 5000))
                << "cut off: " << cutOff().join(u", "_s).toStdString();
        }
        if (table) {
            // The quantity 2.5 shows as x2, with no unit because the loaded line carries none. The
            // amount still uses the full quantity: 2.5 x 2 = 5.00.
            const QStringList expected{
                u"1"_s, u"可乐"_s, u"6901"_s, u"x2"_s, u"进货价:¥2.00"_s, u"¥5.00"_s, u"生产日期:2026-03-05"_s};
            ASSERT_EQ(table->rowCount(), 1);
            ASSERT_EQ(table->columnCount(), 8) << "the actions column while editing";
            // The seven expected texts fill columns 0 to 6; the eighth column holds the actions
            // and is not compared.
            for (int col = 0; col < expected.size(); ++col)
                EXPECT_EQ(table->item(0, col)->text(), expected.at(col)) << "column " << col;
            EXPECT_DOUBLE_EQ(editor->totals().qty.toDouble(), 2.5)
                << "the table shows the whole part, the totals keep the fraction";
            EXPECT_GT(table->width(), 800)
                << "the body takes the wide window's limit, not the one it had before its window";
        }

        // Crossing the table width swaps the lines' layout without losing them.
        nav->window->resize(c.table ? 700 : 1000, 860);
        NavHarness::settle();
        EXPECT_EQ(find(u"stockTransfer.table"_s) != nullptr, !c.table) << "after resizing from " << c.width;
        EXPECT_EQ(find(u"stockTransfer.line.12"_s) != nullptr, c.table) << "after resizing from " << c.width;
        // Destroys this window before the next round creates its page and harness.
        nav.reset();
    }
}

TEST_F(StockTransferBillViewTest, TheTableRemoveButtonDropsItsLine)
{
    open(new AddStockTransferPage, QSize(1000, 860));
    chooseOut(u"900101"_s);
    // The same code twice gives one line of two. The replies may arrive after the loop, so the
    // wait that follows looks for the final quantity and not for a single line.
    for (const QString& code : {u"6901"_s, u"6901"_s}) {
        scan(code);
        NavHarness::settle();
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !editor->lines().isEmpty() && editor->lines().first().dbl(u"SALEQTY"_s) == 2; }, 5000));
    NavHarness::settle();
    auto* table = find<QTableWidget>(u"stockTransfer.table"_s);
    ASSERT_NE(table, nullptr);
    // The unit comes from the catalogue entry. A line scanned into a new bill labels its cost 成本价,
    // where the loaded bill in the test above shows 进货价.
    EXPECT_EQ(table->item(0, 3)->text(), u"x2瓶"_s);
    EXPECT_EQ(table->item(0, 4)->text(), u"成本价:¥2.50"_s);
    tap(u"stockTransfer.table.remove.12"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().isEmpty(); }, 5000));
    NavHarness::settle();
    // With its last line gone the table is removed from the tree and the empty notice takes its
    // place.
    EXPECT_EQ(find(u"stockTransfer.table"_s), nullptr);
    EXPECT_NE(find(u"stockTransfer.empty"_s), nullptr);
    EXPECT_EQ(editor->totals().count, 0);
}

TEST_F(StockTransferBillViewTest, Screenshots)
{
    // Skipped unless the variable is set, as a run opens 18 windows (two styles, three languages,
    // three widths) and saves two pictures from each.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // The style and the language apply for the length of their scopes, so they are set before
        // the window is built.
        LookScope look(style);
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            for (int width : {500, 700, 1280}) {
                open(new AddStockTransferPage, QSize(width, 900));
                chooseOut(u"900101"_s);
                scan(u"6901"_s);
                ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
                NavHarness::settle();
                saveShot(
                    nav->window->grab(),
                    u"stock_transfer_editor_%1_%2_%3"_s.arg(style == UiStyle::classic ? "classic" : "modern", l.tag)
                        .arg(width));
                // The second picture shows the same bill in scan mode, after the panel has
                // appeared and the layout has settled.
                tap(u"stock_transfer_scan_product"_s);
                ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"stock_scan_panel"_s) != nullptr; }, 5000));
                NavHarness::settle();
                saveShot(nav->window->grab(),
                         u"stock_transfer_scan_%1_%2_%3"_s.arg(style == UiStyle::classic ? "classic" : "modern", l.tag)
                             .arg(width));
                // The window is destroyed while its style and language are still in force.
                nav.reset();
            }
        }
    }
}
