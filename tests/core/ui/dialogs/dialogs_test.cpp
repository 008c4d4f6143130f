// Dialogs on the root navigator: button order, barrier, sheet or dialog by width, the payment
// password entry and closing through pending field edits.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/route_view.h"
#include "core/utils/completion.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Route* topRoute(NavHarness& nav)
{
    return nav.navigator->top();
}

QWidget* topContent(NavHarness& nav)
{
    return topRoute(nav)->content();
}

// Clicks the view near its top left corner, outside the dialog, then lets a possible close finish.
// It acts on the top route, so the dialog must already be open.
void tapBarrier(NavHarness& nav)
{
    QWidget* view = topRoute(nav)->view();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    NavHarness::settle();
}

// The buttons of the action row, left to right.
QStringList actionOrder(QWidget* content)
{
    QList<QPushButton*> buttons;
    for (auto* b : content->findChildren<QPushButton*>())
        if (b->objectName() == u"dialogConfirm"_s || b->objectName() == u"dialogCancel"_s)
            buttons.append(b);
    // findChildren follows the object tree, not the screen, so the buttons are sorted by their x
    // position. Mapping both to the window makes the positions comparable even if their parents
    // differ.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    QStringList out;
    for (auto* b : buttons)
        out.append(b->objectName());
    return out;
}

TEST(DialogsAsk, ButtonOrderAndBarrierByWidth)
{
    struct Case
    {
        int width;
        bool primary;
        QStringList order;
        bool barrierCloses;
    };
    // The widths lie on either side of the 600 limit. Below it a plain confirm button stands left
    // of Cancel, while a primary one stays on the right; from 600 on Cancel comes first in both
    // cases. Only below 600 does a tap on the barrier close the dialog.
    const Case cases[] = {
        {599, false, {u"dialogConfirm"_s, u"dialogCancel"_s}, true},
        {599, true, {u"dialogCancel"_s, u"dialogConfirm"_s}, true},
        {600, false, {u"dialogCancel"_s, u"dialogConfirm"_s}, false},
        {600, true, {u"dialogCancel"_s, u"dialogConfirm"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.primary ? " primary" : ""));
        NavHarness nav(QSize(c.width, 700));
        nav.setRoot(u"HomePage"_s);
        auto task = Dialogs::ask(u"Delete?"_s, {}, false, c.primary);
        NavHarness::settle();
        EXPECT_EQ(actionOrder(topContent(nav)), c.order);
        auto* confirm = topContent(nav)->findChild<QPushButton*>(u"dialogConfirm"_s);
        EXPECT_EQ(confirm->property("primaryAction").toBool(), c.primary);
        tapBarrier(nav);
        if (c.barrierCloses) {
            EXPECT_FALSE(awaitTask(std::move(task)));
        } else {
            // Two names mean the root page and the dialog, so the tap changed nothing. The dialog
            // is then confirmed so that its task can end.
            EXPECT_EQ(nav.names().size(), 2);
            QTest::mouseClick(confirm, Qt::LeftButton);
            NavHarness::settle();
            EXPECT_TRUE(awaitTask(std::move(task)));
        }
    }
}

TEST(DialogsAsk, DestructiveWinsOverPrimaryAndCancelOrEscapeGiveFalse)
{
    NavHarness nav(QSize(800, 700));
    nav.setRoot(u"HomePage"_s);
    // Both flags are set, destructive and then primary, and the checks below show that only the
    // destructive one reaches the button.
    auto task = Dialogs::ask(u"Delete?"_s, u"T"_s, true, true);
    NavHarness::settle();
    auto* confirm = topContent(nav)->findChild<QPushButton*>(u"dialogConfirm"_s);
    EXPECT_FALSE(confirm->property("primaryAction").toBool());
    EXPECT_TRUE(confirm->property("destructive").toBool());
    QTest::mouseClick(topContent(nav)->findChild<QPushButton*>(u"dialogCancel"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_FALSE(awaitTask(std::move(task)));

    auto escaped = Dialogs::ask(u"Again?"_s);
    NavHarness::settle();
    QTest::keyClick(topContent(nav), Qt::Key_Escape);
    NavHarness::settle();
    EXPECT_FALSE(awaitTask(std::move(escaped)));
}

TEST(DialogsWithoutNavigator, ReturnNeutralResults)
{
    // Removes any navigator installed earlier in the process. The calls must then finish by
    // themselves, with false or no value, because no dialog can be shown to answer them.
    AppNavigator::install(nullptr);
    EXPECT_FALSE(awaitTask(Dialogs::ask(u"x"_s)));
    EXPECT_FALSE(awaitTask(Dialogs::select({u"a"_s})).has_value());
    EXPECT_FALSE(awaitTask(Dialogs::payPassword(u"1"_s)).has_value());
}

TEST(DialogsPresentation, SelectAndPayPasswordAreSheetsBelow600)
{
    for (int width : {599, 600}) {
        SCOPED_TRACE(width);
        NavHarness nav(QSize(width, 700));
        nav.setRoot(u"HomePage"_s);
        const RouteKind expected = width < 600 ? RouteKind::bottomSheet : RouteKind::popup;
        auto select = Dialogs::select({u"A"_s, u"B"_s});
        NavHarness::settle();
        EXPECT_EQ(topRoute(nav)->kind(), expected);
        // Neither form closes on a barrier tap, whatever the width, so the select dialog is left
        // with Escape and the password entry with its close button.
        EXPECT_FALSE(topRoute(nav)->barrierDismissible());
        QTest::keyClick(topContent(nav), Qt::Key_Escape);
        NavHarness::settle();
        EXPECT_FALSE(awaitTask(std::move(select)).has_value());

        auto pay = Dialogs::payPassword(u"12.00"_s, u"支付密码"_s);
        NavHarness::settle();
        EXPECT_EQ(topRoute(nav)->kind(), expected);
        QTest::mouseClick(topContent(nav)->findChild<QWidget*>(u"payPasswordClose"_s), Qt::LeftButton);
        NavHarness::settle();
        EXPECT_FALSE(awaitTask(std::move(pay)).has_value());
    }
}

TEST(DialogsSelect, ConfirmReturnsTheLastChoiceOrNone)
{
    NavHarness nav(QSize(800, 700));
    nav.setRoot(u"HomePage"_s);
    // No option is chosen beforehand, so confirming straight away gives no value, the same result
    // as leaving with Escape.
    auto none = Dialogs::select({u"A"_s, u"B"_s, u"C"_s}, u"Pick"_s);
    NavHarness::settle();
    QTest::mouseClick(topContent(nav)->findChild<QWidget*>(u"selectConfirm"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_FALSE(awaitTask(std::move(none)).has_value());

    auto chosen = Dialogs::select({u"A"_s, u"B"_s, u"C"_s}, u"Pick"_s);
    NavHarness::settle();
    // Options count from zero: B is chosen first, then C, which replaces it and is the one
    // returned.
    QTest::mouseClick(topContent(nav)->findChild<QWidget*>(u"selectOption1"_s), Qt::LeftButton);
    QTest::mouseClick(topContent(nav)->findChild<QWidget*>(u"selectOption2"_s), Qt::LeftButton);
    QTest::mouseClick(topContent(nav)->findChild<QWidget*>(u"selectConfirm"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(awaitTask(std::move(chosen)), std::optional<QString>(u"C"_s));
}

TEST(DialogsPayPassword, DigitsOnlyAndTheSixthDigitSubmits)
{
    NavHarness nav(QSize(800, 700));
    nav.setRoot(u"HomePage"_s);
    auto task = Dialogs::payPassword(u"30.00"_s);
    NavHarness::settle();
    auto* dialog = qobject_cast<PayPasswordDialog*>(topContent(nav));
    ASSERT_NE(dialog, nullptr);
    QLineEdit* field = dialog->field();
    // Letters are refused as they are typed, so they neither show up nor count towards the six
    // digits.
    QTest::keyClicks(field, u"ab"_s);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClicks(field, u"12345"_s);
    // Five digits leave the dialog open. The boxes count from zero, so box 4 holds the fifth digit
    // and box 5 is still empty.
    EXPECT_EQ(nav.names().size(), 2);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"payPasswordBox4"_s)->text(), u"●"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"payPasswordBox5"_s)->text(), QString());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(nav.names().size(), 2);
    // Backspace has cut 12345 to 1234, so these two keys make 123456. The sixth digit ends the
    // task without any button being pressed.
    QTest::keyClicks(field, u"56"_s);
    NavHarness::settle();
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<QString>(u"123456"_s));
}

TEST(DialogsPayPassword, PastingSevenDigitsKeepsSixAndSubmits)
{
    // At this width the entry is a bottom sheet, while the typing test above uses the popup.
    NavHarness nav(QSize(500, 700));
    nav.setRoot(u"HomePage"_s);
    auto task = Dialogs::payPassword(u"30.00"_s);
    NavHarness::settle();
    auto* dialog = qobject_cast<PayPasswordDialog*>(topContent(nav));
    ASSERT_NE(dialog, nullptr);
    // The pasted text is cut to its first six digits, 123456, and then submits just as typed
    // digits do.
    QApplication::clipboard()->setText(u"1234567"_s);
    dialog->field()->paste();
    NavHarness::settle();
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<QString>(u"123456"_s));
}

TEST(DialogsPayPassword, SpokenDigitCount)
{
    {
        LanguageScope language(S::Kind::En);
        // None, one and several have wordings of their own in English.
        EXPECT_EQ(PayPasswordDialog::spokenValue(0), u"No password digits entered"_s);
        EXPECT_EQ(PayPasswordDialog::spokenValue(1), u"1 password digit entered"_s);
        EXPECT_EQ(PayPasswordDialog::spokenValue(4), u"4 password digits entered"_s);
    }
    // The English scope ended with the block above, so the two language choices do not overlap.
    LanguageScope language(S::Kind::Zh);
    EXPECT_EQ(PayPasswordDialog::spokenValue(3), u"已输入 3 位"_s);
}

TEST(DialogsAlertButtons, CancelIndexClosesAtOnceWhileAnEditIsPending)
{
    NavHarness nav(QSize(800, 700));
    nav.setRoot(u"HomePage"_s);
    // Stands for a field edit that is still running: the tracked task stays pending until finish()
    // is called below.
    auto edit = std::make_shared<Completion>();
    auto tracked = FormSubmit::track<void>(Completion::wait(edit));
    // The last argument names button 0 as the cancel button, which is what lets it skip the wait
    // for pending edits.
    auto task = Dialogs::alertButtons({u"Cancel"_s, u"OK"_s}, u"T"_s, u"M"_s, 0);
    NavHarness::settle();
    QWidget* content = topContent(nav);
    QTest::mouseClick(content->findChild<QWidget*>(u"dialogButton1"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(nav.names().size(), 2) << "OK waits for the pending edit";
    // OK has already been pressed and is waiting, yet Cancel still closes the dialog, and the
    // result is its own index, 0.
    QTest::mouseClick(content->findChild<QWidget*>(u"dialogButton0"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<int>(0));
    // The edit has to finish before its task is awaited, since that task cannot end otherwise.
    edit->finish();
    awaitTask(std::move(tracked));
}

TEST(DialogConstraintsTest, WidthBounds)
{
    struct Case
    {
        QSize window;
        int minW, maxW, maxH;
    };
    // The widest is the window's width less 32, at most 560 and at least 0: 400 gives 368, and 20
    // gives 0 rather than -12. The narrowest is 320 unless the widest is smaller, as with 308. The
    // height is 85 percent of the window's, so 600 gives 510.
    const Case cases[] = {
        {{1000, 800}, 320, 560, 680},
        {{400, 600}, 320, 368, 510},
        {{340, 600}, 308, 308, 510},
        {{20, 100}, 0, 0, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width());
        const auto d = DialogConstraints::forWindow(c.window);
        EXPECT_EQ(d.minWidth, c.minW);
        EXPECT_EQ(d.maxWidth, c.maxW);
        EXPECT_EQ(d.maxHeight, c.maxH);
    }
}

} // namespace
