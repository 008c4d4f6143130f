/*
 * Tests the building blocks of the account forms: text fields in both styles, the eye button, the
 * classic button and the row that pairs a code field with its button. Layout rules, labels and
 * button colours are checked through static functions, without a widget; the rest is checked on
 * live widgets after events have run. Tests that depend on style or language open a scope before
 * they build or ask anything. Edits reach the tests through callbacks that record what was
 * reported, and how often.
 */
#include "features/auth/auth_fields.h"

#include "language_scope.h"
#include "support/growing_field.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Looks the button up afresh on each call, so no pointer is kept across a change of the field. The
// result is null if the field has no such button.
QToolButton* clearButton(QWidget* field)
{
    return field->findChild<QToolButton*>(QStringLiteral("authClear"));
}

// A missing button and a hidden one both count as not shown, so the tests do not depend on which
// way a style takes it off the screen.
bool clearShown(QWidget* field)
{
    QToolButton* b = clearButton(field);
    return b && b->isVisibleTo(field);
}

} // namespace

TEST(AuthFieldsLayout, ClassicCaptionStacksOnNarrowWidthOrLargeText)
{
    struct Case
    {
        int width;
        double scale;
        bool stacked;
    };
    // The pairs sit on both sides of each limit: 330 wide stays in line and 329 stacks, a scale of
    // 1.3 stays in line and 1.31 stacks. The 800 wide case shows that large text alone is enough,
    // however wide the field.
    const Case cases[] = {{330, 1.0, false}, {329, 1.0, true}, {330, 1.31, true}, {330, 1.3, false}, {800, 2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " @ " << c.scale);
        EXPECT_EQ(UiStyleAuthTextField::classicStacked(c.width, c.scale), c.stacked);
    }
}

TEST(AuthFieldsLayout, ClassicFieldRelaysOutWhenResized)
{
    LookScope style(UiStyle::classic);
    UiStyleAuthTextField field(AuthFieldOptions(QStringLiteral("手机号码"), QStringLiteral("请输入手机号码")));
    field.resize(330, 80);
    field.show();
    // Showing the field queues events, which must run before its layout is asked for.
    QApplication::processEvents();
    EXPECT_TRUE(field.isClassic());
    EXPECT_FALSE(field.isStacked());
    field.resize(329, 80);
    QApplication::processEvents();
    EXPECT_TRUE(field.isStacked());
    field.resize(500, 80);
    // At 500 wide the width no longer calls for stacking, so by the rule tested above only the
    // scale of 1.31 does.
    field.setTextScale(1.31);
    EXPECT_TRUE(field.isStacked());
}

// The clear button: the modern field only while it has text and focus, the classic one whenever it
// has text; in both, clearing reports an empty text so the page drops the field's error.
TEST(AuthFieldsClear, FollowsTextAndFocusPerStyle)
{
    for (UiStyle s : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(s == UiStyle::classic ? "classic" : "modern");
        LookScope style(s);
        QWidget window;
        // A second widget that can hold focus, so that focus can be moved off the field while its
        // text stays.
        auto* other = new QLineEdit(&window);
        QStringList reported;
        auto* field = new UiStyleAuthTextField(
            AuthFieldOptions(QStringLiteral("账号")).withOnChanged([&](const QString& t) { reported << t; }), &window);
        field->move(0, 40);
        field->resize(400, 80);
        window.resize(420, 140);
        window.show();
        // A widget has keyboard focus only while its window is active, so the focus steps below
        // depend on this.
        window.activateWindow();
        QApplication::processEvents();

        field->setText(QStringLiteral("13800000000"));
        other->setFocus();
        QApplication::processEvents();
        // The expected value differs by style: true for classic, false for modern, as the field
        // now has text but no focus.
        EXPECT_EQ(clearShown(field), s == UiStyle::classic) << "text without focus";

        field->focusField();
        QApplication::processEvents();
        EXPECT_TRUE(clearShown(field)) << "text with focus";

        // Sends a real press and release to the button, so the whole path from click to callback
        // is tested. The check above has shown that the button exists.
        QTest::mouseClick(clearButton(field), Qt::LeftButton);
        EXPECT_EQ(field->text(), QString());
        // Exactly one entry, an empty string: clearing reports once, and the earlier setText call
        // left nothing in the list.
        EXPECT_EQ(reported, QStringList{QString()});
        EXPECT_FALSE(clearShown(field));
    }
}

TEST(AuthFieldsClear, TypingReportsEveryEdit)
{
    QStringList reported;
    AuthTextField field(
        AuthFieldOptions(QStringLiteral("账号")).withOnChanged([&](const QString& t) { reported << t; }));
    field.show();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
    // Each key press reports the whole text so far, not just the new character, so two keys give
    // "a" and then "ab".
    EXPECT_EQ(reported, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    // Setting the text from the page is not an edit.
    field.setText(QStringLiteral("zz"));
    // Still the two typed entries. If setText were reported too, a page that sets text from its
    // own callback could call itself again.
    EXPECT_EQ(reported.size(), 2);
}

TEST(AuthFieldsStyle, SwitchingStyleKeepsTextErrorAndObscuring)
{
    LookScope style(UiStyle::modern);
    UiStyleAuthTextField field(AuthFieldOptions(QStringLiteral("密码")).withObscured(true));
    field.setText(QStringLiteral("secret"));
    field.setErrorText(QStringLiteral("请输入登录密码"));
    ASSERT_FALSE(field.isClassic());
    ASSERT_NE(field.modernField(), nullptr);

    // Changes the style under a living field. The line edit and error label are looked up after
    // this point, because the modern field is no longer there and pointers taken from it earlier
    // could dangle.
    LookScope::apply(UiStyle::classic);
    EXPECT_TRUE(field.isClassic());
    EXPECT_EQ(field.modernField(), nullptr);
    EXPECT_EQ(field.text(), QStringLiteral("secret"));
    // Losing this mode in the switch would show the password in plain text.
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    auto* error = field.findChild<QLabel*>(QStringLiteral("authError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("请输入登录密码"));

    // The switched field must still follow its owner, not just keep the state it had.
    field.setObscured(false);
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
}

TEST(AuthFieldsCaption, RequiredMarkOnlyWhenRequired)
{
    for (bool required : {true, false}) {
        SCOPED_TRACE(required);
        AuthTextField field(AuthFieldOptions(QStringLiteral("验证码"), QString(), AuthKeyboard::number, required));
        // One comparison covers both rounds: the mark must be there when required and absent when
        // not. The searched text includes the space before the star.
        EXPECT_EQ(field.caption()->text().contains(QStringLiteral(" *")), required);
        // An empty hint shows no placeholder.
        EXPECT_TRUE(field.lineEdit()->placeholderText().isEmpty());
    }
}

// The eye only reports a press; the owner flips its flag and answers with setObscured.
TEST(AuthFieldsEye, AnnouncesStateTheOwnerSets)
{
    LanguageScope en(S::Kind::En);
    int presses = 0;
    // Starts obscured. The label names what a press would do, so a hidden password reads "Show
    // password", and checked stands for a password that is visible.
    EyeButton eye(true, [&] { ++presses; });
    EXPECT_EQ(eye.accessibleName(), QStringLiteral("Show password"));
    EXPECT_EQ(eye.toolTip(), QStringLiteral("Show password"));
    EXPECT_FALSE(eye.isChecked());

    eye.click();
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(eye.isChecked()) << "the press alone changes nothing";

    // This is the owner's answer to the press; only now do the label and the checked state turn
    // over together.
    eye.setObscured(false);
    EXPECT_EQ(eye.accessibleName(), QStringLiteral("Hide password"));
    EXPECT_TRUE(eye.isChecked());
    EXPECT_GE(eye.minimumSize().width(), 48);
}

TEST(AuthFieldsEye, LabelsInEveryLanguage)
{
    struct Case
    {
        S::Kind kind;
        const char* show;
        const char* hide;
    };
    const Case cases[] = {{S::Kind::Zh, "显示密码", "隐藏密码"},
                          {S::Kind::ZhHant, "顯示密碼", "隱藏密碼"},
                          {S::Kind::En, "Show password", "Hide password"}};
    for (const Case& c : cases) {
        LanguageScope scope(c.kind);
        // The table holds plain char strings, so the Chinese labels have to be decoded as UTF-8
        // before they are compared.
        EXPECT_EQ(EyeButton::labelFor(true), QString::fromUtf8(c.show));
        EXPECT_EQ(EyeButton::labelFor(false), QString::fromUtf8(c.hide));
    }
}

// Which colours and image the classic button takes in each theme state; a null role means the
// fixed legacy blue and orange with black labels over the button images.
TEST(AuthFieldsButton, LookFollowsThemeState)
{
    using Role = QColor ColorScheme::*;
    struct Case
    {
        const char* name;
        UiStyle style;
        Brightness brightness;
        std::optional<ThemePalette> classicPalette;
        // These are pointers to members of the colour scheme, not colours. Each is looked up in
        // the theme that is current for its case, so the table needs no colour values of its own.
        Role onBg, onFg, offBg, offFg;
    };
    const Case cases[] = {
        {"modern", UiStyle::modern, Brightness::light, std::nullopt, nullptr, nullptr, nullptr, nullptr},
        {"built-in classic", UiStyle::classic, Brightness::light, std::nullopt, nullptr, nullptr, nullptr, nullptr},
        {"classic palette", UiStyle::classic, Brightness::light, ThemePalette::teal, &ColorScheme::secondary,
         &ColorScheme::onSecondary, &ColorScheme::primary, &ColorScheme::onPrimary},
        {"classic dark", UiStyle::classic, Brightness::dark, std::nullopt, &ColorScheme::secondaryContainer,
         &ColorScheme::onSecondaryContainer, &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope must be open before the theme is read on the next line, or the look would be
        // that of the previous state.
        LookScope style(c.style, c.brightness, c.classicPalette);
        const AppTheme& t = ThemeManager::instance().current();
        const auto on = ClassicAuthButton::lookFor(t, true);
        const auto off = ClassicAuthButton::lookFor(t, false);
        // One role stands for four: a row of the table fills in either all of them or none.
        if (!c.onBg) {
            EXPECT_EQ(on.background.rgba(), 0xFF008DD8u);
            EXPECT_EQ(off.background.rgba(), 0xFFFF8548u);
            EXPECT_EQ(on.label, QColor(Qt::black));
            EXPECT_EQ(off.label, QColor(Qt::black));
            EXPECT_EQ(on.image, QStringLiteral("蓝色按钮"));
            EXPECT_EQ(off.image, QStringLiteral("橙色按钮"));
        } else {
            // The member access c.onBg binds tighter than the .* operator, so this reads the
            // scheme's colour through the role stored in the case.
            EXPECT_EQ(on.background, t.scheme.*c.onBg);
            EXPECT_EQ(on.label, t.scheme.*c.onFg);
            EXPECT_EQ(off.background, t.scheme.*c.offBg);
            EXPECT_EQ(off.label, t.scheme.*c.offFg);
            // A themed button has no image, so its background colour is not covered by a blue or
            // orange picture.
            EXPECT_FALSE(on.image.has_value());
            EXPECT_FALSE(off.image.has_value());
            // Themed colours are not the legacy pair.
            EXPECT_NE(off.background.rgba(), 0xFFFF8548u);
        }
    }
}

TEST(AuthFieldsButton, NoCallbackDisablesAndPressCallsIt)
{
    int pressed = 0;
    // With a null callback a press could do nothing, so the button starts disabled; giving it a
    // callback later enables it without building it again.
    ClassicAuthButton button(QStringLiteral("完成注册"), nullptr);
    EXPECT_FALSE(button.isEnabled());
    button.setOnPressed([&] { ++pressed; });
    EXPECT_TRUE(button.isEnabled());
    button.click();
    EXPECT_EQ(pressed, 1);
    EXPECT_GE(button.sizeHint().height(), 50);
}

namespace {

// One way in which a field can need more height than its row first expects: a minimum height set
// from the start, a message that appears once the window is on screen, or the two together.
struct GrowthCase
{
    const char* name;
    int minimumHeight;
    bool messageLater;
};
const GrowthCase kGrowthCases[] = {
    {"a minimum above the hint", 116, false},
    {"a message shown after placing", 0, true},
    {"both", 116, true},
};

} // namespace

// The row places its field by hand: it must give the field what it needs and hear it grow.
TEST(AuthFieldsLayout, VerifyCodeRowGivesItsFieldWhatItNeeds)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope scope(style);
        for (const GrowthCase& c : kGrowthCases) {
            // One window width lies above and one below the 300 passed to the row, so the field's
            // height is checked on both sides of that value.
            for (int width : {500, 260}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (style == UiStyle::classic ? " classic " : " modern ") << width);
                // The window is on the stack and owns the rest: widgets added to its layout become
                // its children and are deleted with it at the end of the round.
                QWidget window;
                auto* column = new QVBoxLayout(&window);
                auto* field = new GrowingField(c.minimumHeight);
                auto* button = new QPushButton(QStringLiteral("获取验证码"));
                button->setFixedSize(100, 40);
                auto* row = new VerifyCodeRow(field, button, 300);
                column->addWidget(row);
                // The stretch takes up the spare height of the 600 pixel window. Without it the
                // row could be stretched far beyond its need, and a row that asks for too little
                // would go unnoticed.
                column->addStretch(1);
                window.resize(width, 600);
                if (!c.messageLater)
                    field->message->show();
                window.show();
                // Waiting for exposure means that a late message comes after the first layout, so
                // the row has to react to the change and cannot simply get it right at the start.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                if (c.messageLater)
                    field->message->show();
                // Growth travels through posted layout events, so the condition is polled for up
                // to five seconds. Both heights are read again on each try, as the need itself may
                // change.
                EXPECT_TRUE(QTest::qWaitFor([&] { return field->height() >= field->least(); }, 5000))
                    << field->height() << " of " << field->least();
                // A field of the right height is not enough: the row must have grown with it, so
                // that neither the field nor the button sticks out.
                EXPECT_TRUE(QTest::qWaitFor([&] { return inside(field, row) && inside(button, row); }, 5000))
                    << "row " << row->height() << ", field " << field->y() << "+" << field->height() << ", button "
                    << button->y() << "+" << button->height();
                EXPECT_TRUE(inside(field->message, field)) << "the message is cut";
            }
        }
    }
}
