// Where the keyboard focus goes when a route is pushed (a control of its own, never its bare frame)
// and popped: back to what had it before the push, else to the frame of the dialog beneath, and
// never away from a widget the page chose meanwhile.

#include "core/app/app_navigator.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "support/nav_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page holding two fields, the keyboard's place before a dialog opens.
class FieldsPage : public PlainPage
{
public:
    FieldsPage() : PlainPage(u"FieldsPage"_s)
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
    }
    QLineEdit* first;
    QLineEdit* second;
};

// A dialog route whose content has a button that takes the focus.
Route* dialogRoute(const QString& name, QPushButton** button)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    *button = new QPushButton(u"OK"_s, body);
    layout->addWidget(*button);
    auto* route = new Route(RouteKind::popup, name, body);
    route->setFrame(RouteFrame::dialog);
    route->setBindsEscape(true);
    return route;
}

class NavigatorFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = new FieldsPage;
        AppNavigator::setRoot(page);
        nav.settle();
        nav.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
        page->second->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), page->second);
    }

    NavHarness nav;
    FieldsPage* page = nullptr;
};

TEST_F(NavigatorFocusTest, PoppingADialogGivesTheFocusBackToTheFieldThatHadIt)
{
    QPushButton* ok = nullptr;
    nav.navigator->push(dialogRoute(u"Dialog"_s, &ok));
    nav.settle();
    ok->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), ok);

    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(QApplication::focusWidget(), page->second);
}

TEST_F(NavigatorFocusTest, ADialogOverADialogHandsTheFocusToTheFrameBeneathWhenItsWidgetIsGone)
{
    QPushButton* first = nullptr;
    nav.navigator->push(dialogRoute(u"First"_s, &first));
    nav.settle();
    first->setFocus();
    QPushButton* second = nullptr;
    nav.navigator->push(dialogRoute(u"Second"_s, &second));
    nav.settle();
    // The button that had the focus before the second dialog goes while it is open.
    delete first;

    nav.navigator->pop();
    nav.settle();
    auto* beneath = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(beneath, nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(beneath->frameWidget() == QApplication::focusWidget()
                || beneath->frameWidget()->isAncestorOf(QApplication::focusWidget()));
}

// Opened while only the page's frame held the keys, a closing route gives the focus to the page's
// first control: back on the frame nothing would show where the keyboard is.
TEST_F(NavigatorFocusTest, ClosingOverABareFrameLandsOnTheFirstControl)
{
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    view->frameWidget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view->frameWidget());
    nav.push(u"Opened"_s);
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(QApplication::focusWidget(), page->first);
}

TEST_F(NavigatorFocusTest, AFocusMovedOutOfThePoppedRouteStaysWhereThePageMovedIt)
{
    QPushButton* ok = nullptr;
    nav.navigator->push(dialogRoute(u"Dialog"_s, &ok));
    nav.settle();
    // The page beneath takes the focus on its own, e.g. for a field error, before the pop.
    page->first->setFocus();

    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(QApplication::focusWidget(), page->first);
}

// The area a widget is asked to paint.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(NavigatorFocusTest, AFrameTakingOrLosingTheFocusRepaintsNothingOfItsPage)
{
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    nav.settle();
    PaintRecorder recorder(page);
    view->frameWidget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view->frameWidget());
    nav.settle();
    page->first->setFocus();
    nav.settle();
    ASSERT_EQ(QApplication::focusWidget(), page->first);
    // The fields that lost and took the focus repaint; the rest of the page is not painted again.
    const QRegion fields = QRegion(page->first->geometry()) + QRegion(page->second->geometry());
    EXPECT_TRUE(recorder.painted.subtracted(fields).isEmpty())
        << "painted beyond the fields: " << recorder.painted.boundingRect().width() << "x"
        << recorder.painted.boundingRect().height();
}

} // namespace

// A page opens on its first stop, not on the route's bare frame nor on the page itself, which a list
// page focused for its shortcuts (the pay types opened on nothing a user could see); a page that
// focused a control of its own as it was shown keeps that one.
enum class OwnFocus { none, secondButton, itself };

struct OpeningCase
{
    const char* name;
    OwnFocus own; // what the page puts the focus on when shown
    int expected; // the button the focus is on after the push
};

class ButtonsPage : public PlainPage
{
public:
    explicit ButtonsPage(OwnFocus own = OwnFocus::none) : PlainPage(u"ButtonsPage"_s), own_(own)
    {
        if (own_ == OwnFocus::itself)
            setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(u"标题"_s, this));
        for (const QString& text : {u"一"_s, u"二"_s})
            layout->addWidget(buttons.emplace_back(new QPushButton(text, this)));
    }
    QList<QPushButton*> buttons;

protected:
    void showEvent(QShowEvent* event) override
    {
        PlainPage::showEvent(event);
        if (own_ == OwnFocus::secondButton)
            buttons[1]->setFocus();
        else if (own_ == OwnFocus::itself)
            setFocus();
    }

private:
    OwnFocus own_;
};

class PageOpening : public NavigatorFocusTest, public ::testing::WithParamInterface<OpeningCase>
{};

TEST_P(PageOpening, LandsOnAControl)
{
    auto* opened = new ButtonsPage(GetParam().own);
    [[maybe_unused]] auto shown = AppNavigator::push(opened);
    nav.settle();
    EXPECT_EQ(QApplication::focusWidget(), opened->buttons[GetParam().expected]);
}

// A page that rebuilds the control the keyboard was on (its data came and it laid itself out anew)
// leaves the focus on its first control, never nowhere.
TEST_F(NavigatorFocusTest, AControlThePageRemovesLeavesTheFocusOnItsFirstControl)
{
    auto* opened = new ButtonsPage;
    [[maybe_unused]] auto shown = AppNavigator::push(opened);
    nav.settle();
    opened->buttons[1]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), opened->buttons[1]);
    delete opened->buttons.takeLast();
    nav.settle();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), opened->buttons[0]);
}

INSTANTIATE_TEST_SUITE_P(Navigator, PageOpening,
                         ::testing::Values(OpeningCase{"onItsFirstStop", OwnFocus::none, 0},
                                           OpeningCase{"keepingTheControlItFocused", OwnFocus::secondButton, 1},
                                           OpeningCase{"notOnThePageHoldingTheKeys", OwnFocus::itself, 0}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return std::string(info.param.name);
                         });

// However a page is presented (a page, a dialog, a sheet, a side sheet, the right pane of a list), it
// opens on a named control of its own and, once closed, gives the focus back to the control that
// opened it, so the keys act at once.
struct Presenting
{
    const char* name;
    // Presents the page and returns how it is closed.
    std::function<std::function<void()>(AppPage*)> open;
};

std::function<void()> presented(AppPage* page, PresentKind kind)
{
    [[maybe_unused]] auto shown = AppNavigator::pushAdaptive(page, kind);
    return [page = QPointer<AppPage>(page)] {
        if (page)
            AppNavigator::pop(page);
    };
}

class EveryPresentation : public NavigatorFocusTest, public ::testing::WithParamInterface<Presenting>
{};

TEST_P(EveryPresentation, OpensOnANamedControlAndClosesBackToItsOpener)
{
    auto* opened = new ButtonsPage;
    const std::function<void()> close = GetParam().open(opened);
    nav.settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(opened->isAncestorOf(focused)) << focused->metaObject()->className();
    EXPECT_TRUE(FocusWalk::isStop(focused, opened)) << focused->metaObject()->className();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focused);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());

    close();
    nav.settle();
    EXPECT_EQ(QApplication::focusWidget(), page->second);
}

INSTANTIATE_TEST_SUITE_P(
    Navigator, EveryPresentation,
    ::testing::Values(Presenting{"page", [](AppPage* p) { return presented(p, PresentKind::full); }},
                      Presenting{"dialog", [](AppPage* p) { return presented(p, PresentKind::dialog); }},
                      Presenting{"sheet", [](AppPage* p) { return presented(p, PresentKind::bottomSheet); }},
                      Presenting{"sideSheet", [](AppPage* p) { return presented(p, PresentKind::side); }},
                      Presenting{"pane",
                                 [](AppPage* p) {
                                     auto pane = AppNavigator::pushAdaptivePane(p);
                                     return std::function<void()>([pane] { EXPECT_TRUE(pane->close()); });
                                 }}),
    [](const ::testing::TestParamInfo<Presenting>& info) { return std::string(info.param.name); });
