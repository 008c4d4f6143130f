#include "features/goods/goods_category_page.h"

#include "core/l10n/l10n.h"
#include "core/print/legacy_format.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"

using namespace Qt::StringLiterals;

QWidget* CategoryPageParts::chooserScaffold(AppPage* page, QWidget* list, const ChooseCategoryOptions& options)
{
    QPointer<AppPage> self = page;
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

QCoro::Task<void> CategoryFormPage::submit(std::function<QCoro::Task<void>()> request, QString done,
                                           BottomButtonBar* bar, int button)
{
    if (saving_)
        co_return;
    QPointer<CategoryFormPage> self = this;
    saving_ = true;
    bar->setButtonEnabled(button, false);
    try {
        co_await request();
        Hud::loading(done);
        if (self)
            AppNavigator::pop(self);
    } catch (...) {
        Hud::message(PagedListNotifier::errorText(std::current_exception()));
        if (self) {
            self->saving_ = false;
            bar->setButtonEnabled(button, true);
        }
    }
}

QCoro::Task<void> CategoryFormPage::confirmRemove(std::function<QCoro::Task<void>()> request, BottomButtonBar* bar)
{
    if (deleting_)
        co_return;
    QPointer<CategoryFormPage> self = this;
    // Held while the question is open too, so a second press asks nothing.
    deleting_ = true;
    const bool confirmed = co_await Dialogs::ask(
        L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s));
    if (!self)
        co_return;
    if (!confirmed) {
        deleting_ = false;
        co_return;
    }
    bar->setButtonEnabled(0, false);
    try {
        co_await request();
        Hud::loading(L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s));
        if (self)
            AppNavigator::pop(self);
    } catch (...) {
        Hud::message(PagedListNotifier::errorText(std::current_exception()));
        if (self) {
            self->deleting_ = false;
            bar->setButtonEnabled(0, true);
        }
    }
}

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
