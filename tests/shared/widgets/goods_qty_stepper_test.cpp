/*
 * Drives a quantity stepper in a real, active window and checks what it reports to its owner and
 * what it shows afterwards. The fixture plays the owner: a change reaches its callback, is logged
 * in `reported`, and with the echo on goes straight back through setQuantity(). With the echo off,
 * a test can look at the stepper between its report and the owner's answer. Typed text is reported
 * once the field loses the focus, so those tests type, check the state, call leave() and compare.
 * The SpringCurve tests use no window and check the curve's numbers alone.
 */
#include "core/ui/a11y/reduced_motion.h"
#include "shared/widgets/goods_qty_stepper.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An owner as the goods cells are: it stores every reported quantity and hands it back.
class StepperTest : public ::testing::Test
{
protected:
    // The setting is static and outlives a test, so both ends put it back; one test that turned it
    // on would otherwise change the animation of the next.
    void SetUp() override { ReducedMotion::setEnabled(false); }
    void TearDown() override { ReducedMotion::setEnabled(false); }

    // May be called again within one test: a new window replaces the old one, but `reported` keeps
    // its entries, so looping tests clear it themselves. With `echo` off the owner logs a quantity
    // and does not hand it back. A failed ASSERT in here returns from this helper, not from the
    // test that called it.
    void open(qint64 quantity, bool echo = true)
    {
        // The window owns the stepper and the second field through its layout, so both raw
        // pointers are valid until the next open() or the end of the fixture.
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        stepper = new GoodsQtyStepper(
            quantity,
            [this, echo](qint64 n) {
                // `stepper` is read when the callback runs, not when it is made, so the echo
                // reaches the widget just built once its constructor has returned.
                reported.append(n);
                if (echo)
                    stepper->setQuantity(n);
            },
            0.25);
        column->addWidget(stepper);
        // A second widget that takes the focus, so that leave() can give the stepper's field a
        // real loss of focus.
        other = new QLineEdit;
        other->setObjectName(u"elsewhere"_s);
        column->addWidget(other);
        window->show();
        window->activateWindow();
        // A widget has the focus only in an active window, and the typing and leaving helpers wait
        // on hasFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Looked up by object name at each call, so it belongs to the stepper of the latest open().
    // Hidden children are found too, which lets tests ask whether they are visible.
    QLineEdit* field() const { return stepper->findChild<QLineEdit*>(u"GoodsQtyStepper.field"_s); }
    QAbstractButton* plus() const { return stepper->findChild<QAbstractButton*>(u"GoodsQtyStepper.plus"_s); }
    QAbstractButton* minus() const { return stepper->findChild<QAbstractButton*>(u"GoodsQtyStepper.minus"_s); }
    QString plusImage() const { return plus()->property("imageName").toString(); }
    // Types into the field and moves the focus elsewhere.
    void type(const QString& text)
    {
        // The focus stays in the field when this returns; leave() is the separate step that
        // commits, so a test can check the state in between.
        field()->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 5000));
        // Selecting and deleting first means that an empty `text` leaves the field empty, which is
        // the "emptied" case.
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }
    // Waits until the focus has really arrived elsewhere, because the commit hangs on the field
    // losing it.
    void leave()
    {
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return other->hasFocus(); }, 5000));
    }

    std::unique_ptr<QWidget> window;
    GoodsQtyStepper* stepper = nullptr;
    QLineEdit* other = nullptr;
    QList<qint64> reported;
};

} // namespace

TEST_F(StepperTest, ZeroShowsOnlyThePlusButton)
{
    open(0);
    EXPECT_EQ(stepper->size(), QSize(144, 48));
    EXPECT_TRUE(plus()->isVisible());
    EXPECT_FALSE(field()->isVisible());
    EXPECT_FALSE(minus()->isVisible());
    EXPECT_EQ(plusImage(), u"g加1"_s);
    // The widget keeps its full width of 144 at zero, so the plus button takes the right-hand 48:
    // 144 - 48 = 96.
    EXPECT_EQ(plus()->geometry(), QRect(96, 0, 48, 48));
}

// Leaving zero springs the minus button out from under the plus button, unless motion is
// reduced, where it stands at its place at once.
TEST_F(StepperTest, PlusFromZeroSpringsTheMinusButtonOut)
{
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        // Set before open(), so that both the building of the stepper and the click run under the
        // same setting.
        ReducedMotion::setEnabled(reduced);
        reported.clear();
        open(0);
        QTest::mouseClick(plus(), Qt::LeftButton);
        // The click reports 0 + 1 = 1, and the echo hands it back inside the callback. The field
        // and the minus button can therefore be checked with no wait.
        EXPECT_EQ(reported, QList<qint64>{1});
        EXPECT_TRUE(field()->isVisible());
        EXPECT_TRUE(minus()->isVisible());
        EXPECT_EQ(field()->text(), u"1"_s);
        // The field stands at its final place from the start, right of the 48 that the minus
        // button will fill; just the minus button travels.
        EXPECT_EQ(field()->geometry().left(), 48);
        if (reduced) {
            EXPECT_EQ(minus()->x(), 0);
            EXPECT_EQ(plusImage(), u"g加"_s);
        } else {
            EXPECT_GT(minus()->x(), 48) << "starts under the plus button";
            EXPECT_EQ(plusImage(), u"g加1"_s) << "while the spring runs";
            // The position alone would not prove the end, since a spring may pass its target and
            // come back; the changed image is waited for as well.
            EXPECT_TRUE(QTest::qWaitFor([this] { return minus()->x() == 0 && plusImage() == u"g加"_s; }, 5000));
        }
    }
}

TEST_F(StepperTest, PlusAndMinusReportTheirNeighbours)
{
    open(3);
    EXPECT_EQ(plusImage(), u"g加"_s);
    EXPECT_EQ(minus()->x(), 0);
    QTest::mouseClick(plus(), Qt::LeftButton);
    QTest::mouseClick(minus(), Qt::LeftButton);
    QTest::mouseClick(minus(), Qt::LeftButton);
    // Starting from 3, the clicks give 3 + 1 = 4, 4 - 1 = 3 and 3 - 1 = 2. Each step counts from
    // the quantity the echo has just handed back.
    EXPECT_EQ(reported, (QList<qint64>{4, 3, 2}));
    EXPECT_EQ(field()->text(), u"2"_s);
}

TEST_F(StepperTest, MinusFromOneReportsZeroAndTheRebuildHidesTheField)
{
    open(1);
    QTest::mouseClick(minus(), Qt::LeftButton);
    EXPECT_EQ(reported, QList<qint64>{0});
    EXPECT_FALSE(field()->isVisible());
    EXPECT_FALSE(minus()->isVisible());
    EXPECT_EQ(plusImage(), u"g加1"_s);
}

TEST_F(StepperTest, MinusNeverReportsANegativeQuantity)
{
    open(0, false);
    // The owner itself hands over a negative quantity. A plain step down would give -3, but the
    // report is held at 0.
    stepper->setQuantity(-2);
    QTest::mouseClick(minus(), Qt::LeftButton);
    EXPECT_EQ(reported, QList<qint64>{0});
}

// What typing and then leaving the field reports, and what the field then shows.
TEST_F(StepperTest, TypedQuantityCommitsWhenTheFieldLosesTheFocus)
{
    struct Case
    {
        const char* name;
        QString typed;
        QList<qint64> reported; // none: refused, the line keeps its quantity
        QString shown;
    };
    const Case cases[] = {
        {"leading zeros", u"007"_s, {7}, u"7"_s},
        {"emptied", QString(), {0}, u"0"_s},
        {"letters are not taken", u"1a2b3"_s, {123}, u"123"_s},
        // A minus or a tenth digit is not dropped to join the rest into another count.
        {"a minus inside", u"12-3"_s, {}, u"5"_s},
        {"more than nine digits", u"123456789012"_s, {}, u"5"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The echo is off, so the line stays at 5 for the owner. An accepted "007" reports 7 and
        // shows 7, while a refused "12-3" reports nothing and the field goes back to 5.
        open(5, false);
        reported.clear();
        type(c.typed);
        EXPECT_TRUE(reported.isEmpty()) << "nothing while typing";
        leave();
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(field()->text(), c.shown);
        EXPECT_TRUE(field()->isVisible()) << "until the owner rebuilds with the new quantity";
    }
}

TEST_F(StepperTest, EnterGivesUpTheFocusAndCommitsOnce)
{
    open(2);
    type(u"12"_s);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !field()->hasFocus(); }, 5000));
    // Return gives up the focus, and losing the focus commits. A single 12 in the log shows that
    // the key does not add a report of its own.
    EXPECT_EQ(reported, QList<qint64>{12});
    EXPECT_EQ(stepper->quantity(), 12);
}

TEST_F(StepperTest, OwnersQuantityWaitsWhileTheFieldHasTheFocus)
{
    open(4, false);
    type(u"9"_s);
    // The owner's 6 comes while "9" is being typed. It must not overwrite the text, and leaving
    // still reports the typed 9.
    stepper->setQuantity(6);
    EXPECT_EQ(field()->text(), u"9"_s) << "the typed text stays";
    leave();
    EXPECT_EQ(reported, QList<qint64>{9});
    stepper->setQuantity(9);
    stepper->setQuantity(11);
    EXPECT_EQ(field()->text(), u"11"_s) << "without the focus the owner's quantity shows";
}

TEST_F(StepperTest, LabelsFollowTheLanguage)
{
    // The texts stand in the order field, minus button, plus button; the checks below rely on
    // these positions.
    const std::pair<S::Kind, QStringList> cases[] = {
        {S::Kind::Zh, {u"数量"_s, u"减少数量"_s, u"增加数量"_s}},
        {S::Kind::ZhHant, {u"數量"_s, u"減少數量"_s, u"增加數量"_s}},
        {S::Kind::En, {u"Quantity"_s, u"Decrease quantity"_s, u"Increase quantity"_s}},
    };
    open(1);
    for (const auto& [language, texts] : cases) {
        LanguageScope scope(language);
        QEvent change(QEvent::LanguageChange);
        // Sent directly to the stepper and handled before the call returns, so the labels can be
        // read at once.
        QApplication::sendEvent(stepper, &change);
        EXPECT_EQ(field()->accessibleName(), texts.at(0));
        EXPECT_EQ(minus()->accessibleName(), texts.at(1));
        EXPECT_EQ(minus()->toolTip(), texts.at(1));
        EXPECT_EQ(plus()->accessibleName(), texts.at(2));
    }
}

TEST(SpringCurve, StartsAtRestAndSettlesNearOne)
{
    for (double damping : {0.05, 0.25, 0.5, 0.95}) {
        SCOPED_TRACE(damping);
        const SpringCurve curve{damping};
        EXPECT_DOUBLE_EQ(curve.transform(0), 0);
        // The end is held to within 0.05 of 1 and not to 1 itself, which leaves room for a lightly
        // damped curve that has not quite come to rest.
        EXPECT_NEAR(curve.transform(1), 1, 0.05);
    }
}

TEST(SpringCurve, DampingIsHeldWithinItsRange)
{
    // Values outside 0.05 to 0.95 are pulled to the nearer end, so -1 acts as 0.05 and 3 as 0.95.
    // The times compared lie inside the run, because near its ends the curves hardly differ
    // whatever the damping.
    const std::pair<double, double> cases[] = {{0, 0.05}, {-1, 0.05}, {1, 0.95}, {3, 0.95}};
    for (const auto& [given, held] : cases) {
        for (double t : {0.05, 0.2, 0.5, 0.8})
            EXPECT_DOUBLE_EQ(SpringCurve{given}.transform(t), SpringCurve{held}.transform(t)) << given << " at " << t;
    }
}

TEST(SpringCurve, LessDampingSwingsFurtherPastOne)
{
    // Samples the curve at 1001 evenly spaced times from 0 to 1 and returns its highest value, so
    // a result above 1.2 means an overshoot of more than a fifth.
    const auto peak = [](double damping) {
        double most = 0;
        for (int i = 0; i <= 1000; ++i)
            most = std::max(most, SpringCurve{damping}.transform(i / 1000.0));
        return most;
    };
    EXPECT_GT(peak(0.25), 1.2);
    EXPECT_GT(peak(0.25), peak(0.5));
    EXPECT_GT(peak(0.5), peak(0.95));
}

TEST_F(StepperTest, Shots)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (qint64 quantity : {0, 12}) {
            open(quantity);
            EXPECT_EQ(field()->isVisible(), quantity != 0);
            saveShot(stepper->grab(), u"stepper_%1_%2"_s.arg(lookName(style)).arg(quantity));
        }
    }
}

// A paste is taken whole or not at all: twenty digits are never cut to their first nine.
TEST_F(StepperTest, APasteBeyondTheDigitsIsRefusedWholeAndSaysWhy)
{
    const struct
    {
        const char* name;
        QString pasted;
        // A refused paste leaves the old text standing, so leaving the field then commits that
        // text and reports 5. Refused typing, tested below, reports nothing.
        qint64 reported;
        QString tip;
    } cases[] = {
        {"twenty digits", u"12345678901234567890"_s, 5, u"最多输入9位数字"_s},
        {"an exponent", u"1e9"_s, 5, u"只能输入数字"_s},
        {"a fraction", u"0.005"_s, 5, u"请输入整数"_s},
        {"nine digits", u"123456789"_s, 123456789, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(5, false);
        reported.clear();
        field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 5000));
        QApplication::clipboard()->setText(c.pasted);
        // With the whole text selected an accepted paste replaces the 5; without this the nine
        // digits would join it and make ten.
        field()->selectAll();
        field()->paste();
        EXPECT_EQ(field()->toolTip(), c.tip);
        leave();
        EXPECT_EQ(reported, QList<qint64>{c.reported});
    }
}

// Keys typed beyond the rule stay shown and flagged while typing; leaving the field refuses them and
// keeps the line's quantity, so twenty digits are never sold as their first nine.
TEST_F(StepperTest, TypedKeysBeyondTheRuleAreRefusedOnLeavingAndKeepTheQuantity)
{
    const struct
    {
        const char* name;
        QString typed;
        QList<qint64> reported;
        QString tip;
    } cases[] = {
        {"twenty digits", u"12345678901234567890"_s, {}, u"最多输入9位数字"_s},
        {"a fraction", u"0.005"_s, {}, u"请输入整数"_s},
        {"a minus", u"-5"_s, {}, u"不能输入负数"_s},
        {"nine digits", u"123456789"_s, {123456789}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(5, false);
        reported.clear();
        field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 5000));
        // The first key replaces the selected 5, so the field holds exactly the typed keys.
        field()->selectAll();
        QTest::keyClicks(field(), c.typed);
        EXPECT_EQ(field()->text(), c.typed);
        EXPECT_EQ(field()->toolTip(), c.tip);
        leave();
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(field()->text(), c.reported.isEmpty() ? u"5"_s : c.typed);
        // The reason stays on the field after the old quantity is back, so the user can still read
        // why the entry was refused.
        EXPECT_EQ(field()->toolTip(), c.tip);
    }
}

TEST_F(StepperTest, PlusStopsAtTheLargestQuantityTheFieldShows)
{
    open(999999999);
    QTest::mouseClick(plus(), Qt::LeftButton);
    // One more would be 1000000000, which has ten digits; the step is held at the nine-digit limit
    // and reports the same quantity again.
    EXPECT_EQ(reported, QList<qint64>{999999999});
}
