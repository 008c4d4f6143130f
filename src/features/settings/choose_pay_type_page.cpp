/*
 * Lists the payment methods, leaving out the names the caller hides, and pops the one tapped. The
 * add action and the bottom button push the pages that add and manage methods; neither result is
 * awaited, because viewWillAppear() loads the list again on return. The controller supplies the
 * pages, cell() builds the rows, and each row pops its own copy of the model.
 */
#include "features/settings/choose_pay_type_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/report_image.h"
#include "core/utils/detached_task.h"
#include "features/settings/pay_type_page.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_money_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// No list of hidden names counts as an empty one.
ChoosePayTypePage::ChoosePayTypePage(std::optional<QStringList> hiddenNames, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), hidden_(hiddenNames.value_or(QStringList()))
{
    setObjectName(u"ChoosePayTypePage"_s);
    // The loader captures hidden_ and skipped_ by value and not the page, so a request under way
    // does not need the page. Both must have their values before this line.
    list_ = new PagedListController<PayTypeModel>(
        [hidden = hidden_, skipped = skipped_](int page) {
            return SettingsRequests::payTypesSkippingHidden(page, hidden, skipped);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChoosePayTypePage::~ChoosePayTypePage()
{
    // Done while the controller still exists: as a child of the page it is deleted after this
    // body.
    list_->dispose();
}

void ChoosePayTypePage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-pay-type-list"_s);
    bindPagedListRefresh(this, list_);
    QPointer<ChoosePayTypePage> self = this;
    // Not waited for: the picker reloads when it shows again.
    auto* add = NavAction::add([self] {
        if (self)
            AppNavigator::push(new AddPayTypePage(false), self);
    });
    add->setObjectName(u"choose-pay-type-add"_s);
    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                AppNavigator::push(new PayTypePage, self);
            // The button takes a coroutine, and this statement makes the lambda one, as nothing in
            // it is awaited.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"choose-pay-type-manage"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择支付方式"_s, u"選擇支付方式"_s, u"Choose payment method"_s);
    o.body = view;
    o.actions = {add};
    o.bottomBar = manage;
    NavScaffold::mount(this, o);
}

void ChoosePayTypePage::viewWillAppear()
{
    // Guards the controller itself, the only object the task uses, in case the page closes before
    // the task starts.
    launchDetached([list = QPointer<PagedListController<PayTypeModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

// The index must lie within the loaded items. The model is copied so that the tap returns what the
// row shows, even if the list has been reloaded meanwhile.
QWidget* ChoosePayTypePage::cell(int index)
{
    const PayTypeModel type = list_->items.at(index);
    QPointer<ChoosePayTypePage> self = this;
    // No radio starts chosen, also when the caller holds a pay type already: the group has no value.
    auto* radio = new QRadioButton;
    radio->setChecked(false);
    radio->setAutoExclusive(false);
    // The radio is for show only: it takes neither focus nor mouse, so a click on it falls through
    // to the row and its onTap.
    radio->setFocusPolicy(Qt::NoFocus);
    radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    radio->setObjectName(u"choose-pay-type-radio"_s);
    auto* icon = ReportImage::payType(type.NAME(), 40);
    // Lets clicks on the picture reach the row as well.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* content = settingsRowContent(radio, type.NAME(), type.REMARK());
    // The cast relies on settingsRowContent() laying its parts out in a QHBoxLayout; the picture
    // is added after them, at the end of the row.
    static_cast<QHBoxLayout*>(content->layout())->addWidget(icon, 0, Qt::AlignVCenter);
    auto* row =
        new FormRow(content,
                    {.onTap =
                         [self, type] {
                             // The pop waits for a later turn of the event loop, since it may
                             // remove the page while this row's tap handler is still running.
                             QMetaObject::invokeMethod(
                                 self.data(), [self, type] { AppNavigator::pop(self, QVariant::fromValue(type)); },
                                 Qt::QueuedConnection);
                         },
                     .minHeight = 56,
                     .divider = true,
                     .padding = PageLayout::marginsOf(PageLayout::Inset::row, content)});
    row->setObjectName(u"choose-pay-type-row-"_s + type.ID());
    row->setAccessibleName(type.NAME());
    // Set only for a real remark, so that no blank description is attached.
    if (!type.REMARK().isEmpty())
        row->setAccessibleDescription(type.REMARK());
    return row;
}
