/*
 * Carries what a paged list does whatever its rows are: starting a refresh and waiting for its
 * end, reloading with nobody waiting, and notifying or reporting. A refresh only starts the
 * indicator here; the load has to end it through finishRefresh, which lets the waiter go on.
 */
#include "core/ui/list/paged_list_controller.h"

#include "core/ui/dialogs/hud.h"
#include "core/utils/completion.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"

#include <qcoro/qcorosignal.h>

PagedListNotifier::PagedListNotifier(std::function<void(std::exception_ptr)> onError)
    : onError_(std::move(onError)), refresh_(new PullRefreshController(this))
{}

QCoro::Task<void> PagedListNotifier::beginRefresh()
{
    if (disposed_ || !refresh_)
        co_return;
    QPointer<PullRefreshController> indicator = refresh_;
    auto done = std::make_shared<Completion>();
    // Connected before the start, because a load that ends at once would emit its signal before
    // the wait below.
    connect(indicator, &PullRefreshController::refreshFinished, indicator, [done] { done->finish(); });
    // A list closed before its answer never finishes the refresh: the waiter ends with it instead
    // of staying suspended for good.
    connect(indicator, &QObject::destroyed, [done] { done->finish(); });
    indicator->startRefresh();
    if (refreshHandler_)
        refreshHandler_();
    else
        loadData();
    co_await Completion::wait(done, false);
}

void PagedListNotifier::reload()
{
    launchDetached([list = QPointer<PagedListNotifier>(this)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void PagedListNotifier::notify()
{
    if (!disposed_)
        emit changed();
}

void PagedListNotifier::dispose()
{
    // Set first: loads still under way test it before they use refresh_, which is null once this
    // returns.
    disposed_ = true;
    refreshHandler_ = {};
    if (refresh_)
        refresh_->deleteLater();
    refresh_ = nullptr;
    disconnect(this, &PagedListNotifier::changed, nullptr, nullptr);
}

QString PagedListNotifier::errorText(std::exception_ptr error)
{
    return ::errorText(error, QString());
}

void PagedListNotifier::report(std::exception_ptr error)
{
    if (onError_)
        onError_(error);
    else
        Hud::message(errorText(error));
}
