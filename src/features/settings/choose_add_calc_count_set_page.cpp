/*
 * Lists the count-recharge rules page by page and hands the tapped one back through
 * AppNavigator::pop. The controller fetches the pages and shows load errors as a message, and the
 * list view asks cell() for the widget of each index. Loading starts in viewWillAppear(), not in
 * the constructor, so the list is fetched anew when the page comes back into view. Rows keep their
 * own copy of the rule and do not depend on the list after they are built.
 */
#include "features/settings/choose_add_calc_count_set_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/report_image.h"
#include "features/settings/settings_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

ChooseAddCalcCountSetPage::ChooseAddCalcCountSetPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseAddCalcCountSetPage"_s);
    // Neither callback captures the page, so an answer that comes late does not reach into it. The
    // controller must exist before setupContent(), which binds the view and the refresh to it.
    list_ = new PagedListController<AddCalcCountSetModel>(
        [](int page) { return SettingsRequests::calcCountSets(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseAddCalcCountSetPage::~ChooseAddCalcCountSetPage()
{
    // The controller is a child of the page and is deleted only after this body, by the QObject
    // destructor, so it is still alive to be disposed here.
    list_->dispose();
}

void ChooseAddCalcCountSetPage::setupContent()
{
    auto* empty = new EmptyView;
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    // Without a parent the empty view would be a window of its own; as a child of the list it is
    // also deleted with it.
    empty->setParent(view);
    view->setObjectName(u"choose-add-calc-count-set-list"_s);
    bindPagedListRefresh(this, list_);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择充次项目"_s, u"選擇充次項目"_s, u"Choose recharge item"_s);
    o.body = view;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void ChooseAddCalcCountSetPage::viewWillAppear()
{
    // The task watches the controller and not the page, since the controller is all it uses; if
    // that is gone before the task starts, nothing is loaded.
    launchDetached([list = QPointer<PagedListController<AddCalcCountSetModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

// The index must lie within the loaded items, as QList::at() does not accept any other.
QWidget* ChooseAddCalcCountSetPage::cell(int index)
{
    const AddCalcCountSetModel rule = list_->items.at(index);
    QPointer<ChooseAddCalcCountSetPage> self = this;
    const AppTheme& t = AppTheme::of(this);

    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(ReportImage::goods(rule.GOODSID(), {}, true, 40), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new QLabel(rule.NAME());
    name->setWordWrap(true);
    UiText::apply(name, t, UiText::withWeight(t.textTheme.bodyLarge, QFont::DemiBold), t.scheme.onSurface);
    text->addWidget(name);
    auto* goods = new QLabel(rule.GOODSNAME());
    UiText::apply(goods, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    text->addWidget(goods);
    auto* detail = new QLabel(SettingsRequests::calcCountSetDetail(rule));
    UiText::apply(detail, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    text->addWidget(detail);
    auto* bottom = new QHBoxLayout;
    auto* remark = new QLabel(rule.REMARK());
    UiText::apply(remark, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    // The stretch gives the remark the spare width and so pushes the amount to the right edge.
    bottom->addWidget(remark, 1);
    auto* money = new QLabel(u"¥"_s + Fmt::fixed(Json(rule.ADDMONEY()), 2));
    money->setObjectName(u"choose-add-calc-count-set-money"_s);
    UiText::apply(money, t, t.textTheme.bodyMedium, t.scheme.error);
    bottom->addWidget(money);
    text->addLayout(bottom);
    line->addLayout(text, 1);

    auto* row = new FormRow(content, {.onTap =
                                          [self, rule] {
                                              // Popped in a later turn of the event loop, because
                                              // the tap handler of this row is still running and
                                              // the pop may take the page and the row with it.
                                              QMetaObject::invokeMethod(
                                                  self.data(),
                                                  [self, rule] { AppNavigator::pop(self, QVariant::fromValue(rule)); },
                                                  Qt::QueuedConnection);
                                          },
                                      .minHeight = 64,
                                      .divider = true,
                                      .padding = QMargins(16, 10, 16, 10)});
    // Named by the rule's ID and not by its index, so the name stays with the rule when the order
    // changes.
    row->setObjectName(u"choose-add-calc-count-set-row-"_s + rule.ID());
    row->setAccessibleName(rule.NAME());
    return row;
}
