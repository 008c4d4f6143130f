#include "features/stock/stock_tips_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_retail_calc.h"
#include "features/stock/stock_other_bottom_label.h"
#include "features/stock/stock_other_pair_text.h"
#include "features/stock/stock_other_report_search_strip.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_cells.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

std::function<QCoro::Task<std::optional<QString>>(QWidget*)> StockTipsPage::scanner = &Scanner::scanBarCode;

namespace {

// One limit: the label and its whole value in the money colour; a crossed limit's label in the
// primary colour.
QWidget* thresholdText(const QString& label, const Json& value, bool crossed, const QString& name)
{
    auto* text = new StockOtherPairText({.text = label + Fmt::zi(value),
                                         .highlight = label,
                                         .fontSize = 14,
                                         .tone = StockOtherTone::money,
                                         .highlightTone = crossed ? StockOtherTone::accent : StockOtherTone::money});
    text->setObjectName(name);
    text->setProperty("crossed", crossed);
    text->setAccessibleName(label + Fmt::zi(value));
    return text;
}

} // namespace

StockTipsPage::StockTipsPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"StockTipsPage"_s);
    QPointer<StockTipsPage> self = this;
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    try {
                                                        std::rethrow_exception(error);
                                                    } catch (const StockOtherStale&) {
                                                        return; // a newer load is on its way
                                                    } catch (...) {
                                                    }
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);
    setupContent();
}

StockTipsPage::~StockTipsPage()
{
    list_->dispose();
}

void StockTipsPage::setupContent()
{
    auto* search = new StockOtherReportSearchStrip({.onSearch =
                                                        [this](const QString& text) {
                                                            filter_ = text;
                                                            reload();
                                                        },
                                                    .onScan = [this] { scan(); },
                                                    .hint = u"请输入商品编码或名称"_s});
    search->setObjectName(u"stock-tips-search"_s);

    auto* empty = new EmptyView(L10n::text(u"查看预警商品"_s, u"查看預警商品"_s, u"View stock alerts"_s),
                                L10n::text(u"找不到预警的商品"_s, u"找不到預警的商品"_s, u"No stock alerts found"_s));
    empty->setObjectName(u"stock-tips-empty"_s);
    static_cast<QVBoxLayout*>(empty->layout())
        ->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0, Qt::AlignHCenter);

    auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"stock-tips-list"_s);
    bindPagedListRefresh(this, list_);

    count_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    count_->setObjectName(u"stock-tips-count"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"库存预警"_s, u"庫存預警"_s, u"Stock alerts"_s);
    o.header = search;
    o.body = view;
    o.bottomBar = count_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void StockTipsPage::viewWillAppear()
{
    reload();
}

QCoro::Task<PageResult<GoodsModel>> StockTipsPage::fetch(int page)
{
    QPointer<StockTipsPage> self = this;
    const int token = gen_.begin(page);
    const QString shopId = Session::instance().loginModelOrEmpty().ShopID();
    const StockRequests::GoodsStockAnswer answer =
        co_await StockRequests::stockTipsList(StockRequests::stockTipsParams(page, filter_, shopId));
    if (!self)
        throw StockOtherStale();
    self->gen_.accept(page, token);
    const qint64 total = answer.page.pageData ? answer.page.pageData->TotalNumber() : 0;
    self->count_->setText(StockRequests::stockTipsCountText(total));
    co_return answer.page;
}

void StockTipsPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void StockTipsPage::scan()
{
    launchDetached([self = QPointer<StockTipsPage>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> code = co_await scanner(self);
        if (!self || !code)
            co_return;
        self->filter_ = *code;
        self->reload();
    });
}

QWidget* StockTipsPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    const StockRequests::StockWarn warn = StockRequests::stockWarn(goods);
    auto* stock = new StockOtherPairText(
        {.text = GoodsText::localizedStock(goods, L10n::current()), .fontSize = 14, .tone = StockOtherTone::muted});
    auto* cell = new GoodsStockCell(
        goods, {.priceExtra = stock,
                .stockLine = thresholdText(L10n::text(u"最低库存:"_s, u"最低庫存:"_s, u"Minimum stock:"_s),
                                           goods.raw(u"MINSTOCKNUMBER"_s), warn.under, u"stock-tips-min"_s),
                .stockExtra = thresholdText(L10n::text(u"最高库存:"_s, u"最高庫存:"_s, u"Maximum stock:"_s),
                                            goods.raw(u"MAXSTOCKNUMBER"_s), warn.over, u"stock-tips-max"_s)});
    cell->setObjectName(u"stock-tips-row-"_s + goods.ID());
    // Rows stand apart by 8 and keep to the body's width.
    auto* row = new PageBody(cell, 960);
    row->setContentsMargins(0, 4, 0, 4);
    return row;
}
