// A dialog or sheet opens on a named control of its own, is a modal dialog named by its title for a
// screen reader, hides the page beneath from it, and gives the focus back where it came from.

#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "support/await_task.h"
#include "support/nav_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Qt keeps accessible interfaces in its own cache, so callers must not delete what they get here.
QAccessibleInterface* a11y(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// The objects a screen reader meets among the navigator's children.
QList<QObject*> exposedViews(Navigator* navigator)
{
    QList<QObject*> out;
    // Walks the accessibility tree, not the widget children, so a view that still exists but is
    // hidden from screen readers is missing from the result. Objects are returned so that callers
    // can look for a widget they hold.
    QAccessibleInterface* n = a11y(navigator);
    for (int i = 0; i < n->childCount(); ++i)
        out << n->child(i)->object();
    return out;
}

struct Presentation
{
    const char* name;
    // Kept as a function so that nothing opens until the test calls it with an active window and a
    // focused field in place.
    std::function<QCoro::Task<void>()> open;
    QString title;
    const char* closeButton; // pressed to close it
};

// GoogleTest finds this by argument lookup and uses it in failure messages. Without it the
// parameter would be printed as raw bytes.
void PrintTo(const Presentation& p, std::ostream* os)
{
    *os << p.name;
}

class PresentationFocus : public ::testing::TestWithParam<Presentation>
{
protected:
    // Puts the focus in a known field on the page before anything opens. A failed assertion here
    // also keeps the test body from running.
    void SetUp() override
    {
        root = nav.setRoot(u"HomePage"_s);
        auto* layout = new QVBoxLayout(root);
        field = new QLineEdit(root);
        field->setObjectName(u"pageField"_s);
        layout->addWidget(field);
        // A second field gives the focus another place to land on the page, so the last check can
        // tell the right field from merely some field.
        layout->addWidget(new QLineEdit(root));
        nav.window->activateWindow();
        // Keyboard focus belongs to the active window, so the focus checks mean nothing until the
        // window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
        field->setFocus();
        NavHarness::settle();
    }

    NavHarness nav{QSize(900, 700)};
    ProbePage* root = nullptr;
    QLineEdit* field = nullptr;
};

TEST_P(PresentationFocus, OpensOnANamedControlIsAModalDialogAndGivesTheFocusBack)
{
    const Presentation& p = GetParam();
    // Must be read before opening, because top() gives the new route afterwards.
    QWidget* behind = nav.navigator->top()->view();
    // The coroutine stays suspended until the presentation is closed. The task is kept so that its
    // end can be waited for.
    auto task = p.open();
    NavHarness::settle();
    // A further pass over the event queue, so that focus changes still pending are done before the
    // focus is read.
    QApplication::processEvents();
    Route* route = nav.navigator->top();
    auto* view = qobject_cast<RouteView*>(route->view());
    ASSERT_NE(view, nullptr);
    QWidget* frame = view->frameWidget();

    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(frame->isAncestorOf(focused)) << "the focus stays on the frame or behind it";
    EXPECT_NE(focused, route->content()) << "not on the bare content either";
    EXPECT_FALSE(a11y(focused)->text(QAccessible::Name).isEmpty()) << focused->objectName().toStdString();

    // Role, modal state and name are all read from the frame, while the tree of exposed views
    // below is checked for the route's whole view.
    QAccessibleInterface* dialog = a11y(frame);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_TRUE(dialog->state().modal);
    EXPECT_EQ(dialog->text(QAccessible::Name), p.title);
    const QList<QObject*> exposed = exposedViews(nav.navigator);
    EXPECT_FALSE(exposed.contains(behind)) << "the page beneath is inert";
    EXPECT_TRUE(exposed.contains(view));

    auto* close = route->content()->findChild<QPushButton*>(QString::fromLatin1(p.closeButton));
    ASSERT_NE(close, nullptr);
    close->click();
    NavHarness::settle();
    // The limit of 5000 ms turns a presentation that never finishes into a failure instead of a
    // hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), field) << "back where it came from";
    EXPECT_TRUE(exposedViews(nav.navigator).contains(behind));
}

// Each row awaits a call and drops its result, since only focus and accessibility matter here.
// Select is closed by its confirm button, the other three by cancel. For ask the expected name is
// the second argument, not the first.
INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationFocus,
    ::testing::Values(Presentation{"ask",
                                   []() -> QCoro::Task<void> { co_await Dialogs::ask(u"放弃修改？"_s, u"提示"_s); },
                                   u"提示"_s, "dialogCancel"},
                      Presentation{"actionSheet",
                                   []() -> QCoro::Task<void> {
                                       // A local of the coroutine lives in its frame, so the list
                                       // remains valid while the dialog is open.
                                       const QStringList options{u"拍照"_s, u"相册"_s};
                                       co_await Dialogs::sheet(options, u"选择图片"_s);
                                   },
                                   u"选择图片"_s, "sheetCancel"},
                      Presentation{"select",
                                   []() -> QCoro::Task<void> {
                                       const QStringList options{u"男"_s, u"女"_s};
                                       co_await Dialogs::select(options, u"性别"_s);
                                   },
                                   u"性别"_s, "selectConfirm"},
                      Presentation{"dateSheet",
                                   []() -> QCoro::Task<void> {
                                       // The date is fixed, so the run does not depend on today.
                                       // The title expected below is not passed in: the sheet
                                       // supplies it.
                                       co_await showDateSheet(nullptr, QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
                                   },
                                   u"选择日期"_s, "dateSheetCancel"}),
    [](const ::testing::TestParamInfo<Presentation>& info) { return std::string(info.param.name); });

// The shared select dialog opens on its first choice, and Space picks it.
TEST(SelectDialogKeys, SpacePicksTheFocusedChoice)
{
    NavHarness nav{QSize(900, 700)};
    nav.setRoot(u"HomePage"_s);
    nav.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
    auto task = Dialogs::select({u"男"_s, u"女"_s}, u"性别"_s);
    NavHarness::settle();
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Fatal, because the key press that follows goes to whichever widget has the focus.
    ASSERT_EQ(focused->objectName(), u"selectOption0"_s);
    QTest::keyClick(focused, Qt::Key_Space);
    // Space only marks the choice. The dialog is still open afterwards and needs its confirm
    // button to finish.
    QWidget* confirm = nav.navigator->top()->content()->findChild<QPushButton*>(u"selectConfirm"_s);
    ASSERT_NE(confirm, nullptr);
    static_cast<QPushButton*>(confirm)->click();
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
    // The result is the text of the choice, not its index, wrapped in an optional.
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<QString>(u"男"_s));
}

} // namespace

namespace {

// A dialog whose content grows after it opened (rows arrive, an error line shows) grows with it.
TEST(DialogHeight, FollowsItsGrowingContent)
{
    NavHarness nav{QSize(900, 700)};
    nav.setRoot(u"HomePage"_s);
    nav.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new QLabel(u"第一行"_s));
    auto* ok = new QPushButton(u"确定"_s);
    ok->setObjectName(u"dialogConfirm"_s);
    auto task = Dialogs::showDialog(new StyleAlertDialog(new QLabel(u"提示"_s), body, {ok}));
    NavHarness::settle();
    // The pointer is kept while the content grows, so this same frame must change its height.
    QWidget* frame = qobject_cast<RouteView*>(nav.navigator->top()->view())->frameWidget();
    // The first height depends on the font, so growth is measured against it and not against a
    // fixed number.
    const int before = frame->height();
    for (int i = 0; i < 4; ++i) {
        auto* line = new QLabel(u"新的一行"_s);
        // A fixed minimum makes the growth largely independent of the font: four lines ask for at
        // least 160 more, and the check accepts 120.
        line->setMinimumHeight(40);
        column->addWidget(line);
    }
    // Four lines of at least 40 each; the content's first hint held a line of text more than the
    // label needed, so the dialog grows by a little less than their sum.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->height() >= before + 3 * 40; }, 5000))
        << "kept its first height " << before << ", now " << frame->height();
}

} // namespace
