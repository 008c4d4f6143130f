/*
 * Runs three drawing tests in four looks, a look being a style paired with a brightness. The
 * fixture puts the style and theme in force through process-wide singletons; a test then builds
 * widgets, lets pending events run, grabs a picture for saveShot and compares a few pixels, sizes
 * or states with what the look calls for. The picker test also presses the buttons of the dialogs
 * it opens and checks what their tasks return. Teardown resets the style controller and installs
 * the blue light theme, so a look does not carry over into the next test.
 */
#include "support/nav_harness.h"

#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/brand_painters.h"
#include "core/ui/theme/classic_buttons.h"
#include "core/ui/theme/image_label_button.h"
#include "core/ui/theme/section_header.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/shots.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

// Draws the building blocks, small controls, painters and pickers in each look and keeps the
// pictures in /tmp/tessaro-look for review; checks the colours a look must put on screen.
namespace {

// The name ends up both in the picture's file name and in the test's own name, so it must be
// unique and keep to letters, digits and underscores, as GoogleTest requires of parameter names.
struct Look
{
    const char* name;
    UiStyle style;
    Brightness brightness;
};

const Look kLooks[] = {
    {"classic_light", UiStyle::classic, Brightness::light},
    {"classic_dark", UiStyle::classic, Brightness::dark},
    {"modern_light", UiStyle::modern, Brightness::light},
    {"modern_dark", UiStyle::modern, Brightness::dark},
};

// The co_return is what makes this a coroutine, so the action specs get a callback that returns a
// real task which finishes without doing anything.
QCoro::Task<void> noop()
{
    co_return;
}

// Puts the subject before the look, so pictures of one subject sort together: "date_sheet" in
// classic_dark gives look_date_sheet_classic_dark.
QString out(const Look& look, const char* what)
{
    return QStringLiteral("look_%1_%2").arg(QLatin1String(what), QLatin1String(look.name));
}

class LookRender : public ::testing::TestWithParam<Look>
{
protected:
    // The order matters: preferences are cleared and loaded first, and the style change is
    // awaited, so the style is already in force when the theme is built and installed.
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        awaitTask(UiStyleController::instance().setStyle(GetParam().style));
        theme = AppTheme::build(ThemePalette::blue, GetParam().brightness);
        ThemeManager::instance().setTheme(theme);
    }
    void TearDown() override
    {
        UiStyleController::instance().resetForTests();
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
    }
    // Kept by the fixture so that a test can work out its expected colours from the theme it was
    // drawn with.
    AppTheme theme;
};

// The page has no parent, so the caller owns it. A plain QWidget paints a style sheet background
// only with WA_StyledBackground set; without it the grabbed picture could lack the page's own
// background.
QWidget* page(int width, int height)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tessaroPage"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->resize(width, height);
    return w;
}

TEST_P(LookRender, StatTilesAndActionBars)
{
    LanguageScope english(S::Kind::En);
    std::unique_ptr<QWidget> window(page(1000, 560));
    auto* column = new QVBoxLayout(window.get());
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const QIcon icon(QStringLiteral(":/assets/images/g商品.svg"));
    // Texts go through fromUtf8 because one value holds a yen sign. A tile that is not tappable
    // keeps an empty onTap, which is how the options tell the two kinds apart.
    const auto tile = [](const char* label, const char* value, bool tappable, bool money) {
        StatTile::Options o;
        o.label = QString::fromUtf8(label);
        o.value = QString::fromUtf8(value);
        if (tappable)
            o.onTap = [] {};
        o.money = money;
        return o;
    };
    StatTile::Options leading = tile("Today's takings", "12,580.50", true, true);
    leading.leading = true;
    leading.icon = icon;
    StatTile::Options brand = tile("Members added this month", "1,024", true, false);
    brand.gradient = gradientsOf(theme).primarySurface;
    brand.decoratedSurface = true;
    brand.icon = icon;
    StatTile::Options large = tile("Stored value balance", "¥88,000.00", false, true);
    large.largeIcon = icon;
    // This tile must stay the last one created, because the colour check below finds it as the
    // last StatTile child of the window.
    StatTile::Options plain = tile("Orders", "356", false, false);
    grid->addWidget(new StatTile(leading, window.get()), 0, 0);
    grid->addWidget(new StatTile(brand, window.get()), 0, 1);
    grid->addWidget(new StatTile(large, window.get()), 1, 0);
    grid->addWidget(new StatTile(plain, window.get()), 1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    ActionSpec save{QStringLiteral("Save and continue"), noop, false, true};
    QList<ActionSpec> others{{QStringLiteral("Delete"), noop, true, false}, {QStringLiteral("Print receipt"), noop}};
    auto* wide = new AdaptiveActions(save, others, window.get());
    column->addWidget(wide);
    window->show();
    // Pending layout and show events have to run before the grab, since the checks below use the
    // widgets' final positions.
    QApplication::processEvents();
    const QImage img = window->grab().toImage();
    saveShot(img, out(GetParam(), "stat_tiles_actions_wide"));
    EXPECT_FALSE(wide->isCompact());
    // Reads the top pixel row of the bar, 500 pixels in, where the border line runs. Widget
    // positions serve directly as image pixels, which holds at a device pixel ratio of 1.
    EXPECT_EQ(img.pixelColor(wide->mapTo(window.get(), QPoint(500, 0))).rgb(), BarTopBorder::lineColor(wide).rgb());
    auto* plainTile = window->findChildren<StatTile*>().last();
    // Six pixels in from the right edge at half height lands on the card's fill, away from the
    // label and value. Comparing rgb() values leaves alpha out of it.
    const QPoint inside = plainTile->mapTo(window.get(), QPoint(plainTile->width() - 6, plainTile->height() / 2));
    EXPECT_EQ(img.pixelColor(inside).rgb(), StatTile::cardColorFor(plain, theme).rgb());

    // The same actions in a 420 pixel window must fold into the compact form. Zero margins give
    // the bar the full width.
    std::unique_ptr<QWidget> phone(page(420, 300));
    auto* phoneColumn = new QVBoxLayout(phone.get());
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->addStretch(1);
    auto* compact = new AdaptiveActions(save, others, phone.get());
    phoneColumn->addWidget(compact);
    phone->show();
    QApplication::processEvents();
    saveShot(phone->grab(), out(GetParam(), "actions_compact"));
    EXPECT_TRUE(compact->isCompact());
}

TEST_P(LookRender, SmallControlsAndPainters)
{
    std::unique_ptr<QWidget> window(page(720, 520));
    auto* column = new QVBoxLayout(window.get());
    column->setSpacing(10);
    column->addWidget(new ClassicSectionHeader(QStringLiteral("Stock count · 盘点"), window.get()));
    auto* buttons = new QHBoxLayout;
    ClassicButtonSurface::Options on;
    on.label = QStringLiteral("Confirm transfer");
    on.onPressed = [] {};
    on.color = theme.scheme.primary;
    on.gradient = true;
    // Copies the enabled button and then drops its callback; the missing onPressed alone makes it
    // disabled, as no other option changes but the label.
    ClassicButtonSurface::Options off = on;
    off.label = QStringLiteral("Disabled");
    off.onPressed = nullptr;
    buttons->addWidget(new ClassicButtonSurface(on, window.get()));
    buttons->addWidget(new ClassicButtonSurface(off, window.get()));
    buttons->addWidget(new LegacyButton(
        QStringLiteral("Scan goods"), [] {}, window.get()));
    column->addLayout(buttons);
    auto* tiles = new QHBoxLayout;
    for (const char* name : {"n会员管理", "g商品", "zf现金"}) {
        auto* tile = new ImageLabelButton(
            QString::fromUtf8(name), QStringLiteral("Sales report"), [] {}, window.get());
        // A fixed size bypasses the layout's own height-for-width handling, so the matching height
        // is asked for by hand.
        tile->setFixedSize(70, tile->heightForWidth(70));
        tiles->addWidget(tile);
    }
    tiles->addStretch(1);
    column->addLayout(tiles);

    // The painters are placed by setGeometry and not by a layout, so this widget needs a fixed
    // height or the column would see nothing to make room for. The underline spans x 350 to 590
    // and the artwork starts at 480; where they overlap, the artwork is on top because it is
    // created later.
    auto* decor = new QWidget(window.get());
    decor->setFixedHeight(180);
    auto* ribbon = new PainterLayer<AmbientRibbonPainter>(AmbientRibbonPainter(ambientOf(theme).ribbon), decor);
    ribbon->setGeometry(0, 0, 340, 180);
    auto* surface = new PainterLayer<StatisticSurfacePainter>(StatisticSurfacePainter(theme.scheme.primary), decor);
    surface->setGeometry(350, 0, 300, 90);
    auto* underline =
        new PainterLayer<BrandMottoUnderlinePainter>(BrandMottoUnderlinePainter(theme.scheme.primary), decor);
    underline->setGeometry(350, 100, 240, 24);
    auto* art = new BrandArtwork(QStringLiteral("assets/store_reception_ambient.png"), BrandArtwork::Fit::contain,
                                 Qt::AlignRight | Qt::AlignBottom, decor);
    art->setGeometry(480, 90, 220, 90);
    column->addWidget(decor);
    auto* barChild = new QLabel(QStringLiteral("Bottom bar content"));
    barChild->setMinimumHeight(48);
    column->addWidget(new BarTopBorder(barChild, window.get()));
    window->show();
    QApplication::processEvents();
    const QImage img = window->grab().toImage();
    saveShot(img, out(GetParam(), "small_controls_painters"));
    // Index 1 is the disabled button because children are found in the order they were created.
    auto* disabled = window->findChildren<ClassicButtonSurface*>().at(1);
    const QPoint corner = disabled->mapTo(window.get(), QPoint(6, disabled->height() / 2));
    EXPECT_EQ(img.pixelColor(corner).rgb(), theme.scheme.surfaceContainerHighest.rgb());
}

TEST_P(LookRender, DateSheetAndWheelPicker)
{
    LanguageScope english(S::Kind::En);
    NavHarness nav(QSize(1000, 760));
    // Installed after the harness is built, so this look's theme is the last one set before the
    // dialogs are drawn.
    ThemeManager::instance().setTheme(theme);
    nav.setRoot(QStringLiteral("HomePage"));
    // The task is held and not awaited here: it finishes only once the sheet is answered, which
    // the click on Cancel below does. Cancelling yields an empty optional.
    auto sheet = showDateSheet(nav.navigator, QDateTime(QDate(2026, 3, 1), QTime(14, 30)));
    NavHarness::settle();
    saveShot(nav.window->grab(), out(GetParam(), "date_sheet"));
    const QRect sheetFrame = qobject_cast<RouteView*>(nav.navigator->top()->view())->frameWidget()->geometry();
    EXPECT_GT(sheetFrame.height(), 200);
    nav.navigator->top()->content()->findChild<QPushButton*>(QStringLiteral("dateSheetCancel"))->click();
    EXPECT_FALSE(awaitTask(std::move(sheet)).has_value());

    auto wheel =
        showWheelDateTimePicker(nav.navigator, std::nullopt, QDateTime(QDate(2026, 3, 1), QTime(14, 30)), std::nullopt);
    NavHarness::settle();
    saveShot(nav.window->grab(), out(GetParam(), "wheel_picker"));
    auto* picker = qobject_cast<WheelDatePicker*>(nav.navigator->top()->content());
    ASSERT_NE(picker, nullptr);
    // Every unit's heading is readable in full.
    for (QLabel* label : picker->findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width() - 1) << label->text().toStdString();
    // No wheel has been turned, so Done must hand back the date and time passed in, 14:30 on 1
    // March 2026.
    picker->doneButton()->click();
    EXPECT_EQ(awaitTask(std::move(wheel)), QDateTime(QDate(2026, 3, 1), QTime(14, 30)));
}

INSTANTIATE_TEST_SUITE_P(Looks, LookRender, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
