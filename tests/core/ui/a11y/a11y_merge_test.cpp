// A row merged into one accessible element: its pictures and labels are not offered apart, the
// controls it keeps are its only children, its name and press reach the row.

#include "core/ui/a11y/a11y_merge.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A row pressed from the keyboard, as the form rows are.
class PressRow : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space)
            ++presses;
    }
};

struct RowFixture
{
    RowFixture()
    {
        row = std::make_unique<PressRow>();
        row->setFocusPolicy(Qt::TabFocus);
        auto* box = new QHBoxLayout(row.get());
        icon = new QLabel(QStringLiteral("icon"));
        title = new QLabel(QStringLiteral("开始日期"));
        field = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(field)})
            box->addWidget(w);
        row->setAccessibleName(QStringLiteral("开始日期, 2026-01-01"));
        row->show();
    }
    QList<QObject*> children() const
    {
        QList<QObject*> out;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row.get());
        for (int i = 0; i < a->childCount(); ++i)
            out << a->child(i)->object();
        return out;
    }
    std::unique_ptr<PressRow> row;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST(A11yMerge, OnlyTheKeptControlsStayReachable)
{
    const struct
    {
        const char* how;
        bool keepField;
        bool fieldShown;
        int children;
    } cases[] = {{"a tap row keeps nothing", false, true, 0},
                 {"an input row keeps its field", true, true, 1},
                 {"a hidden kept field is not offered", true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RowFixture f;
        // Queried before the merge: the interface made then must not stand.
        ASSERT_EQ(QAccessible::queryAccessibleInterface(f.row.get())->childCount(), 3);
        A11yMerge::asOne(f.row.get(), QAccessible::Button, c.keepField ? QList<QWidget*>{f.field} : QList<QWidget*>{});
        f.field->setVisible(c.fieldShown);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.row.get());
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("开始日期, 2026-01-01"));
        ASSERT_EQ(a->childCount(), c.children);
        if (c.children) {
            EXPECT_EQ(f.children(), QList<QObject*>{f.field});
        }
        EXPECT_TRUE(A11yMerge::isMerged(f.row.get()));
    }
}

// The press action presses a button by clicking it and another row as the Space key does; a
// check box keeps its state.
TEST(A11yMerge, ThePressReachesTheRowAndAButtonKeepsItsState)
{
    RowFixture f;
    A11yMerge::asOne(f.row.get(), QAccessible::Button);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(f.row.get())->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.row->presses, 1);

    QCheckBox box(QStringLiteral("打印备注"));
    new QLabel(QStringLiteral("说明"), &box);
    A11yMerge::asOne(&box, QAccessible::CheckBox);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(a->state().checked);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_FALSE(A11yMerge::isMerged(f.icon));
}
