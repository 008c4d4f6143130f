// The stock-count bill editor against the loopback server: what a hold, a completion and a void
// check, ask and send; the barcode lookups; the layouts by width and scan mode; one save at a
// time, the exit question and answers that come after the page closed.

#include "features/stock/stock_check_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/net/api.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "support/await_task.h"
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

using namespace Qt::StringLiterals;

namespace {

const QString kLookup = StockRequests::kBarcodeLookupCode;
const QString kSave = StockRequests::kCheckBillSaveCode;
const QString kLoad = StockRequests::kCheckBillLoadCode;
const QString kVoid = StockRequests::kCheckBillVoidCode;

// Builds a goods record as the lookup and the chooser hand it over. Tests rely on its book stock
// of 10, which a new line starts from; mode 1 makes a goods that the editor refuses to count.
JsonMap goodsRecord(const QString& id, const QString& code, int mode = 0)
{
    return JsonMap{{u"ID"_s, id},       {u"CODE"_s, code},     {u"NAME"_s, u"商品"_s + code}, {u"GOODSMODE"_s, mode},
                   {u"STOCKQTY"_s, 10}, {u"COSTPRICE"_s, 2.5}, {u"UNITNAME"_s, u"瓶"_s}};
}

// Opens the editor in a real window and answers its requests from the loopback server. Lookups are
// served from the catalogue, saves and voids succeed by default, and a test overrides a handler or
// a chooser hook where it needs another outcome.
class StockCheckBillTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        // Shortens the messages to a hundredth of their time so that tests need not sit through
        // them.
        Hud::setDurationScale(0.01);
        // The catalogue is read when a request arrives, so a test may add goods after this point.
        // A code it does not hold gets an empty obj, which the editor takes as unknown goods.
        server.on(kLookup, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, catalogue.value(r.param(u"Code"_s), JsonMap())}});
        });
        server.on(kSave, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(kVoid, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        catalogue.insert(u"6901"_s, goodsRecord(u"105"_s, u"6901"_s));
        catalogue.insert(u"6902"_s, goodsRecord(u"233"_s, u"6902"_s));
        // Mode 1 is the kind of goods that LookupsAddRaiseOrExplain expects to be refused.
        catalogue.insert(u"S01"_s, goodsRecord(u"90"_s, u"S01"_s, 1));
    }
    void TearDown() override
    {
        // The three hooks are static and outlive the test. Some capture a test's local variables
        // by reference, so they must be cleared before another test can reach them.
        StockCheckBillView::chooseGoods = nullptr;
        StockCheckBillView::chooseUncounted = nullptr;
        StockCheckBillView::editLine = nullptr;
        Hud::setDurationScale(1);
        UiText::setScale(1);
        // The window and its pages go before the base class tears down what they talk to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Starts a fresh session. It may also be called while an editor is open, to change what the
    // user is allowed to do.
    void signIn(bool admin)
    {
        Session::instance().clear();
        JsonMap login{{u"UserID"_s, u"u-7"_s},    {u"UserName"_s, u"店长"_s},       {u"CompanyID"_s, u"9001"_s},
                      {u"ShopID"_s, u"900101"_s}, {u"ShopName"_s, u"演示便利店"_s}, {u"TradeType"_s, u"2"_s},
                      {u"IsAdmin"_s, admin}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        if (!admin) {
            // A clerk who keeps the stock checks but may not void them.
            server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
                // Just the stock check module is granted. The void permission is absent, and so
                // the editor must refuse that action.
                const JsonMap granted{{u"MODULECODE"_s, PermissionCodes::kStockCheck}, {u"ISPURVIEW"_s, qint64(1)}};
                return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{granted}}});
            });
            awaitTask(Purview::instance().load());
        }
    }
    // Shows the page in a new window above a root page and lets it settle. The window has to be
    // active because the tests type into its fields by keyboard focus.
    StockCheckBillView* open(StockCheckBillView* page, QSize size = QSize(1000, 860))
    {
        // Assigning a new harness discards the previous one, so a test can open several editors in
        // turn.
        nav = std::make_unique<NavHarness>(size);
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"StockCheckPage"_s);
        editor = page;
        // The push's task is kept so that a test can read what the page closed with after the page
        // itself has gone.
        pushed.emplace(AppNavigator::push(page));
        NavHarness::settle();
        return page;
    }
    // Opens an existing bill: row is what the list knows about it, and obj is what the load
    // answers. Returns once the load has been taken in, so it does not suit a load that is meant
    // to fail; such tests call open directly.
    StockCheckBillView* openListed(const JsonMap& row, const JsonMap& obj, QSize size = QSize(1000, 860))
    {
        // obj is captured by value, since the handler stays registered after this method returns.
        server.on(kLoad, [obj](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}}); });
        open(new EditStockCheckPage(StockCheckModel(row)), size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->isLoaded(); }, 5000));
        NavHarness::settle();
        return editor;
    }
    // Searches the whole window by object name and gives nullptr when there is no match, so the
    // tests also use it to check that a part of the layout is absent.
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // click() does nothing on a disabled button. A missing button fails the test but ends just
    // this method, and the caller carries on.
    void tap(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        NavHarness::settle();
    }
    // Waits for the question's confirm button before reading its message, because the dialog may
    // open some time after the tap.
    QString dialogText() const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"dialogConfirm"_s) != nullptr; }, 5000));
        auto* l = find<QLabel>(u"dialogMessage"_s);
        return l ? l->text() : QString();
    }
    void answerDialog(bool yes)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"dialogConfirm"_s) != nullptr; }, 5000));
        tap(yes ? u"dialogConfirm"_s : u"dialogCancel"_s);
    }
    // Waits until more than index requests have arrived under the code and returns the one at that
    // position, counting from 0. On a timeout it returns an empty request, so the caller's checks
    // fail without indexing past the end.
    LoopbackRequest waitFor(const QString& code, int index = 0)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(code).size() > index; }, 5000))
            << code.toStdString();
        const auto all = server.requestsFor(code);
        return all.size() > index ? all[index] : LoopbackRequest();
    }
    // A click on the left (edit) or right (delete) half of a table row's action cell.
    void tapTableAction(int row, bool remove)
    {
        auto* table = find<QTableWidget>(u"stock_check_table"_s);
        ASSERT_NE(table, nullptr);
        // Column 7 holds both actions in one cell, so they are told apart by position: 16 pixels
        // left of the centre edits, 16 pixels right of it deletes.
        const QRect cell = table->visualRect(table->model()->index(row, 7));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          QPoint(remove ? cell.center().x() + 16 : cell.center().x() - 16, cell.center().y()));
        NavHarness::settle();
    }
    // Looks through the history rather than at what is on screen, so a message that has already
    // faded still counts.
    bool hudSaid(const QString& text) const { return Hud::history().contains(text); }
    // The wide layout has its own barcode field; otherwise the scan panel's field is used. Gives
    // nullptr when neither is shown.
    QLineEdit* barcodeField() const
    {
        auto* f = find<AppTextField>(u"stock_check_desktop_barcode"_s);
        if (!f)
            f = find<AppTextField>(u"stock_scan_barcode"_s);
        return f ? f->lineEdit() : nullptr;
    }
    // Types a code as a hand scanner would, ending with Return. The earlier text is selected first
    // so that the new code replaces it and is not appended to it.
    void scan(const QString& code)
    {
        QLineEdit* field = barcodeField();
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The keys of a request that the editor writes, in the order they were sent.
    static QStringList billKeys(const LoopbackRequest& r)
    {
        // Parameters outside this list are dropped, which lets a test compare the remaining keys
        // exactly. The mixed upper and lower case is how the keys are sent.
        static const QStringList known{u"IsCheck"_s, u"billid"_s,    u"shopid"_s, u"OldQty"_s, u"NewQty"_s,
                                       u"DiffQty"_s, u"DiffMoney"_s, u"remark"_s, u"List"_s,   u"BillDate"_s};
        QStringList out;
        for (const QString& k : r.paramNames())
            if (known.contains(k))
                out << k;
        return out;
    }

    // Owns the window, and open() replaces it.
    std::unique_ptr<NavHarness> nav;
    // Becomes null by itself when the page is deleted. Waiting for isNull() is how the tests learn
    // that the page has closed.
    QPointer<StockCheckBillView> editor;
    // What the editor's page closed with: the list beneath reloads on true.
    std::optional<QCoro::Task<PageResultValue>> pushed;
    // Goods by barcode, as the lookup handler serves them.
    QHash<QString, JsonMap> catalogue;
};

// A held bill with one line: book 10, counted 12, difference 2. PRODUCEDATE is null on purpose, to
// show that null entries are dropped on loading. Tests that need a variant change a deep copy.
const JsonMap kHeldBill{{u"ISCHECK"_s, false},
                        {u"ISCANCEL"_s, false},
                        {u"BILLDATE"_s, qint64(1709424000000)},
                        {u"REMARK"_s, u"月底盘点"_s},
                        {u"GOODSLIST"_s,
                         JsonList{JsonMap{{u"GOODSID"_s, 105},
                                          {u"GOODSCODE"_s, u"6901"_s},
                                          {u"GOODSNAME"_s, u"可乐"_s},
                                          {u"OLDQTY"_s, 10},
                                          {u"NEWQTY"_s, 12},
                                          {u"OLDCOSTPRICE"_s, 2.5},
                                          {u"NEWCOSTPRICE"_s, 3},
                                          {u"DIFFQTY"_s, 2},
                                          {u"PRODUCEDATE"_s, Json()}}}}};

} // namespace

// Completing an empty bill is refused before any question is asked, while holding the same bill is
// allowed and sends zero totals with an empty list.
TEST_F(StockCheckBillTest, NewBillCompletesOnlyWithLinesButHoldsEmpty)
{
    open(new AddStockCheckPage);
    tap(u"stock_check_complete"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"请选择要盘点的商品"_s); }, 5000));
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr) << "nothing is asked";
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());

    tap(u"stock_check_hold"_s);
    EXPECT_EQ(dialogText(), u"是否要挂单？"_s);
    answerDialog(true);
    const LoopbackRequest r = waitFor(kSave);
    // Compares the whole set of keys, so one that is added, lost or renamed fails here. Capitals
    // sort before small letters, which puts billid after OldQty.
    EXPECT_EQ(billKeys(r),
              (QStringList{u"BillDate"_s, u"DiffMoney"_s, u"DiffQty"_s, u"IsCheck"_s, u"List"_s, u"NewQty"_s,
                           u"OldQty"_s, u"billid"_s, u"remark"_s, u"shopid"_s}))
        << "every key of a new bill's hold (the form is signed in key order)";
    EXPECT_EQ(r.param(u"IsCheck"_s), u"false"_s);
    EXPECT_EQ(r.param(u"billid"_s), QString()) << "a new bill sends an empty id";
    EXPECT_EQ(r.param(u"shopid"_s), u"900101"_s);
    EXPECT_EQ(r.param(u"List"_s), u"[]"_s);
    // Empty totals are sent as a plain "0", without decimals.
    for (const QString& key : {u"OldQty"_s, u"NewQty"_s, u"DiffQty"_s, u"DiffMoney"_s})
        EXPECT_EQ(r.param(key), u"0"_s) << key.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000)) << "a held bill closes the page";
    // The task is moved out of the optional because waiting consumes it, so this can be done once
    // per opened page.
    EXPECT_EQ(QCoro::waitFor(std::move(*pushed)), QVariant(true)) << "and has the list reload";
}

// The same held bill is saved both ways. Holding sends OldQty and NewQty, completing omits them,
// and DiffQty goes along in both cases.
TEST_F(StockCheckBillTest, HeldBillCompletedLeavesBookFiguresToTheServerHeldAgainSendsThem)
{
    struct Case
    {
        QString action;
        QString question;
        bool sendsBook;
    };
    const Case cases[] = {{u"stock_check_complete"_s, u"是否要盘点？"_s, false},
                          {u"stock_check_hold"_s, u"是否要挂单？"_s, true}};
    for (const Case& c : cases) {
        // waitFor returns the first request under the code, so the previous case's save has to be
        // cleared away first.
        server.clearRequests();
        openListed(JsonMap{{u"BILLID"_s, 41}, {u"ISCHECK"_s, false}}, kHeldBill);
        ASSERT_EQ(editor->lines().size(), 1);
        EXPECT_EQ(find<QLabel>(u"stock_check_bill_date_text"_s)->text(), u"2024-03-03"_s);
        EXPECT_EQ(find<AppTextField>(u"stock_bill_remark"_s)->text(), u"月底盘点"_s);
        EXPECT_FALSE(editor->lines().first().values().contains(u"PRODUCEDATE"_s)) << "null entries are left out";
        tap(c.action);
        EXPECT_EQ(dialogText(), c.question);
        answerDialog(true);
        const LoopbackRequest r = waitFor(kSave);
        // The id came from the list as the number 41.
        EXPECT_EQ(r.param(u"billid"_s), u"41"_s) << "the id as text";
        EXPECT_EQ(r.hasParam(u"OldQty"_s), c.sendsBook) << c.action.toStdString();
        EXPECT_EQ(r.hasParam(u"NewQty"_s), c.sendsBook) << c.action.toStdString();
        // 12 counted less 10 on the books.
        EXPECT_EQ(r.param(u"DiffQty"_s), u"2"_s);
        EXPECT_EQ(r.param(u"remark"_s), u"月底盘点"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
    }
}

// The totals shown and sent are exact sums, also where a 32-bit running sum loses cents (above
// 2^17) or whole units (320,000,000 - 36 read as 319,999,968).
TEST_F(StockCheckBillTest, LargeTotalsAreShownAndSentExactly)
{
    const auto row = [](int id, double oldQty, double newQty, double cost) {
        return JsonMap{{u"GOODSID"_s, id},          {u"GOODSCODE"_s, QString::number(id)},
                       {u"GOODSNAME"_s, u"商品"_s}, {u"OLDQTY"_s, oldQty},
                       {u"NEWQTY"_s, newQty},       {u"OLDCOSTPRICE"_s, 0},
                       {u"NEWCOSTPRICE"_s, cost}};
    };
    // The money is 43.2 + 200076.67 = 200119.87. The count is 1 + 1 + 320000000 = 320000002, and
    // less the book's 36 the difference is 319999966.
    const JsonMap bill{
        {u"ISCHECK"_s, false},
        {u"ISCANCEL"_s, false},
        {u"GOODSLIST"_s, JsonList{row(1, 0, 1, 43.2), row(2, 0, 1, 200076.67), row(3, 36, 320000000, 0)}}};
    openListed(JsonMap{{u"BILLID"_s, 42}, {u"ISCHECK"_s, false}}, bill);
    ASSERT_EQ(editor->lines().size(), 3);
    EXPECT_EQ(find<QLabel>(u"stock_check_totals_money"_s)->text(), u"盘点成本金额:¥200119.87"_s);
    // The card shows quantities with two decimals, while the request below sends the same total
    // without them.
    EXPECT_EQ(find<QLabel>(u"stock_check_totals_qty"_s)->text(), u"盘点数量:320000002.00"_s);
    tap(u"stock_check_hold"_s);
    answerDialog(true);
    const LoopbackRequest r = waitFor(kSave);
    EXPECT_EQ(r.param(u"NewQty"_s), u"320000002"_s);
    EXPECT_EQ(r.param(u"DiffQty"_s), u"319999966"_s);
    // The old cost prices are all 0, so the difference in money equals the whole counted amount.
    EXPECT_EQ(r.param(u"DiffMoney"_s), u"200119.87"_s);
}

TEST_F(StockCheckBillTest, BillWithoutDateShowsNoneAndSendsNone)
{
    // A deep copy keeps the removal below from reaching kHeldBill, which other tests share.
    JsonMap obj = kHeldBill.deepCopy();
    obj.remove(u"BILLDATE"_s);
    openListed(JsonMap{{u"BILLID"_s, 7}}, obj);
    EXPECT_EQ(find<QLabel>(u"stock_check_bill_date_text"_s)->text(), QString());
    tap(u"stock_check_hold"_s);
    answerDialog(true);
    // The key must be left out altogether, not sent with an empty value.
    EXPECT_FALSE(waitFor(kSave).hasParam(u"BillDate"_s));
}

// Covers an unknown code, a goods that cannot be counted, a first scan and a repeated one. It also
// checks whether the code is selected again afterwards, so that the next scan would replace it.
TEST_F(StockCheckBillTest, LookupsAddRaiseOrExplain)
{
    open(new AddStockCheckPage);
    struct Case
    {
        QString code;
        QString message; // empty: the goods is added
        bool reselected;
    };
    const Case cases[] = {{u"0000"_s, u"商品档案不存在！"_s, true},
                          {u"S01"_s, u"服务不能库存管理."_s, false},
                          {u"6901"_s, QString(), true}};
    for (const Case& c : cases) {
        // The number of lookups so far is the position of the one about to be sent, which lets
        // waitFor skip the earlier ones.
        const qsizetype before = server.requestsFor(kLookup).size();
        // Earlier tests may have shown the same message: wait for it to be shown anew.
        const QStringList shown = Hud::history();
        scan(c.code);
        const LoopbackRequest r = waitFor(kLookup, int(before));
        EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
        EXPECT_EQ(r.param(u"Code"_s), c.code);
        if (c.message.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
        else
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return Hud::history() != shown && Hud::history().last() == c.message; }, 5000))
                << c.code.toStdString();
        NavHarness::settle();
        QLineEdit* field = barcodeField();
        // The field's text is deselected before each check so only the editor can select it again.
        EXPECT_EQ(field->selectedText() == c.code, c.reselected) << c.code.toStdString();
        field->deselect();
    }
    scan(u"6901"_s);
    // The first scan made a line with the book stock of 10, and scanning the code again makes it
    // 11.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().first().dbl(u"NEWQTY"_s) == 11; }, 5000))
        << "the same code raises the line by one";
    EXPECT_EQ(editor->lines().size(), 1);
    // count is the number of lines, not of pieces, so the second scan leaves it at 1.
    EXPECT_EQ(editor->totals().count, 1);
}

// Scans two codes in turn without waiting for answers. No keystroke may be lost or run into the
// next code, and no answer may be dropped.
TEST_F(StockCheckBillTest, HundredScansTypedQuicklyReachTheServerExactly)
{
    open(new AddStockCheckPage);
    QStringList sent;
    for (int i = 0; i < 100; ++i) {
        // Even turns scan 6902 and odd turns 6901, fifty of each.
        const QString code = i % 2 ? u"6901"_s : u"6902"_s;
        sent << code;
        scan(code);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kLookup).size() == 100; }, 10000));
    QStringList codes;
    for (const LoopbackRequest& r : server.requestsFor(kLookup))
        codes << r.param(u"Code"_s);
    // Both lists are sorted because the order in which the requests arrive is not part of the
    // check.
    std::sort(codes.begin(), codes.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(codes, sent);
    // Each new line starts at its book 10; each further scan adds one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->totals().newQty == 20 + 98; }, 10000))
        << editor->totals().newQty.toString().toStdString();
}

// Adds one goods at three widths and checks which parts are shown, then enters scan mode, where
// the expected parts are the same at each width.
TEST_F(StockCheckBillTest, LayoutsFollowWidthAndScanMode)
{
    struct Case
    {
        QSize size;
        bool desktopField, table, totalsCard;
        int barHeight; // 0: no bar
        bool barSummary;
    };
    // At 1000 the totals have their own card and the bar is 96 high. At 700 and 500 the bar
    // carries the summary as well and grows to 144.
    const Case cases[] = {{QSize(1000, 860), true, true, true, 96, false},
                          {QSize(700, 860), false, false, false, 144, true},
                          {QSize(500, 860), false, false, false, 144, true}};
    catalogue.insert(u"6901"_s, goodsRecord(u"105"_s, u"6901"_s));
    for (const Case& c : cases) {
        open(new AddStockCheckPage, c.size);
        // Stands in for the goods chooser and answers at once, so the manual button adds a line
        // without opening a dialog.
        StockCheckBillView::chooseGoods = [](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
            co_return GoodsModel(goodsRecord(u"105"_s, u"6901"_s));
        };
        tap(u"stock_check_manual"_s);
        // The line is added after the chooser's task has finished, so it is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
        NavHarness::settle();
        const int w = c.size.width();
        EXPECT_EQ(find(u"stock_check_desktop_barcode"_s) != nullptr, c.desktopField) << w;
        EXPECT_EQ(find(u"stock_check_table"_s) != nullptr, c.table) << w;
        EXPECT_EQ(find(u"stock_swipe_row"_s) != nullptr, !c.table) << w;
        EXPECT_EQ(find(u"stock_check_totals"_s) != nullptr, c.totalsCard) << w;
        ASSERT_NE(find(u"stock_check_bar"_s), nullptr) << w;
        EXPECT_EQ(find(u"stock_check_bar"_s)->height(), c.barHeight) << w;
        EXPECT_EQ(find(u"stock_check_bar_summary"_s) != nullptr, c.barSummary) << w;
        if (c.barSummary) {
            EXPECT_EQ(find<QLabel>(u"stock_check_bar_count"_s)->text(), u"合计：1个品种"_s);
        }

        tap(u"stock_check_scan"_s);
        // Scan mode begins asynchronously; the layout is checked after the switch has happened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isScanning(); }, 5000));
        NavHarness::settle();
        EXPECT_EQ(find(u"stock_check_bar"_s), nullptr) << "scan mode has no bottom bar at " << w;
        EXPECT_NE(find(u"stock_scan_panel"_s), nullptr);
        EXPECT_NE(find(u"stock_header_stop"_s), nullptr);
        EXPECT_NE(find(u"stock_check_totals"_s), nullptr);
        EXPECT_EQ(find(u"stock_check_document"_s), nullptr);
        EXPECT_NE(find(u"stock_check_uncounted_action"_s), nullptr);
        // The picture is a by-product: the test passes whether or not one was saved.
        if (saveShot(nav->window->grab(), u"stock_check_scan_%1"_s.arg(w)))
            SUCCEED();
    }
}

TEST_F(StockCheckBillTest, LargeTextMovesTheSummaryToTheCardAndStacksTheButtons)
{
    // The scale is set before the page is opened, so the layout is built for it from the start.
    // TearDown puts it back to 1.
    UiText::setScale(1.5);
    open(new AddStockCheckPage, QSize(700, 1000));
    EXPECT_NE(find(u"stock_check_totals"_s), nullptr);
    EXPECT_EQ(find(u"stock_check_bar_summary"_s), nullptr);
    // At this width the bar is 144 high with normal text. Here it is 192, for two buttons one
    // above the other, and the summary has left it.
    EXPECT_EQ(find(u"stock_check_bar"_s)->height(), 192);
    auto* hold = find(u"stock_check_hold"_s);
    auto* complete = find(u"stock_check_complete"_s);
    EXPECT_LT(hold->geometry().bottom(), complete->geometry().top()) << "stacked";
}

// Needs no open page, since countText is static. English has a singular for 1 and uses the plural
// for 0, while both Chinese forms keep one wording.
TEST_F(StockCheckBillTest, CountTextSpeaksEachLanguage)
{
    struct Case
    {
        S::Kind kind;
        qint64 count;
        QString text;
    };
    const Case cases[] = {{S::Kind::Zh, 3, u"合计：3个品种"_s},
                          {S::Kind::ZhHant, 3, u"合計：3個品種"_s},
                          {S::Kind::En, 1, u"Total: 1 product type"_s},
                          {S::Kind::En, 0, u"Total: 0 product types"_s}};
    for (const Case& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(StockCheckBillView::countText(c.count), c.text);
    }
}

// A completed bill keeps its date and remark on show but disabled, loses the ways to add goods,
// and offers the void. A voided one has no bottom bar at all.
TEST_F(StockCheckBillTest, CompletedAndVoidedBillsAreReadOnlyWithTheirOwnActions)
{
    openListed(JsonMap{{u"BILLID"_s, 5}, {u"ISCHECK"_s, true}},
               JsonMap{{u"ISCHECK"_s, true}, {u"GOODSLIST"_s, kHeldBill.value(u"GOODSLIST"_s)}});
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(find(u"stock_check_hold"_s), nullptr);
    EXPECT_NE(find(u"stock_check_void"_s), nullptr);
    EXPECT_EQ(find(u"stock_check_desktop_barcode"_s), nullptr);
    EXPECT_EQ(find(u"stock_check_manual"_s), nullptr);
    EXPECT_FALSE(find(u"stock_check_bill_date"_s)->isEnabled());
    EXPECT_FALSE(find<AppTextField>(u"stock_bill_remark"_s)->editor()->isEnabled());

    openListed(JsonMap{{u"BILLID"_s, 6}, {u"ISCHECK"_s, true}, {u"ISCANCEL"_s, true}},
               JsonMap{{u"ISCHECK"_s, true}, {u"ISCANCEL"_s, true}});
    EXPECT_EQ(find(u"stock_check_bar"_s), nullptr) << "a voided bill has no actions";
}

// The permission is checked before the question, so a clerk without it sees a message and no
// dialog.
TEST_F(StockCheckBillTest, VoidNeedsPermissionThenAsksSendsAndClosesWithTrue)
{
    signIn(false);
    const JsonMap completed{{u"ISCHECK"_s, true}};
    openListed(JsonMap{{u"BILLID"_s, u"C9"_s}, {u"ISCHECK"_s, true}}, completed);
    tap(u"stock_check_void"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"您无权进行此操作."_s); }, 5000));
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);

    // The page stays open while the session changes. The second tap succeeds because the
    // permission is looked up at the time of the tap, not when the page was built.
    signIn(true);
    tap(u"stock_check_void"_s);
    EXPECT_EQ(dialogText(), u"是否要作废盘点单？"_s);
    answerDialog(true);
    EXPECT_EQ(waitFor(kVoid).param(u"BillID"_s), u"C9"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
}

// Pressing complete repeatedly must give one question and one save, and that save must hold the
// lines as they stood at the press.
TEST_F(StockCheckBillTest, TwentyPressesSendOneSaveWithWhatWasOnScreen)
{
    // The delay of 300 ms keeps the save under way for a while, so a second one would have time to
    // show up.
    server.on(kSave, [](const LoopbackRequest&) { return LoopbackReply::ok().after(300); });
    open(new AddStockCheckPage);
    StockCheckBillView::chooseGoods = [](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
        co_return GoodsModel(goodsRecord(u"105"_s, u"6901"_s));
    };
    tap(u"stock_check_manual"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
    auto* complete = find<QAbstractButton>(u"stock_check_complete"_s);
    // Clicks directly and not through tap(), which would let the page settle between presses.
    for (int i = 0; i < 20; ++i)
        complete->click();
    NavHarness::settle();
    // The snapshot is taken before the question: a line added meanwhile is not sent.
    scan(u"6902"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 2; }, 5000));
    EXPECT_EQ(nav->window->findChildren<QWidget*>(u"dialogConfirm"_s).size(), 1) << "one question for all presses";
    answerDialog(true);
    const LoopbackRequest r = waitFor(kSave);
    // 233 is the id of the goods with code 6902, which was scanned after the question had been
    // raised.
    EXPECT_FALSE(r.param(u"List"_s).contains(u"233"_s)) << r.param(u"List"_s).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
    // Counted after the page has closed, when a further save would have been recorded.
    EXPECT_EQ(server.requestsFor(kSave).size(), 1);
}

TEST_F(StockCheckBillTest, OnlyABillThatCanChangeAsksBeforeLeavingAndLateAnswersAreDropped)
{
    // The load fails, but only after the page has gone: its message must not be shown.
    server.on(kLoad, [](const LoopbackRequest&) { return LoopbackReply::fail(u"盘点单迟到的失败"_s).after(300); });
    // At 900 ms this answer comes well after the load's failure at 300 ms, so awaiting it gives a
    // late message every chance to appear.
    server.on(u"ping"_s, [](const LoopbackRequest&) { return LoopbackReply::ok().after(900); });
    // Opened directly and not through openListed, which would wait for a load that is not going to
    // succeed.
    open(new EditStockCheckPage(StockCheckModel(JsonMap{{u"BILLID"_s, 3}, {u"ISCHECK"_s, true}})));
    tap(u"stock_check_exit"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000)) << "a completed bill has nothing to lose";
    EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);
    // The load may not have reached the server yet when the page closes, so at this point either
    // none or one is accepted. After the ping there must be exactly one.
    ASSERT_LT(server.requestsFor(kLoad).size(), 2);
    // An answer held longer than the load's: by its return the load's failure has come and gone.
    awaitTask(Api::call(u"ping"_s, JsonMap()));
    EXPECT_EQ(server.requestsFor(kLoad).size(), 1);
    EXPECT_FALSE(hudSaid(u"盘点单迟到的失败"_s));

    // A new bill still being written asks, by its exit button and by the back key.
    open(new AddStockCheckPage);
    tap(u"stock_check_exit"_s);
    EXPECT_EQ(dialogText(), u"您是否要退出【库存盘点】？单据未保存将会丢失。"_s);
    answerDialog(false);
    EXPECT_FALSE(editor.isNull()) << "declining stays";
    // Popping through the navigator takes the back key's path, which must raise the same question
    // as the exit button and not close the page at once.
    AppNavigator::pop(editor.data());
    NavHarness::settle();
    EXPECT_EQ(dialogText(), u"您是否要退出【库存盘点】？单据未保存将会丢失。"_s) << "the back key asks too";
    answerDialog(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
}

// Saving a bill whose lines did not arrive would overwrite it with an empty one, so both actions
// must answer with a message and send nothing.
TEST_F(StockCheckBillTest, AFailedLoadRefusesToSave)
{
    server.on(kLoad, [](const LoopbackRequest&) { return LoopbackReply::fail(u"网络繁忙"_s); });
    open(new EditStockCheckPage(StockCheckModel(JsonMap{{u"BILLID"_s, 3}})));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"网络繁忙"_s); }, 5000));
    for (const QString& action : {u"stock_check_hold"_s, u"stock_check_complete"_s}) {
        // Takes down the message still showing before the next action gives its own.
        Hud::dismiss();
        tap(action);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hudSaid(u"单据尚未加载，无法保存。"_s); }, 5000));
        EXPECT_EQ(find(u"dialogConfirm"_s), nullptr);
    }
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());
}

// Follows a line through its whole life in the bill: chosen by hand, joined by an uncounted goods,
// edited and finally deleted.
TEST_F(StockCheckBillTest, UncountedAndEditedLinesReachTheBill)
{
    open(new AddStockCheckPage);
    QString askedIds;
    StockCheckBillView::chooseGoods = [](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
        co_return GoodsModel(goodsRecord(u"105"_s, u"6901"_s));
    };
    tap(u"stock_check_manual"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
    // The hook receives the ids of the goods already in the bill, quoted for the request, so that
    // they can be left out of the choice.
    StockCheckBillView::chooseUncounted = [&](QWidget*, QString ids) -> QCoro::Task<std::optional<QList<GoodsModel>>> {
        askedIds = ids;
        JsonMap g = goodsRecord(u"233"_s, u"6902"_s);
        // The chosen goods brings its own count of 12.5, which must be kept and not replaced by
        // the book stock of 10.
        g.insert(u"NEWQTY"_s, 12.5);
        co_return QList<GoodsModel>{GoodsModel(g)};
    };
    tap(u"stock_check_uncounted"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 2; }, 5000));
    EXPECT_EQ(askedIds, u"'105'"_s);
    EXPECT_EQ(editor->lines().at(1).dbl(u"NEWQTY"_s), 12.5);

    // Returns a copy with two figures changed, one key missing and the name altered, to show which
    // of these the bill takes over: the figures are stored, the missing cost price turns null and
    // the name is ignored.
    StockCheckBillView::editLine = [](QWidget*, GoodsModel line) -> QCoro::Task<std::optional<GoodsModel>> {
        JsonMap copy = line.values().deepCopy();
        copy.insert(u"NEWQTY"_s, 4);
        copy.insert(u"DIFFQTY"_s, -6);
        copy.remove(u"NEWCOSTPRICE"_s);
        copy.insert(u"NAME"_s, u"改名"_s);
        co_return GoodsModel(copy);
    };
    tapTableAction(0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().first().dbl(u"NEWQTY"_s) == 4; }, 5000));
    const GoodsModel first = editor->lines().first();
    EXPECT_TRUE(first.values().contains(u"NEWCOSTPRICE"_s) && first.raw(u"NEWCOSTPRICE"_s).isNull())
        << "a key the editor left out becomes null";
    EXPECT_EQ(first.str(u"NAME"_s), u"商品6901"_s) << "other keys are not touched";
    // The edited 4 and the uncounted 12.5.
    EXPECT_EQ(editor->totals().newQty.toDouble(), 16.5);

    // Deleting the first row moves the uncounted goods up, so the line left over is 233.
    tapTableAction(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().size() == 1; }, 5000));
    EXPECT_EQ(editor->lines().first().str(u"ID"_s), u"233"_s);
}

// Takes pictures of the held bill in both styles, three languages and three widths, 18 in all. It
// checks nothing about how they look.
TEST_F(StockCheckBillTest, Screens)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const std::pair<UiStyle, QString> looks[] = {{UiStyle::classic, u"classic"_s}, {UiStyle::modern, u"modern"_s}};
    const std::pair<S::Kind, QString> languages[] = {
        {S::Kind::Zh, u"zh"_s}, {S::Kind::ZhHant, u"hant"_s}, {S::Kind::En, u"en"_s}};
    for (const auto& [style, styleName] : looks)
        for (const auto& [kind, languageName] : languages)
            for (int width : {500, 700, 1280}) {
                // The scopes sit inside the innermost loop, so style and language are in force
                // before the page is built and are put back before the next combination.
                LookScope look(style);
                LanguageScope language(kind);
                openListed(JsonMap{{u"BILLID"_s, 41}}, kHeldBill, QSize(width, 900));
                saveShot(nav->window->grab(), u"stock_check_%1_%2_%3"_s.arg(styleName, languageName).arg(width));
            }
}
