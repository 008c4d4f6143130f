// The supplier list, the add and detail pages and the picker against the loopback server.

#include "features/stock/stock_bottom_label.h"
#include "features/stock/suppliers/choose_supplier_page.h"
#include "features/stock/suppliers/supplier_edit_pages.h"
#include "features/stock/suppliers/supplier_form.h"
#include "features/stock/suppliers/supplier_page.h"

#include "core/report/report_row_shell.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "features/stock/suppliers/supplier_test_support.h"
#include "features/vip/vip_form_typing.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace supplier_test;

namespace {

// Upper limit in milliseconds for a wait. qWaitFor returns as soon as its condition holds, so only
// a failing wait takes this long.
constexpr int kBound = 5000;
const QString kList = StockRequests::kSupplierListCode;
const QString kSave = StockRequests::kSupplierSaveCode;
const QString kDelete = StockRequests::kSupplierDeleteCode;

// Gives each test a scripted server with three suppliers and a navigation window. A test calls
// start() before it pushes a page. Tests that need to look at the state while a request is still
// open declare a HeldSender first and answer the call themselves.
class SupplierPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // S2 is the stopped supplier; the picker test relies on that and on its place as the
        // second row.
        rows = {Json(supplierRow(1, u"S1"_s, u"甲供应商"_s)), Json(supplierRow(2, u"S2"_s, u"乙供应商"_s, true)),
                Json(supplierRow(3, u"S3"_s, u"丙供应商"_s))};
        // The handler reads rows when a request arrives, not when it is registered, so a test can
        // change them after SetUp. The total of 3 has to match the number of rows.
        server.on(kList, [this](const LoopbackRequest&) { return LoopbackReply::ok(envelope(rows, 1, 1, 3)); });
        server.on(kSave, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(kDelete, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        // The pages go before the loopback side is torn down, so no page outlives the server it
        // talks to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    void start(QSize size = QSize(900, 760))
    {
        // make_unique runs before the assignment releases the old harness. Without this reset two
        // harnesses would exist at once during a restart.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        // This name is what stays in names() once every pushed page has closed, and the navigation
        // checks count it as one entry.
        nav->setRoot(u"StockPage"_s);
    }
    // Keeps the last visible match in findChildren order, so a later page wins over an earlier one
    // of the same type. Visibility is judged relative to the window, not to the screen. Returns
    // null when nothing matches.
    template <typename P> P* top() const
    {
        P* found = nullptr;
        for (P* p : nav->window->findChildren<P*>())
            if (p->isVisibleTo(nav->window.get()))
                found = p;
        return found;
    }
    // Returns the first visible match, or null; tests also use the null to show that a dialog did
    // not open.
    QWidget* named(const QString& name) const
    {
        for (QWidget* w : nav->window->findChildren<QWidget*>(name))
            if (w->isVisibleTo(nav->window.get()))
                return w;
        return nullptr;
    }
    // Replaces the content of a single-line field, because typing overwrites the selection. An
    // editor without a line edit gets no selection, so there the text is added to what it already
    // holds.
    static void type(AppTextField* field, const QString& text)
    {
        field->editor()->setFocus();
        if (auto* line = field->lineEdit())
            line->selectAll();
        typeInto(field->editor(), text);
    }
    // With an empty history the index is -1, and value() then gives an empty string instead of
    // asserting as at() would.
    static QString lastHud() { return Hud::history().value(Hud::history().size() - 1); }
    // Waits for at least n requests in total, counted since the start of the test and not since
    // the last wait. Once it succeeds, at(n - 1) is valid.
    bool waitRequests(const QString& code, int n)
    {
        return QTest::qWaitFor([&] { return server.requestsFor(code).size() >= n; }, kBound);
    }

    JsonList rows;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(SupplierPagesTest, TheListAsksPageByPageAndAClearedSearchListsEverything)
{
    start();
    AppNavigator::push(new SupplierPage);
    ASSERT_TRUE(waitRequests(kList, 1));
    const LoopbackRequest first = server.requestsFor(kList).at(0);
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(first.param(u"ActionType"_s), u"1"_s);
    EXPECT_EQ(first.param(u"FilterStr"_s), u""_s);

    auto* search = top<LegacySearchBar>();
    ASSERT_NE(search, nullptr);
    search->field()->setFocus();
    typeInto(search->field(), u"甲"_s);
    // Return submits the search; the next request to arrive must carry the typed filter.
    QTest::keyClick(search->field(), Qt::Key_Return);
    ASSERT_TRUE(waitRequests(kList, 2));
    EXPECT_EQ(server.requestsFor(kList).at(1).param(u"FilterStr"_s), u"甲"_s);
    // The clear button alone must trigger the reload, with no Return after it, and start again at
    // page 1.
    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitRequests(kList, 3));
    EXPECT_EQ(server.requestsFor(kList).at(2).param(u"FilterStr"_s), u""_s) << "the unfiltered list again";
    EXPECT_EQ(server.requestsFor(kList).at(2).param(u"PN"_s), u"1"_s);
}

TEST_F(SupplierPagesTest, TheSummaryIsEmptyUntilTheFirstAnswerThenCountsThePages)
{
    // Must exist before the page is pushed, so that the page's first request is held and the state
    // before any answer can be seen.
    HeldSender held;
    start();
    AppNavigator::push(new SupplierPage);
    NavHarness::settle();
    auto* bottom = top<StockOtherBottomLabel>();
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(held.calls.size(), 1u);
    EXPECT_EQ(bottom->displayText(), u""_s);
    // The bar keeps its full height while it has no text, so the list above does not shift when
    // the answer arrives.
    EXPECT_EQ(bottom->height(), 48);
    held.answer(0, envelope(rows, 1, 1, 3));
    // Looked up again so that the check does not depend on the same label surviving the answer.
    bottom = top<StockOtherBottomLabel>();
    EXPECT_EQ(bottom->displayText(), u"记录数:3条 页大小:20 1/1页 "_s);
    EXPECT_EQ(nav->window->findChildren<StockOtherSupplierCard*>().size(), 3);
}

TEST_F(SupplierPagesTest, SavingANewSupplierSendsTheFormAsTypedAndCloses)
{
    start();
    // The task finishes when the page closes, which is how the end of this test sees that the save
    // closed it.
    auto task = AppNavigator::pushAdaptive(new AddSupplierPage, PresentKind::dialog);
    NavHarness::settle();
    auto* page = top<AddSupplierPage>();
    ASSERT_NE(page, nullptr);
    type(page->formView()->codeField(), u"  A1  "_s);
    type(page->formView()->nameField(), u"新供应商"_s);
    auto* money = page->findChild<AppTextField*>(u"supplier-first-money"_s);
    ASSERT_NE(money, nullptr);
    type(money, u"12abc"_s);
    page->findChild<FormSwitchRow*>(u"supplier-is-stop"_s)->switchView()->click();
    // Button 0 is save on this page. On the detail page button 0 is delete and button 1 is save.
    QTest::mouseClick(page->bar()->button(0), Qt::LeftButton);
    ASSERT_TRUE(waitRequests(kSave, 1));
    const LoopbackRequest r = server.requestsFor(kSave).at(0);
    // The wire sorts the keys for signing; their order is held in the payload's own test.
    for (const QString& key :
         {u"Id"_s, u"Code"_s, u"Name"_s, u"Linker"_s, u"Linkerphoneno"_s, u"Remark"_s, u"Address"_s, u"Tel"_s, u"Fax"_s,
          u"Phoneno"_s, u"Email"_s, u"Qq"_s, u"Weixin"_s, u"IsStop"_s, u"FirstMoney"_s})
        EXPECT_TRUE(r.hasParam(key)) << key.toStdString();
    // An empty id marks a new record; the key itself must still be sent.
    EXPECT_EQ(r.param(u"Id"_s), u""_s);
    EXPECT_EQ(r.param(u"Code"_s), u"  A1  "_s) << "blanks are sent as typed";
    EXPECT_EQ(r.param(u"IsStop"_s), u"true"_s);
    // The payload holds the real number 12, which travels as 12 with no decimal part.
    EXPECT_EQ(r.param(u"FirstMoney"_s), u"12"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, kBound)) << "closes after the save";
    EXPECT_TRUE(Hud::history().contains(u"保存成功"_s));
}

TEST_F(SupplierPagesTest, FailedChecksToastAndFocusTheFieldEveryTime)
{
    start();
    AppNavigator::pushAdaptive(new AddSupplierPage, PresentKind::dialog);
    NavHarness::settle();
    auto* page = top<AddSupplierPage>();
    AppTextField* code = page->formView()->codeField();
    AppTextField* name = page->formView()->nameField();
    // The page shows its toast and errors and moves the focus after the click, so each save
    // settles before anything is checked.
    auto save = [&] {
        QTest::mouseClick(page->bar()->button(0), Qt::LeftButton);
        NavHarness::settle();
    };
    // The name is blank too, but the code is checked first and is the only one reported.
    type(code, u"   "_s);
    save();
    EXPECT_EQ(lastHud(), u"编码不能为空"_s);
    EXPECT_EQ(code->errorLabel()->text(), u"编码不能为空"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == code->editor(); }, kBound));

    type(code, u"A1"_s);
    EXPECT_EQ(code->errorLabel()->text(), u""_s) << "typing takes the error away";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Puts the focus back on the code field, so that finding it on the name field afterwards
        // proves this round moved it. Without this the second round would pass even if nothing
        // happened.
        code->editor()->setFocus();
        save();
        EXPECT_EQ(lastHud(), u"名称不能为空"_s);
        EXPECT_EQ(name->errorLabel()->text(), u"名称不能为空"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name->editor(); }, kBound))
            << "the same failure again still moves the focus";
    }
    // Covers all three attempts above: a failed check must stop before any request is sent.
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());
}

TEST_F(SupplierPagesTest, DeletingAsksThenClosesTheDetailAndTheListTogether)
{
    start();
    AppNavigator::push(new SupplierPage);
    // Waits for the cards and not just for the request, since the click below needs the rows to be
    // built.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return nav->window->findChildren<StockOtherSupplierCard*>().size() == 3; }, kBound));
    NavHarness::settle();
    // The second card belongs to S2, whose name and id are checked further down.
    auto* card = nav->window->findChildren<StockOtherSupplierCard*>().at(1);
    QTest::mouseClick(card->findChild<ReportRowShell*>(), Qt::LeftButton);
    NavHarness::settle();
    auto* info = top<SupplierInfoPage>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->formView()->nameField()->text(), u"乙供应商"_s);
    QTest::mouseClick(info->bar()->button(0), Qt::LeftButton);
    NavHarness::settle();
    bool asked = false;
    // The question is searched for among all labels by its text, so this check does not depend on
    // how the dialog is built.
    for (QLabel* l : nav->window->findChildren<QLabel*>())
        asked = asked || l->text() == u"您确定要删除此供应商？"_s;
    EXPECT_TRUE(asked);
    auto* confirm = named(u"dialogConfirm"_s);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(static_cast<QPushButton*>(confirm), Qt::LeftButton);
    ASSERT_TRUE(waitRequests(kDelete, 1));
    const LoopbackRequest r = server.requestsFor(kDelete).at(0);
    // Delete names its key ID, while the save payload uses Id; the two are not interchangeable.
    EXPECT_EQ(r.param(u"ID"_s), u"S2"_s);
    // Only the root may be left. If the detail page closed alone, SupplierPage would still be in
    // the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names() == QStringList{u"StockPage"_s}; }, kBound))
        << nav->names().join(u","_s).toStdString();
    EXPECT_TRUE(Hud::history().contains(u"删除成功"_s));
}

TEST_F(SupplierPagesTest, AFailedSaveKeepsTheValuesAndOnlyItsOwnButtonComesBack)
{
    HeldSender held;
    start();
    AppNavigator::push(new SupplierInfoPage(SupplierModel(supplierRow(1, u"S1"_s, u"甲供应商"_s))));
    NavHarness::settle();
    auto* info = top<SupplierInfoPage>();
    type(info->formView()->nameField(), u"甲改名"_s);
    // On this page button 1 saves and button 0 deletes.
    QTest::mouseClick(info->bar()->button(1), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(held.count(kSave), 1);
    EXPECT_FALSE(info->bar()->button(1)->isEnabled()) << "saving";
    EXPECT_TRUE(info->bar()->button(0)->isEnabled()) << "delete stays available";
    // A disabled button swallows the click, so this alone would not show that save() guards
    // itself. The direct call below goes past the button and must also send nothing while the
    // first save is open.
    QTest::mouseClick(info->bar()->button(1), Qt::LeftButton);
    NavHarness::settle();
    info->save();
    NavHarness::settle();
    EXPECT_EQ(held.count(kSave), 1) << "a second press while saving sends nothing";
    // The page was built from a record and loads nothing itself, so the save is the first held
    // call.
    EXPECT_EQ(held.calls.at(0)->params.value(u"Id"_s).stringValue(), u"S1"_s);
    held.fail(0, u"供应商编码重复"_s);
    EXPECT_EQ(lastHud(), u"供应商编码重复"_s);
    EXPECT_TRUE(info->bar()->button(1)->isEnabled());
    // The typed name must survive the failure, not fall back to the name in the record, so the
    // user can correct the code and try again.
    EXPECT_EQ(info->formView()->nameField()->text(), u"甲改名"_s);
    EXPECT_EQ(info->formView()->codeField()->text(), u"CS1"_s);
    // The two entries are the root and the detail page.
    EXPECT_EQ(nav->names().size(), 2) << "the page stays open";
}

TEST_F(SupplierPagesTest, ARecordWithoutIdIsNeitherSavedNorDeleted)
{
    start();
    JsonMap row = supplierRow(1, u"S1"_s, u"甲供应商"_s);
    // The key is removed, not set to empty, so the page gets a record whose id reads as null.
    row.remove(u"ID"_s);
    AppNavigator::push(new SupplierInfoPage(SupplierModel(row)));
    NavHarness::settle();
    auto* info = top<SupplierInfoPage>();
    const QString refused = u"该记录缺少编号，无法保存或删除。"_s;
    QTest::mouseClick(info->bar()->button(1), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(lastHud(), refused);
    QTest::mouseClick(info->bar()->button(0), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(named(u"dialogConfirm"_s), nullptr) << "refused before asking";
    // One refusal for each button, counted over the whole history because both toasts have the
    // same text.
    EXPECT_EQ(Hud::history().count(refused), 2);
    EXPECT_TRUE(server.requestsFor(kSave).isEmpty());
    EXPECT_TRUE(server.requestsFor(kDelete).isEmpty());
    // The refusal comes without leaving either button in its busy state, so both can be pressed
    // again.
    EXPECT_TRUE(info->bar()->button(0)->isEnabled());
    EXPECT_TRUE(info->bar()->button(1)->isEnabled());
}

TEST_F(SupplierPagesTest, ThePickerReturnsTheChosenRowDisabledOrNot)
{
    start();
    auto task = AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog);
    // The option's object name ends in the supplier's id, and its presence shows that the list has
    // been loaded and drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"chooseSupplier.option.S2"_s) != nullptr; }, kBound));
    NavHarness::settle();
    QTest::mouseClick(named(u"chooseSupplier.option.S2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, kBound));
    // The task is already finished here, so this only takes out the result and does not block.
    const PageResultValue picked = QCoro::waitFor(task);
    ASSERT_TRUE(picked.canConvert<SupplierModel>());
    const SupplierModel s = picked.value<SupplierModel>();
    EXPECT_EQ(s.ID(), u"S2"_s);
    EXPECT_TRUE(s.ISSTOP());
    // Comparing the encoded text covers the whole row, including fields that the picker does not
    // show.
    EXPECT_EQ(Json(s.values()).encodeText(), rows.at(1).encodeText()) << "the row as the server sent it";
}

TEST_F(SupplierPagesTest, ManagingSuppliersFromThePickerReloadsItOnReturn)
{
    start();
    auto task = AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog);
    ASSERT_TRUE(waitRequests(kList, 1));
    NavHarness::settle();
    auto* manage = top<ChooseSupplierPage>()->findChild<BottomButtonBar*>(u"choose-supplier-manage"_s);
    QTest::mouseClick(manage->button(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().contains(u"SupplierPage"_s); }, kBound));
    // The picker's own load was the first request and the supplier list's is the second.
    ASSERT_TRUE(waitRequests(kList, 2)) << "the supplier list loads";
    NavHarness::settle();
    // The count is taken just before the return, so any extra request made earlier cannot be
    // mistaken for the picker's reload.
    const int before = int(server.requestsFor(kList).size());
    AppNavigator::pop(top<SupplierPage>());
    ASSERT_TRUE(waitRequests(kList, before + 1)) << "the picker reloads when it shows again";
    // Coming back from managing suppliers is not a choice, so the picker must stay open with its
    // result pending.
    EXPECT_FALSE(task.isReady());
}

TEST_F(SupplierPagesTest, ArrowsInThePickersSearchFieldMoveTheCaret)
{
    start();
    AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"chooseSupplier.option.S1"_s) != nullptr; }, kBound));
    NavHarness::settle();
    QLineEdit* field = top<ChooseSupplierPage>()->findChild<LegacySearchBar*>()->field();
    field->setFocus();
    typeInto(field, u"abc"_s);
    QTest::keyClick(field, Qt::Key_Left);
    // Typing abc leaves the caret at 3 and Left moves it to 2. If the picker took the arrow key
    // for its options, the caret would still be at 3.
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the options are not reached from the field";
    // Outside the field the arrows walk the options.
    named(u"chooseSupplier.option.S1"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), named(u"chooseSupplier.option.S2"_s))
        << QApplication::focusWidget()->metaObject()->className() << " "
        << QApplication::focusWidget()->objectName().toStdString();
}

TEST_F(SupplierPagesTest, AFailedDeleteKeepsThePageAndOnlyDeleteWaitsMeanwhile)
{
    HeldSender held;
    start();
    AppNavigator::push(new SupplierInfoPage(SupplierModel(supplierRow(1, u"S1"_s, u"甲供应商"_s))));
    NavHarness::settle();
    auto* info = top<SupplierInfoPage>();
    QTest::mouseClick(info->bar()->button(0), Qt::LeftButton);
    NavHarness::settle();
    QTest::mouseClick(static_cast<QPushButton*>(named(u"dialogConfirm"_s)), Qt::LeftButton);
    // The request goes out only after the dialog has been confirmed, so the test waits for it
    // before it looks at the buttons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.count(kDelete) == 1; }, kBound));
    EXPECT_EQ(held.calls.at(0)->params.value(u"ID"_s).stringValue(), u"S1"_s);
    // Each button is blocked only by its own request: an open delete leaves save usable, just as
    // an open save leaves delete usable.
    EXPECT_FALSE(info->bar()->button(0)->isEnabled()) << "deleting";
    EXPECT_TRUE(info->bar()->button(1)->isEnabled()) << "save stays available";
    held.fail(0, u"该供应商已有单据"_s);
    EXPECT_EQ(lastHud(), u"该供应商已有单据"_s);
    EXPECT_TRUE(info->bar()->button(0)->isEnabled());
    // A failed delete must close neither the detail page nor what lies beneath it, unlike a
    // successful one, which also closes the list.
    EXPECT_EQ(nav->names().size(), 2) << "nothing closes";
}
