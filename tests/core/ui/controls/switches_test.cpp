// Switches: the segment switch's tap lock and page updates, the on/off switch's box and label,
// and the switch row.

#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_rows.h"
#include "support/look_scope.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SegmentSwitchTest : public ::testing::TestWithParam<UiStyle>
{
protected:
    LookScope look{GetParam()};
    qint64 now = 1000;
    QList<bool> changes;
    SegmentSwitch sw{u"Default"_s, u"Custom"_s,           false, [this](bool v) { changes << v; },
                     nullptr,      [this] { return now; }};
};

TEST_P(SegmentSwitchTest, TapsWithin500msChangeOnce)
{
    QTest::mouseClick(sw.rightSegment(), Qt::LeftButton);
    now += 499;
    QTest::mouseClick(sw.leftSegment(), Qt::LeftButton);
    EXPECT_EQ(changes, QList<bool>({true}));
    EXPECT_TRUE(sw.selectedRight());
    EXPECT_TRUE(sw.rightSegment()->isChecked()) << "the shown state stays with the value";
    now += 1;
    QTest::mouseClick(sw.leftSegment(), Qt::LeftButton);
    EXPECT_EQ(changes, QList<bool>({true, false}));
}

TEST_P(SegmentSwitchTest, TappingTheSelectedSegmentSwitchesToo)
{
    QTest::mouseClick(sw.leftSegment(), Qt::LeftButton); // already selected
    EXPECT_EQ(changes, QList<bool>({true}));
    EXPECT_TRUE(sw.rightSegment()->isChecked());
    EXPECT_FALSE(sw.leftSegment()->isChecked());
}

TEST_P(SegmentSwitchTest, PageValueWinsOnlyWhenItChanged)
{
    QTest::mouseClick(sw.rightSegment(), Qt::LeftButton); // user picks right
    sw.setSelectedRight(false); // page rebuilds with its old value
    EXPECT_TRUE(sw.selectedRight()) << "an unchanged page value does not undo the tap";
    sw.setSelectedRight(true);
    sw.setSelectedRight(false);
    EXPECT_FALSE(sw.selectedRight());
    EXPECT_EQ(changes, QList<bool>({true})) << "page updates are not reported back";
}

INSTANTIATE_TEST_SUITE_P(Looks, SegmentSwitchTest, ::testing::Values(UiStyle::classic, UiStyle::modern),
                         [](const auto& info) { return std::string(lookName(info.param)); });

// The selected segment's fill and the classic track are painted from the theme in force, so they
// follow a change of brightness; the switch holds no style sheet of its own.
TEST(SegmentSwitchLook, SelectedSegmentAndTrackFollowTheTheme)
{
    struct Case
    {
        UiStyle style;
        Brightness brightness;
        QColor ColorScheme::*selected;
        QColor ColorScheme::*other; // null: nothing painted there but the outline
    };
    const Case cases[] = {
        {UiStyle::classic, Brightness::light, &ColorScheme::surface, &ColorScheme::primary},
        {UiStyle::classic, Brightness::dark, &ColorScheme::primaryContainer, &ColorScheme::surfaceContainerLow},
        {UiStyle::modern, Brightness::light, &ColorScheme::primaryContainer, nullptr},
        {UiStyle::modern, Brightness::dark, &ColorScheme::primaryContainer, nullptr},
    };
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        // Away from the window's corner, where the offscreen pointer rests and would hover it.
        QWidget window;
        window.resize(400, 200);
        SegmentSwitch sw(
            u"Default"_s, u"Custom"_s, true, [](bool) {}, &window);
        sw.setGeometry(120, 100, 240, 48);
        window.show();
        for (const Case& c : cases) {
            if (c.style != style)
                continue;
            SCOPED_TRACE(std::string(lookName(style)) + (c.brightness == Brightness::dark ? " dark" : " light"));
            ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, c.brightness));
            QApplication::processEvents();
            EXPECT_TRUE(sw.styleSheet().isEmpty());
            const ColorScheme& scheme = LookScope::theme().scheme;
            const QImage image = sw.grab().toImage();
            // Above the label, inside each segment.
            const auto at = [&](QPushButton* b) {
                return image.pixelColor(b->geometry().center().x(), b->geometry().top() + 5).rgb();
            };
            EXPECT_EQ(at(sw.rightSegment()), (scheme.*c.selected).rgb());
            if (c.other)
                EXPECT_EQ(at(sw.leftSegment()), (scheme.*c.other).rgb());
            else
                EXPECT_NE(at(sw.leftSegment()), (scheme.*c.selected).rgb());
        }
    }
}

// In the classic look each segment is as wide as its own label: a longer label on one side does
// not push the other side's label under its pill, whichever side is selected.
TEST(SegmentSwitchClassicWidths, EachSegmentFitsItsOwnLabel)
{
    LookScope look(UiStyle::classic);
    const struct
    {
        QString left, right;
    } cases[] = {
        {u"无需"_s, u"需要"_s}, {u"不需要"_s, u"需要"_s}, {u"Not required"_s, u"Required"_s}, {u"否"_s, u"是"_s}};
    for (const auto& c : cases)
        for (const bool right : {false, true}) {
            SCOPED_TRACE((c.left + u" / "_s + c.right).toStdString() + (right ? " right" : " left"));
            QWidget window;
            window.resize(400, 120);
            auto* column = new QVBoxLayout(&window);
            SegmentSwitch sw(c.left, c.right, right, [](bool) {});
            column->addWidget(&sw, 0, Qt::AlignLeft);
            window.show();
            QApplication::processEvents();
            const QRect l = sw.leftSegment()->geometry();
            const QRect r = sw.rightSegment()->geometry();
            for (QPushButton* b : {sw.leftSegment(), sw.rightSegment()}) {
                const int text = QFontMetrics(b->font()).horizontalAdvance(b->text());
                EXPECT_GE(b->width(), text + 8) << b->text().toStdString();
            }
            EXPECT_LT(l.right(), r.left()) << "the segments do not overlap";
            EXPECT_GE(l.left(), 0);
            EXPECT_LE(r.right(), sw.width() - 1);
            EXPECT_GE(sw.width(), 100);
        }
}

TEST(SevenSwitchBox, AtLeast48Square)
{
    struct Case
    {
        double w, h;
        QSize box;
    };
    for (const Case& c : {Case{60, 30, {60, 48}}, Case{40, 20, {48, 48}}, Case{80, 50, {80, 50}}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SevenSwitch sw(SevenSwitch::Options{false, [](bool) {}, c.w, c.h, {}});
        EXPECT_EQ(sw.sizeHint(), c.box);
    }
}

TEST(SevenSwitchLabel, OwnLabelElseTheRowsAndNoActionDisables)
{
    QList<bool> changes;
    FormSwitchRow row(u"短信通知"_s, false, [&changes](bool v) { changes << v; });
    EXPECT_EQ(row.switchView()->accessibleLabel(), u"短信通知"_s);
    SevenSwitch own(SevenSwitch::Options{false, [](bool) {}, 60, 30, u"自动打印"_s}, &row);
    EXPECT_EQ(own.accessibleLabel(), u"自动打印"_s);
    QTest::mouseClick(row.switchView(), Qt::LeftButton);
    EXPECT_EQ(changes, QList<bool>({true}));

    SevenSwitch off(SevenSwitch::Options{true, {}, 60, 30, {}});
    EXPECT_FALSE(off.isEnabled());
}

TEST(FormSwitchRowTap, ModernRowTogglesClassicRowDoesNot)
{
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        QList<bool> changes;
        QWidget window;
        auto* row = new FormSwitchRow(u"Notify"_s, false, [&changes](bool v) { changes << v; });
        (new QVBoxLayout(&window))->addWidget(row);
        window.resize(400, 100);
        window.show();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        EXPECT_EQ(changes.size(), style == UiStyle::modern ? 1 : 0);
    }
}

// A switch row is one keyboard stop, in both looks: its switch, heard as a check box named by the
// row's label with its state and toggled by Space; the row around it is no stop of its own.
TEST(FormSwitchRowKeyboard, OneStopHeardAsANamedCheckBoxToggledBySpace)
{
    A11y::install();
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        QList<bool> changes;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* row = new FormSwitchRow(u"短信通知"_s, false, [&changes](bool v) { changes << v; });
        auto* after = new QLineEdit;
        column->addWidget(before);
        column->addWidget(row);
        column->addWidget(after);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QList<QWidget*> stops;
        for (QWidget* w : FocusWalk::chainStops(&window, &window))
            if (w == row || row->isAncestorOf(w))
                stops << w;
        EXPECT_EQ(stops, QList<QWidget*>{row->switchView()});
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), row->switchView());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after) << "the next Tab leaves the row";

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row->switchView());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::CheckBox);
        EXPECT_EQ(iface->text(QAccessible::Name), u"短信通知"_s);
        EXPECT_TRUE(iface->state().checkable);
        EXPECT_FALSE(iface->state().checked);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(row)->state().focusable);

        row->switchView()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row->switchView(), Qt::Key_Space);
        EXPECT_EQ(changes, QList<bool>{true});
        EXPECT_TRUE(iface->state().checked);

        // A click beside the switch hands it the keys.
        after->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        EXPECT_EQ(QApplication::focusWidget(), row->switchView());
    }
}

} // namespace
