/*
 * Keeps two process-wide lists, unfinished edits and open wait sets, so that a submit can wait
 * until its set yields nothing new. An edit begun while a set is open joins it, which is why the
 * set must be opened before the focus is cleared. Nothing locks the lists, so calls belong on one
 * thread.
 */
#include "core/ui/form/form_submit.h"

#include <QApplication>
#include <QWidget>

namespace {
QList<FormSubmit::Edit>& pendingEdits()
{
    static QList<FormSubmit::Edit> edits;
    return edits;
}
QList<FormSubmit::WaitSet>& activeWaitSets()
{
    static QList<FormSubmit::WaitSet> sets;
    return sets;
}
} // namespace

int FormSubmit::pendingEditCount()
{
    return int(pendingEdits().size());
}

FormSubmit::Edit FormSubmit::beginEdit()
{
    auto edit = std::make_shared<Completion>();
    pendingEdits().append(edit);
    for (const WaitSet& set : activeWaitSets())
        set->append(edit);
    return edit;
}

void FormSubmit::endEdit(const Edit& edit, std::exception_ptr error)
{
    // Leaves the pending list first, so code resumed by finish no longer counts this edit.
    pendingEdits().removeAll(edit);
    edit->finish(std::move(error));
}

FormSubmit::WaitSet FormSubmit::openWaitSet()
{
    auto set = std::make_shared<QList<Edit>>(pendingEdits());
    activeWaitSets().append(set);
    return set;
}

void FormSubmit::closeWaitSet(const WaitSet& set)
{
    activeWaitSets().removeAll(set);
}

void FormSubmit::clearFocus()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

QCoro::Task<void> FormSubmit::waitForEdits(const WaitSet& waitSet)
{
    const WaitSet set = waitSet; // copied before the first suspension; see Completion::wait

    QList<Edit> awaited;
    std::exception_ptr failure;
    for (;;) {
        // The set may grow during the co_await, so a separate batch is walked: if B starts while A
        // is awaited, round two takes B and round three ends.
        QList<Edit> batch;
        for (const Edit& e : *set)
            if (!awaited.contains(e))
                batch.append(e);
        if (batch.isEmpty()) {
            closeWaitSet(set);
            for (const Edit& e : awaited)
                pendingEdits().removeAll(e);
            if (failure)
                std::rethrow_exception(failure);
            co_return;
        }
        awaited += batch;
        for (const Edit& e : batch) {
            co_await Completion::wait(e, false);
            // The first error is held back until every awaited edit has finished.
            if (e->error() && !failure)
                failure = e->error();
        }
    }
}
