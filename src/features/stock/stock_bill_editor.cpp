/*
 * Runs editor actions detached through FormSubmit and controls how the page may be left. showEvent
 * puts a guard on the route, which either lets the page go or holds it and starts askToLeave.
 * leave raises leaving_ before it pops, so the guard lets that pop through.
 */
#include "features/stock/stock_bill_editor.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/utils/detached_task.h"

void StockBillEditor::launchAction(std::function<QCoro::Task<void>()> step)
{
    launchDetached([step = std::move(step)]() -> QCoro::Task<void> {
        // The captured step is const inside this lambda, so it is copied into a local that can be
        // moved.
        std::function<QCoro::Task<void>()> running = step;
        QCoro::Task<void> run = FormSubmit::run<void>(std::move(running));
        co_await std::move(run);
    });
}

void StockBillEditor::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    if (guardInstalled_)
        return;
    // The flag is set only once a route is found, so a show without one leaves the guard to a
    // later show.
    if (Route* route = Route::of(this)) {
        guardInstalled_ = true;
        QPointer<StockBillEditor> self = this;
        // The back key asks the exit question instead of leaving.
        route->setWillPop([self] {
            if (self && (self->leaving_ || self->leavesWithoutAsking()))
                return true;
            if (self)
                runAction(self, [](StockBillEditor* e) { return e->askToLeave(); });
            return false;
        });
    }
}

QWidget* StockBillEditor::exitAction(const QString& name)
{
    QPointer<StockBillEditor> self = this;
    auto* exit =
        new NavAction({.label = L10n::text(QStringLiteral("退出"), QStringLiteral("退出"), QStringLiteral("Exit")),
                       .onPressed = [self] { runAction(self, [](StockBillEditor* e) { return e->askToLeave(); }); }});
    exit->setObjectName(name);
    return exit;
}

void StockBillEditor::leave(const QVariant& result)
{
    // Only the exit question guards the back key; a finished action leaves at once.
    leaving_ = true;
    // A pop that did not happen puts the question back for the next back key.
    if (!AppNavigator::pop(this, result))
        leaving_ = false;
}
