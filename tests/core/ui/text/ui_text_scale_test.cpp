// Every font of the shared controls comes from UiText::font, so each follows the user's text
// scale; and the CSS colour text is read back by Qt as the colour it was made from.

#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/controls/switches.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/classic_buttons.h"
#include "core/ui/theme/section_header.h"
#include "core/ui/theme/ui_colors.h"
#include "support/look_scope.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds a widget for as long as the font read from it is needed.
struct FontProbe
{
    const char* place;
    UiStyle style;
    // Makes its font anew at each call, under the look and scale then in force; a probe that
    // builds a widget hands it over through `keep`.
    std::function<QFont(std::unique_ptr<QWidget>& keep)> font;
};

QFont childFont(std::unique_ptr<QWidget>& keep, QWidget* w, const QString& name)
{
    // Ownership passes to `keep` before the lookup, so the widget is freed even when no child has
    // the name.
    keep.reset(w);
    auto* child = w->findChild<QWidget*>(name);
    // ASSERT_NE needs a function returning void, so a missing child is recorded as a failure here
    // and a default font returned.
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child ? child->font() : QFont();
}

// UiText keeps its scale between calls, so the destructor puts it back even when an assertion
// leaves the test early. It goes back to 1.0, not to the earlier value, so these scopes do not
// nest.
class ScaleScope
{
public:
    explicit ScaleScope(double s) { UiText::setScale(s); }
    ~ScaleScope() { UiText::setScale(1.0); }
};

TEST(TextScale, EverySharedControlsFontFollowsIt)
{
    const FontProbe probes[] = {
        {"application font", UiStyle::modern, [](auto&) { return AppStyle::fontFor(LookScope::theme()); }},
        {"empty view heading", UiStyle::modern,
         [](auto& keep) { return childFont(keep, new EmptyView(u"Nothing here"_s), u"emptyHeading"_s); }},
        {"section card title", UiStyle::modern,
         [](auto& keep) {
             SectionCard::Options o;
             o.title = u"Totals"_s;
             return childFont(keep, new SectionCard(o), u"SectionCard.title"_s);
         }},
        {"classic section header", UiStyle::classic,
         [](auto& keep) {
             return childFont(keep, new ClassicSectionHeader(u"Goods"_s), u"ClassicSectionHeader.title"_s);
         }},
        {"legacy button", UiStyle::modern,
         [](auto& keep) { return childFont(keep, new LegacyButton(u"Save"_s, [] {}), u"LegacyButton.button"_s); }},
        {"stat tile value", UiStyle::modern,
         [](auto& keep) {
             StatTile::Options o;
             o.label = u"Sales"_s;
             o.value = u"1,024"_s;
             return childFont(keep, new StatTile(o), u"StatTile.value"_s);
         }},
        {"segment switch", UiStyle::classic,
         [](auto& keep) {
             return childFont(keep, new SegmentSwitch(u"Default"_s, u"Custom"_s, false, [](bool) {}), u"segmentLeft"_s);
         }},
    };
    for (const FontProbe& probe : probes) {
        SCOPED_TRACE(probe.place);
        LookScope look(probe.style);
        std::unique_ptr<QWidget> keep;
        int sizes[2] = {};
        for (int i = 0; i < 2; ++i) {
            // The scale has to be set before the control is built, and the widget is released
            // before the scale is, so neither round sees the other's.
            ScaleScope scale(i == 0 ? 1.0 : 1.5);
            sizes[i] = probe.font(keep).pixelSize();
            keep.reset();
        }
        // pixelSize is -1 for a font sized in points, which would make the comparison below
        // meaningless.
        ASSERT_GT(sizes[0], 0) << "a font in pixels, as the theme gives sizes";
        // Leaves room for rounding to whole pixels: 15 px at 1 makes 22.5, so 22 or 23 passes at
        // 1.5.
        EXPECT_NEAR(sizes[1], sizes[0] * 1.5, 1.0) << sizes[0] << " px at 1, " << sizes[1] << " px at 1.5";
    }
}

TEST(UiColorsCss, QtReadsTheTextBackAsTheSameColour)
{
    // The alphas cover both ends and their neighbours: 1 must come back as 1 of 255, not as an
    // opaque 1.0.
    const QColor colours[] = {QColor(10, 20, 30),      QColor(10, 20, 30, 0),      QColor(10, 20, 30, 1),
                              QColor(10, 20, 30, 128), QColor(255, 255, 255, 254), QColor(0, 0, 0, 255)};
    for (const QColor& c : colours) {
        SCOPED_TRACE(c.name(QColor::HexArgb).toStdString());
        QLabel label;
        label.setStyleSheet(u"QLabel { color: %1; }"_s.arg(UiColors::css(c)));
        // Resolves the style sheet into the palette without showing the label; read earlier, the
        // palette would not yet hold the sheet's colour.
        label.ensurePolished();
        EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), c.rgba());
    }
}

TEST(UiTextApply, ColoursThroughThePaletteAndLeavesNoStyleSheet)
{
    LookScope look(UiStyle::modern);
    QLabel label(u"Due"_s);
    const AppTheme& t = LookScope::theme();
    UiText::apply(&label, t, t.textTheme.bodyMedium, QColor(200, 10, 10));
    // Polishing comes before the checks, so a sheet rule that overrode the label's colour would
    // show in the palette.
    label.ensurePolished();
    EXPECT_TRUE(label.styleSheet().isEmpty());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(200, 10, 10))
        << "the application sheet leaves a label's own colour alone";
}

} // namespace
