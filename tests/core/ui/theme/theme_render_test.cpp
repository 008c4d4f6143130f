/*
 * Puts one page through a series of looks and samples single pixels of each grabbed image against
 * the colours of the theme just set. The page is built once and kept, so each look after the first
 * also tests re-theming a visible page. In each round the style is set first, then the theme is
 * built and applied, then pending events run, then the page is grabbed.
 */
#include "core/storage/prefs.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "support/shots.h"
#include "theme_sample_page.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Look
{
    const char* name;
    UiStyle style;
    Brightness brightness;
    double contrast;
};

// Takes image pixels; the callers pass widget coordinates, which agree with them at a device pixel
// ratio of 1.
QColor pixel(const QImage& img, QPoint p)
{
    return img.pixelColor(p);
}

} // namespace

// Draws the sample page in four looks, saves them for review and checks the colours that
// the theme must have put on screen.
TEST(ThemeRender, SamplePageFollowsEveryTheme)
{
    Prefs::resetForTests();
    // Blocks until the preferences have loaded, before any controller is used.
    QCoro::waitFor(Prefs::init());
    ClassicThemePaletteController::instance().resetForTests();
    const Look looks[] = {
        {"classic_light", UiStyle::classic, Brightness::light, 0},
        {"modern_light", UiStyle::modern, Brightness::light, 0},
        {"modern_dark", UiStyle::modern, Brightness::dark, 0},
        {"high_contrast", UiStyle::modern, Brightness::light, 1},
    };
    std::unique_ptr<QWidget> page(makeThemeSamplePage());
    page->show();
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // The style is not an argument of the build call below, so the controller is set and
        // waited for first.
        QCoro::waitFor(UiStyleController::instance().setStyle(look.style));
        const AppTheme theme = AppTheme::build(ThemePalette::blue, look.brightness, look.contrast);
        ThemeManager::instance().setTheme(theme);
        QApplication::processEvents();
        const QImage img = page->grab().toImage();
        saveShot(img, QStringLiteral("theme_%1").arg(QLatin1String(look.name)));
        EXPECT_EQ(pixel(img, {4, 20}).rgb(), theme.components.topBarBackground.rgb());
        EXPECT_EQ(pixel(img, {4, img.height() - 4}).rgb(), theme.scaffoldBackground.rgb());
        auto* button = page->findChild<QWidget*>(QStringLiteral("primaryActionButton"));
        ASSERT_NE(button, nullptr);
        // Eight pixels in from the right edge at mid-height, mapped to the page because the image
        // shows the whole page.
        const QPoint inside = button->mapTo(page.get(), QPoint(button->width() - 8, button->height() / 2));
        // The right end of the primary button carries the filled colour, never the page colour.
        EXPECT_NE(pixel(img, inside).rgb(), theme.scaffoldBackground.rgb());
    }
    // The controller is shared by the whole process and would otherwise keep the style of the last
    // look.
    UiStyleController::instance().resetForTests();
}
