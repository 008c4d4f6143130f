/*
 * Shows a paged list of rules, narrows it by a search text and hands the tapped rule back to the
 * caller by popping the page. The controller loads the pages, the view asks cell() for a widget
 * per item, and cell() records it in rows_ under the item's index. applyFilter() relies on rows_
 * and the controller's items sharing these indexes, and hides rows without a new request. It runs
 * both when the search text changes and when the list changes.
 */
#include "features/pickers/choose_add_calc_count_set_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/pickers_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The query is already trimmed and lower-cased.
bool matches(const AddCalcCountSetModel& rule, const QString& query)
{
    // An empty query keeps each rule. Otherwise the name or the goods name must contain it,
    // whatever the case: "vip" finds "VIP card". The remark is not searched.
    return query.isEmpty() || rule.NAME().toLower().contains(query) || rule.GOODSNAME().toLower().contains(query);
}

} // namespace

ChooseAddCalcCountSetPage::ChooseAddCalcCountSetPage(QWidget* parent) : PickerPage(560, parent)
{
    setObjectName(u"ChooseAddCalcCountSetPage"_s);
    // Created before setupContent(), which binds the view and the change signal to it.
    list_ = new PagedListController<AddCalcCountSetModel>(
        [](int page) { return PickersRequests::calcCountSets(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseAddCalcCountSetPage::~ChooseAddCalcCountSetPage()
{
    // Runs while the controller still exists: as a child object it is deleted later, by the base
    // destructor.
    list_->dispose();
}

void ChooseAddCalcCountSetPage::setupContent()
{
    const PickerSearch search = pickerSearch(u"choose-add-calc-count-set-search"_s, [this] { applyFilter(); });
    search_ = search.field;

    auto* empty = new EmptyView;
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"choose-add-calc-count-set-list"_s);
    bindPagedListRefresh(this, list_);
    // Rules are loaded but the search keeps none of them.
    noMatch_ = new EmptyView;
    noMatch_->setObjectName(u"choose-add-calc-count-set-none"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Both have the same stretch, and applyFilter() shows exactly one of them, so that one fills
    // the body.
    column->addWidget(view_, 1);
    column->addWidget(noMatch_, 1);
    noMatch_->hide();
    // After the view's own connection: the rows of this change are built by then.
    connect(list_, &PagedListNotifier::changed, this, [this] { applyFilter(); });

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择充次项目"_s, u"選擇充次項目"_s, u"Choose recharge item"_s);
    o.header = search.header;
    o.body = body;
    NavScaffold::mount(this, o);
}

void ChooseAddCalcCountSetPage::applyFilter()
{
    const QString query = search_->field()->text().trimmed().toLower();
    int kept = 0;
    // Bounded by both sizes, because after a reload rows_ can still hold more entries than the
    // list has items. Slots without a widget are skipped and do not count as kept.
    for (int i = 0; i < rows_.size() && i < list_->itemCount(); ++i) {
        if (!rows_.at(i))
            continue;
        const bool keep = matches(list_->items.at(i), query);
        rows_.at(i)->setVisible(keep);
        kept += keep ? 1 : 0;
    }
    // Three loaded rules with no match give kept 0 and show the no-match view. With no rules at
    // all this is false, so the list view stays and handles its own empty state.
    const bool none = list_->itemCount() > 0 && kept == 0;
    view_->setVisible(!none);
    noMatch_->setVisible(none);
}

void ChooseAddCalcCountSetPage::viewWillAppear()
{
    // The constructor asks for no page; loading is requested here, at each appearance.
    list_->reload();
}

QWidget* ChooseAddCalcCountSetPage::cell(int index)
{
    // A copy, so the tap returns the rule this row shows even if the list has been reloaded since.
    const AddCalcCountSetModel rule = list_->items.at(index);
    QPointer<ChooseAddCalcCountSetPage> self = this;
    const AppTheme& t = AppTheme::of(this);

    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(PageLayout::spacingOf(Gap::card, content));
    line->addWidget(ReportImage::goods(rule.GOODSID(), {}, true, 40), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::hair, content));
    auto* name = new QLabel(rule.NAME());
    name->setWordWrap(true);
    UiText::apply(name, t, UiText::withWeight(t.textTheme.bodyLarge, QFont::DemiBold), t.scheme.onSurface);
    text->addWidget(name);
    auto* goods = new QLabel(rule.GOODSNAME());
    UiText::apply(goods, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    text->addWidget(goods);
    auto* detail = new QLabel(PickersRequests::calcCountSetDetail(rule));
    UiText::apply(detail, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    text->addWidget(detail);
    auto* bottom = new QHBoxLayout;
    auto* remark = new QLabel(rule.REMARK());
    UiText::apply(remark, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    bottom->addWidget(remark, 1);
    auto* money = new QLabel(u"¥"_s + Fmt::fixed(Json(rule.ADDMONEY()), 2));
    money->setObjectName(u"choose-add-calc-count-set-money"_s);
    UiText::apply(money, t, t.textTheme.bodyMedium, t.scheme.error);
    bottom->addWidget(money);
    text->addLayout(bottom);
    line->addLayout(text, 1);

    auto* row =
        new FormRow(content,
                    {.onTap =
                         [self, rule] {
                             // Popping can end the page that owns this row, so it is queued until
                             // the row's tap handler has returned. The caller receives the whole
                             // rule in a QVariant.
                             QMetaObject::invokeMethod(
                                 self.data(), [self, rule] { AppNavigator::pop(self, QVariant::fromValue(rule)); },
                                 Qt::QueuedConnection);
                         },
                     .minHeight = 64,
                     .divider = true,
                     .padding = PageLayout::marginsOf(Inset::row, content)});
    row->setObjectName(u"choose-add-calc-count-set-row-"_s + rule.ID());
    row->setAccessibleName(rule.NAME());
    // The view builds from index 0 whenever it replaces its rows, and appends after them.
    if (index == 0)
        rows_.clear();
    // Makes the slot exist before it is written: with four rows recorded, index 4 grows the list
    // to five.
    if (rows_.size() <= index)
        rows_.resize(index + 1);
    rows_[index] = row;
    // Hidden before the view adds it: the layout then leaves it hidden and gives it no space.
    if (!matches(rule, search_->field()->text().trimmed().toLower()))
        row->hide();
    return row;
}
