// The keys every route answers without help from its page: Escape backs out of what is on top
// (pages, dismissible sheets) and is swallowed by what must not close, Enter presses the focused
// push button, and a pushed page takes the keyboard so that both work without a click.

#include "core/app/app_navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page with a field, a button and a tick box, the widgets a key can land on.
class KeysPage : public PlainPage
{
public:
    explicit KeysPage(const QString& name) : PlainPage(name)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        button = new QPushButton(u"Go"_s, this);
        tick = new QCheckBox(u"Keep"_s, this);
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addWidget(tick);
    }
    QLineEdit* field;
    QPushButton* button;
    QCheckBox* tick;
};

class NavigatorKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new KeysPage(u"HomePage"_s);
        AppNavigator::setRoot(root);
        nav.settle();
        nav.window->activateWindow();
        QApplication::setActiveWindow(nav.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get(), 5000));
    }

    KeysPage* pushPage(const QString& name)
    {
        auto* page = new KeysPage(name);
        AppNavigator::push(page);
        nav.settle();
        return page;
    }

    Route* pushOverlay(RouteKind kind, RouteFrame frame, bool dismissible, bool bindsEscape)
    {
        auto* body = new KeysPage(u"Overlay"_s);
        auto* route = new Route(kind, u"Overlay"_s, body);
        route->setFrame(frame);
        route->setBarrierDismissible(dismissible);
        route->setBindsEscape(bindsEscape);
        nav.navigator->push(route);
        nav.settle();
        body->field->setFocus();
        return route;
    }

    static void press(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        NavHarness::settle();
    }

    NavHarness nav{QSize(900, 700)};
    KeysPage* root = nullptr;
};

TEST_F(NavigatorKeysTest, EscapeBacksOutOfAPageFromItsFieldAndStopsAtTheRoot)
{
    KeysPage* page = pushPage(u"DetailPage"_s);
    page->field->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(nav.navigator->routes().size(), 1);

    // The root has nowhere to go back to; Escape there changes nothing.
    root->field->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(nav.navigator->routes().size(), 1);
    EXPECT_EQ(nav.navigator->top()->content(), root);
}

TEST_F(NavigatorKeysTest, APushedPageTakesTheKeyboardSoEscapeNeedsNoClick)
{
    root->field->setFocus();
    KeysPage* page = pushPage(u"DetailPage"_s);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(nav.navigator->top()->view()->isAncestorOf(focus)) << focus->objectName().toStdString();
    Q_UNUSED(page);
    press(Qt::Key_Escape);
    EXPECT_EQ(nav.navigator->routes().size(), 1);
    // Back on the root, the field that had the keyboard has it again.
    EXPECT_EQ(QApplication::focusWidget(), root->field);
}

TEST_F(NavigatorKeysTest, EscapeAsksThePagesGuard)
{
    KeysPage* page = pushPage(u"CartPage"_s);
    int asked = 0;
    nav.navigator->top()->setWillPop([&asked] {
        ++asked;
        return false;
    });
    page->field->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nav.navigator->routes().size(), 2);
}

// Overlays: what Escape does to each kind of presentation when the focus is inside it.
struct OverlayCase
{
    const char* name;
    RouteKind kind;
    RouteFrame frame;
    bool dismissible;
    bool bindsEscape;
    bool closes;
};

class NavigatorOverlayEscapeTest : public NavigatorKeysTest, public ::testing::WithParamInterface<OverlayCase>
{};

TEST_P(NavigatorOverlayEscapeTest, EscapeClosesOnlyWhatMayClose)
{
    const OverlayCase& c = GetParam();
    pushOverlay(c.kind, c.frame, c.dismissible, c.bindsEscape);
    ASSERT_EQ(nav.navigator->routes().size(), 2);
    press(Qt::Key_Escape);
    EXPECT_EQ(nav.navigator->routes().size(), c.closes ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NavigatorOverlayEscapeTest,
    ::testing::Values(OverlayCase{"dismissibleSheet", RouteKind::bottomSheet, RouteFrame::sheet, true, false, true},
                      OverlayCase{"fixedSheet", RouteKind::bottomSheet, RouteFrame::sheet, false, false, false},
                      OverlayCase{"dismissibleDialog", RouteKind::popup, RouteFrame::dialog, true, true, true},
                      OverlayCase{"fixedDialog", RouteKind::popup, RouteFrame::dialog, false, true, false},
                      OverlayCase{"pageDialog", RouteKind::adaptivePresentation, RouteFrame::dialog, true, true, true}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

TEST_F(NavigatorKeysTest, EscapeFromThePageBelowAnOpenSheetClosesTheSheet)
{
    // A sheet that leaves the page beneath reachable: the keyboard may still be down there.
    pushOverlay(RouteKind::bottomSheet, RouteFrame::sheet, true, false);
    root->field->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(nav.navigator->routes().size(), 1);
}

TEST_F(NavigatorKeysTest, EnterPressesTheFocusedButtonButNeverTicksABox)
{
    KeysPage* page = pushPage(u"FormPage"_s);
    QSignalSpy clicks(page->button, &QPushButton::clicked);
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter};
    for (Qt::Key key : keys) {
        page->button->setFocus();
        press(key);
    }
    EXPECT_EQ(clicks.size(), 2);

    page->tick->setFocus();
    press(Qt::Key_Return);
    EXPECT_FALSE(page->tick->isChecked());
    press(Qt::Key_Space);
    EXPECT_TRUE(page->tick->isChecked());

    // Enter in a field presses nothing on its own.
    page->field->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(nav.navigator->routes().size(), 2);
}

// A field emits its Return and lets the key go up to the frame. While a button holds the focus (the
// page opened on it) that Return is the field's, never the button's: it once pressed the back button
// of the cashier's member list when its search was submitted, and the page went.
TEST_F(NavigatorKeysTest, AReturnAFieldLetsGoUpPressesNoOtherButton)
{
    KeysPage* page = pushPage(u"SearchPage"_s);
    QSignalSpy clicks(page->button, &QPushButton::clicked);
    QSignalSpy submitted(page->field, &QLineEdit::returnPressed);
    page->button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->button);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(page->field, key);
        NavHarness::settle();
    }
    EXPECT_EQ(submitted.size(), 2);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(nav.navigator->routes().size(), 2);

    // The button's own Return still presses it, also right after.
    press(Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 1);
}

} // namespace
