// Where the keyboard focus goes when a route is popped: back to what had it before the push, else
// to the frame of the dialog beneath, and never away from a widget the page chose meanwhile.

#include "core/app/app_navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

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
