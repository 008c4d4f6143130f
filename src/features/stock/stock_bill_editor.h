#pragma once

// What the purchase, count and transfer bill editors share: their actions run detached once
// any field edit has ended, the back key asks the editor's exit question, and a finished
// action leaves without asking.

#include "core/ui/nav/app_page.h"

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class StockBillEditor : public AppPage
{
    Q_OBJECT
protected:
    using AppPage::AppPage;

    // Runs `action` on the editor as a detached task that first ends any field edit; nothing
    // runs once the editor is gone.
    template <class E, class F> static void runAction(QPointer<E> self, F action)
    {
        launchAction([self, action]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> running = action(self.data());
            co_await std::move(running);
        });
    }
    template <class E, class F> static void runAction(E* editor, F action)
    {
        runAction(QPointer<E>(editor), std::move(action));
    }

    // The first show puts the back-key guard on the page's route.
    void showEvent(QShowEvent* event) override;
    // The exit question, run when the back key is pressed on a bill that could lose changes.
    virtual QCoro::Task<void> askToLeave() = 0;
    // Whether the back key may leave without asking, besides a leave already under way.
    virtual bool leavesWithoutAsking() const { return false; }
    // The title bar's Exit, which asks the same question as the back key.
    QWidget* exitAction(const QString& name);
    // Pops the page with `result`; the back-key guard lets this one through.
    void leave(const QVariant& result);

private:
    static void launchAction(std::function<QCoro::Task<void>()> step);

    bool guardInstalled_ = false;
    bool leaving_ = false;
};
