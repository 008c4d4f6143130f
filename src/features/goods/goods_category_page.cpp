/*
 * Supplies what the category pages share: a scaffold for the chooser lists and a base class for
 * the forms that add, change or delete a category. The chooser's two buttons open pages made by
 * factories in its options. The forms hand their request code and parameters to submit() or
 * confirmRemove(), which add the permission, busy state and messages and run the write. Saving and
 * deleting are each guarded by their own flag.
 */
#include "features/goods/goods_category_page.h"

#include "core/l10n/l10n.h"
#include "core/print/legacy_format.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"

using namespace Qt::StringLiterals;

QWidget* CategoryPageParts::chooserScaffold(AppPage* page, QWidget* list, const ChooseCategoryOptions& options)
{
    QPointer<AppPage> self = page;
    // The factory is copied into the handler because options is a reference that may not outlive
    // this call, while the button does. The page is held weakly for the same reason.
    auto* add = NavAction::add([self, make = options.makeAdd] {
        if (self)
            AppNavigator::pushFrom(make(), self);
    });
    add->setObjectName(options.prefix + u".add"_s);
    auto* bar = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self, make = options.makeManage]() -> QCoro::Task<void> {
            if (self)
                AppNavigator::pushFrom(make(), self);
            // The only coroutine keyword in this lambda; without it the body would be a plain
            // function that ends without returning its Task.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(options.prefix + u".editMode"_s);
    NavScaffoldOptions o;
    o.title = options.title;
    o.actions = {add};
    o.body = list;
    o.bottomBar = bar;
    return new NavScaffold(o);
}

CategoryFormPage::CategoryFormPage(QWidget* parent) : AppPage(parent)
{
    RecordWrite::guardOpen(this, PermissionCodes::kGoodsManagement);
}

// The strings, parameters and callback are taken by value, so they live in the coroutine while it
// waits, whatever the caller does with its own. bar is a plain pointer and has to stay alive
// during the write.
QCoro::Task<void> CategoryFormPage::submit(QString code, JsonMap params, QString done, BottomButtonBar* bar, int button,
                                           std::function<void(const Json& data)> then)
{
    if (saving_)
        co_return;
    RecordWrite::Request write{
        .code = std::move(code),
        .params = std::move(params),
        .purview = PermissionCodes::kGoodsManagement,
        .busy = RecordWrite::busyOn(saving_, bar, button),
        .done = std::move(then),
        // The list beneath reads itself again when the form closes.
        .refresh = [self = QPointer<CategoryFormPage>(this)] { AppNavigator::pop(self); },
        .doneText = std::move(done),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> CategoryFormPage::confirmRemove(QString code, JsonMap params, BottomButtonBar* bar)
{
    if (deleting_)
        co_return;
    QPointer<CategoryFormPage> self = this;
    // Held while the question is open too, so a second press asks nothing.
    deleting_ = true;
    const bool confirmed = co_await Dialogs::ask(
        L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s));
    // The form may have closed during the question, so its members are off limits until this has
    // been checked.
    if (!self)
        co_return;
    if (!confirmed) {
        // A declined question must free the flag, or delete would not respond again.
        deleting_ = false;
        co_return;
    }
    // Busy state goes to button 0, so the caller's bar needs its delete button first.
    RecordWrite::Request write{
        .code = std::move(code),
        .params = std::move(params),
        .purview = PermissionCodes::kGoodsManagement,
        .busy = RecordWrite::busyOn(deleting_, bar, 0),
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
    // Held from the question on; a write that was not allowed never took it.
    if (self)
        self->deleting_ = false;
}

// Tells a form whether it may go on to save. It returns false silently while a save is running; a
// blank name also gets the error on the field and a toast, and the field is scrolled into view and
// focused.
bool CategoryFormPage::nameReady(AppTextField* name, const QString& blankText)
{
    if (saving_)
        return false;
    if (!LegacyFormat::blank(name->text()))
        return true;
    name->setErrorText(blankText);
    Hud::toast(blankText);
    PageBody::reveal(name);
    name->editor()->setFocus(Qt::OtherFocusReason);
    return false;
}

void CategoryFormPage::setScaffold(const NavScaffoldOptions& options)
{
    NavScaffold::mount(this, options);
}
