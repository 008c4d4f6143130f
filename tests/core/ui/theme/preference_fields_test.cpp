// A preference's drop-down on a scrolling page: a wheel passing over it on its way down the page
// leaves the preference alone; a focused one takes the wheel.

#include "core/ui/theme/preference_fields.h"

#include "core/ui/theme/theme_controllers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Whether the drop-down kept the wheel for itself.
bool turn(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setAccepted(false);
    QCoreApplication::sendEvent(w, &wheel);
    QCoreApplication::processEvents();
    return wheel.isAccepted();
}

TEST(PreferenceFieldsWheel, APassingWheelLeavesTheThemeAndAFocusedDropDownTakesIt)
{
    ThemeModeController& mode = ThemeModeController::instance();
    mode.resetForTests();
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* elsewhere = new QLineEdit; // the focus stands in another field of the page
        column->addWidget(elsewhere);
        QWidget* field = PreferenceFields::themeMode(&window);
        column->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus(Qt::OtherFocusReason);
        auto* combo = field->findChild<QComboBox*>(QStringLiteral("choice"));
        ASSERT_NE(combo, nullptr);

        EXPECT_FALSE(turn(combo)) << "the page gets the wheel";
        EXPECT_EQ(mode.value(), ThemeMode::system);
        EXPECT_FALSE(combo->hasFocus()) << "the wheel gives no focus";

        combo->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(turn(combo));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mode.value() == ThemeMode::light; }, 2000));
    }
    mode.resetForTests();
}

} // namespace
