#include "core/ui/theme/theme_manager.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmapCache>

#include <gtest/gtest.h>

namespace {

struct BoxState
{
    bool checked = false;
    bool error = false;
    double dpr = 1;
};

QImage drawn(const BoxState& s, const AppTheme& theme)
{
    QCheckBox box(QStringLiteral("开关"));
    box.setChecked(s.checked);
    if (s.error)
        box.setProperty("tessaroError", true);
    ThemeManager::instance().setTheme(theme);
    box.ensurePolished();
    box.resize(box.sizeHint());
    QImage image(box.size() * s.dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(s.dpr);
    image.fill(Qt::white);
    box.render(&image);
    return image;
}

struct Case
{
    const char* name;
    BoxState before; // drawn first, so its copy is kept
    BoxState after;
    bool dark = false;
};

class CheckIndicatorTest : public ::testing::TestWithParam<Case>
{
protected:
    // The process's first drawn label settles its font; draw one before any picture is compared.
    static void SetUpTestSuite() { drawn({}, AppTheme::build(ThemePalette::blue, Brightness::light)); }
};

// The box is kept as a copy per look and state: a box drawn after another must show its own
// state, edge colour, size and theme, as a box drawn with nothing kept does.
TEST_P(CheckIndicatorTest, ABoxDrawnAfterAnotherShowsItsOwnStateAsADrawingFromNothingDoes)
{
    const Case& c = GetParam();
    const AppTheme light = AppTheme::build(ThemePalette::blue, Brightness::light);
    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    QPixmapCache::clear();
    const QImage fresh = drawn(c.after, c.dark ? dark : light);
    QPixmapCache::clear();
    const QImage first = drawn(c.before, light);
    const QImage second = drawn(c.after, c.dark ? dark : light);
    EXPECT_EQ(second, fresh);
    // The case changes what is drawn, so a copy of the first box would show.
    EXPECT_NE(second, first);
}

INSTANTIATE_TEST_SUITE_P(States, CheckIndicatorTest,
                         ::testing::Values(Case{"OffThenOn", {}, {true}}, Case{"OnThenOff", {true}, {}},
                                           Case{"PlainThenErrorEdge", {}, {false, true}},
                                           Case{"ErrorEdgeThenPlain", {false, true}, {}},
                                           Case{"OneThenTwoDevicePixelsAPoint", {}, {false, false, 2}},
                                           Case{"LightThenDark", {}, {}, true},
                                           Case{"CheckedLightThenDark", {true}, {true}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
