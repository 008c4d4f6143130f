// Submits wait for the focused field's pending edit, also one that starts while waiting.

#include "core/ui/form/form_submit.h"
#include "core/ui/nav/frame_scheduler.h"
#include "support/await_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A field that recomputes something asynchronously when it loses the focus.
class RecomputingField : public QLineEdit
{
public:
    std::shared_ptr<Completion> edit;
    std::optional<QCoro::Task<void>> tracked;

protected:
    // The base handler runs first; then a fresh Completion stands for the recomputation and stays
    // pending until the test finishes it. Another focus loss would replace both members.
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        edit = std::make_shared<Completion>();
        tracked.emplace(FormSubmit::track<void>(Completion::wait(edit)));
    }
};

struct Window
{
    QWidget window;
    RecomputingField* field = new RecomputingField;
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(new QLineEdit);
        window.show();
        // Focus takes effect only in an active window, and the test needs a real focus loss later
        // to set off focusOutEvent.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QApplication::processEvents();
    }
};

std::function<QCoro::Task<int>()> action(int* runs)
{
    // The counter is captured as a pointer, so it must outlive the task; it shows whether the
    // action ran and how often.
    return [runs]() -> QCoro::Task<int> {
        ++*runs;
        co_return 7;
    };
}

TEST(FormSubmitTest, WaitsForTheEditStartedByTheFocusLoss)
{
    Window w;
    ASSERT_TRUE(w.field->hasFocus());
    int runs = 0;
    auto submit = FormSubmit::run<int>(action(&runs));
    // The focus is gone as soon as run returns, before the task is awaited, so the edit already
    // exists here.
    EXPECT_FALSE(w.field->hasFocus());
    ASSERT_TRUE(w.field->edit);
    FrameScheduler::settle();
    EXPECT_EQ(runs, 0) << "the focused field's edit is still pending";
    w.field->edit->finish();
    EXPECT_EQ(awaitTask(std::move(submit)), 7);
    EXPECT_EQ(runs, 1);
    awaitTask(std::move(*w.field->tracked));
    EXPECT_EQ(FormSubmit::pendingEditCount(), 0);
}

TEST(FormSubmitTest, AnEditRegisteredWhileWaitingIsAwaitedToo)
{
    int runs = 0;
    auto first = std::make_shared<Completion>();
    auto firstTracked = FormSubmit::track<void>(Completion::wait(first));
    auto submit = FormSubmit::run<int>(action(&runs));
    FrameScheduler::settle();
    // The submit is already waiting for the first edit, so a list of edits taken once at its start
    // would miss this one.
    auto second = std::make_shared<Completion>();
    auto secondTracked = FormSubmit::track<void>(Completion::wait(second));
    first->finish();
    FrameScheduler::settle();
    EXPECT_EQ(runs, 0);
    second->finish();
    EXPECT_EQ(awaitTask(std::move(submit)), 7);
    awaitTask(std::move(firstTracked));
    awaitTask(std::move(secondTracked));
}

TEST(FormSubmitTest, AFailedEditStopsTheSubmitOnceAndIsNoLongerPending)
{
    int runs = 0;
    auto edit = std::make_shared<Completion>();
    auto tracked = FormSubmit::track<void>(Completion::wait(edit));
    auto submit = FormSubmit::run<int>(action(&runs));
    // One failure reaches both waiters: the submit throws without running the action, and the
    // tracked task throws to its own owner.
    edit->finish(std::make_exception_ptr(std::runtime_error("amount rejected")));
    EXPECT_THROW(awaitTask(std::move(submit)), std::runtime_error);
    EXPECT_EQ(runs, 0);
    EXPECT_THROW(awaitTask(std::move(tracked)), std::runtime_error);
    EXPECT_EQ(FormSubmit::pendingEditCount(), 0);
    // With the failed edit gone, a second submit goes through and runs rises from 0 to 1.
    EXPECT_EQ(awaitTask(FormSubmit::run<int>(action(&runs))), 7);
    EXPECT_EQ(runs, 1);
}

} // namespace
