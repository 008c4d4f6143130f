/*
 * Shows the calculator widget in a real, active window and works it with mouse clicks, key events
 * and focus changes. Results arrive through a callback that fills a list, unhandled keys end up in
 * the page's list, and spoken texts in the announcer's history, so each test compares one of these
 * with the display. Focus and layout settle through the event loop, which is why many checks first
 * wait or process events. The controller belongs to the fixture and outlives a rebuilt calculator,
 * so tests clear it between cases.
 */
#include "core/ui/a11y/announcer.h"
#include "core/ui/a11y/input_mode.h"
#include "shared/widgets/calculator.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window whose page hears the keys the calculator leaves alone, around an input-mode scope.
class KeyPage : public QWidget
{
public:
    QList<int> keys;

protected:
    // Does not call the base class, so a key recorded here goes no further.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class CalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The announcer's history is static and would otherwise still hold the previous test's
        // texts.
        Announcer::clearHistory();
        page = std::make_unique<KeyPage>();
        auto* column = new QVBoxLayout(page.get());
        // Without margins the scope gets the page's whole area.
        column->setContentsMargins(0, 0, 0, 0);
        scope = new InputModeScope;
        column->addWidget(scope);
        make({});
        page->resize(480, 700);
        page->show();
        page->activateWindow();
        // Keyboard focus exists only in the active window, so the focus tests depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    // Replaces the calculator but keeps the controller and the scope, so the expression and the
    // input mode carry over to the new one.
    void make(Calculator::Options options)
    {
        // Null on the first call, where delete does nothing.
        delete calculator;
        calculator = new Calculator(
            &controller, [this](const QString& r) { results.append(r); }, options);
        scope->setChild(calculator);
        // Qt does not show a child added to a visible parent by itself. Processing events
        // afterwards lets the pending layout and the taking of focus happen before the test goes
        // on.
        if (page && page->isVisible()) {
            calculator->show();
            QApplication::processEvents();
        }
    }
    // The object name ends in the key's own text, so the constants for clear and backspace work
    // here like any digit.
    QPushButton* key(const QString& k) const { return calculator->findChild<QPushButton*>(u"calculatorKey."_s + k); }
    void tap(const QString& k)
    {
        QPushButton* b = key(k);
        // Leaves tap before a null button could be clicked.
        ASSERT_NE(b, nullptr) << k.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString display() const { return calculator->findChild<QLabel*>(u"calculatorExpression"_s)->text(); }
    QString result() const { return calculator->findChild<QLabel*>(u"calculatorResult"_s)->text(); }
    // Sends the event straight to the calculator whatever holds the focus, with the text and
    // repeat flag a test asks for. If it comes back unaccepted, the page gets it, so page->keys
    // lists what the calculator refused.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}, bool repeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        QApplication::sendEvent(calculator, &event);
        if (!event.isAccepted())
            QApplication::sendEvent(page.get(), &event);
    }

    // Declared before page, so it is destroyed after the page and the widgets in it.
    CalculatorController controller;
    std::unique_ptr<KeyPage> page;
    InputModeScope* scope = nullptr;
    Calculator* calculator = nullptr;
    QStringList results;
};

} // namespace

TEST_F(CalculatorTest, KeypadReportsEveryCompleteResult)
{
    EXPECT_EQ(display(), u"0"_s);
    EXPECT_EQ(result(), u"0"_s);
    tap(CalculatorEngine::kClear);
    tap(u"7"_s);
    EXPECT_EQ(display(), u"7"_s) << "not 07";
    EXPECT_EQ(result(), u"7.00"_s);
    tap(u"+"_s);
    EXPECT_EQ(display(), u"7+"_s);
    EXPECT_EQ(result(), u"7.00"_s) << "an incomplete expression keeps the last result";
    tap(u"2"_s);
    // Four taps give three reports: 0.00 for clear, 7.00 and 9.00. The plus leaves the expression
    // incomplete and reports nothing.
    EXPECT_EQ(results, (QStringList{u"0.00"_s, u"7.00"_s, u"9.00"_s}));
}

TEST_F(CalculatorTest, ControllerClearShowsZeroWithoutReporting)
{
    for (const QString& k : {u"1"_s, u"2"_s, u"+"_s})
        tap(k);
    // The taps for 1 and 2 have reported already; emptying the list leaves only what the
    // controller's clear might add.
    results.clear();
    controller.clear();
    EXPECT_EQ(display(), u"0"_s);
    EXPECT_EQ(result(), u"0"_s);
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(CalculatorTest, FirstMinusReportsNothing)
{
    tap(CalculatorEngine::kClear);
    results.clear();
    tap(u"-"_s);
    EXPECT_EQ(display(), u"-"_s);
    EXPECT_EQ(result(), QString());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(Announcer::history().last(), u"减"_s);
}

TEST_F(CalculatorTest, FollowsAnotherController)
{
    CalculatorController other;
    // Pressed before the calculator knows this controller, so the 4 can only show up if
    // setController reads the present state.
    other.engine().press(u"4"_s);
    calculator->setController(&other);
    EXPECT_EQ(display(), u"4"_s);
    // The press alone sends no signal; the clear after it does, and a calculator still connected
    // would then show 0.
    controller.engine().press(u"9"_s);
    controller.clear();
    EXPECT_EQ(display(), u"4"_s) << "the old controller is no longer heard";
    tap(u"1"_s);
    EXPECT_EQ(other.engine().display(), u"41"_s);
    // other ends with this function while the calculator lives until the fixture is gone, so it
    // must be given back the longer-lived controller.
    calculator->setController(&controller);
}

TEST_F(CalculatorTest, PhysicalKeysInPointerMode)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString display;
    };
    // The expected display starts from "12": a digit gives "125", backspace leaves "1" and escape
    // gives "0". The comma of a keypad becomes a point, and the = key with Shift counts as plus
    // because of the text it types.
    const Case cases[] = {
        {"digit row", Qt::Key_5, Qt::NoModifier, u"5"_s, u"125"_s},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, u"5"_s, u"125"_s},
        {"backspace deletes", Qt::Key_Backspace, Qt::NoModifier, QString(), u"1"_s},
        {"escape clears", Qt::Key_Escape, Qt::NoModifier, QString(), u"0"_s},
        {"plus", Qt::Key_Plus, Qt::NoModifier, u"+"_s, u"12+"_s},
        {"keypad subtract", Qt::Key_Minus, Qt::KeypadModifier, u"-"_s, u"12-"_s},
        {"keypad decimal", Qt::Key_Period, Qt::KeypadModifier, u"."_s, u"12."_s},
        {"keypad decimal as a comma", Qt::Key_Comma, Qt::KeypadModifier, u","_s, u"12."_s},
        {"shifted = on a layout that types +", Qt::Key_Equal, Qt::ShiftModifier, u"+"_s, u"12+"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves a 0 that the first tap replaces, so each case begins with exactly "12".
        controller.clear();
        tap(u"1"_s);
        tap(u"2"_s);
        page->keys.clear();
        press(c.key, c.modifiers, c.text);
        EXPECT_EQ(display(), c.display);
        EXPECT_TRUE(page->keys.isEmpty()) << "a handled key stays with the calculator";
    }
}

TEST_F(CalculatorTest, KeysItLeavesToThePage)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        int key;
        bool repeat;
    };
    const Case cases[] = {
        {"enter has no key", [] {}, Qt::Key_Return, false},
        {"a letter", [] {}, Qt::Key_A, false},
        {"a held key repeats", [] {}, Qt::Key_3, true},
        {"keyboard turned off", [this] { calculator->setKeyboardEnabled(false); }, Qt::Key_3, false},
        {"touch input",
         [this] {
             static QPointingDevice finger(u"screen"_s, 42, QInputDevice::DeviceType::TouchScreen,
                                           QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1,
                                           0);
             // A press from a finger device puts the scope into touch mode, in which the
             // calculator ignores physical keys.
             QMouseEvent touch(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier, &finger);
             QApplication::sendEvent(calculator, &touch);
             ASSERT_EQ(scope->mode(), InputMode::touch);
         },
         Qt::Key_3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calculator for each case, as one of them turns the keyboard off and that would
        // last into the next.
        make({});
        controller.clear();
        tap(u"7"_s);
        c.arrange();
        // Emptied only after the arranging, since the tap on 7 has reported 7.00 by then.
        page->keys.clear();
        results.clear();
        press(c.key, Qt::NoModifier, c.key == Qt::Key_3 ? u"3"_s : QString(), c.repeat);
        EXPECT_EQ(display(), u"7"_s);
        EXPECT_TRUE(results.isEmpty());
        EXPECT_EQ(page->keys, QList<int>{c.key}) << "the page hears it";
        // make() keeps the scope, so the mode set by a touch would stay. A mouse event ends each
        // case, because the mode follows the device last used.
        QMouseEvent mouse(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(calculator, &mouse);
    }
}

TEST_F(CalculatorTest, OutsideAnInputModeScopeKeysPassThrough)
{
    // Its parent is the page itself, so there is no scope above it to tell the input mode.
    auto* bare = new Calculator(
        &controller, [this](const QString& r) { results.append(r); }, {}, page.get());
    page->keys.clear();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, u"4"_s);
    // Sent to the calculator only. Qt passes an ignored key event on to the parent widget, which
    // is how the page gets it.
    QApplication::sendEvent(bare, &event);
    EXPECT_EQ(page->keys, QList<int>{Qt::Key_4}) << "the page hears it";
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(controller.engine().display(), u"0"_s);
    delete bare;
}

TEST_F(CalculatorTest, MouseOnAKeyTakesTheKeyboardFocus)
{
    // Another widget holds the keys first (the calculator takes them when shown).
    auto* elsewhere = new QLineEdit(page.get());
    elsewhere->show();
    elsewhere->setFocus();
    // Waits until the focus has really moved; otherwise the click below could pass with the focus
    // the calculator had from the start.
    ASSERT_TRUE(QTest::qWaitFor([elsewhere] { return elsewhere->hasFocus(); }, 5000));
    EXPECT_FALSE(calculator->hasFocus());
    QTest::mouseClick(key(u"8"_s), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return calculator->hasFocus(); }, 5000));
    EXPECT_FALSE(key(u"8"_s)->hasFocus());
}

// Wherever the keys come from (a click on a key, Tab, or the keypad taking them once shown), the
// keypad wears a ring while it holds them, as no key of its own ever takes the focus; it goes
// with the focus.
TEST_F(CalculatorTest, ShowsItsFocusHoweverItCame)
{
    auto* field = new QLineEdit(page.get());
    field->show();
    QWidget* keypad = calculator->findChild<QWidget*>(u"calculatorKeypad"_s);
    ASSERT_NE(keypad, nullptr);
    // The middle of the ring's top edge, 4 above the keys.
    auto ringPixel = [&] {
        // grab() returns physical pixels while geometry is in logical ones, hence the scaling: at
        // a ratio of 2 the point (100, 50) is read at (200, 100).
        const QImage shot = calculator->grab().toImage();
        const double dpr = shot.devicePixelRatio();
        const QPoint at(keypad->geometry().center().x(), keypad->geometry().top() - 4);
        return QColor(shot.pixel(int(at.x() * dpr), int(at.y() * dpr)));
    };
    const QColor ring = AppTheme::of(calculator).scheme.primary;
    auto onRing = [&ring](const QColor& c) {
        // A tolerance of 40 per channel lets blended edge pixels still count as the ring's colour.
        return std::abs(c.red() - ring.red()) <= 40 && std::abs(c.green() - ring.green()) <= 40
            && std::abs(c.blue() - ring.blue()) <= 40;
    };
    struct Case
    {
        const char* how;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"a click on a key", [&] { QTest::mouseClick(key(u"8"_s), Qt::LeftButton); }},
        {"Tab", [&] { QTest::keyClick(field, Qt::Key_Backtab); }},
        {"taken once shown", [&] { calculator->setFocus(Qt::OtherFocusReason); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Every case starts with the focus in the field, so the ring has to disappear and be drawn
        // anew each time.
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
        EXPECT_FALSE(onRing(ringPixel())) << "no ring while a field holds the keys";
        c.reach();
        ASSERT_TRUE(QTest::qWaitFor([this] { return calculator->hasFocus(); }, 5000));
        EXPECT_TRUE(onRing(ringPixel())) << ringPixel().name().toStdString();
    }
    delete field;
}

// A keyboard user leaves the keypad by Tab and comes back to it by Tab or Shift+Tab; the digit
// keys type again without a click, and the keypad speaks the page's language.
TEST_F(CalculatorTest, TabLeavesTheKeypadAndComesBackToIt)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return calculator->hasFocus(); }, 5000));
    auto* field = new QLineEdit(page.get());
    field->show();
    // The page has just two tab stops, so from the field both directions lead to the calculator.
    for (const Qt::Key back : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(back == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        calculator->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(calculator, Qt::Key_Tab);
        ASSERT_TRUE(field->hasFocus()) << "Tab leaves the keypad";
        QTest::keyClick(field, back);
        ASSERT_TRUE(calculator->hasFocus()) << "and comes back to it";
        QWidget* focused = calculator->findChild<QPushButton*>(u"calculatorKey.5"_s);
        EXPECT_FALSE(focused->hasFocus()) << "one stop for the keypad, not sixteen";
    }
    controller.clear();
    // Goes to whatever widget holds the focus instead of naming the calculator, so it fails if the
    // focus only seems to have returned.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    EXPECT_EQ(display(), u"42"_s);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(calculator->accessibleName(), u"计算器键盘"_s);
    {
        LanguageScope en(S::Kind::En);
        QEvent change(QEvent::LanguageChange);
        // Sent by hand; the calculator renews its accessible name when this event arrives.
        QApplication::sendEvent(calculator, &change);
        EXPECT_EQ(calculator->accessibleName(), u"Calculator keyboard"_s);
    }
    delete field;
}

// A cashier types an amount without first clicking a key; a field that holds the keys keeps them.
TEST_F(CalculatorTest, TakesTheKeysOnceShownUnlessAFieldHasThem)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return calculator->hasFocus(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(display(), u"7"_s);

    auto* field = new QLineEdit(page.get());
    field->show();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
    calculator->hide();
    calculator->show();
    // Gives the calculator the chance to take the focus after being shown, which it must not do
    // while the field has it.
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    EXPECT_EQ(field->text(), u"3"_s);
    EXPECT_EQ(display(), u"7"_s);

    // Turned off while a pane covers it and on again: the keys come back without a click.
    delete field;
    calculator->setKeyboardEnabled(false);
    calculator->clearFocus();
    calculator->setKeyboardEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return calculator->hasFocus(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    // The 5 is appended to the earlier 7: hiding the calculator and switching its keyboard leave
    // the expression alone.
    EXPECT_EQ(display(), u"75"_s);
}

TEST_F(CalculatorTest, AnnouncesTheSpokenExpressionAndResult)
{
    struct Case
    {
        S::Kind language;
        QString sum;
        QString afterPlus;
        QString point;
    };
    const Case cases[] = {
        {S::Kind::Zh, u"5 加 3，等于 8 元"_s, u"5 加"_s, u"小数点"_s},
        {S::Kind::ZhHant, u"5 加 3，等於 8 元"_s, u"5 加"_s, u"小數點"_s},
        {S::Kind::En, u"5 Plus 3, equals 8 yuan"_s, u"5 Plus"_s, u"Decimal point"_s},
    };
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(calculator, &change);
        controller.clear();
        // Cleared after the controller, so that only the three taps below are counted.
        Announcer::clearHistory();
        for (const QString& k : {u"5"_s, u"+"_s, u"3"_s})
            tap(k);
        ASSERT_EQ(Announcer::history().size(), 3) << "every press announces";
        EXPECT_EQ(Announcer::history().at(1), c.afterPlus);
        // The spoken result is "8", not the "8.00" of the result line, and the text after the plus
        // has no result, as the expression is incomplete there.
        EXPECT_EQ(Announcer::history().at(2), c.sum);
        controller.clear();
        tap(u"."_s);
        EXPECT_EQ(Announcer::history().last(), c.point) << "a first point speaks its own name";
        EXPECT_EQ(key(u"-"_s)->accessibleName(),
                  c.language == S::Kind::En       ? u"Minus"_s
                      : c.language == S::Kind::Zh ? u"减"_s
                                                  : u"減"_s);
    }
}

TEST_F(CalculatorTest, CaptionsFollowTheLanguage)
{
    const std::pair<S::Kind, QStringList> cases[] = {
        {S::Kind::Zh, {u"清空"_s, u"后退"_s}},
        {S::Kind::ZhHant, {u"清除"_s, u"後退"_s}},
        {S::Kind::En, {u"Clear"_s, u"Backspace"_s}},
    };
    for (const auto& [language, captions] : cases) {
        LanguageScope scope(language);
        QEvent change(QEvent::LanguageChange);
        // The existing buttons take their new captions from this event; the calculator is not
        // rebuilt.
        QApplication::sendEvent(calculator, &change);
        EXPECT_EQ(key(CalculatorEngine::kClear)->text(), captions.at(0));
        EXPECT_EQ(key(CalculatorEngine::kBackspace)->text(), captions.at(1));
        EXPECT_EQ(key(CalculatorEngine::kClear)->accessibleName(), captions.at(0));
    }
}

// Display and rows share the height: the display 20 % (100 to 150), rows up to their limit,
// never below 48; both centred no wider than the limit.
TEST_F(CalculatorTest, LayoutSharesTheHeight)
{
    struct Case
    {
        QSize size;
        double maxWidth;
        QRect display;
        int row;
    };
    // The width is the page less 16 on each side, 480 - 32 = 448, or the limit centred: (1000 -
    // 480) / 2 = 260. At height 400 the display gets its minimum of 100, and 400 - 32 - 100 - 8 =
    // 260 remain; less three gaps of 8 that is 59 for each of four rows. At 300 the same sum gives
    // 34, so the lower bound of 48 applies.
    const Case cases[] = {
        {QSize(480, 800), 480, QRect(16, 16, 448, 150), 72},
        {QSize(480, 400), 480, QRect(16, 16, 448, 100), 59},
        {QSize(480, 300), 480, QRect(16, 16, 448, 100), 48},
        {QSize(1000, 800), 480, QRect(260, 16, 480, 150), 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.height());
        make({.maxWidth = c.maxWidth});
        page->resize(c.size);
        QApplication::processEvents();
        // Sets the size directly, so the expected numbers do not depend on what the page's layout
        // allotted.
        calculator->resize(c.size);
        const QWidget* display = calculator->findChild<QWidget*>(u"calculatorDisplay"_s);
        EXPECT_EQ(display->geometry(), c.display);
        EXPECT_EQ(key(u"7"_s)->height(), c.row);
        EXPECT_EQ(key(u"0"_s)->width(), 2 * key(u"."_s)->width() + 8) << "0 spans two keys and their gap";
        const QWidget* keypad = calculator->findChild<QWidget*>(u"calculatorKeypad"_s);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach its edge
        // before the gap of 8. For a display 100 high at 16 that is 115 + 1 + 8 = 124.
        EXPECT_EQ(keypad->geometry().top(), c.display.bottom() + 1 + 8);
        EXPECT_EQ(keypad->geometry().left(), c.display.left());
    }
}

TEST_F(CalculatorTest, Shots)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind language : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope scope(language);
            // Built after the look and the language are set, so the widget is made under both.
            make({.maxWidth = 480});
            calculator->resize(480, 700);
            controller.clear();
            for (const QString& k : {u"1"_s, u"2"_s, u"."_s, u"5"_s, u"+"_s, u"8"_s})
                tap(k);
            EXPECT_EQ(display(), u"12.5+8"_s);
            EXPECT_EQ(result(), u"20.50"_s);
            const QImage shot = calculator->grab().toImage();
            // The name holds the look and the language, so the six pictures do not overwrite one
            // another.
            saveShot(shot, u"calculator_%1_%2"_s.arg(lookName(style)).arg(int(language)));
        }
    }
}
