// The expense items against the loopback server: the picker's pages and choice, adding, changing
// and deleting an item.

#include "features/expense/expense_requests.h"
#include "features/expense/money_item_page.h"
#include "features/expense/money_item_pages.h"

#include "../settings/settings_fixture.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/detached_task.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;
namespace R = ExpenseRequests;

namespace {

// Serves the item list from the member below and answers saving and deleting with a plain success.
// The tests therefore judge the pages by the requests they send and not by changed data: the list
// stays the same after a save or a delete.
class MoneyItemPagesTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // The list is read when the request arrives, not when the handler is set, and every page
        // after the first is empty.
        server.on(R::kItemListCode, [this](const LoopbackRequest& r) {
            const qint64 page = r.param(u"PN"_s).toLongLong();
            return LoopbackReply::ok(JsonMap{
                {u"PageData"_s,
                 JsonMap{{u"PN"_s, page}, {u"PageNumber"_s, 1}, {u"DataArr"_s, page == 1 ? items : JsonList()}}}});
        });
        for (const QString& code : {R::kSaveItemCode, R::kDeleteItemCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    // Only the first item has a remark. The tests pick the items out by their IDs 5 and 6, which
    // also end the object names of their rows.
    JsonList items = {Json(JsonMap{{u"ID"_s, u"5"_s}, {u"NAME"_s, u"房租"_s}, {u"REMARK"_s, u"每月"_s}}),
                      Json(JsonMap{{u"ID"_s, u"6"_s}, {u"NAME"_s, u"水电"_s}})};
};

} // namespace

TEST_F(MoneyItemPagesTest, ThePickerListsTheItemsAndPopsTheTappedOne)
{
    // The task is started and kept here so that the picker stays open while the test taps a row.
    // Waiting for its result straight away would block before the tap that produces it.
    std::optional<QCoro::Task<PageResultValue>> chosen;
    chosen.emplace(AppNavigator::pushAdaptive(new ChooseMoneyItemPage, PresentKind::dialog));
    NavHarness::settle();
    // A visible row means that page 1 has been answered, so the first recorded request is there to
    // be read below.
    ASSERT_TRUE(waitFor([&] { return shown(u"choose-money-item-row-6"_s) != nullptr; }));
    const LoopbackRequest first = server.requestsFor(R::kItemListCode).first();
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_TRUE(first.hasParam(u"Name"_s));
    click(shown(u"choose-money-item-row-6"_s));
    // Checked before the blocking wait below, so a tap that does not close the picker fails here
    // and does not hang the test.
    ASSERT_TRUE(waitFor([&] { return chosen->isReady(); }));
    const PageResultValue result = QCoro::waitFor(*chosen);
    EXPECT_EQ(result.value<MoneyItemModel>().NAME(), u"水电"_s) << result.typeName();
}

TEST_F(MoneyItemPagesTest, AddingRefusesABlankNameThenSendsAnEmptyIdAndTheNameAsTyped)
{
    openWindow(QSize(700, 800));
    auto* page = present(new MoneyItemFormPage);
    // Two spaces are not an empty text, so this shows that a name of nothing but blanks is refused
    // as well. The refusal must mark the field, tell the user, move the focus to the editor and
    // send nothing.
    page->nameRow()->field()->setText(u"  "_s);
    awaitTask(page->save());
    EXPECT_EQ(page->nameRow()->field()->errorLabel()->text(), u"支出项目不能为空"_s);
    EXPECT_TRUE(told(u"支出项目不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), page->nameRow()->field()->editor());
    EXPECT_EQ(sent(R::kSaveItemCode), 0);

    page->nameRow()->field()->setText(QString());
    // Inserting into the line edit counts as an edit, as typing does, and that is what must clear
    // the error. The spaces around the name are there for the last check: it has to arrive
    // untrimmed.
    page->nameRow()->field()->lineEdit()->insert(u" 网费 "_s);
    EXPECT_TRUE(page->nameRow()->field()->errorLabel()->text().isEmpty());
    // A successful save closes the page and may delete it. The guarded pointer turns null then, so
    // the wait below can ask about the page without touching a dead object.
    QPointer<MoneyItemFormPage> alive = page;
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    // A second save while the first still waits for its answer, like a double tap on the button.
    // The two together must send one request.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kSaveItemCode, 1));
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    // Counted again after the page has closed, since the earlier wait was only for the first
    // request to arrive.
    ASSERT_EQ(sent(R::kSaveItemCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kSaveItemCode).first();
    // A new item sends its Id as an empty parameter. Presence is checked apart from the value,
    // because an item that came without an ID must leave the parameter out altogether.
    EXPECT_TRUE(r.hasParam(u"Id"_s));
    EXPECT_EQ(r.param(u"Id"_s), QString());
    EXPECT_EQ(r.param(u"Name"_s), u" 网费 "_s);
}

TEST_F(MoneyItemPagesTest, EditingSendsTheItemsIdAndDeleteAsksFirst)
{
    openWindow(QSize(700, 800));
    auto* edit = present(new MoneyItemFormPage(MoneyItemModel(items.at(0).mapValue())));
    EXPECT_TRUE(edit->canDelete());
    EXPECT_EQ(edit->nameRow()->field()->text(), u"房租"_s);
    // Saved without a change: what matters is that the request carries the ID 5 of the item the
    // form was opened with.
    awaitTask(edit->save());
    ASSERT_TRUE(waitSent(R::kSaveItemCode, 1));
    EXPECT_EQ(server.requestsFor(R::kSaveItemCode).first().param(u"Id"_s), u"5"_s);

    auto* doomed = present(new MoneyItemFormPage(MoneyItemModel(items.at(1).mapValue())));
    // Deleting stops at a question, so it runs detached while the test answers. Awaiting it here
    // would wait for an answer that nobody gives.
    launchDetached([doomed]() -> QCoro::Task<void> { co_await doomed->remove(); });
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除?"_s);
    ASSERT_TRUE(waitSent(R::kDeleteItemCode, 1));
    EXPECT_EQ(server.requestsFor(R::kDeleteItemCode).first().param(u"Id"_s), u"6"_s);
}

// An item the server sent without "ID" can be renamed but offers no delete.
TEST_F(MoneyItemPagesTest, AnItemWithoutIdSendsNoIdAndOffersNoDelete)
{
    openWindow(QSize(700, 800));
    // Built from a model that has only a name, which is a different case from the form opened
    // without any model.
    auto* noId = present(new MoneyItemFormPage(MoneyItemModel(JsonMap{{u"NAME"_s, u"杂费"_s}})));
    EXPECT_FALSE(noId->canDelete());
    awaitTask(noId->save());
    ASSERT_TRUE(waitSent(R::kSaveItemCode, 1));
    EXPECT_FALSE(server.requestsFor(R::kSaveItemCode).last().hasParam(u"Id"_s));
}

TEST_F(MoneyItemPagesTest, ThePickersEditModeOpensTheManagementList)
{
    openWindow(QSize(700, 800));
    present(new ChooseMoneyItemPage);
    ASSERT_TRUE(waitFor([&] { return shown(u"choose-money-item-manage"_s) != nullptr; }));
    auto* bar = shown<BottomButtonBar>(u"choose-money-item-manage"_s);
    EXPECT_EQ(bar->labelAt(0), u"编辑模式"_s);
    click(bar->button(0));
    // The page is on top before its rows have loaded, so the page and the row are waited for
    // separately.
    ASSERT_TRUE(waitFor([&] { return top<MoneyItemPage>() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return shown(u"money-item-row-6"_s) != nullptr; }));
}

// Wide windows show the tapped item's editor beside the list, replacing it on the next tap, and
// mark that row; narrow ones open the editor as a dialog of its own.
TEST_F(MoneyItemPagesTest, TheManagementListOpensEditorsByWindowWidth)
{
    // Each width has its own add control. The loop below checks all three names, so the two that
    // belong to other widths must be absent.
    const struct
    {
        QSize size;
        bool wide;
        QString add;
    } cases[] = {{QSize(1300, 800), true, u"money-item-add-strip"_s},
                 {QSize(700, 800), false, u"money-item-add-bar"_s},
                 {QSize(400, 800), false, u"money-item-add"_s}};
    for (const auto& c : cases) {
        openWindow(c.size);
        auto* page = push(new MoneyItemPage);
        ASSERT_TRUE(waitFor([&] { return shown(u"money-item-row-6"_s) != nullptr; })) << c.size.width();
        for (const QString& add : {u"money-item-add-strip"_s, u"money-item-add-bar"_s, u"money-item-add"_s})
            EXPECT_EQ(shown(add) != nullptr, add == c.add) << c.size.width() << add.toStdString();
        click(shown(u"money-item-row-5"_s));
        ASSERT_TRUE(waitFor([&] { return top<MoneyItemFormPage>() != nullptr; })) << c.size.width();
        EXPECT_EQ(top<MoneyItemFormPage>()->nameRow()->field()->text(), u"房租"_s);
        if (!c.wide) {
            // The editor is a dialog over the list: closing it brings the list back, reloaded.
            const int loads = sent(R::kItemListCode);
            AppNavigator::pop(top<MoneyItemFormPage>());
            NavHarness::settle();
            EXPECT_TRUE(waitSent(R::kItemListCode, loads + 1)) << c.size.width();
            continue;
        }
        EXPECT_TRUE(shown<SaCell>(u"money-item-row-5"_s)->isSelected());
        click(shown(u"money-item-row-6"_s));
        // Waits for the text and not just for an editor, because the first item's editor would
        // already satisfy that.
        ASSERT_TRUE(waitFor([&] {
            auto* editor = top<MoneyItemFormPage>();
            return editor && editor->nameRow()->field()->text() == u"水电"_s;
        }));
        int editors = 0;
        // A replaced editor may still exist as a hidden child for a while, so only the visible
        // ones are counted.
        for (auto* e : nav->window->findChildren<MoneyItemFormPage*>())
            editors += e->isVisibleTo(nav->window.get()) ? 1 : 0;
        EXPECT_EQ(editors, 1) << "the second item's editor replaces the first";
        EXPECT_TRUE(shown<SaCell>(u"money-item-row-6"_s)->isSelected());
        EXPECT_FALSE(shown<SaCell>(u"money-item-row-5"_s)->isSelected());
        EXPECT_TRUE(page->isVisible());
    }
}

TEST_F(MoneyItemPagesTest, TheEditorsSectionsStandSideBySideWhereTwoFit)
{
    openWindow(QSize(1300, 800));
    auto* editor = push(new MoneyItemFormPage(MoneyItemModel(items.at(0).mapValue())));
    // Both positions are taken in the editor's own coordinates, so they can be compared however
    // deeply the rows are nested. Equal y with a smaller x means side by side; a smaller y means
    // above.
    const QPoint name = editor->nameRow()->mapTo(editor, QPoint());
    const QPoint remark = editor->remarkRow()->mapTo(editor, QPoint());
    EXPECT_EQ(name.y(), remark.y());
    EXPECT_LT(name.x(), remark.x());

    openWindow(QSize(700, 800));
    auto* add = push(new MoneyItemFormPage);
    EXPECT_LT(add->nameRow()->mapTo(add, QPoint()).y(), add->remarkRow()->mapTo(add, QPoint()).y())
        << "one above the other on a medium window";
}
