/*
 * Lists points types in a paged view, marks the one the company configuration names as default,
 * and pops the tapped one. The controller fetches the pages and the view asks cell() for the row
 * at each index. Appearing again reloads the controller, while the add and manage buttons only
 * open other pages.
 */
#include "features/pickers/choose_integral_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The mark follows the company's configured default, not the record's own flag; a missing
// identifier on either side never matches.
bool isCompanyDefault(const IntegralTypeModel& type)
{
    // There may be no login, and then no type is marked.
    const std::optional<LoginModel>& login = Session::instance().loginModel();
    if (!login || type.raw(u"ID"_s).isNull())
        return false;
    // Read as raw JSON so that a missing value can be told apart from text, then turned into text
    // because ID() is compared as a string.
    const Json configured = login->CompanyConfig().raw(u"INTEGRALTYPEID"_s);
    return !configured.isNull() && J::str(configured) == type.ID();
}

} // namespace

ChooseIntegralTypePage::ChooseIntegralTypePage(QWidget* parent) : PickerPage(720, parent)
{
    setObjectName(u"ChooseIntegralTypePage"_s);
    list_ = new PagedListController<IntegralTypeModel>(
        [](int page) { return PickersRequests::integralTypes(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseIntegralTypePage::~ChooseIntegralTypePage()
{
    // Runs while the controller still exists: it is a child of the page and is deleted only after
    // this body.
    list_->dispose();
}

void ChooseIntegralTypePage::setupContent()
{
    auto* empty = new EmptyView;
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    // The view takes it into its rows when a load comes back empty; until then it waits hidden.
    empty->hide();
    // The view becomes the owner, so the empty view is freed with it even if no load ever comes
    // back empty.
    empty->setParent(view_);
    view_->setObjectName(u"choose-integral-list"_s);
    bindPagedListRefresh(this, list_);

    QPointer<ChooseIntegralTypePage> self = this;
    // Not waited for: the picker reloads when it shows again.
    auto* add = NavAction::add([self] {
        if (!self)
            return;
        // Nothing is pushed when make() returns null.
        if (AppPage* page = PageRoutes::make(u"AddIntegralTypePage"_s))
            AppNavigator::pushAdaptive(page, PresentKind::dialog, true, self);
    });
    add->setObjectName(u"chooseIntegralType.add"_s);
    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                PageRoutes::open(u"IntegralTypePage"_s, self);
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"chooseIntegralType.manage"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择积分系数"_s, u"選擇積分係數"_s, u"Select points multiplier"_s);
    o.body = view_;
    o.actions = {add};
    o.bottomBar = manage;
    NavScaffold::mount(this, o);
}

void ChooseIntegralTypePage::viewWillAppear()
{
    reload();
}

void ChooseIntegralTypePage::reload()
{
    list_->reload();
}

QWidget* ChooseIntegralTypePage::cell(int index)
{
    // A copy, so the tap pops the record this row was built from even if the controller's items
    // have changed since.
    const IntegralTypeModel type = list_->items.at(index);
    QPointer<ChooseIntegralTypePage> self = this;
    // Queued to a later turn of the event loop, so the row's tap handler is finished before the
    // page is popped.
    auto pick = [self, type] {
        QMetaObject::invokeMethod(
            self.data(), [self, type] { AppNavigator::pop(self, QVariant::fromValue(type)); }, Qt::QueuedConnection);
    };
    // The default mark is added to the shown title only; the popped model keeps its plain NAME. A
    // default type called "Gold" is shown as "Gold [Current default]" in English.
    QString title = type.NAME();
    if (isCompanyDefault(type))
        title += L10n::text(u" [当前默认]"_s, u" [目前預設]"_s, u" [Current default]"_s);
    auto* icon = AppImages::image(u"yy积分设置"_s, ImageOptions{.width = 28, .height = 28});
    auto* row =
        new FormSelectRow(title, PickersRequests::integralRateText(type.RATE()), {.onTap = pick, .leading = icon});
    // Named by the record's ID rather than by index, so the name stays with the record when the
    // order changes.
    row->setObjectName(u"chooseIntegralType.option."_s + type.ID());
    return row;
}
