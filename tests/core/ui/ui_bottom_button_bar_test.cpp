// Labels, roles and heights of the bottom button bar; presses wait for pending field edits.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form_submit.h"
#include "core/ui/frame_scheduler.h"
#include "support/await_task.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Makes an action that adds one to *n when run. It keeps the bare pointer, so the int must outlive
// the bar that holds the action.
std::function<QCoro::Task<void>()> counter(int* n)
{
    return [n]() -> QCoro::Task<void> {
        ++*n;
        co_return;
    };
}

TEST(BottomButtonBarTest, PairDefaultsAndRolesInEachLanguage)
{
    struct Case
    {
        std::shared_ptr<const S> set;
        // An empty left label asks pair() for its default in the current language.
        QString left;
        QString expectedLeft, expectedRight;
        bool leftDestructive;
    };
    // The third row keeps its Chinese label under English and must still count as destructive, so
    // the role cannot hang on the current language's word alone. "Back" shows that a custom label
    // can also be harmless.
    const Case cases[] = {
        {std::make_shared<SZh>(), {}, u"删除"_s, u"保存"_s, true},
        {std::make_shared<SEn>(), {}, u"Delete"_s, u"Save"_s, true},
        {std::make_shared<SEn>(), u"删除"_s, u"删除"_s, u"Save"_s, true},
        {std::make_shared<SEn>(), u"Back"_s, u"Back"_s, u"Save"_s, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedLeft.toStdString());
        L10n::setCurrent(c.set);
        // The language is set before the bar is built, as the default labels depend on it. The bar
        // has no parent, so the unique_ptr frees it.
        std::unique_ptr<BottomButtonBar> bar(BottomButtonBar::pair(counter(&n), counter(&n), c.left));
        EXPECT_EQ(bar->labelAt(0), c.expectedLeft);
        EXPECT_EQ(bar->labelAt(1), c.expectedRight);
        EXPECT_EQ(bar->isDestructive(0), c.leftDestructive);
        EXPECT_FALSE(bar->isEmphasised(0));
        EXPECT_TRUE(bar->isEmphasised(1));
    }
    // The language is global, so it is put back to Chinese for the tests that follow.
    L10n::setCurrent(std::make_shared<SZh>());
}

TEST(BottomButtonBarTest, PlainBarEmphasisesTheLastAndHeightsFollowTextScale)
{
    int n = 0;
    BottomButtonBar bar({{u"A"_s, counter(&n), {}}, {u"B"_s, counter(&n), {}}, {u"C"_s, counter(&n), {}}});
    EXPECT_FALSE(bar.isEmphasised(0));
    EXPECT_FALSE(bar.isEmphasised(1));
    EXPECT_TRUE(bar.isEmphasised(2));
    // From 1.0 to 2.0 the height grows by 48. The same slope would give 200 at 3.5, but 176 is
    // expected, the value it reaches at 3.0, so growth is held back for large text.
    for (auto [scale, height] : {std::pair{1.0, 80}, {2.0, 128}, {3.5, 176}})
        EXPECT_EQ(BottomButtonBar::modernHeight(scale), height) << scale;
}

TEST(BottomButtonBarTest, APressWaitsForPendingEditsAndNoActionDisables)
{
    int n = 0;
    BottomButtonBar bar({{u"Off"_s, {}, {}}, {u"Save"_s, counter(&n), {}}});
    bar.show();
    EXPECT_FALSE(bar.findChild<QPushButton*>(u"barButton0"_s)->isEnabled());
    auto edit = std::make_shared<Completion>();
    // The tracked task stays unfinished until edit->finish(), standing in for a field that is
    // still saving its value.
    auto tracked = FormSubmit::track<void>(Completion::wait(edit));
    QTest::mouseClick(bar.findChild<QPushButton*>(u"barButton1"_s), Qt::LeftButton);
    // Settling gives a press that did not wait the chance to run its action, so the zero below
    // means something.
    FrameScheduler::settle();
    EXPECT_EQ(n, 0);
    edit->finish();
    awaitTask(std::move(tracked));
    FrameScheduler::settle();
    // Exactly one run: the held press is neither lost nor repeated.
    EXPECT_EQ(n, 1);
}

} // namespace
