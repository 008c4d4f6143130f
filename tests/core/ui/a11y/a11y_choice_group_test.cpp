// The sets of a single choice (a list of choice cards, the sale mode and report period segments,
// a report's date tabs, the dashboard's period chips, a two-way switch): radio buttons with their checked state to a
// screen reader, one Tab stop for the set, the arrow keys walking its choices without choosing.

#include "core/report/report_tab_strip.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/a11y_choice_group.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_rows.h"
#include "support/look_scope.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A field before and after the set, in a shown, active window.
struct ChoicePage
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    QList<QAbstractButton*> choices; // in reading order
    int picks = 0;
};

struct ChoiceSetCase
{
    const char* name;
    // Builds the set between the two fields; the choice checked at first, -1 for none.
    std::function<QWidget*(ChoicePage&)> build;
    int checked;
};

void PrintTo(const ChoiceSetCase& c, std::ostream* os)
{
    *os << c.name;
}

// Choice cards, each in a margin box as a list's rows are (the shop picker, the trades, the member
// flags, the regions).
QWidget* cards(ChoicePage& page, int selected, int count)
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    for (int i = 0; i < count; ++i) {
        auto* box = new QWidget;
        auto* margins = new QVBoxLayout(box);
        auto* row =
            new FormChoiceRow(u"门店 %1"_s.arg(i), {.selected = i == selected, .onPick = [&page] { ++page.picks; }});
        margins->addWidget(row);
        column->addWidget(box);
        page.choices << row->radio();
    }
    return list;
}

// The recipients of a group message: two cards on a section of form rows.
QWidget* sectionCards(ChoicePage& page)
{
    QList<QWidget*> rows;
    for (int i = 0; i < 2; ++i) {
        auto* row = new FormChoiceRow(i ? u"勾选部分会员"_s : u"全部会员"_s,
                                      {.selected = i == 0, .onPick = [&page] { ++page.picks; }});
        rows << row;
        page.choices << row->radio();
    }
    return new FormSection(rows);
}

QWidget* segments(ChoicePage& page, int selected)
{
    auto* control = new SegmentedControl({.labels = {u"快速收银"_s, u"商品收银"_s, u"扫码收银"_s},
                                          .selected = selected,
                                          .onSelected = [&page](int) { ++page.picks; }});
    for (int i = 0; i < 3; ++i)
        page.choices << control->segment(i);
    return control;
}

// The dashboard's periods: chips on a row its page calls a group.
QWidget* chips(ChoicePage& page)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    for (int i = 0; i < 4; ++i) {
        auto* chip = new FilterChip(u"期间 %1"_s.arg(i));
        A11y::setRole(chip, QAccessible::RadioButton);
        chip->setChecked(i == 1);
        line->addWidget(chip);
        page.choices << chip;
    }
    A11y::setRole(row, QAccessible::Grouping);
    return row;
}

// A report's date tabs on its bar (the classic look, and the modern report's own top bar).
QWidget* reportTabs(ChoicePage& page, ReportTabStrip::Look look)
{
    auto* strip = new ReportTabStrip(
        {u"今天"_s, u"昨天"_s, u"七天"_s, u"三十天"_s}, [&page](int) { ++page.picks; }, look);
    strip->setCurrent(1);
    for (int i = 0; i < strip->count(); ++i)
        page.choices << strip->tab(i);
    return strip;
}

QWidget* twoWay(ChoicePage& page)
{
    auto* control = new SegmentSwitch(u"按日"_s, u"按月"_s, true, [&page](bool) { ++page.picks; });
    page.choices << control->leftSegment() << control->rightSegment();
    return control;
}

class ChoiceSets : public ::testing::TestWithParam<ChoiceSetCase>
{
protected:
    void SetUp() override
    {
        A11y::install();
        auto* column = new QVBoxLayout(page.window.get());
        page.before = new QLineEdit;
        page.before->setObjectName(u"before"_s);
        column->addWidget(page.before);
        column->addWidget(GetParam().build(page));
        page.after = new QLineEdit;
        page.after->setObjectName(u"after"_s);
        column->addWidget(page.after);
        page.window->resize(480, 700);
        page.window->show();
        page.window->activateWindow();
        QApplication::setActiveWindow(page.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.window.get()));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString nameOf(const QWidget* w) { return w ? w->objectName() + u' ' + w->accessibleName() : u"none"_s; }
    void press(Qt::Key key)
    {
        QTest::keyClick(focused(), key);
        QApplication::processEvents();
    }
    int focusedChoice() const { return int(page.choices.indexOf(qobject_cast<QAbstractButton*>(focused()))); }
    QList<bool> checkedStates() const
    {
        QList<bool> out;
        for (QAbstractButton* c : page.choices)
            out << QAccessible::queryAccessibleInterface(c)->state().checked;
        return out;
    }

    ChoicePage page;
};

TEST_P(ChoiceSets, AreRadioButtonsOfOneTabStopWalkedByTheArrows)
{
    const ChoiceSetCase& c = GetParam();
    const int n = int(page.choices.size());
    ASSERT_GE(n, 2);
    QList<bool> expected;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(page.choices[i]);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::RadioButton);
        EXPECT_TRUE(iface->state().checkable);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
        expected << (i == c.checked);
    }
    EXPECT_EQ(checkedStates(), expected);

    // One stop: Tab comes onto the checked choice (else the first) and then leaves the set.
    const int stop = c.checked < 0 ? 0 : c.checked;
    page.before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedChoice(), stop) << nameOf(focused()).toStdString();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), page.after) << nameOf(focused()).toStdString();
    press(Qt::Key_Backtab);
    EXPECT_EQ(focusedChoice(), stop) << "Shift+Tab comes back to the same choice";
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), page.before);

    // The arrows walk the choices and hold at the ends; they choose nothing.
    press(Qt::Key_Tab);
    for (int i = stop; i > 0; --i)
        press(Qt::Key_Up);
    EXPECT_EQ(focusedChoice(), 0);
    press(Qt::Key_Left);
    EXPECT_EQ(focusedChoice(), 0) << "the first holds";
    for (int i = 1; i < n; ++i) {
        press(i % 2 ? Qt::Key_Down : Qt::Key_Right);
        EXPECT_EQ(focusedChoice(), i);
    }
    press(Qt::Key_Down);
    EXPECT_EQ(focusedChoice(), n - 1) << "the last holds";
    EXPECT_EQ(page.picks, 0);
    EXPECT_EQ(checkedStates(), expected);

    // From a choice the arrows reached, Tab still leaves the set at once.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), page.after) << nameOf(focused()).toStdString();
    press(Qt::Key_Backtab);
    EXPECT_EQ(focusedChoice(), c.checked < 0 ? n - 1 : c.checked)
        << "back on the checked choice, else on the one last stood on";
}

INSTANTIATE_TEST_SUITE_P(
    A11y, ChoiceSets,
    ::testing::Values(ChoiceSetCase{"chosenCard", [](ChoicePage& p) { return cards(p, 2, 4); }, 2},
                      ChoiceSetCase{"noCardChosen", [](ChoicePage& p) { return cards(p, -1, 3); }, -1},
                      ChoiceSetCase{"sectionCards", sectionCards, 0},
                      ChoiceSetCase{"saleModeSegments", [](ChoicePage& p) { return segments(p, 0); }, 0},
                      ChoiceSetCase{"reportPeriodSegments", [](ChoicePage& p) { return segments(p, 2); }, 2},
                      ChoiceSetCase{"periodChips", chips, 1},
                      ChoiceSetCase{"reportTabsOnTheBar",
                                    [](ChoicePage& p) { return reportTabs(p, ReportTabStrip::Look::bar); }, 1},
                      ChoiceSetCase{"reportTabsOnPrimary",
                                    [](ChoicePage& p) { return reportTabs(p, ReportTabStrip::Look::onPrimary); }, 1},
                      ChoiceSetCase{"twoWaySwitch", twoWay, 1}),
    [](const ::testing::TestParamInfo<ChoiceSetCase>& info) { return std::string(info.param.name); });

// Space on the choice the arrows reached chooses it, and the set's stop follows the choice.
TEST(ChoiceSetPick, SpaceChoosesTheReachedCardAndTabFollowsTheChoice)
{
    A11y::install();
    ChoicePage page;
    auto* column = new QVBoxLayout(page.window.get());
    page.before = new QLineEdit;
    column->addWidget(page.before);
    QList<FormChoiceRow*> rows;
    int chosen = 0;
    for (int i = 0; i < 3; ++i) {
        rows << new FormChoiceRow(u"行业 %1"_s.arg(i), {.selected = i == 0, .onPick = [&chosen, i] { chosen = i; }});
        column->addWidget(rows.last());
    }
    page.window->show();
    page.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.window.get()));
    page.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rows[0]->radio());
    QTest::keyClick(rows[0]->radio(), Qt::Key_Down);
    QTest::keyClick(rows[1]->radio(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(chosen, 1);
    // The owner rebuilds with the new choice: the next Tab into the set lands on it.
    delete rows[0];
    delete rows[1];
    delete rows[2];
    rows.clear();
    for (int i = 0; i < 3; ++i) {
        rows << new FormChoiceRow(u"行业 %1"_s.arg(i), {.selected = i == 1, .onPick = [] {}});
        column->addWidget(rows.last());
    }
    QApplication::processEvents();
    page.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rows[1]->radio());
}

// Two sets on one page stay two stops, each with its own arrows.
TEST(ChoiceSetBounds, TwoSetsOnAPageStayApart)
{
    A11y::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new SegmentedControl({.labels = {u"日"_s, u"周"_s}, .selected = 1, .onSelected = [](int) {}});
    auto* second = new SegmentedControl({.labels = {u"月"_s, u"年"_s}, .selected = 0, .onSelected = [](int) {}});
    column->addWidget(first);
    column->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(A11yChoiceGroup::setOf(first->segment(0)), (QList<QWidget*>{first->segment(0), first->segment(1)}));
    first->segment(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first->segment(1), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), first->segment(1)) << "the arrows stay in their set";
    QTest::keyClick(first->segment(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second->segment(0)) << "the next set is the next stop";
}

// A long list scrolls to the choice the arrows reach.
TEST(ChoiceSetScroll, TheReachedCardIsScrolledIntoView)
{
    A11y::install();
    QScrollArea area;
    ChoicePage page;
    area.setWidget(cards(page, 0, 30));
    area.setWidgetResizable(true);
    area.resize(320, 200);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    page.choices[0]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 29; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), page.choices[29]);
    const QPoint inView = page.choices[29]->mapTo(area.viewport(), QPoint(0, 0));
    EXPECT_TRUE(area.viewport()->rect().contains(inView)) << inView.y();
}

} // namespace
