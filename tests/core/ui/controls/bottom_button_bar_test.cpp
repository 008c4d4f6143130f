// Labels, roles and heights of the bottom button bar; presses wait for pending field edits.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/frame_scheduler.h"
#include "packages/talvo_ui/primary_action_button.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <QVBoxLayout>

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each run adds one to the caller's n. The lambda keeps only the pointer, so n must outlive every
// bar that holds the action. With nothing awaited in the body, the count is already up when the
// task first returns.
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
        S::Kind language;
        QString left;
        QString expectedLeft, expectedRight;
        bool leftDestructive;
    };
    // An empty left label takes the delete word of the language in force. The third row passes the
    // Chinese word under English: the label stays as given and the button is still destructive, so
    // the role does not depend on the current language. "Back" shows that a custom label is
    // otherwise plain.
    const Case cases[] = {
        {S::Kind::Zh, {}, u"删除"_s, u"保存"_s, true},
        {S::Kind::En, {}, u"Delete"_s, u"Save"_s, true},
        {S::Kind::En, u"删除"_s, u"删除"_s, u"Save"_s, true},
        {S::Kind::En, u"Back"_s, u"Back"_s, u"Save"_s, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedLeft.toStdString());
        LanguageScope language(c.language);
        // The bar has no parent, so the unique_ptr owns it. It is declared after the language
        // scope and so is destroyed before it: the bar lives wholly under the row's language.
        std::unique_ptr<BottomButtonBar> bar(BottomButtonBar::pair(counter(&n), counter(&n), c.left));
        EXPECT_EQ(bar->labelAt(0), c.expectedLeft);
        EXPECT_EQ(bar->labelAt(1), c.expectedRight);
        EXPECT_EQ(bar->isDestructive(0), c.leftDestructive);
        EXPECT_FALSE(bar->isEmphasised(0));
        EXPECT_TRUE(bar->isEmphasised(1));
    }
}

TEST(BottomButtonBarTest, PlainBarEmphasisesTheLastAndHeightsFollowTextScale)
{
    int n = 0;
    BottomButtonBar bar({{u"A"_s, counter(&n), {}}, {u"B"_s, counter(&n), {}}, {u"C"_s, counter(&n), {}}});
    EXPECT_FALSE(bar.isEmphasised(0));
    EXPECT_FALSE(bar.isEmphasised(1));
    EXPECT_TRUE(bar.isEmphasised(2));
    // From 1.0 to 2.0 the height grows by 48. At that rate 3.5 would give 80 + 2.5 * 48 = 200; the
    // expected 176 is what 3.0 would give, so the growth does not go on in step with large text.
    for (auto [scale, height] : {std::pair{1.0, 80}, {2.0, 128}, {3.5, 176}})
        EXPECT_EQ(BottomButtonBar::modernHeight(scale), height) << scale;
}

TEST(BottomButtonBarTest, APressWaitsForPendingEditsAndNoActionDisables)
{
    int n = 0;
    // An empty action is how a button is declared without one; it starts disabled and the last
    // check of this test keeps it so.
    BottomButtonBar bar({{u"Off"_s, {}, {}}, {u"Save"_s, counter(&n), {}}});
    bar.show();
    EXPECT_FALSE(bar.findChild<QPushButton*>(u"barButton0"_s)->isEnabled());
    auto edit = std::make_shared<Completion>();
    // The edit must be tracked before the click, since the press waits for what is pending at that
    // time. It stays pending until finish() is called on the shared completion.
    auto tracked = FormSubmit::track<void>(Completion::wait(edit));
    QTest::mouseClick(bar.findChild<QPushButton*>(u"barButton1"_s), Qt::LeftButton);
    // Settling gives the press its chance to run, so the zero below means it is held back and not
    // merely late.
    FrameScheduler::settle();
    EXPECT_EQ(n, 0);
    edit->finish();
    // The tracked edit is run to its end first; the second settle then lets the waiting press go
    // on to its action, which runs once.
    awaitTask(std::move(tracked));
    FrameScheduler::settle();
    EXPECT_EQ(n, 1);

    // A busy page turns its buttons off and on again; one without an action stays off.
    bar.setButtonEnabled(1, false);
    EXPECT_FALSE(bar.button(1)->isEnabled());
    bar.setButtonEnabled(1, true);
    EXPECT_TRUE(bar.button(1)->isEnabled());
    bar.setButtonEnabled(0, true);
    EXPECT_FALSE(bar.button(0)->isEnabled());
}

// Buttons share the width below 840 and stand right-aligned from 840; the popup form always does.
TEST(BottomButtonBarLayout, SharesTheWidthBelowTheWideWidthAndAlignsRightFromIt)
{
    int n = 0;
    // One pixel on each side of the switch: 839 takes the first branch below and 840 the second.
    for (const int width : {839, 840}) {
        SCOPED_TRACE(width);
        QWidget window;
        auto* bar = new BottomButtonBar({{u"A"_s, counter(&n), {}}, {u"B"_s, counter(&n), {}}}, false, false, &window);
        window.resize(width, 200);
        window.show();
        // The window has no layout, so the bar is placed by hand, at the height it asks for at
        // this width.
        bar->setGeometry(0, 0, width, bar->heightForWidth(width));
        const QRect a = bar->findChild<QPushButton*>(u"barButton0"_s)->geometry();
        const QRect b = bar->findChild<QPushButton*>(u"barButton1"_s)->geometry();
        // QRect::right() is left + width - 1, hence the + 1 here and the - 1 in the gap below. At
        // 839 the last button's edge is at 823, at 840 it is at 824.
        EXPECT_EQ(b.right() + 1, width - 16) << "the last button ends at the padding";
        EXPECT_EQ(b.left() - a.right() - 1, 8);
        if (width < BottomButtonBar::kWideWidth) {
            EXPECT_EQ(a.left(), 16);
            // At 839 the buttons share 839 - 32 - 8 = 799, an odd number, so one may be a pixel
            // wider than the other.
            EXPECT_LE(std::abs(a.width() - b.width()), 1);
            EXPECT_EQ(a.width() + b.width(), width - 32 - 8);
        } else {
            EXPECT_GT(a.left(), 16);
            EXPECT_LT(a.width(), 300) << "buttons keep their own width";
        }
    }
}

TEST(BottomButtonBarLayout, RightAlignedRowsWrapAndTheBarGrowsWithThem)
{
    // The height of 0 sets no limit: arrange() uses the place and width, and rows run on below as
    // needed.
    const QRect content(16, 16, 300, 0);
    const QList<QSize> hints{QSize(120, 48), QSize(120, 48), QSize(120, 48)};
    const QList<QRect> placed = BottomButtonBar::arrange(content, hints, true);
    ASSERT_EQ(placed.size(), 3);
    // Two buttons and their gap take 120 + 8 + 120 = 248 of the 300, and a third would need 376.
    // So the first row starts at 316 - 248 = 68, its second button at 196, and the third button
    // goes to a new row at y = 72, again at 196.
    EXPECT_EQ(placed[0], QRect(16 + 300 - 248, 16, 120, 48));
    EXPECT_EQ(placed[1], QRect(16 + 300 - 120, 16, 120, 48));
    EXPECT_EQ(placed[2], QRect(16 + 300 - 120, 16 + 48 + 8, 120, 48)) << "the third wraps, still on the right";

    // A hint of 180 in a width of 100 cannot be helped by wrapping, so the button itself is cut to
    // the row's width.
    const QList<QRect> wide = BottomButtonBar::arrange(QRect(0, 0, 100, 0), {QSize(180, 48)}, true);
    EXPECT_EQ(wide.first().width(), 100) << "a button never sticks out of the bar";
}

TEST(BottomButtonBarLayout, InsideAnAdaptivePopupTheNarrowBarTakesThePopupForm)
{
    int n = 0;
    NavHarness nav(QSize(700, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    ProbePage* page = nav.page(QStringLiteral("EditPage"), QSize(520, 300));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* bar = BottomButtonBar::pair(counter(&n), counter(&n), u"Back"_s);
    // The layout is installed on the page, so adding the bar makes it the page's child and the
    // page deletes it.
    layout->addWidget(bar);
    AppNavigator::pushAdaptive(page, PresentKind::dialog);
    NavHarness::settle();
    // At this width a bar outside a popup would share the width between its buttons. Only with
    // this held does the right alignment below come from the popup form.
    ASSERT_LT(bar->width(), BottomButtonBar::kWideWidth);
    EXPECT_TRUE(bar->isPopupForm());
    const QRect left = bar->findChild<QPushButton*>(u"barButton0"_s)->geometry();
    EXPECT_GT(left.left(), 16) << "right-aligned, not sharing the width";
    EXPECT_EQ(bar->findChild<QPushButton*>(u"barButton1"_s)->geometry().right() + 1, bar->width() - 16);
}

TEST(BottomButtonBarLayout, OnlyTheEmphasisedLegacyOrangeButtonOfABrandBarIsTheBrandButton)
{
    int n = 0;
    std::unique_ptr<BottomButtonBar> plain(BottomButtonBar::single(u"Save"_s, counter(&n)));
    std::unique_ptr<BottomButtonBar> brand(
        BottomButtonBar::single(u"Save"_s, counter(&n), QColor::fromRgba(BottomButtonBar::kLegacyOrange), true));
    std::unique_ptr<BottomButtonBar> pair(BottomButtonBar::pair(counter(&n), counter(&n)));
    std::unique_ptr<BottomButtonBar> green(BottomButtonBar::single(u"Go"_s, counter(&n), QColor(Qt::green), true));
    // qobject_cast gives null for a button of another class, and for a null pointer too, so a name
    // that is not found also reads as "not brand".
    auto isBrand = [](BottomButtonBar* bar, int i) {
        return qobject_cast<PrimaryActionButton*>(bar->findChild<QPushButton*>(u"barButton%1"_s.arg(i))) != nullptr;
    };
    EXPECT_FALSE(isBrand(plain.get(), 0));
    EXPECT_TRUE(isBrand(brand.get(), 0));
    EXPECT_FALSE(isBrand(pair.get(), 0)) << "the destructive left button";
    // The pair is given neither colour nor brand flag, yet its right button is the brand one:
    // pair() makes a brand bar by itself, unlike single(), where the plain bar above has none.
    EXPECT_TRUE(isBrand(pair.get(), 1));
    EXPECT_FALSE(isBrand(green.get(), 0)) << "a colour of its own keeps a plain filled button";
}

} // namespace
