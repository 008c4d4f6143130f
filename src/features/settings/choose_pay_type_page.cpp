#include "features/settings/choose_pay_type_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChoosePayTypePage::ChoosePayTypePage(std::optional<QStringList> hiddenNames, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), hidden_(hiddenNames.value_or(QStringList()))
{
    setObjectName(u"ChoosePayTypePage"_s);
    list_ = new PagedListController<PayTypeModel>(
        [hidden = hidden_](int page) { return SettingsRequests::payTypes(page, hidden); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChoosePayTypePage::~ChoosePayTypePage()
{
    list_->dispose();
}

void ChoosePayTypePage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-pay-type-list"_s);
    bindPagedListRefresh(this, list_);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择支付方式"_s, u"選擇支付方式"_s, u"Select payment method"_s);
    o.body = view;
    NavScaffold::mount(this, o);
}

void ChoosePayTypePage::viewWillAppear()
{
    launchDetached([list = QPointer<PagedListController<PayTypeModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

QWidget* ChoosePayTypePage::cell(int index)
{
    const PayTypeModel type = list_->items.at(index);
    QPointer<ChoosePayTypePage> self = this;
    auto* row =
        new FormSelectRow(type.NAME(), type.REMARK(), {.onTap = [self, type] {
                              QMetaObject::invokeMethod(
                                  self.data(), [self, type] { AppNavigator::pop(self, QVariant::fromValue(type)); },
                                  Qt::QueuedConnection);
                          }});
    row->setObjectName(u"choose-pay-type-"_s + type.ID());
    return row;
}
