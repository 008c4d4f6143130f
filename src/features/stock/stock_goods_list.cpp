/*
 * Builds a searchable, paged goods list and turns search texts, scanned codes and goods-type
 * choices into reloads. Those inputs store their value in filter_ or typeId_ and call reload();
 * the paging controller then runs fetch(), which copies both values into the query for the page's
 * loader. A generation token taken before the wait decides whether the answer still counts, and a
 * refused one leaves fetch() as StockOtherStale, which the controller's error handler swallows.
 * Loads and scans can outlive this object, so both test a QPointer after waiting, before they
 * touch a member.
 */
#include "features/stock/stock_goods_list.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_report_search_strip.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

StockGoodsList::StockGoodsList(QWidget* page, Options options)
    : QObject(page), page_(page), options_(std::move(options))
{
    // The error handler tests this pointer, so a load that fails after the list is gone shows no
    // message.
    QPointer<StockGoodsList> self = this;
    list_ = new PagedListController<GoodsModel>([this](int n) { return fetch(n); },
                                                [self](std::exception_ptr error) {
                                                    try {
                                                        // An exception_ptr gives up its type only when
                                                        // rethrown. Errors other than a stale answer fall
                                                        // through the catch-all to the message below.
                                                        std::rethrow_exception(error);
                                                    } catch (const StockOtherStale&) {
                                                        return; // a newer load is on its way
                                                    } catch (...) {}
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);

    const QString& key = options_.key;
    auto* search = new StockOtherReportSearchStrip({.onSearch =
                                                        [this](const QString& text) {
                                                            filter_ = text;
                                                            reload();
                                                        },
                                                    .onScan = [this] { scan(); },
                                                    .hint = u"请输入商品编码或名称"_s});
    search->setObjectName(key + u"-search"_s);
    search_ = search;

    empty_ = new EmptyView(options_.emptyTitle, options_.emptyMessage);
    empty_->setObjectName(key + u"-empty"_s);
    emptyMessage_ = empty_->findChild<QLabel*>(u"emptyMessage"_s);
    // Index 1 puts the picture after the view's first item. The cast is unchecked, so the empty
    // view's layout has to stay a QVBoxLayout, here and in addEmptyAction().
    static_cast<QVBoxLayout*>(empty_->layout())
        ->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0, Qt::AlignHCenter);

    auto* view = new PagedListView(
        list_, [this](int index) { return options_.cell(list_->items.at(index)); }, empty_);
    empty_->hide();
    empty_->setParent(view);
    view->setObjectName(key + u"-list"_s);
    bindPagedListRefresh(page, list_);
    connect(list_, &PagedListNotifier::changed, this, &StockGoodsList::updateEmpty);

    // Without a sidebar row_ stays null; no event filter is installed either, so placeSidebar() is
    // not reached.
    if (!options_.sidebar) {
        body_ = view;
        return;
    }
    // One row of sidebar and list for the page's life: the sidebar keeps its types and choice
    // when the window class turns it from a column into a strip.
    auto* sidebar = new GoodsTypeSidebar({.onChanged =
                                              [this](const QString& typeId) {
                                                  typeId_ = typeId;
                                                  reload();
                                              },
                                          .width = 100});
    sidebar->setObjectName(key + u"-category-sidebar"_s);
    body_ = PageLayout::row({sidebar, PageLayout::part(view, 1)});
    row_ = static_cast<QBoxLayout*>(body_->layout());
    page->installEventFilter(this);
    // The filter reacts to later resizes only, so the first direction is set by hand.
    placeSidebar();
}

StockGoodsList::~StockGoodsList()
{
    // The controller is a child object, deleted by ~QObject after this class's members are gone,
    // so it is disposed while they still exist.
    list_->dispose();
}

void StockGoodsList::addEmptyAction(QWidget* action)
{
    auto* column = static_cast<QVBoxLayout*>(empty_->layout());
    action->setParent(empty_);
    // Both inserts land just before the column's last item, because the count is read again. With
    // 4 items the spacing goes to index 3, the action to index 4, and the old last item ends at 5.
    column->insertSpacing(column->count() - 1, PageLayout::spacingOf(Gap::section, empty_));
    column->insertWidget(column->count() - 1, action, 0, Qt::AlignHCenter);
    emptyAction_ = action;
    updateEmpty();
}

void StockGoodsList::updateEmpty()
{
    const bool loading = list_->loading();
    if (emptyMessage_)
        emptyMessage_->setText(loading ? options_.emptyLoading : options_.emptyMessage);
    if (emptyAction_)
        emptyAction_->setVisible(!loading);
}

bool StockGoodsList::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the resize is passed on, so the page still handles it.
    if (watched == page_ && event->type() == QEvent::Resize)
        placeSidebar();
    return QObject::eventFilter(watched, event);
}

void StockGoodsList::placeSidebar()
{
    const bool strip = WindowClass::of(page_) == WindowClass::compact;
    row_->setDirection(strip ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void StockGoodsList::reload()
{
    list_->reload();
}

QCoro::Task<PageResult<GoodsModel>> StockGoodsList::fetch(int page)
{
    QPointer<StockGoodsList> self = this;
    // Taken before the wait, so the token tells what was current when the request left. If page 1
    // is asked for with token 5 and again with token 6, and the answer to 6 arrives first, the
    // answer to 5 is refused.
    const int token = gen_.begin(page);
    const Query query{page, filter_, typeId_};
    const StockRequests::GoodsStockAnswer answer = co_await options_.load(query);
    if (!self)
        throw StockOtherStale();
    // Throws for a stale answer, which therefore reaches neither onAnswer nor the rows.
    self->gen_.accept(page, token);
    if (self->options_.onAnswer)
        self->options_.onAnswer(answer);
    co_return answer.page;
}

void StockGoodsList::scan()
{
    launchDetached([self = QPointer<StockGoodsList>(this)]() -> QCoro::Task<void> {
        if (!self || !self->options_.scanner || !*self->options_.scanner)
            co_return;
        const std::optional<QString> code = co_await (*self->options_.scanner)(self->page_);
        // A scan that gives no code leaves the current filter and rows as they are.
        if (!self || !code)
            co_return;
        self->filter_ = *code;
        self->reload();
    });
}
