#pragma once

#include "core/ui/nav/frame_wait.h"
#include "core/utils/completion.h"
#include "core/utils/detached_task.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <set>

// Runs a submit only after the focused field has given up the focus and every pending field edit
// (also edits that start while waiting) has finished.
class FormSubmit
{
public:
    using Edit = std::shared_ptr<Completion>;
    using WaitSet = std::shared_ptr<QList<Edit>>;

    // Registers the asynchronous work of a field edit; the same work is handed back.
    template <typename T> static QCoro::Task<T> track(QCoro::Task<T> edit)
    {
        return trackAs(std::move(edit), beginEdit());
    }

    template <typename T> static QCoro::Task<T> run(std::function<QCoro::Task<T>()> action)
    {
        WaitSet waitSet = openWaitSet();
        struct Close
        {
            WaitSet set;
            ~Close() { FormSubmit::closeWaitSet(set); }
        } close{waitSet};
        clearFocus();
        co_await afterFrame();
        co_await waitForEdits(waitSet);
        if constexpr (std::is_void_v<T>)
            co_await action();
        else
            co_return co_await action();
    }

    // Starts a page's submit through run(), as a button's handler does: detached, and nothing is
    // submitted once the page has gone.
    template <typename Page> static void start(Page* page, QCoro::Task<void> (Page::*submit)())
    {
        QPointer<Page> self = page;
        launchDetached([self, submit]() -> QCoro::Task<void> {
            // Named outside the co_await: GCC 12 destroys a temporary closure there twice, and with
            // it the page's guard, which then frees the page's weak count while others still hold it.
            std::function<QCoro::Task<void>()> action = [self, submit]() -> QCoro::Task<void> {
                if (self)
                    co_await (self.data()->*submit)();
            };
            QCoro::Task<void> run = FormSubmit::run<void>(std::move(action));
            co_await std::move(run);
        });
    }

    static int pendingEditCount();

private:
    template <typename T> static QCoro::Task<T> trackAs(QCoro::Task<T> edit, Edit pending)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(edit);
                endEdit(pending, nullptr);
            } else {
                T value = co_await std::move(edit);
                endEdit(pending, nullptr);
                co_return value;
            }
        } catch (...) {
            endEdit(pending, std::current_exception());
            throw;
        }
    }

    static Edit beginEdit();
    static void endEdit(const Edit& edit, std::exception_ptr error);
    static WaitSet openWaitSet();
    static void closeWaitSet(const WaitSet& set);
    static void clearFocus();
    static QCoro::Task<void> waitForEdits(const WaitSet& waitSet);
};
