#include "features/stock/stock_bill_actions.h"

#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/ui/dialogs.h"
#include "core/ui/hud.h"

#include <QPointer>

StockBillActions::StockBillActions(std::function<void()> onBusyChanged, QObject* parent)
    : QObject(parent), onBusyChanged_(std::move(onBusyChanged))
{}

QCoro::Task<bool> StockBillActions::run(Step step)
{
    // Further presses while the question is open are the same press.
    if (!idle())
        co_return false;
    QPointer<StockBillActions> self = this;
    asking_ = true;
    QCoro::Task<bool> asking = Dialogs::ask(step.question);
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return false;
    asking_ = false;
    if (!confirmed || busy_)
        co_return false;
    busy_ = true;
    onBusyChanged_();
    try {
        QCoro::Task<Json> calling = Api::call(step.interfaceCode, step.params);
        co_await std::move(calling);
        if (!self)
            co_return false;
        Hud::loading(step.done);
        co_return true;
    } catch (const ApiException& e) {
        if (!self)
            co_return false;
        Hud::message(e.message());
        busy_ = false;
        onBusyChanged_();
    }
    co_return false;
}
