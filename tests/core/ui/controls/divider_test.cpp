// The two tones of the kit's rule: the quiet one in the outline-variant colour, and the style's
// one in the colour the style rules list rows with, which follows a change of theme.

#include "core/ui/controls/divider.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "support/look_scope.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The colour drawn over the opaque `under`: a see-through divider colour blends with what it
// stands on.
QColor over(const QColor& c, const QColor& under)
{
    const double a = c.alphaF();
    auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(c.red(), under.red()), mix(c.green(), under.green()), mix(c.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
        && std::abs(a.blue() - b.blue()) <= 1;
}

// A divider between two blank rows of a shown page, so the style sheet and palette both apply.
struct Ruled
{
    explicit Ruled(DividerTone tone)
    {
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(10);
        line = divider(u"rule"_s, tone);
        column->addWidget(line);
        column->addSpacing(10);
        host.resize(120, 21);
        host.show();
    }
    QColor lineColor() { return host.grab().toImage().pixelColor(60, 10); }
    QColor groundColor() { return host.grab().toImage().pixelColor(60, 2); }

    QWidget host;
    QFrame* line = nullptr;
};

QColor quietOf(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.outlineVariant, t.scheme.onSurface);
}

} // namespace

TEST(Divider, EachToneDrawsItsColourInEveryLook)
{
    const struct
    {
        UiStyle style;
        Brightness brightness;
    } looks[] = {{UiStyle::modern, Brightness::light},
                 {UiStyle::modern, Brightness::dark},
                 {UiStyle::classic, Brightness::light}};
    for (const auto& look : looks) {
        LookScope scope(look.style, look.brightness);
        const AppTheme& t = LookScope::theme();
        const struct
        {
            DividerTone tone;
            QColor colour;
        } tones[] = {{DividerTone::quiet, quietOf(t)}, {DividerTone::style, t.components.dividerColor}};
        for (const auto& tone : tones) {
            Ruled r(tone.tone);
            EXPECT_EQ(r.line->objectName(), u"rule"_s);
            EXPECT_EQ(r.line->height(), 1);
            const QColor expected = over(tone.colour, r.groundColor());
            EXPECT_TRUE(near(r.lineColor(), expected))
                << lookName(look.style) << (look.brightness == Brightness::dark ? " dark" : " light") << " tone "
                << int(tone.tone) << ": drawn " << r.lineColor().name().toStdString() << ", expected "
                << expected.name().toStdString();
        }
    }
}

TEST(Divider, TheModernStyleRulesInItsOwnColourNotTheOutline)
{
    LookScope scope(UiStyle::modern);
    Ruled quiet(DividerTone::quiet);
    Ruled style(DividerTone::style);
    EXPECT_NE(quiet.lineColor(), style.lineColor());
}

TEST(Divider, TheStyleToneFollowsAThemeChange)
{
    LookScope scope(UiStyle::modern);
    Ruled r(DividerTone::style);
    const QColor light = r.lineColor();
    LookScope::apply(UiStyle::modern, Brightness::dark);
    const AppTheme& dark = LookScope::theme();
    const QColor drawn = r.lineColor();
    EXPECT_NE(drawn, light);
    EXPECT_TRUE(near(drawn, over(dark.components.dividerColor, r.groundColor()))) << drawn.name().toStdString();
}
