// The supplier list: search, paged cards, the add dialog and the paging summary.

#include "features/stock/suppliers/supplier_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_requests.h"
#include "features/stock/suppliers/supplier_edit_pages.h"
#include "features/stock/suppliers/supplier_form.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

// Creates the controller before the view that displays it, and requests no data: the first load
// comes from viewWillAppear(). By then setupContent() has made bottom_, which refreshBottom()
// needs.
SupplierPage::SupplierPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"SupplierPage"_s);
    QPointer<SupplierPage> self = this;
    // filter_ is read at the time of each request, so further pages use the search text in force
    // when they are fetched. The error callback guards against a page that has already gone.
    list_ = new PagedListController<SupplierModel>([this](int page) { return fetchPage(page, filter_); },
                                                   [self](std::exception_ptr error) {
                                                       if (self)
                                                           Hud::message(PagedListNotifier::errorText(error));
                                                   });
    list_->setParent(this);
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshBottom(); });
    setupContent();
}

SupplierPage::~SupplierPage()
{
    // As a child object the controller is deleted only by the QObject base, after this class's
    // members are gone. It is disposed of here, while the page its callbacks refer to is still
    // whole.
    list_->dispose();
}

// Takes the filter by value because the coroutine can be suspended at co_await while the caller's
// string changes or goes away. Being static, it also works without a page.
QCoro::Task<PageResult<SupplierModel>> SupplierPage::fetchPage(int page, QString filter)
{
    const Json data = co_await StockRequests::sendSupplierRequest(StockRequests::kSupplierListCode,
                                                                  StockRequests::supplierListParams(page, filter));
    co_return PageResult<SupplierModel>::fromData(data);
}

// Measures the wrapped text at the width the bar is expected to have. A 360 wide screen gives 328
// and a 1280 wide one is capped at 928; a text 24 high needs 40 and gets 48, one 48 high gets 64.
int SupplierPage::bottomHeight(const QWidget* context, const QString& text)
{
    const QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 960;
    const int width = std::max(1, std::min(screenWidth - 32, 928));
    const QFont f = UiText::font(context, AppTheme::of(context).textTheme.bodyLarge);
    // The height of 1e6 is practically unlimited, so only the width decides where the text wraps.
    const QRectF r = QFontMetricsF(f).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
    return std::max(48, int(std::ceil(r.height() + 16)));
}

void SupplierPage::setupContent()
{
    auto* search =
        new LegacySearchBar({.hint = L10n::text(u"请输入供应商名称、供应商编码"_s, u"請輸入供應商名稱、供應商編碼"_s,
                                                u"Search by supplier name or code"_s),
                             .onSearch = [this](const QString& text) { this->search(text); },
                             .initialText = filter_});
    search->setObjectName(u"supplier-search"_s);

    auto* empty = new EmptyView;
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"supplier-list"_s);
    bindPagedListRefresh(this, list_);

    auto* add = NavAction::add([this] {
        // Its result is not read: the list reloads when it shows again.
        AppNavigator::pushAdaptive(new AddSupplierPage, PresentKind::dialog, true, this);
    });
    add->setObjectName(u"supplier-add"_s);
    add->setToolTip(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));

    // The label sits in a box with its own layout so that refreshBottom() can replace it without
    // touching the scaffold.
    auto* bottomBox = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottomBox);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottom_ = new StockOtherBottomLabel(QString(), 48, StockOtherBarTone::secondary);
    bottom_->setObjectName(u"supplier-summary"_s);
    bottomLayout->addWidget(bottom_);

    NavScaffoldOptions o;
    o.title = L10n::text(u"供应商管理"_s, u"供應商管理"_s, u"Supplier management"_s);
    o.body = view_;
    o.header = search;
    o.bottomBar = bottomBox;
    o.actions = {add};
    NavScaffold::mount(this, o);
}

// Runs on each change of the list; until a page has arrived the text is empty. A needed height of
// 64 against a bar of 48 makes a new bar, while a needed height of 48 only changes the text and
// leaves the bar as it is.
void SupplierPage::refreshBottom()
{
    const QString text = list_->pageData() ? list_->pageData()->label() : QString();
    const int height = bottomHeight(this, text);
    if (height != bottom_->sizeHint().height() && height > 48) {
        // The bar takes its height when made; a summary that wraps needs a taller one.
        auto* taller = new StockOtherBottomLabel(text, height, StockOtherBarTone::secondary);
        // The replacement keeps the object name, so lookups by name go on working.
        taller->setObjectName(bottom_->objectName());
        // The layout hands back the old bar's item, which is ours to delete.
        delete bottom_->parentWidget()->layout()->replaceWidget(bottom_, taller);
        bottom_->deleteLater();
        bottom_ = taller;
        return;
    }
    bottom_->setText(text);
}

// Loads on every appearance, which covers the first one and also the return from a page where a
// supplier was added, changed or deleted.
void SupplierPage::viewWillAppear()
{
    reload();
}

void SupplierPage::search(const QString& text)
{
    // Stored before the reload because the controller's fetch callback reads filter_.
    filter_ = text;
    reload();
}

void SupplierPage::reload()
{
    list_->reload();
}

// Builds the card for one loaded item; the index must lie within list_->items.
QWidget* SupplierPage::cell(int index)
{
    // The tap handler keeps its own copy of the supplier, so it opens the record shown on the card
    // even if the list has since been reloaded.
    const SupplierModel supplier = list_->items.at(index);
    QPointer<SupplierPage> self = this;
    auto* card = new StockOtherSupplierCard(supplier, [self, supplier] {
        if (self)
            AppNavigator::push(new SupplierInfoPage(supplier), self);
    });
    card->setObjectName(u"supplier-card-"_s + QString::number(index));
    return new PageBody(card, 960, false);
}
