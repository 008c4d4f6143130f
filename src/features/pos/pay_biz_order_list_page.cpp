// Payment recovery: filters, the orders as cards or a table by width, and the three order actions
// (detail, payment state, synchronisation by replay).

#include "features/pos/pay_biz_order_list_page.h"
#include "features/pos/pay_biz_order_parts.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_requests.h"
#include "core/pay/sale_submission.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

const QString kPaid = u"PAID"_s;
const QString kSynced = u"SYNCED"_s;
// Bounds for a picked date: pickDate clamps to them, so a choice in 1960 becomes 1970-01-01.
const QDate kFirstDate(1970, 1, 1);
const QDate kLastDate(2100, 1, 1);

QString paymentRecoveryTitle()
{
    return L10n::text(u"支付补单"_s, u"付款補單"_s, u"Payment recovery"_s);
}
QString missingSnText()
{
    return L10n::text(u"缺少支付订单号"_s, u"缺少付款訂單號"_s, u"Payment order number is missing."_s);
}
QString loadingDetailText()
{
    return L10n::text(u"读取订单详情..."_s, u"讀取訂單詳情..."_s, u"Loading order details..."_s);
}

QString today()
{
    return PayBizOrder::dateText(QDate::currentDate());
}

// Gives an empty text when nobody is logged in, and the list request is then made with that empty
// shop.
QString shopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

QString failureText(const std::exception_ptr& error)
{
    return PagedListNotifier::errorText(error);
}

// One page of orders as the list controller takes it; the server's total rides in the envelope.
QCoro::Task<PageResult<JsonMap>> fetchOrders(JsonMap params)
{
    const PayRequests::PayBizOrderPage page = co_await PayRequests::payBizOrders(std::move(params));
    PageResult<JsonMap> result;
    result.items = page.items;
    result.pageData = PageData(JsonMap{{u"TotalNumber"_s, page.total}});
    co_return result;
}

// Clears the focus only when it sits inside the page, so a widget elsewhere in the application
// keeps its own.
void takeFocusFrom(QWidget* page)
{
    if (QWidget* f = QApplication::focusWidget(); f && page->isAncestorOf(f))
        f->clearFocus();
}

} // namespace

// The list controller must exist before setupContent, because building the layout already calls
// rebuildList, which reads list_. Loading starts later, in viewWillAppear. After that the
// controller's changed signal drives the rows: whatever alters the items calls notify, and
// rebuildList draws them afresh.
PayBizOrderListPage::PayBizOrderListPage(QWidget* parent)
    : AppPage(parent), PageLifecycle(this), fromDate_(today()), toDate_(today())
{
    setObjectName(u"PayBizOrderListPage"_s);
    QPointer<PayBizOrderListPage> self = this;
    // The filters are read when a page is requested, so a search needs no more than a new load
    // after the fields have changed.
    list_ = new PagedListController<JsonMap>(
        [this](int page) {
            return fetchOrders(
                PayBizOrder::listParams(merchantNo_, fromDate_, page, payStatus_, shopId(), syncStatus_, toDate_));
        },
        [self](std::exception_ptr error) {
            const QString text = failureText(error);
            // The error can arrive after the page is gone. A living page shows it through its own
            // alert, which counts as a popup; otherwise the plain dialog is used. The inner check
            // is repeated because the page is looked at again when the task starts.
            if (self)
                launchDetached([self, text] { return self ? self->alert(text) : Dialogs::alert(text); });
            else
                launchDetached([text] { return Dialogs::alert(text); });
        });
    list_->setParent(this);
    connect(list_, &PagedListNotifier::changed, this, &PayBizOrderListPage::rebuildList);
    setupContent();
}

PayBizOrderListPage::~PayBizOrderListPage()
{
    // The controller is a child and would be deleted only after this destructor, while its
    // callback captures the page, so it is disposed of first.
    list_->dispose();
}

void PayBizOrderListPage::setupContent()
{
    // The rows are rebuilt into listBody_; room below the last one.
    listBody_ = PageLayout::column({}, Gap::snug);
    listBody_->setObjectName(u"payBizOrder.listBody"_s);
    listBody_->layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::section));
    // The table and the cards span the page; the filters above insert themselves at the top.
    listScroll_ = PageBody::scrolling(listBody_, QWIDGETSIZE_MAX, false);
    listScroll_->setObjectName(u"payBizOrder.verticalList"_s);
    connect(listScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PayBizOrderListPage::onScroll);
    QWidget* content = PageLayout::column({PageLayout::part(listScroll_, 1)}, Gap::item);
    content->layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none));
    // applyLayout inserts the filter area at index 0 of this layout, above the scrolling list.
    column_ = static_cast<QBoxLayout*>(content->layout());

    NavScaffoldOptions o;
    o.title = paymentRecoveryTitle();
    o.body = content;
    o.actions = {new NavAction({.label = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                .onPressed = [this] { launchDetached([this] { return loadOrders(true); }); }})};
    o.actions.first()->setObjectName(u"payBizOrder.refresh"_s);
    NavScaffold::mount(this, o);
    // The first layout is chosen by hand; resizeEvent compares later widths with it and rebuilds
    // only on a change.
    layout_ = layoutFor(width());
    applyLayout();
}

// The limits belong to the wider class: a width equal to kNarrowBelow is medium and one equal to
// kWideFrom is wide.
PayBizOrderListPage::Layout PayBizOrderListPage::layoutFor(int width) const
{
    if (width < kNarrowBelow)
        return Layout::narrow;
    return width < kWideFrom ? Layout::medium : Layout::wide;
}

void PayBizOrderListPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    const Layout next = layoutFor(width());
    // A new width class rebuilds filters and rows together. Within the same class the filter area
    // is kept and just gets new heights, which spares the open controls a rebuild on each step of
    // a drag.
    if (next != layout_) {
        layout_ = next;
        applyLayout();
    } else {
        refitFilters();
        if (layout_ == Layout::wide)
            rebuildList(); // the table follows the available width
    }
}

// Empties the column and fills it again from list_->items. Row widgets do not survive this, so
// nothing should hold on to one across a notify.
void PayBizOrderListPage::rebuildList()
{
    auto* column = static_cast<QBoxLayout*>(listBody_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The rebuild can be started by a button inside a row, so the widgets are hidden now
            // and deleted by the event loop. Deleting the layout item does not delete its widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (list_->items.isEmpty()) {
        // The empty notice waits for a finished load; before that the area stays blank, so "no
        // records" is not claimed while the answer is still open.
        if (list_->loaded()) {
            auto* empty = new QLabel(
                L10n::text(u"暂无支付补单记录"_s, u"目前沒有付款補單記錄"_s, u"No payment recovery records."_s));
            empty->setObjectName(u"payBizOrder.empty"_s);
            empty->setAlignment(Qt::AlignCenter);
            const AppTheme& t = AppTheme::of(this);
            UiText::apply(empty, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
            column->addWidget(empty, 1);
        } else {
            column->addStretch(1);
        }
        return;
    }
    column->addWidget(layout_ == Layout::wide ? buildTable() : buildCards());
    column->addStretch(1);
}

void PayBizOrderListPage::viewWillAppear()
{
    // A page coming back from one of its own popups keeps its rows.
    if (popupDepth_ == 0)
        launchDetached([this] { return loadOrders(true); });
}

// Without page data the total is 0, so the checks of the form itemCount >= total() stop further
// loading until a first page has come.
qint64 PayBizOrderListPage::total() const
{
    return list_->pageData() ? list_->pageData()->TotalNumber() : 0;
}

// Loads the first page (reset) or the next one. After a reset the unsettled orders are added, and
// then the fill check is scheduled if rows were gained.
QCoro::Task<void> PayBizOrderListPage::loadOrders(bool reset)
{
    // A request made while another runs is dropped, not queued.
    if (list_->loading())
        co_return;
    QPointer<PayBizOrderListPage> self = this;
    // A reset counts from 0, so any row found is a gain. When a further page brings nothing the
    // function ends here, which keeps the table's self-filling from asking forever.
    const int before = reset ? 0 : list_->itemCount();
    if (reset) {
        co_await list_->loadData();
        if (self)
            co_await self->showUnsettledOrders();
    } else {
        co_await list_->loadMore();
    }
    if (!self || !isVisible() || list_->itemCount() <= before)
        co_return;
    // The new rows need a layout pass before their height can be compared with the viewport, so
    // the check waits for the frame.
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (self)
            self->continueIfViewportNotFilled();
    });
}

// Forms a loop with loadOrders: while the table is no taller than the viewport it asks for another
// page, and that load schedules this check again. It ends when the rows overflow, the total is
// reached or a load adds nothing.
void PayBizOrderListPage::continueIfViewportNotFilled()
{
    if (!isVisible() || list_->loading() || list_->itemCount() >= total())
        return;
    // Only the table fills itself; the cards wait for scrolling.
    if (layout_ != Layout::wide)
        return;
    if (listBody_->sizeHint().height() <= listScroll_->viewport()->height())
        launchDetached([this] { return loadOrders(false); });
}

void PayBizOrderListPage::onScroll()
{
    if (list_->loading() || list_->itemCount() >= total())
        return;
    const QScrollBar* bar = listScroll_->verticalScrollBar();
    // A maximum of 0 means there is nothing to scroll, and value >= maximum - kLoadMoreWithin
    // would hold at once. With a maximum of 1000 the next page is requested from 1000 -
    // kLoadMoreWithin on.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - kLoadMoreWithin)
        launchDetached([this] { return loadOrders(false); });
}

void PayBizOrderListPage::searchOrders()
{
    takeFocusFrom(this);
    // The texts are "yyyy-MM-dd", so they sort as the dates do.
    if (!fromDate_.isEmpty() && !toDate_.isEmpty() && fromDate_ > toDate_) {
        const QString text = L10n::text(u"开始日期不能晚于结束日期"_s, u"開始日期不能晚於結束日期"_s,
                                        u"Start date must not be later than end date."_s);
        launchDetached([this, text] { return alert(text); });
        return;
    }
    launchDetached([this] { return loadOrders(true); });
}

void PayBizOrderListPage::resetFilters()
{
    merchantNo_.clear();
    fromDate_ = today();
    toDate_ = today();
    // The statuses are positions in the label lists, the same numbers that pickStatus stores.
    payStatus_ = 2;
    syncStatus_ = 1;
    refreshFilters();
    launchDetached([this] { return loadOrders(true); });
}

// Asks for one of the two dates and stores it as text. It does not search; the list changes with
// the next load.
QCoro::Task<void> PayBizOrderListPage::pickDate(bool from)
{
    takeFocusFrom(this);
    QPointer<PayBizOrderListPage> self = this;
    const QDate shown = QDate::fromString(from ? fromDate_ : toDate_, u"yyyy-MM-dd"_s);
    const QDate start = shown.isValid() ? shown : QDate::currentDate();
    // The answer is kept in shared storage because popup takes an action without a result. It
    // stays empty when the sheet gives no date, and the filter is then left alone.
    auto picked = std::make_shared<std::optional<QDateTime>>();
    std::function<QCoro::Task<void>()> ask = [self, start, picked]() -> QCoro::Task<void> {
        *picked = co_await showDateSheet(self, QDateTime(start.startOfDay()));
    };
    co_await popup(ask);
    if (!self || !*picked)
        co_return;
    const QDate date = std::clamp((*picked)->date(), kFirstDate, kLastDate);
    (from ? fromDate_ : toDate_) = PayBizOrder::dateText(date);
    refreshFilters();
}

QCoro::Task<void> PayBizOrderListPage::pickStatus(bool pay)
{
    takeFocusFrom(this);
    QPointer<PayBizOrderListPage> self = this;
    const QStringList labels = pay ? PayBizOrder::payStatusLabels() : PayBizOrder::syncStatusLabels();
    const QString title = pay ? PayBizOrderParts::payStatusLabel() : PayBizOrderParts::syncStatusLabel();
    auto picked = std::make_shared<std::optional<int>>();
    std::function<QCoro::Task<void>()> ask = [labels, title, picked]() -> QCoro::Task<void> {
        *picked = co_await Dialogs::sheet(labels, title);
    };
    co_await popup(ask);
    // Guards the index before it is stored, since the filter buttons and the list request both use
    // it as a position in the labels.
    if (!self || !*picked || **picked < 0 || **picked >= labels.size())
        co_return;
    (pay ? payStatus_ : syncStatus_) = **picked;
    refreshFilters();
}

bool PayBizOrderListPage::rowAt(int index) const
{
    return index >= 0 && index < list_->items.size();
}

QCoro::Task<void> PayBizOrderListPage::showDetail(int index)
{
    if (!rowAt(index) || busy_)
        co_return;
    // The row is copied before the wait: the list may be reloaded meanwhile, and the index could
    // then mean another order.
    const JsonMap row = list_->items.at(index);
    const QString sn = PayBizOrder::clientSnOf(row);
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    QPointer<PayBizOrderListPage> self = this;
    const DetailAnswer got = co_await fetchDetail(sn);
    // fetchDetail leaves busy_ set, so its caller has to clear it. The waiting notice is dismissed
    // even when the page is gone, because it is not part of the page.
    if (self)
        busy_ = false;
    Hud::dismiss();
    const QString text = got.failure.isEmpty()
        ? PayBizOrder::detailAlertText(row, got.answer.isMap() ? got.answer : Json(JsonMap()))
        : got.failure;
    co_await alertOver(self, text);
}

// Sets busy_ and the waiting notice and leaves both in place, so that loadDetailAndSync can go on
// to the replay without a gap in which another action could start. An exception comes back as text
// in failure, and the page is not touched after the wait.
QCoro::Task<PayBizOrderListPage::DetailAnswer> PayBizOrderListPage::fetchDetail(QString clientSn)
{
    busy_ = true;
    Hud::waiting(loadingDetailText());
    DetailAnswer got;
    try {
        got.answer = co_await PayRequests::payBizOrderDetail(clientSn);
    } catch (...) {
        got.failure = failureText(std::current_exception());
    }
    co_return got;
}

QCoro::Task<void> PayBizOrderListPage::queryOrder(int index)
{
    if (busy_ || !rowAt(index) || !PayBizOrder::needsQuery(list_->items.at(index)))
        co_return;
    const QString sn = PayBizOrder::clientSnOf(list_->items.at(index));
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    QPointer<PayBizOrderListPage> self = this;
    busy_ = true;
    Hud::waiting(L10n::text(u"查询支付结果..."_s, u"查詢付款結果..."_s, u"Checking payment result..."_s));
    JsonMap state;
    QString failure;
    try {
        state = co_await PayRequests::payBizOrderState(sn);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self)
        busy_ = false;
    Hud::dismiss();
    if (!failure.isEmpty()) {
        co_await alertOver(self, failure);
        co_return;
    }
    if (!self)
        co_return;
    // The list may have changed during the request, so the row is found again by its order number;
    // if it has gone, the result is dropped.
    const int i = indexForClientSn(sn);
    if (i < 0)
        co_return;
    JsonMap merged = list_->items.at(i).shallowCopy();
    // The fields of the answer overwrite those of the row and the rest stay: a pay_status in the
    // answer replaces the old one, while a key it lacks keeps the row's value.
    for (const auto& [key, value] : state)
        merged.insert(key, value);
    replaceItem(i, merged);
}

QCoro::Task<void> PayBizOrderListPage::syncOrder(int index)
{
    if (busy_ || !rowAt(index))
        co_return;
    const QString sn = PayBizOrder::clientSnOf(list_->items.at(index));
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    co_await loadDetailAndSync(sn);
}

// Fetches the detail, decides from it whether the order may be sent, replays the stored call and
// marks the row. The decision rests on the fresh detail, not on the row, which may be out of date.
// busy_ stays set from fetchDetail until stop or one of the two successful ends clears it.
QCoro::Task<void> PayBizOrderListPage::loadDetailAndSync(QString clientSn)
{
    if (busy_)
        co_return;
    QPointer<PayBizOrderListPage> self = this;
    const DetailAnswer got = co_await fetchDetail(clientSn);
    QString failure = got.failure;
    // Common end of the refused and failed paths: frees the page, removes the waiting notice and
    // shows the text. It works after the page has gone, because it captures the guarded pointer
    // and not the page itself.
    auto stop = [self](const QString& text) -> QCoro::Task<void> {
        if (self)
            self->busy_ = false;
        Hud::dismiss();
        co_await alertOver(self, text);
    };
    if (!failure.isEmpty()) {
        co_await stop(failure);
        co_return;
    }
    const PayRequests::PayBizOrderReplay detail = PayRequests::payBizOrderReplayFrom(got.answer);
    // From here on the number in the detail counts, if it has one; the row update, the replay and
    // the notification all use it.
    if (!detail.clientSn.isEmpty())
        clientSn = detail.clientSn;
    // Done before the checks, so the row shows the fresh statuses even when the order is then
    // refused.
    if (self)
        updateOrder(clientSn, detail.payStatus, detail.syncStatus);

    // Must come before the replay: an order already synced would otherwise be booked a second
    // time. It is still reported as synced.
    if (detail.syncStatus == kSynced) {
        if (self)
            busy_ = false;
        PayBizOrder::notifyDidSync(clientSn);
        Hud::loading(
            L10n::text(u"订单已同步，无需重复操作"_s, u"訂單已同步，無需重複操作"_s, u"Order is already synced."_s));
        co_return;
    }
    if (detail.payStatus != kPaid) {
        co_await stop(L10n::text(u"支付尚未成功，不能同步订单"_s, u"付款尚未成功，無法同步訂單"_s,
                                 u"Payment has not succeeded; the order cannot be synced."_s));
        co_return;
    }
    if (detail.bizInterface.isEmpty() || !detail.params) {
        co_await stop(L10n::text(u"订单详情缺少业务参数"_s, u"訂單詳情缺少業務參數"_s,
                                 u"Business parameters are missing from the order details."_s));
        co_return;
    }
    // Only the business a scan payment pays for is replayed; anything else is refused unsent.
    if (!PayRequests::canReplayBizInterface(detail.bizInterface)) {
        co_await stop(PayRequests::unreplayableBizMessage());
        co_return;
    }
    Hud::waiting(L10n::text(u"同步订单..."_s, u"同步訂單..."_s, u"Syncing order..."_s));
    try {
        co_await PayRequests::replayBizCall(detail.bizInterface, PayBizOrder::replayParams(*detail.params, clientSn));
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // The row keeps the statuses the detail gave: the order can be synced again.
        co_await stop(failure);
        co_return;
    }
    // The replay has gone through even if the page was closed meanwhile, so only the row update
    // depends on the page; the notification below is sent in both cases.
    if (self) {
        busy_ = false;
        updateOrder(clientSn, kPaid, kSynced);
    }
    PayBizOrder::notifyDidSync(clientSn);
    Hud::loading(L10n::text(u"订单已同步"_s, u"訂單已同步"_s, u"Order synced."_s));
}

// Puts orders whose sale got no answer at the top of the list, even if the filters would leave
// them out. Those already listed are skipped.
QCoro::Task<void> PayBizOrderListPage::showUnsettledOrders()
{
    QPointer<PayBizOrderListPage> self = this;
    // A copy of the numbers, so the loop does not depend on the store staying unchanged during the
    // waits. Each order is put in front, so A and B end up as B, A and then the filtered rows.
    const QStringList serials = SaleSubmission::Unanswered::instance().clientSns();
    for (const QString& sn : serials) {
        if (!self)
            co_return;
        if (indexForClientSn(sn) >= 0)
            continue;
        Json answer;
        try {
            QCoro::Task<Json> detail = PayRequests::payBizOrderDetail(sn);
            answer = co_await std::move(detail);
        } catch (const ApiException&) {
            // The filtered list still stands; the order shows on the next refresh.
            continue;
        }
        const JsonMap obj = PayRequests::payBizOrderObj(answer).shallowCopy();
        if (!self || PayBizOrder::clientSnOf(obj).isEmpty())
            continue;
        list_->items.prepend(obj);
        list_->notify();
        // Its sale was booked before the answer was lost: nothing is left to replay.
        if (J::str(obj.value(u"sync_status"_s)).toUpper() == kSynced)
            PayBizOrder::notifyDidSync(sn);
    }
}

// An empty status means not known and leaves the row's value as it is; an order that is not in the
// list is ignored.
void PayBizOrderListPage::updateOrder(const QString& clientSn, const QString& payStatus, const QString& syncStatus)
{
    const int i = indexForClientSn(clientSn);
    if (i < 0)
        return;
    JsonMap order = list_->items.at(i).shallowCopy();
    if (!payStatus.isEmpty())
        order.insert(u"pay_status"_s, payStatus);
    if (!syncStatus.isEmpty())
        order.insert(u"sync_status"_s, syncStatus);
    replaceItem(i, order);
}

// Every change of a single row goes through here, since notify is what makes the rows redraw.
void PayBizOrderListPage::replaceItem(int index, const JsonMap& order)
{
    if (!rowAt(index))
        return;
    list_->items[index] = order;
    list_->notify();
}

int PayBizOrderListPage::indexForClientSn(const QString& clientSn) const
{
    // An empty number must not match, or the first row without a client_sn would be taken for the
    // order.
    if (clientSn.isEmpty())
        return -1;
    for (int i = 0; i < list_->items.size(); ++i)
        if (J::str(list_->items.at(i).value(u"client_sn"_s)) == clientSn)
            return i;
    return -1;
}

QCoro::Task<void> PayBizOrderListPage::alert(QString text)
{
    std::function<QCoro::Task<void>()> show = [text]() -> QCoro::Task<void> { co_await Dialogs::alert(text); };
    co_await popup(show);
}

// Takes a guarded pointer instead of being called on a page, so that actions can report their
// result after the page has been closed.
QCoro::Task<void> PayBizOrderListPage::alertOver(QPointer<PayBizOrderListPage> page, QString text)
{
    if (page)
        co_await page->alert(text);
    else
        co_await Dialogs::alert(text);
}

// Runs a dialog or sheet while popupDepth_ is raised, which keeps viewWillAppear from reloading
// the list when it closes. A counter rather than a flag lets popups overlap. The action is taken
// by value, so its captures live until it has finished.
QCoro::Task<void> PayBizOrderListPage::popup(std::function<QCoro::Task<void>()> action)
{
    QPointer<PayBizOrderListPage> self = this;
    ++popupDepth_;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // The exception is held back until the counter has been lowered; a count left too high
        // would stop the page from reloading on later returns.
        failure = std::current_exception();
    }
    if (self)
        --popupDepth_;
    if (failure)
        std::rethrow_exception(failure);
}
