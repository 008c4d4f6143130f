/*
 * Runs a bill action as a question followed by a write, one at a time. Both waits can outlive the
 * object, so a QPointer is checked before members are touched again.
 */
#include "features/stock/stock_bill_actions.h"

#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"

#include <QPointer>
#include <QWidget>

StockBillActions::StockBillActions(std::function<void()> onBusyChanged, QObject* parent)
    : QObject(parent), onBusyChanged_(std::move(onBusyChanged))
{}

QCoro::Task<bool> StockBillActions::run(Step step)
{
    // Further presses while the question is open are the same press.
    if (!idle())
        co_return false;
    QPointer<StockBillActions> self = this;
    // Set before the wait, so that the flag already stands while the question is open.
    asking_ = true;
    QCoro::Task<bool> asking = Dialogs::ask(step.question);
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return false;
    asking_ = false;
    // busy_ is tested again because it may have changed during the question.
    if (!confirmed || busy_)
        co_return false;
    RecordWrite::Request write{
        .code = step.interfaceCode,
        .params = step.params,
        .purview = step.purview,
        .busy =
            [self](bool on) {
                if (!self)
                    return;
                self->busy_ = on;
                self->onBusyChanged_();
            },
        .done =
            [self, done = step.done](const Json&) {
                if (self)
                    Hud::loading(done);
            },
        .pop = false,
    };
    QCoro::Task<std::optional<Json>> sending = RecordWrite::submit(qobject_cast<QWidget*>(parent()), std::move(write));
    const std::optional<Json> taken = co_await std::move(sending);
    // True needs both an answer to the write and an object that still exists.
    co_return taken.has_value() && self;
}
