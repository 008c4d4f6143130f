/*
 * Shows two buttons with the same text in one window, one with its own label font and one without,
 * and compares their fonts and size hints before and after a theme change, once for each UI style.
 * The plain button is the control for the sized one.
 */
#include "core/ui/painted_button.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The application sheet sets one font size on every push button and sets it again on every theme
// change; a painted button given its own label font keeps it through both.
TEST(PaintedButtonLabelFont, KeptThroughTheSheetAndAThemeChange)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* plain = new PaintedButton(QStringLiteral("Key"),
                                        PaintedButton::textLook([](const QWidget*) { return QColor(Qt::black); }));
        auto* sized = new PaintedButton(QStringLiteral("Key"),
                                        PaintedButton::textLook([](const QWidget*) { return QColor(Qt::black); }));
        QFont big = sized->font();
        big.setPixelSize(37);
        // Set before the window is shown, so the first polish comes after it and has the chance to
        // overwrite it.
        sized->setLabelFont(big);
        column->addWidget(plain);
        column->addWidget(sized);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(sized->font().pixelSize(), 37) << "after the first polish";
        // If the plain button were also at 37 pixels, the check above would pass without the label
        // font being kept.
        EXPECT_NE(plain->font().pixelSize(), 37);

        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::green, Brightness::dark));
        QApplication::processEvents();
        EXPECT_EQ(sized->font().pixelSize(), 37) << "after a theme change re-applies the sheet";
        // The size hint must follow the kept font too, or the larger label would lack room.
        EXPECT_GT(sized->sizeHint().height(), plain->sizeHint().height());
    }
}

} // namespace
