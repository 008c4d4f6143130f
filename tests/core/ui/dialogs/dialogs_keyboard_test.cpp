// Dialogs from the keyboard: Tab stays inside a modal route, Enter presses the focused or the
// default button; and the dialog title is the theme's title font at the text scale.

#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/ui_text.h"
#include "support/await_task.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A harness whose root page holds focusable fields, the way the login page lies under the
// consent dialog.
struct PageWithFields
{
    // The harness member is built before this body runs, so the window and navigator already exist
    // here.
    PageWithFields()
    {
        ProbePage* root = nav.setRoot(u"HomePage"_s);
        auto* layout = new QVBoxLayout(root);
        for (int i = 0; i < 3; ++i) {
            auto* field = new QLineEdit(root);
            field->setObjectName(u"pageField%1"_s.arg(i));
            layout->addWidget(field);
        }
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the tests read it after every key, so activation is awaited first.
        nav.window->activateWindow();
        QApplication::setActiveWindow(nav.window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav.window.get(), 5000));
        // The focus starts in a page field, so a dialog opened later has to take it away from the
        // page behind.
        root->findChild<QLineEdit*>(u"pageField0"_s)->setFocus();
        NavHarness::settle();
    }
    // Looks at the route on top at the time of the call, so call it only after the dialog has been
    // opened and settled.
    QWidget* dialogFrame() const { return qobject_cast<RouteView*>(nav.navigator->top()->view())->frameWidget(); }

    NavHarness nav{QSize(900, 700)};
};

TEST(DialogKeyboard, TabAndBacktabNeverLeaveTheModalRoute)
{
    PageWithFields page;
    auto task = Dialogs::ask(u"Leave without saving?"_s);
    NavHarness::settle();
    QWidget* frame = page.dialogFrame();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        QSet<QString> visited;
        // The check follows each key press, not just the last, so a focus that slips behind the
        // dialog and comes back is caught too.
        for (int i = 0; i < 8; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key);
            focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(focus == frame || frame->isAncestorOf(focus))
                << "focus went to " << focus->objectName().toStdString() << " behind the dialog";
            visited.insert(focus->objectName());
        }
        EXPECT_TRUE(visited.contains(u"dialogConfirm"_s)) << "the walk reaches the dialog's buttons";
        EXPECT_TRUE(visited.contains(u"dialogCancel"_s));
    }
    // Escape answers the question with false and lets the task end before the page goes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    NavHarness::settle();
    EXPECT_FALSE(awaitTask(std::move(task)));
}

TEST(DialogKeyboard, EnterPressesTheFocusedButtonElseTheDefaultOne)
{
    struct Case
    {
        const char* focus; // objectName of the button to focus first; empty: the dialog itself
        bool answer;
    };
    // A focused button wins over the default one, so Enter on Cancel answers false. With the focus
    // on the dialog itself, Enter falls to the confirm button and answers true.
    const Case cases[] = {{"dialogCancel", false}, {"dialogConfirm", true}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        PageWithFields page;
        // Key_Return is the main key and Key_Enter the one on the keypad; both must work. Each
        // turn opens a new dialog on the same page, so the previous one has to be closed by then.
        for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            auto task = Dialogs::ask(u"Save the changes?"_s);
            NavHarness::settle();
            QWidget* content = page.nav.navigator->top()->content();
            // An empty name ends at its first character, which selects the content widget instead
            // of a button.
            QWidget* target = *c.focus ? content->findChild<QPushButton*>(QString::fromLatin1(c.focus)) : content;
            ASSERT_NE(target, nullptr);
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), enter);
            NavHarness::settle();
            // The bounded wait comes before the answer is read, so a dialog that stays open fails
            // here with a message.
            ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000)) << "Enter closed nothing";
            EXPECT_EQ(awaitTask(std::move(task)), c.answer);
        }
    }
}

TEST(DialogKeyboard, AnAlertsOnlyButtonIsItsDefault)
{
    PageWithFields page;
    auto task = Dialogs::alert(u"Saved."_s);
    NavHarness::settle();
    QWidget* content = page.nav.navigator->top()->content();
    // The focus is put on the content, not on the button, so Enter can close the alert only
    // through its default button.
    content->setFocus();
    QTest::keyClick(content, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
}

TEST(DialogTitle, IsTheThemesTitleFontAtTheTextScaleWithoutPointSizeWarnings)
{
    // The message handler is a plain function pointer, so its lambda cannot capture and needs a
    // static list. The list outlives a run of the test and is therefore emptied first.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    int sizes[2] = {};
    const double scales[2] = {1.0, 1.5};
    for (int i = 0; i < 2; ++i) {
        // The scale is set before the dialog is built, so that the title's font is made with it.
        UiText::setScale(scales[i]);
        NavHarness nav(QSize(900, 700));
        nav.setRoot(u"HomePage"_s);
        auto task = Dialogs::alert(u"Saved."_s);
        NavHarness::settle();
        auto* title = nav.navigator->top()->content()->findChild<QLabel*>(u"dialogTitle"_s);
        ASSERT_NE(title, nullptr);
        sizes[i] = title->font().pixelSize();
        nav.navigator->pop();
        NavHarness::settle();
    }
    UiText::setScale(1.0);
    qInstallMessageHandler(previous);
    const AppTheme& t = AppTheme::of(nullptr);
    EXPECT_EQ(sizes[0], qRound(t.textTheme.titleLarge.size)) << "larger than the body text";
    EXPECT_GT(sizes[0], qRound(t.textTheme.bodyMedium.size));
    // The scaled size is rounded once, after multiplying: a theme size of 22 would give 33 pixels.
    EXPECT_EQ(sizes[1], qRound(t.textTheme.titleLarge.size * 1.5));
    // Qt prints such a warning when a font sized in pixels, whose point size is -1, has that value
    // set as a point size.
    EXPECT_TRUE(warnings.filter(u"Point size"_s).isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
