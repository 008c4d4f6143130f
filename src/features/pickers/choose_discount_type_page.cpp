/*
 * Loads discount types through a paged controller, lists them as selectable rows and pops the
 * tapped one. reload() starts a load, the controller emits changed, and rebuild() throws away the
 * old rows and builds new ones from the controller's items and the search text. Typing runs the
 * same rebuild over the items already held, without a new request. The page reloads whenever it is
 * about to appear, so the list is fetched again after a visit to the add or manage page.
 */
#include "features/pickers/choose_discount_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Words for a finished load. English needs three forms: 0 gives "No items loaded", 1 gives "1 item
// loaded", 5 gives "5 items loaded". Chinese uses one form for every count, and its calls pass an
// empty English text because English has already returned.
QString loadedText(int count)
{
    if (L10n::current().kind() == S::Kind::En)
        return count == 0 ? u"No items loaded"_s
                          : QString::number(count) + (count == 1 ? u" item loaded"_s : u" items loaded"_s);
    return L10n::text(u"已加载 "_s, u"已載入 "_s, QString()) + QString::number(count)
        + L10n::text(u" 条"_s, u" 筆"_s, QString());
}

// The label keeps its wide spacing in Chinese, as on the discount forms.
QString rateLine(const Json& rate)
{
    return L10n::text(u"折  扣  率"_s, u"折  扣  率"_s, u"Discount rate"_s) + u' '
        + PickersRequests::discountRateValue(rate);
}

} // namespace

ChooseDiscountTypePage::ChooseDiscountTypePage(QWidget* parent) : PickerPage(720, parent)
{
    setObjectName(u"ChooseDiscountTypePage"_s);
    list_ = new PagedListController<DiscountModel>(
        [](int page) { return PickersRequests::discountTypes(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
    // Connected after setupContent(), because rebuild() reads rows_ and search_, which are null
    // until then.
    connect(list_, &PagedListNotifier::changed, this, [this] { rebuild(); });
}

ChooseDiscountTypePage::~ChooseDiscountTypePage()
{
    // The controller is a child of the page, and QObject deletes children only after this body has
    // run, so list_ is still valid here.
    list_->dispose();
}

void ChooseDiscountTypePage::setupContent()
{
    // The search field sits in the scaffold's header, outside rows_, so a rebuild while the user
    // types does not destroy the field being typed in.
    const PickerSearch search = pickerSearch(u"choose-discount-search"_s, [this] { rebuild(); });
    search_ = search.field;

    rows_ = new QWidget;
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::section, rows_));
    column->setSpacing(0);
    auto* scroll = PageBody::scrolling(rows_, 960);
    scroll->setObjectName(u"choose-discount-list"_s);
    // Screen readers reach the pull-to-refresh of the list as one button.
    scroll->setAccessibleName(L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s));
    bindPagedListRefresh(this, list_);

    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = [this] { reload(); }});
    refresh->setObjectName(u"choose-discount-refresh"_s);
    // The button callbacks hold a guarded pointer and test it, so one that runs after the page is
    // gone does nothing.
    QPointer<ChooseDiscountTypePage> self = this;
    // Not waited for: the picker reloads when it shows again.
    auto* add = NavAction::add([self] {
        if (self)
            PageRoutes::open(u"AddDiscountTypePage"_s, self);
    });
    add->setObjectName(u"choose-discount-add"_s);
    auto* manage = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Manage discounts"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                PageRoutes::open(u"DiscountTypePage"_s, self);
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    manage->setObjectName(u"choose-discount-manage"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择消费折扣"_s, u"選擇消費折扣"_s, u"Select discount type"_s);
    o.body = scroll;
    o.header = search.header;
    o.bottomBar = manage;
    o.actions = {refresh, add};
    NavScaffold::mount(this, o);
    // First fill, so the body has content before the controller's first changed signal.
    rebuild();
}

void ChooseDiscountTypePage::viewWillAppear()
{
    reload();
}

void ChooseDiscountTypePage::reload()
{
    list_->reload();
}

void ChooseDiscountTypePage::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(rows_->layout());
    // Empties the layout but keeps rows_ itself, which the scroll area holds. The old widgets are
    // hidden at once, as deleteLater() leaves them alive until the event loop runs. An item
    // without a widget, such as the stretch, only needs the item deleted.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The progress text is for a load with nothing loaded before it. Once loaded() is true, a
    // further load skips this branch and the rows the controller holds stay on show.
    if (list_->loading() && !list_->loaded()) {
        auto* progress = new QLabel(RefreshTexts::header(RefreshIndicator::processing));
        progress->setObjectName(u"choose-discount-progress"_s);
        progress->setAlignment(Qt::AlignCenter);
        progress->setMinimumHeight(160);
        column->addWidget(progress);
        return;
    }
    // Filtering is the client's: the server sends the whole list in one answer.
    const QString query = search_->field()->text().trimmed().toLower();
    QList<QWidget*> rows;
    // The query is trimmed and both sides are lowercased, so " VIP " finds "Vip gold". cell() is
    // given the index in list_->items, not the position among the matching rows.
    for (int i = 0; i < list_->itemCount(); ++i) {
        if (query.isEmpty() || list_->items.at(i).NAME().toLower().contains(query))
            rows << cell(i);
    }
    // Reached both when the list is empty and when no name matches the query. In a window 800 high
    // the text gets a minimum height of 440.
    if (rows.isEmpty()) {
        auto* none = new QLabel(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
        none->setObjectName(u"choose-discount-none"_s);
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(int(0.55 * (window() ? window()->height() : 400)));
        column->addWidget(none);
    } else {
        column->addWidget(new FormSection(rows, true));
    }
    column->addStretch(1);
    if (list_->loadCount() > 0) {
        // An invisible live region named after the load it reports, so each load is a new one.
        auto* live = new QLabel(loadedText(list_->itemCount()));
        live->setObjectName(u"choose-discount-loaded-"_s + QString::number(list_->loadCount()));
        live->setAccessibleName(live->text());
        live->setFixedSize(0, 0);
        column->addWidget(live);
    }
    // Announces each finished load once. After the first load loadCount() is 1 and announcedLoads_
    // 0, so it speaks and stores 1; a rebuild caused by typing then compares 1 with 1 and stays
    // silent. The count is of all loaded items, not of those matching the search.
    if (!list_->loading() && list_->loadCount() > announcedLoads_) {
        announcedLoads_ = list_->loadCount();
        Announcer::announce(this, loadedText(list_->itemCount()));
    }
}

QWidget* ChooseDiscountTypePage::cell(int index)
{
    const DiscountModel discount = list_->items.at(index);
    QPointer<ChooseDiscountTypePage> self = this;
    // The pop is queued so that the row's tap handler returns first. The lambda carries its own
    // copy of the model, so the pick does not depend on the list still holding that index.
    auto pick = [self, discount] {
        QMetaObject::invokeMethod(
            self.data(), [self, discount] { AppNavigator::pop(self, QVariant::fromValue(discount)); },
            Qt::QueuedConnection);
    };
    auto* icon = AppImages::image(u"yy消费折扣"_s, ImageOptions{.width = 28, .height = 28});
    auto* row = new FormSelectRow(discount.NAME(), rateLine(discount.raw(u"RATE"_s)), {.onTap = pick, .leading = icon});
    row->setObjectName(u"choose-discount-"_s + discount.ID());
    return row;
}
