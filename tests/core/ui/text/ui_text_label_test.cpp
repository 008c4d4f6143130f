// The one made label of the screens: the role's font and ink in the theme in force, the name tests
// find it by, and the layout options it was asked for.

#include "core/ui/text/ui_text.h"
#include "support/look_scope.h"

#include <QLabel>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The expected style and ink are functions of the theme, not fixed values, because one case runs
// under three looks and is compared with the theme then in force.
struct RoleCase
{
    const char* name;
    UiText::Role role;
    // A plain function pointer that returns a reference: the lambdas given for it cannot capture
    // and must spell out `-> const TextStyle&`, as without it they would return a copy and not
    // convert.
    const TextStyle& (*style)(const AppTheme&);
    QColor (*ink)(const AppTheme&);
};

class UiTextLabelRole : public ::testing::TestWithParam<RoleCase>
{};

TEST_P(UiTextLabelRole, TakesTheRolesFontAndInkInEachLook)
{
    const RoleCase& c = GetParam();
    for (const auto& [look, brightness] :
         {std::pair{UiStyle::modern, Brightness::light}, std::pair{UiStyle::modern, Brightness::dark},
          std::pair{UiStyle::classic, Brightness::light}}) {
        // The scope comes first in the loop body, so the theme is read and the label built under
        // it, and the label is destroyed before the scope ends.
        LookScope scope(look, brightness);
        const AppTheme& t = AppTheme::of(nullptr);
        std::unique_ptr<QLabel> label(UiText::label(u"文字"_s, c.role, u"probe"_s));
        SCOPED_TRACE(std::string(c.name) + (brightness == Brightness::dark ? " dark" : "")
                     + (look == UiStyle::classic ? " classic" : ""));
        EXPECT_EQ(label->text(), u"文字"_s);
        EXPECT_EQ(label->objectName(), u"probe"_s);
        EXPECT_EQ(label->font(), UiText::font(t, c.style(t)));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.ink(t));
        // The ink has to reach both palette roles, and through the palette alone: the next check
        // allows no style sheet.
        EXPECT_EQ(label->palette().color(QPalette::ButtonText), c.ink(t));
        EXPECT_TRUE(label->styleSheet().isEmpty());
    }
}

// The last case builds its Role from a TextTheme member and an ink instead of a named constant, so
// pairings made on the spot are held to the same checks.
INSTANTIATE_TEST_SUITE_P(
    Roles, UiTextLabelRole,
    ::testing::Values(
        RoleCase{"body", UiText::kBody, [](const AppTheme& t) -> const TextStyle& { return t.textTheme.bodyMedium; },
                 [](const AppTheme& t) { return t.scheme.onSurface; }},
        RoleCase{"muted", UiText::kMuted, [](const AppTheme& t) -> const TextStyle& { return t.textTheme.bodyMedium; },
                 [](const AppTheme& t) { return t.scheme.onSurfaceVariant; }},
        RoleCase{"small", UiText::kSmall, [](const AppTheme& t) -> const TextStyle& { return t.textTheme.bodySmall; },
                 [](const AppTheme& t) { return t.scheme.onSurfaceVariant; }},
        RoleCase{"error", UiText::kError, [](const AppTheme& t) -> const TextStyle& { return t.textTheme.bodyMedium; },
                 [](const AppTheme& t) { return t.scheme.error; }},
        RoleCase{"title", UiText::kTitle, [](const AppTheme& t) -> const TextStyle& { return t.textTheme.titleMedium; },
                 [](const AppTheme& t) { return t.scheme.onSurface; }},
        RoleCase{"primaryLarge", UiText::Role{&TextTheme::bodyLarge, UiText::Ink::primary},
                 [](const AppTheme& t) -> const TextStyle& { return t.textTheme.bodyLarge; },
                 [](const AppTheme& t) { return t.scheme.primary; }}),
    [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST(UiTextLabel, TertiaryInkFallsBackToSecondaryWhereTheSchemeHasNone)
{
    // A local theme, so blanking its colours below leaves the one in force alone.
    AppTheme t = AppTheme::build(ThemePalette::blue, Brightness::light);
    ASSERT_TRUE(t.scheme.tertiary.isValid());
    EXPECT_EQ(UiText::ink(t, UiText::Ink::tertiary), t.scheme.tertiary);
    // An invalid QColor stands for a colour the scheme lacks: tertiary then gives secondary, and
    // muted, left without onSurfaceVariant, gives onSurface.
    t.scheme.tertiary = QColor();
    EXPECT_EQ(UiText::ink(t, UiText::Ink::tertiary), t.scheme.secondary);
    t.scheme.onSurfaceVariant = QColor();
    EXPECT_EQ(UiText::ink(t, UiText::Ink::muted), t.scheme.onSurface);
}

TEST(UiTextLabel, LaysOutTheTextAsAsked)
{
    // Tags make the format matter: under AutoText QLabel takes this as rich text, under PlainText
    // it shows the tags as written.
    const QString rich = u"<b>x</b>"_s;
    const TextStyle& body = AppTheme::of(nullptr).textTheme.bodyMedium;
    std::unique_ptr<QLabel> line(UiText::label(rich, body));
    EXPECT_FALSE(line->wordWrap());
    EXPECT_EQ(line->textFormat(), Qt::AutoText);
    EXPECT_TRUE(line->objectName().isEmpty());

    std::unique_ptr<QLabel> plain(UiText::label(rich, body, {}, u"p"_s, {.wrap = true, .plain = true}));
    EXPECT_TRUE(plain->wordWrap());
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);

    std::unique_ptr<QLabel> selectable(UiText::label(rich, UiText::kBody, {}, {.selectable = true}));
    EXPECT_EQ(selectable->textInteractionFlags(), Qt::TextSelectableByMouse);
    // A QLabel starts with Qt::LinksAccessibleByMouse, so NoTextInteraction shows that `inert` was
    // applied and not just left at the default.
    std::unique_ptr<QLabel> inert(UiText::label(rich, UiText::kBody, {}, {.inert = true}));
    EXPECT_EQ(inert->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST(UiTextLabel, AGivenColourWinsAndAnInvalidOneKeepsTheStyles)
{
    const AppTheme& t = AppTheme::of(nullptr);
    TextStyle style = t.textTheme.labelLarge;
    // Gives the style a colour of its own that differs from the one passed later: with none passed
    // it stays, with Qt::red passed it gives way.
    style.color = QColor(0x12, 0x34, 0x56);
    std::unique_ptr<QLabel> own(UiText::label(u"a"_s, t, style));
    EXPECT_EQ(own->palette().color(QPalette::WindowText), style.color);
    std::unique_ptr<QLabel> given(UiText::label(u"a"_s, t, style, Qt::red));
    EXPECT_EQ(given->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(UiTextLabel, ARoleAppliedAgainRecoloursInTheThemeAtTheWidget)
{
    std::unique_ptr<QLabel> label(UiText::label(u"12/70"_s, UiText::kMuted));
    const AppTheme& t = AppTheme::of(label.get());
    // Goes from muted to error and back on one label: the later role has to replace the earlier
    // ink completely, and the font must be bodyMedium at the end.
    UiText::apply(label.get(), UiText::kError);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), t.scheme.error);
    UiText::apply(label.get(), UiText::kMuted);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), t.scheme.onSurfaceVariant);
    EXPECT_EQ(label->font(), UiText::font(t, t.textTheme.bodyMedium));
}

} // namespace
