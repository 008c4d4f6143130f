// The mouse wheel over a drop-down, spin box or date field of a form scrolls the form unless the
// control has the focus.

#include "core/ui/form/form_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One notch down over the middle of the control, as a mouse sends it.
bool wheelDown(QWidget* control)
{
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
    return wheel.isAccepted();
}

struct Control
{
    const char* name;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> value;
};

} // namespace

TEST(FormWheelGuard, TheWheelChangesAControlOnlyWhileItHasTheFocus)
{
    FormWheelGuard::install();
    const Control controls[] = {
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             box->addItems({u"身份证"_s, u"护照"_s, u"港澳通行证"_s});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 10);
             spin->setValue(5);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
        {"date field", [] { return new QDateEdit(QDate(2026, 12, 18)); },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        auto* before = new QLineEdit;
        QWidget* control = c.make();
        column->addWidget(before);
        column->addWidget(control);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The wheel no longer hands these the focus on its way past.
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
        before->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([before] { return before->hasFocus(); }, 5000));

        const QString shown = c.value(control);
        EXPECT_FALSE(wheelDown(control)) << "left for the form to scroll";
        EXPECT_EQ(c.value(control), shown);

        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }, 5000));
        wheelDown(control);
        EXPECT_NE(c.value(control), shown);
    }
}
