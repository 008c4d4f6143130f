#pragma once

#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/color_scheme.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/theme_values.h"

#include <QMargins>
#include <optional>

class QWidget;

// How the controls look: the numbers and colours the style draws widgets with.
struct ComponentLooks
{
    // cards
    QColor cardColor;
    double cardRadius = 12;
    BorderSide cardOutline;
    double cardElevation = 0;
    // buttons
    double buttonRadius = 10;
    double buttonMinWidth = 64, buttonMinHeight = 48;
    double buttonPaddingH = 24, buttonPaddingV = 10;
    BorderSide buttonFocusRing;
    BorderSide outlinedSide, outlinedHoverSide, outlinedDisabledSide;
    QColor buttonOverlayHover, buttonOverlayPressed;
    // inputs
    bool inputUnderlined = false;
    QColor inputFill;
    double inputRadius = 10;
    double inputMinHeight = 48;
    double inputPaddingH = 12, inputPaddingV = 12;
    QColor inputBorder, inputHoverBorder, inputFocusBorder, inputErrorBorder, inputDisabledBorder;
    double inputFocusWidth = 2;
    QColor hintColor;
    // selection controls
    QColor switchThumbOn, switchThumbOff, switchTrackOn, switchTrackOff, switchOutlineOff;
    QColor checkFill, checkMark, checkOutline;
    double checkRadius = 4;
    QColor radioOn, radioOff;
    // lists, dividers, chrome
    QColor dividerColor;
    double dividerThickness = 1;
    QColor topBarBackground, topBarForeground;
    double topBarHeight = 56;
    bool topBarCentered = false;
    QColor dialogBackground;
    double dialogRadius = 16;
    QColor tooltipBackground, tooltipText;
    double tooltipRadius = 6;
    // the round icon buttons of a top bar (48 high)
    double barButtonRadius = 24;
    // above and below the text of an underlined account field
    double underlineFieldPaddingV = 16;
    QColor scrollThumb;
    double scrollRadius = 4;
    QColor chipSelected, chipSelectedText, chipText;
    double chipRadius = 8;
    QColor selectionColor;
    double dataRowHeight = 56, headingRowHeight = 56;
    bool compactDensity = false;
    // sizes of page bodies, named as colours are: pages take these, never literals
    QMargins rowInset{16, 8, 16, 8}; // a row's content from its card's or list's edges
    QMargins cardPadding{16, 12, 16, 12}; // inside a card or panel
    QMargins barPadding{16, 8, 16, 8}; // around the controls of a header, filter or bottom bar
    QMargins pagePadding{16, 16, 16, 16}; // around the content of a page body or pane
    QMargins dialogPadding{24, 24, 24, 24}; // around the content of a dialog, hero or empty view
    QMargins compactInset{12, 8, 12, 8}; // inside a small card, chip row or table cell
    int hairSpacing = 2; // a title and its caption set close
    int tightSpacing = 4; // a label and its value, lines of one item
    int snugSpacing = 6; // an icon and its text, the chips of a strip
    int itemSpacing = 8; // the items of one row or line
    int cardGap = 12; // between the cards or rows of a column
    int sectionSpacing = 16; // between sections of a page
    int looseSpacing = 24; // between the groups of a dialog or hero
    int bodyWidth = 720; // the most a page body's content takes: one column
    int wideBodyWidth = 1080; // the same on an expanded or large window
};

// What the appearance settings chose, handed to the builder as a value: the builder reads no
// controller, so a theme follows from its arguments alone.
struct ThemeChoice
{
    ThemePalette palette = ThemePalette::blue;
    UiStyle style = UiStyle::modern;
    // The classic look's own palette, when one is set (light classic only).
    std::optional<ThemePalette> classicPalette;

    // The appearance controllers' values now.
    static ThemeChoice current();
    bool operator==(const ThemeChoice&) const = default;
};

// One complete look: every colour role, the text styles, the control looks and the typed
// extensions. Built by `build`; interpolated by `lerp` for animated changes.
struct AppTheme
{
    ColorScheme scheme;
    TextTheme textTheme;
    TextTheme primaryTextTheme;
    QString fontFamily = QStringLiteral("NotoSansSC");
    ComponentLooks components;

    QColor scaffoldBackground, canvasColor, hoverColor, focusColor, highlightColor, disabledColor;
    bool splash = true;
    // Fill and content of strong (filled) buttons; primary/on-primary unless a look says otherwise.
    struct Accent
    {
        QColor fill, content;
    };
    std::optional<Accent> classicAccent;

    std::optional<UiStyleTheme> uiStyle;
    std::optional<AppSemanticColors> semanticColors;
    std::optional<AmbientBackground> ambient;
    std::optional<BrandGradients> gradients;
    std::optional<BrandEffects> effects;

    Brightness brightness() const { return scheme.brightness; }

    static AppTheme build(const ThemeChoice& choice, Brightness brightness, double contrastLevel = 0.0);
    // The given palette with the style and classic palette the controllers hold now.
    static AppTheme build(ThemePalette palette, Brightness brightness, double contrastLevel = 0.0);
    // The four variants of the controllers' current choice.
    static AppTheme light();
    static AppTheme dark();
    static AppTheme lightHighContrast();
    static AppTheme darkHighContrast();
    static AppTheme lerp(const AppTheme& a, const AppTheme& b, double t);

    // The theme in force for a widget: the nearest ancestor's own theme, else the application's.
    static const AppTheme& of(const QWidget* widget);
};

class AppComponentThemes
{
public:
    static AppTheme apply(AppTheme theme);
    enum class InputMode { touch, pointer };
    static AppTheme forInputMode(AppTheme theme, InputMode mode);
};

// Predicates screens use instead of asking the controllers.
UiStyle uiStyleOf(const AppTheme& t);
bool isClassicUi(const AppTheme& t);
bool isClassicDark(const AppTheme& t);
bool isClassicPalette(const AppTheme& t);
bool usesClassicThemeColors(const AppTheme& t);

const AppSemanticColors& semanticColorsOf(const AppTheme& t);
AmbientBackground ambientOf(const AppTheme& t);
BrandGradients gradientsOf(const AppTheme& t);
BrandEffects effectsOf(const AppTheme& t);
bool isFlat(const AppTheme& t);

// The modern page layer; a classic theme is returned unchanged.
AppTheme brandPageTheme(AppTheme theme);
// The theme of the statistic tile at a position 0..4.
AppTheme brandStatisticTheme(const AppTheme& theme, int index);
// The motto style; `traditional` for Hant scripts or TW/HK/MO.
TextStyle brandMottoTextStyle(const AppTheme& theme, const QString& localeName);
