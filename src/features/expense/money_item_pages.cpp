/*
 * Offers the expense items for picking and edits a single one. The picker loads its pages through
 * a list controller and reloads on each appearance, so what was changed in pages opened above it
 * shows on return; a tap closes it with the whole item as the result. The form serves both adding
 * and changing: whether it holds an item, and whether that item carries an "ID", decides the
 * title, the buttons and the parameters sent. Saving and deleting go through RecordWrite, each
 * with its own busy flag.
 */
#include "features/expense/money_item_pages.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/account/account_expense.h"
#include "features/expense/expense_requests.h"
#include "features/expense/money_item_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// ---- ChooseMoneyItemPage ------------------------------------------------------------------------

ChooseMoneyItemPage::ChooseMoneyItemPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseMoneyItemPage"_s);
    QPointer<ChooseMoneyItemPage> self = this;
    // The error callback holds a guarded pointer rather than this, since a fetch can fail after
    // the page has gone.
    list_ = new PagedListController<MoneyItemModel>([](int page) { return ExpenseRequests::fetchItems(page); },
                                                    [self](std::exception_ptr error) {
                                                        if (self)
                                                            Hud::message(PagedListNotifier::errorText(error));
                                                    });
    list_->setParent(this);
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-money-item-list"_s);
    bindPagedListRefresh(this, list_);
    // Not waited for: the picker reloads when it shows again.
    auto* add = NavAction::add([self] {
        if (self)
            AppNavigator::pushAdaptive(new MoneyItemFormPage, PresentKind::dialog, true, self);
    });
    add->setObjectName(u"choose-money-item-add"_s);
    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Manage expense items"_s),
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The button's task lasts until the management page closes. Its result is dropped,
            // because the picker fetches the items again anyway.
            QCoro::Task<PageResultValue> shown = AppNavigator::push(new MoneyItemPage, self);
            co_await std::move(shown);
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"choose-money-item-manage"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择支出项目"_s, u"選擇支出項目"_s, u"Select an expense item"_s);
    o.body = new PageBody(view, 960);
    o.bottomBar = manage;
    o.actions = {add};
    NavScaffold::mount(this, o);
}

ChooseMoneyItemPage::~ChooseMoneyItemPage()
{
    // The controller is a child of the page, and children are deleted later, in the QObject
    // destructor, so list_ is still valid here.
    list_->dispose();
}

void ChooseMoneyItemPage::viewWillAppear()
{
    list_->reload();
}

QWidget* ChooseMoneyItemPage::cell(int index)
{
    // A copy, not a reference: the tap handler keeps its own item, whatever a reload does to the
    // list meanwhile. The index must be that of a loaded item.
    const MoneyItemModel item = list_->items.at(index);
    QPointer<ChooseMoneyItemPage> self = this;
    // The tap runs in a later turn: the pop may take the list down with the page.
    auto* row = new SaCell(settingsRowContent(nullptr, item.NAME(), item.REMARK()), [self, item] {
        // The caller recognises a choice by canConvert<MoneyItemModel>(), so the item has to be
        // popped as exactly this type.
        if (self)
            AppNavigator::pop(self, QVariant::fromValue(item));
    });
    row->setObjectName(u"choose-money-item-row-"_s + item.ID());
    row->setAccessibleName(item.NAME());
    if (!item.REMARK().isEmpty())
        row->setAccessibleDescription(item.REMARK());
    return row;
}

// ---- MoneyItemFormPage --------------------------------------------------------------------------

MoneyItemFormPage::MoneyItemFormPage(std::optional<MoneyItemModel> item, QWidget* parent)
    : AppPage(parent), item_(std::move(item)),
      id_(item_ ? AccountExpense::rawStr(*item_, u"ID"_s) : std::optional<QString>())
{
    // id_ is read out of item_ in the initializer list. That works because item_ is declared
    // before id_ in the class; in the other order id_ would read an item not yet constructed.
    setObjectName(item_ ? u"EditMoneyItemPage"_s : u"AddMoneyItemPage"_s);
    setupContent();
}

// Needs item_ and id_ to be set, since they decide the texts, the buttons and the width. It fills
// the row and bar pointers that save() and remove() use unchecked.
void MoneyItemFormPage::setupContent()
{
    // The test of name_ in onChanged covers a change reported before the new row has been assigned
    // to the pointer.
    name_ = new FormInputRow(L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s),
                             {.hint = L10n::text(u"请输入支出项目"_s, u"請輸入支出項目"_s, u"Enter an expense item"_s),
                              .onChanged =
                                  [this](const QString&) {
                                      // Typing takes the error away.
                                      if (name_ && !name_->field()->errorLabel()->text().isEmpty())
                                          name_->field()->setErrorText(QString());
                                  },
                              .required = true});
    name_->setObjectName(u"money-item-name"_s);
    remark_ = new FormInputRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                               {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s)});
    remark_->setObjectName(u"money-item-remark"_s);
    if (item_) {
        name_->field()->setText(item_->NAME());
        remark_->field()->setText(item_->REMARK());
    }
    auto* basic = new SectionCard({.title = L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s)});
    basic->addChild(name_);
    auto* other = new SectionCard({.title = L10n::text(u"其它信息"_s, u"其他資訊"_s, u"Other information"_s)});
    other->addChild(remark_);
    // Side by side where two tiles of 360 fit, else one above the other.
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 24, .runSpacing = 24});
    grid->addTile(basic);
    grid->addTile(other);
    auto* content = PageLayout::column({grid, PageLayout::stretch()});

    const QString saveLabel = L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s);
    // The order of the pair matters: delete comes first and save second, and save() disables its
    // button by that position.
    if (canDelete())
        bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    else
        bar_ = BottomButtonBar::single(
            saveLabel, [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"money-item-bar"_s);
    NavScaffoldOptions o;
    o.title = item_ ? L10n::text(u"编辑支出项目"_s, u"編輯支出項目"_s, u"Edit expense item"_s)
                    : L10n::text(u"添加支出项目"_s, u"新增支出項目"_s, u"Add expense item"_s);
    // The editor always has the wide body; adding has it on wide windows.
    const QWidget* host = AppNavigator::state();
    // The width is taken from the navigator's widget, because the page is still being constructed
    // and has no place in a window yet. Without a navigator the host counts as not wide. The
    // choice is made once and does not follow later resizes.
    const bool wideHost = host && WindowClass::of(host).isWide();
    o.body = PageBody::scrolling(content,
                                 item_ || wideHost ? AppTheme::of(this).components.wideBodyWidth
                                                   : AppTheme::of(this).components.bodyWidth,
                                 true);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> MoneyItemFormPage::save()
{
    // The busy callback below sets saving_, so a second press while a save is running ends here.
    if (saving_)
        co_return;
    const QString name = name_->field()->text();
    // A name of three spaces stops here, while " Rent " passes and keeps its spaces. On a stop
    // nothing is sent: the error stays at the field until the next typing, and the row is focused
    // and scrolled into view.
    if (ExpenseRequests::itemNameBlank(name)) {
        const QString message =
            L10n::text(u"支出项目不能为空"_s, u"支出項目不能為空"_s, u"Expense item is required."_s);
        name_->field()->setErrorText(message);
        name_->field()->editor()->setFocus(Qt::OtherFocusReason);
        PageBody::reveal(name_);
        Hud::toast(message);
        co_return;
    }
    // A new item passes an empty id and an item with "ID" 7 passes "7". An item without one also
    // passes an empty id, and the key is taken out again below.
    const JsonMap params =
        ExpenseRequests::saveItemParams(item_ ? id_.value_or(QString()) : QString(), name, remark_->field()->text());
    JsonMap sent = params;
    // An item without an "ID" sends no "Id" at all.
    if (item_ && !id_)
        sent.remove(u"Id"_s);
    // Save is button 1 beside delete and button 0 when it stands alone.
    const int saveIndex = canDelete() ? 1 : 0;
    RecordWrite::Request write{
        .code = ExpenseRequests::kSaveItemCode,
        .params = sent,
        .busy =
            [this, saveIndex](bool on) {
                // The flag turns away calls to save() that don't come from the button, which is
                // disabled in the same step.
                saving_ = on;
                bar_->setButtonEnabled(saveIndex, !on);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> MoneyItemFormPage::remove()
{
    // An item without an "ID" offers no delete: it would name nothing.
    if (!canDelete() || deleting_)
        co_return;
    // The page can be closed while the question is open, so it is checked again after the wait.
    QPointer<MoneyItemFormPage> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s));
    const bool yes = co_await std::move(asking);
    // deleting_ is tested a second time because it is set only once the request runs: two calls
    // could both pass the first test and wait for their answers side by side.
    if (!yes || !self || deleting_)
        co_return;
    // item_ holds a value here, since canDelete() is true only when id_ was read from it.
    RecordWrite::Request write{
        .code = ExpenseRequests::kDeleteItemCode,
        .params = ExpenseRequests::deleteItemParams(*item_),
        .busy = RecordWrite::busyOn(deleting_, bar_),
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
