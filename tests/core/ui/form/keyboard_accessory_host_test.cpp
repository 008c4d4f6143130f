/*
 * Checks how a host around the navigator orders the text fields of the current page, moves the
 * focus between them and shows a bar above the on-screen keyboard. The fixture builds a window
 * with an empty page as root; a test adds fields, lets the frames settle and then asks the host's
 * navigation or looks at the focus and the geometry. Settling after each change matters, because
 * the host refreshes per frame and not at once. Input mode and keyboard inset come from
 * replaceable sources, while the hardware keyboard state is shared through a single monitor and
 * has to be put back after each test.
 */
#include "core/app/app_navigator.h"
#include "core/platform/device_services.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/form/keyboard_navigation.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A page whose body the test builds.
class FormPage : public AppPage
{
public:
    explicit FormPage(QString name) : name_(std::move(name))
    {
        // Uses the member, since the parameter has already been moved from.
        setObjectName(name_);
        body = new QVBoxLayout(this);
    }
    QString routeName() const override { return name_; }
    // Without a layout the field goes to the end of the page body. In a layout that is not yet
    // attached to a widget, the field has no parent until that layout is added.
    QLineEdit* field(const QString& name, QLayout* into = nullptr)
    {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        (into ? into : body)->addWidget(edit);
        return edit;
    }
    QVBoxLayout* body;

private:
    QString name_;
};

// The root arrangement of the application: host around the root navigator, in a window.
class KeyboardHostTest : public ::testing::Test
{
protected:
    // The blocked notifier is handed over by address, so the tests can block the host at any
    // moment by setting it. The page becomes root only once the navigator exists, and the settle
    // gives it its first layout before a test adds to it.
    void SetUp() override
    {
        harness = std::make_unique<NavHarness>(QSize(600, 700), NavHost::keyboardAccessory, &blocked);
        navigator = harness->navigator;
        host = harness->host;
        page = new FormPage(QStringLiteral("FormPage"));
        AppNavigator::setRoot(page);
        settle();
    }
    // The window goes first, so no host is left to react when the monitor is reset. The monitor
    // outlives the fixture, and without the reset one test's keyboard state would leak into the
    // next.
    void TearDown() override
    {
        harness.reset();
        PhysicalKeyboardMonitor::instance().setValue(PhysicalKeyboardConnection::unknown);
        settle();
    }
    static void settle() { FrameScheduler::settle(); }
    // The window is activated first because QApplication::focusWidget() reports a widget only in
    // an active window.
    void focus(QWidget* w)
    {
        harness->window->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        settle();
    }
    KeyboardNavigation* nav() { return host->navigation(); }
    // Names of the stops in the group of the given field, in the order Next walks them, the field
    // itself included if it can be reached. Empty when the field is not a stop, for example under
    // a dialog.
    QStringList order(QWidget* field)
    {
        QStringList names;
        for (QWidget* w : nav()->orderedFields(field))
            names << w->objectName();
        return names;
    }
    // Touch typing with the on-screen keyboard open and no hardware keyboard.
    void touchTyping(int inset = 300)
    {
        host->setInputModeSource([] { return InputMode(InputMode::touch); });
        host->setKeyboardInsetSource([inset] { return inset; });
        PhysicalKeyboardMonitor::instance().setValue(PhysicalKeyboardConnection::disconnected);
        settle();
    }

    // Declared before the harness, so it is destroyed after it; the harness holds its address.
    BoolNotifier blocked;
    std::unique_ptr<NavHarness> harness;
    // Plain pointers into the harness's window: they dangle once that window is gone.
    Navigator* navigator = nullptr;
    KeyboardAccessoryHost* host = nullptr;
    FormPage* page = nullptr;
};

TEST_F(KeyboardHostTest, FieldsOutOfReachAreNoStops)
{
    const struct
    {
        const char* name;
        // Runs on a page that is already shown and settled, so the change must be noticed on live
        // widgets. Some cases change an ancestor of b and leave b itself alone.
        std::function<void(QLineEdit*, FormPage*)> spoil;
        QStringList expected;
    } cases[] = {
        {"reachable", [](QLineEdit*, FormPage*) {}, {"a", "b", "c"}},
        {"read-only", [](QLineEdit* b, FormPage*) { b->setReadOnly(true); }, {"a", "c"}},
        {"hidden", [](QLineEdit* b, FormPage*) { b->hide(); }, {"a", "c"}},
        {"zero height", [](QLineEdit* b, FormPage*) { b->setFixedHeight(0); }, {"a", "c"}},
        {"ignores pointers",
         [](QLineEdit* b, FormPage*) { b->parentWidget()->setAttribute(Qt::WA_TransparentForMouseEvents); },
         {"a", "c"}},
        {"no tab focus", [](QLineEdit* b, FormPage*) { b->setFocusPolicy(Qt::ClickFocus); }, {"a", "c"}},
        {"disabled", [](QLineEdit* b, FormPage*) { b->setEnabled(false); }, {"a", "c"}},
        {"boundary not navigable",
         [](QLineEdit* b, FormPage*) {
             // Two steps up from b must be the boundary: first the wrapper, then the boundary
             // around it. Another widget in between would make the cast null.
             qobject_cast<KeyboardFieldBoundary*>(b->parentWidget()->parentWidget())->setNavigable(false);
         },
         {"a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = new FormPage(QStringLiteral("CasePage"));
        QLineEdit* a = p->field(QStringLiteral("a"));
        // b sits in a wrapper inside a shared (not isolated) boundary, so only the spoiler differs.
        auto* wrapper = new QWidget;
        auto* wrapLayout = new QVBoxLayout(wrapper);
        QLineEdit* b = p->field(QStringLiteral("b"), wrapLayout);
        auto* boundary = new KeyboardFieldBoundary(wrapper);
        // An isolated boundary would give b a group of its own, and even the reachable case would
        // yield only a and c.
        boundary->setIsolated(false);
        p->body->addWidget(boundary);
        p->field(QStringLiteral("c"));
        AppNavigator::setRoot(p);
        settle();
        c.spoil(b, p);
        settle();
        EXPECT_EQ(order(a), c.expected);
        // True in every case: with b out of reach, Next skips to c.
        EXPECT_EQ(nav()->hasNext(a), true);
    }
}

TEST_F(KeyboardHostTest, IsolatedBoundariesSideBySideAreSeparateGroups)
{
    auto* columns = new QHBoxLayout;
    QWidget* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    QWidget* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    QLineEdit* l1 = page->field(QStringLiteral("l1"), leftLayout);
    QLineEdit* l2 = page->field(QStringLiteral("l2"), leftLayout);
    QLineEdit* r1 = page->field(QStringLiteral("r1"), rightLayout);
    page->field(QStringLiteral("r2"), rightLayout);
    // The boundaries are left at their default, which isolates. As l1 and r1 sit in the same row,
    // a plain left-to-right order would otherwise mix the columns into l1, r1, l2, r2.
    columns->addWidget(new KeyboardFieldBoundary(left));
    columns->addWidget(new KeyboardFieldBoundary(right));
    page->body->addLayout(columns);
    QLineEdit* below = page->field(QStringLiteral("below"));
    settle();

    EXPECT_EQ(order(l1), (QStringList{"l1", "l2"}));
    EXPECT_EQ(order(r1), (QStringList{"r1", "r2"}));
    EXPECT_TRUE(nav()->hasNext(l1));
    EXPECT_FALSE(nav()->hasNext(l2)) << "Next leaves the left column";
    EXPECT_FALSE(nav()->hasPrevious(r1));
    EXPECT_EQ(order(below), QStringList{"below"}) << "fields outside any boundary form the page's own group";
}

TEST_F(KeyboardHostTest, FieldsOfARowGoLeftToRightBeforeTheNextRow)
{
    auto* row = new QHBoxLayout;
    QLineEdit* first = page->field(QStringLiteral("first"), row);
    page->field(QStringLiteral("second"), row);
    // The row is attached only now, which also makes the page the parent of its two fields.
    page->body->addLayout(row);
    page->field(QStringLiteral("third"));
    settle();
    EXPECT_EQ(order(first), (QStringList{"first", "second", "third"}));
}

TEST_F(KeyboardHostTest, NextAndPreviousMoveTheFocusAndStopAtTheEnds)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    QLineEdit* b = page->field(QStringLiteral("b"));
    settle();
    focus(a);
    // At either end the move does nothing: the order does not wrap round, and the focus is not
    // dropped.
    nav()->movePrevious(a);
    EXPECT_EQ(QApplication::focusWidget(), a);
    nav()->moveNext(a);
    EXPECT_EQ(QApplication::focusWidget(), b);
    nav()->moveNext(b);
    EXPECT_EQ(QApplication::focusWidget(), b);
    nav()->movePrevious(b);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST_F(KeyboardHostTest, ADialogOverThePageMakesItsFieldsNonCurrent)
{
    QLineEdit* pageField = page->field(QStringLiteral("pageField"));
    page->field(QStringLiteral("pageField2"));
    settle();
    ASSERT_TRUE(KeyboardNavigation::isCurrentEditableField(pageField));

    auto* dialog = new QWidget;
    auto* dl = new QVBoxLayout(dialog);
    auto* d1 = new QLineEdit;
    d1->setObjectName(QStringLiteral("d1"));
    auto* d2 = new QLineEdit;
    d2->setObjectName(QStringLiteral("d2"));
    dl->addWidget(d1);
    dl->addWidget(d2);
    // A popup route leaves the page below in place, so pageField still exists but no longer
    // belongs to the current route.
    auto* route = new Route(RouteKind::popup, QStringLiteral("Dialog"), dialog);
    route->setFrame(RouteFrame::dialog);
    navigator->push(route);
    settle();

    EXPECT_FALSE(KeyboardNavigation::isCurrentEditableField(pageField));
    // Asking from a covered field yields no stops at all, not even the dialog's.
    EXPECT_TRUE(order(pageField).isEmpty());
    EXPECT_EQ(order(d1), (QStringList{"d1", "d2"}));
}

TEST_F(KeyboardHostTest, ATapOutsideEveryFieldTakesTheFocusAway)
{
    const struct
    {
        const char* name;
        bool onOtherField;
        // Horizontal travel between press and release, in pixels. The cases 10 and 30 lie on
        // either side of the distance up to which a press still counts as a tap.
        int dragBy;
        bool blockedNow;
        bool unfocused;
    } cases[] = {
        {"tap on the page", false, 0, false, true},
        {"tap on another field", true, 0, false, false},
        {"small wobble still taps", false, 10, false, true},
        {"a drag is no tap", false, 30, false, false},
        {"blocked", false, 0, true, false},
    };
    QLineEdit* a = page->field(QStringLiteral("a"));
    QLineEdit* other = page->field(QStringLiteral("other"));
    auto* blank = new QLabel(QStringLiteral("blank"));
    blank->setMinimumHeight(200);
    page->body->addWidget(blank);
    settle();
    // The route's frame takes click focus by itself; without it only the host can unfocus.
    for (QWidget* w = blank; w && w != host; w = w->parentWidget())
        w->setFocusPolicy(Qt::NoFocus);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(a);
        ASSERT_EQ(QApplication::focusWidget(), a);
        // Set after the focus has been placed, so blocking affects only the tap under test.
        blocked.setValue(c.blockedNow);
        QWidget* target = c.onOtherField ? static_cast<QWidget*>(other) : blank;
        const QPoint at = target->rect().center();
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        if (c.dragBy)
            QTest::mouseMove(target, at + QPoint(c.dragBy, 0));
        // The release lands where the drag ended, so the distance shows even without looking at
        // the move.
        QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(c.dragBy, 0));
        settle();
        const bool stillOnA = QApplication::focusWidget() == a;
        // A tap on another field may leave the focus on a or move it there; what counts is that
        // some field keeps it.
        if (c.unfocused)
            EXPECT_FALSE(stillOnA);
        else if (!c.onOtherField)
            EXPECT_TRUE(stillOnA);
        else
            EXPECT_TRUE(QApplication::focusWidget() == a || QApplication::focusWidget() == other);
        blocked.setValue(false);
        settle();
    }
}

TEST_F(KeyboardHostTest, AWheelScrollOverAScrollAreaTakesTheFocusAway)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    auto* area = new QScrollArea;
    auto* tall = new QLabel(QStringLiteral("tall"));
    // Far taller than the area, so there is something to scroll.
    tall->setMinimumHeight(2000);
    area->setWidget(tall);
    page->body->addWidget(area);
    settle();
    focus(a);
    QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    settle();
    EXPECT_NE(QApplication::focusWidget(), a);
}

TEST_F(KeyboardHostTest, TheBarShowsOnlyForTouchTypingWithoutAHardwareKeyboard)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    page->field(QStringLiteral("b"));
    page->body->addStretch(1);
    settle();
    focus(a);
    touchTyping(300);
    ASSERT_TRUE(host->accessoryShown());
    EXPECT_TRUE(host->bar()->isVisible());
    // The bar is 44 high and sits directly on the 300 high keyboard, hence 344. In a host 700 high
    // it would reach from 356 to 400, and the navigator would keep the 356 above it.
    EXPECT_EQ(host->bar()->geometry(), QRect(0, host->height() - 344, host->width(), 44));
    EXPECT_EQ(navigator->height(), host->height() - 344) << "pages lay out above the bar";
    saveShot(host->grab(), QStringLiteral("keyboard_accessory_bar"));

    // Each entry breaks a single condition of the shown bar. An unknown keyboard state hides it
    // just as a connected one does: only a known absence lets it show.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } spoilers[] = {
        {"pointer input", [this] { host->setInputModeSource([] { return InputMode(InputMode::pointer); }); }},
        {"keyboard closed", [this] { host->setKeyboardInsetSource([] { return 0; }); }},
        {"blocked", [this] { blocked.setValue(true); }},
        {"hardware keyboard",
         [] { PhysicalKeyboardMonitor::instance().setValue(PhysicalKeyboardConnection::connected); }},
        {"unknown keyboard", [] { PhysicalKeyboardMonitor::instance().setValue(PhysicalKeyboardConnection::unknown); }},
        {"no focus", [a] { a->clearFocus(); }},
    };
    for (const auto& s : spoilers) {
        SCOPED_TRACE(s.name);
        s.change();
        settle();
        EXPECT_FALSE(host->accessoryShown());
        EXPECT_FALSE(host->bar()->isVisible());
        // With the bar gone the pages get the whole height back, also where the keyboard inset is
        // still 300.
        EXPECT_EQ(navigator->height(), host->height());
        // Restores all conditions whichever one was broken, and the assertion makes sure the next
        // entry starts from a visible bar.
        blocked.setValue(false);
        focus(a);
        touchTyping(300);
        ASSERT_TRUE(host->accessoryShown());
    }
}

TEST_F(KeyboardHostTest, TheBarsButtonsFollowTheFieldsAndDoneTakesTheFocusAway)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    page->body->addStretch(1);
    settle();
    focus(a);
    touchTyping();
    auto* next = host->bar()->findChild<QToolButton*>(QStringLiteral("keyboardAccessoryNext"));
    auto* previous = host->bar()->findChild<QToolButton*>(QStringLiteral("keyboardAccessoryPrevious"));
    auto* done = host->bar()->findChild<QPushButton*>(QStringLiteral("keyboardAccessoryDone"));
    ASSERT_TRUE(next && previous && done);
    // A single field has no neighbours, so both buttons are off although the bar is shown.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());

    // A field built below while the keyboard is open becomes reachable after its frame.
    QLineEdit* added = page->field(QStringLiteral("added"));
    // field() put it at the end, below the stretch; this moves it to index 1, directly after a.
    page->body->insertWidget(1, added);
    settle();
    EXPECT_TRUE(next->isEnabled());
    next->click();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), added);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    done->click();
    settle();
    EXPECT_EQ(QApplication::focusWidget() == added, false);
}

TEST_F(KeyboardHostTest, RefreshesAreCoalescedPerFrame)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    QLineEdit* b = page->field(QStringLiteral("b"));
    QLineEdit* c = page->field(QStringLiteral("c"));
    settle();
    // Setting up has already caused refreshes, so only the difference from here counts.
    const int refreshes = host->hostRefreshCount();
    // Three focus changes in one turn make one host refresh.
    harness->window->activateWindow();
    a->setFocus();
    b->setFocus();
    c->setFocus();
    settle();
    // The publication after the refresh rebuilds once more because the focus changed.
    EXPECT_EQ(host->hostRefreshCount() - refreshes, 2) << "one refresh for the burst, one for its publication";
    // Five requests without any change must leave this count alone: a refresh publishes only when
    // its result differs.
    const int publications = host->publicationCount();
    for (int i = 0; i < 5; ++i)
        nav()->refreshAfterLayout();
    settle();
    EXPECT_EQ(host->publicationCount(), publications) << "nothing changed, nothing published";
    // The last of the three focus calls wins.
    EXPECT_EQ(nav()->focusedField(), c);
    ASSERT_EQ(nav()->publishedOrder().size(), 3);
}

TEST_F(KeyboardHostTest, NavigationIsFoundAboveFieldsAndDetachedWhenTheHostGoes)
{
    QLineEdit* a = page->field(QStringLiteral("a"));
    page->field(QStringLiteral("b"));
    settle();
    // Has no parent, so the search upwards finds no host and returns null.
    QLineEdit loose;
    EXPECT_EQ(KeyboardNavigation::maybeOf(a), nav());
    EXPECT_EQ(KeyboardNavigation::maybeOf(&loose), nullptr);
    // A guarded pointer, which turns null when the object is destroyed. Calling nav() after the
    // reset would go through the dead host.
    QPointer<KeyboardNavigation> navigation = nav();
    ASSERT_TRUE(navigation->hasNext(a));
    // The navigation is the host's child: it goes with it, and nothing is called on a dead host.
    harness->window.reset();
    // Lets work still queued for the next frame run after the host's end.
    settle();
    EXPECT_TRUE(navigation.isNull());
}

} // namespace
