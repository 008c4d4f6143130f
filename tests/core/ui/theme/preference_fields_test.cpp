// A preference's drop-down on a scrolling page: a wheel passing over it on its way down the page
// leaves the preference alone; a focused one takes the wheel; a screen reader hears it by its caption.

#include "core/ui/theme/preference_fields.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/theme/theme_controllers.h"
#include "support/language_scope.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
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

// A screen reader hears each drop-down by what it sets (its caption), in the page's language, and
// the choice in force as its value; the value as the name said only "English" with no question.
TEST(PreferenceFieldsNames, EachDropDownIsNamedByItsCaptionNotItsValue)
{
    A11y::install(); // as the application does when it starts
    const struct
    {
        S::Kind language;
        const char* name;
        std::function<QWidget*(QWidget*)> field;
    } cases[] = {
        {S::Kind::Zh, "language", [](QWidget* p) { return PreferenceFields::language(p); }},
        {S::Kind::ZhHant, "language", [](QWidget* p) { return PreferenceFields::language(p); }},
        {S::Kind::En, "language", [](QWidget* p) { return PreferenceFields::language(p); }},
        {S::Kind::En, "theme mode", [](QWidget* p) { return PreferenceFields::themeMode(p); }},
    };
    for (const auto& c : cases) {
        LanguageScope scope(c.language);
        SCOPED_TRACE(testing::Message() << c.name << " " << int(c.language));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* field = c.field(&window);
        column->addWidget(field);
        window.show();
        auto* combo = field->findChild<QComboBox*>(QStringLiteral("choice"));
        auto* caption = field->findChild<QLabel*>(QStringLiteral("caption"));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(caption, nullptr);
        ASSERT_FALSE(caption->text().isEmpty());
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(combo);
        EXPECT_EQ(a11y->text(QAccessible::Name), caption->text());
        EXPECT_EQ(a11y->role(), QAccessible::ComboBox);
        EXPECT_EQ(a11y->text(QAccessible::Value), combo->currentText());
    }
}

} // namespace
