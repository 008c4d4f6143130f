/*
 * Checks the theme's drawn parts: recoloured SVG graphics, the image catalogue and the primary
 * action button. Pure rules, such as colour choice, image variant, frame padding and sheen width,
 * are tested as tables of inputs and results. The rest is tested by drawing: a look is set, a
 * widget is built under it, its picture is grabbed, and pixels are counted or compared. Focus and
 * size tests need a shown window, because focus and layout depend on one.
 */
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/themed_graphic.h"
#include "packages/talvo_ui/primary_action_button.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
ColorScheme blueLight()
{
    return ThemePalette::scheme(ThemePalette::blue, Brightness::light, true);
}
} // namespace

TEST(ThemeGraphics, RecolourReplacesOnlyTheReservedColours)
{
    // The second reserved colour is written in lower case on purpose, so matching has to ignore
    // case. The fourth red differs from the reserved ones by one step and has to survive, as does
    // black.
    const QByteArray svg = "<svg><rect fill=\"#FF0001\"/><rect fill=\"#ff0002\"/><rect fill=\"#FF0003\"/>"
                           "<rect fill=\"#FF0004\"/><rect fill=\"#000000\"/></svg>";
    const QByteArray out =
        ThemedGraphics::recolour(svg, {QColor(0x11, 0x22, 0x33), QColor(0x44, 0x55, 0x66), Qt::transparent});
    EXPECT_TRUE(out.contains("fill=\"#112233\""));
    EXPECT_TRUE(out.contains("fill=\"#445566\""));
    EXPECT_TRUE(out.contains("fill=\"none\"")); // a transparent part disappears
    EXPECT_TRUE(out.contains("#FF0004"));
    EXPECT_TRUE(out.contains("#000000"));
}

TEST(ThemeGraphics, ColourRulesFollowTheBackgroundRole)
{
    const ColorScheme s = blueLight();
    const GraphicColors card =
        ThemedGraphics::resolveColors(s, ThemedGraphicBackground::primaryContainer, false, {}, false);
    // On a container the ink is the container's own "on" colour. On the plain page the ink is the
    // primary colour, while the fill stays primaryContainer.
    EXPECT_EQ(card.ink, s.onPrimaryContainer);
    EXPECT_EQ(card.fill, s.primaryContainer);
    const GraphicColors page = ThemedGraphics::resolveColors(s, ThemedGraphicBackground::surface, false, {}, false);
    EXPECT_EQ(page.ink, s.primary);
    EXPECT_EQ(page.fill, s.primaryContainer);

    // An ink without contrast becomes transparent rather than illegible.
    ColorScheme weak = s;
    // Five percent lighter than the background it is drawn on, so the contrast is close to 1.
    weak.onPrimary = weak.primary.lighter(105);
    EXPECT_EQ(ThemedGraphics::resolveColors(weak, ThemedGraphicBackground::primary, false, {}, false).ink.alpha(), 0);
    // A preferred colour without contrast falls back to the computed ink; one with contrast wins.
    EXPECT_EQ(
        ThemedGraphics::resolveColors(s, ThemedGraphicBackground::surface, false, QColor(250, 250, 250), false).ink,
        s.primary);
    EXPECT_EQ(ThemedGraphics::resolveColors(s, ThemedGraphicBackground::surface, false, QColor(0x8B, 0, 0), false).ink,
              QColor(0x8B, 0, 0));
    // A goods picture whose default ink vanishes still gets an ink, and no fill.
    ColorScheme pale = s;
    pale.surface = Qt::white;
    pale.primary = Qt::white; // no contrast on the page
    // The usual ink is white on a white page, and the container's ink equals the container, so
    // neither can be seen. Black reads well on the page but not on this dark fill, so the fill has
    // to go for black to be usable.
    pale.primaryContainer = QColor(0x10, 0x18, 0x30);
    pale.onPrimaryContainer = pale.primaryContainer;
    pale.onSurface = Qt::black; // readable on the page, not on the dark fill
    const GraphicColors goods = ThemedGraphics::resolveColors(pale, ThemedGraphicBackground::surface, true, {}, true);
    EXPECT_EQ(goods.ink, QColor(Qt::black));
    EXPECT_EQ(goods.fill.alpha(), 0);
    const GraphicColors cam = ThemedGraphics::cameraDecorationColors(s);
    // 3.0 is the WCAG minimum for graphics, lower than the 4.5 asked of text.
    EXPECT_GE(ThemedGraphics::contrastRatio(cam.ink, cam.accent), 3.0);
}

TEST(ThemeImages, PathsFamiliesAndFrames)
{
    // A bare name gets the .jpeg extension, while a name that already has an extension keeps it.
    EXPECT_EQ(AppImages::path(QStringLiteral("mp收银台")), QStringLiteral("assets/images/mp收银台.jpeg"));
    EXPECT_EQ(AppImages::path(QStringLiteral("g头像.png")), QStringLiteral("assets/images/g头像.png"));
    EXPECT_EQ(AppImages::family(QStringLiteral("n会员管理.png")), AppImages::Family::navigation);
    EXPECT_EQ(AppImages::family(QStringLiteral("AlbumAddBtn")), AppImages::Family::none);
    EXPECT_EQ(AppImages::classicDarkAssets().size(), 70 + 3 + 5);
    struct Frame
    {
        std::optional<double> w, h;
        double width, height, padding;
    };
    // The padding is 12 % of the size, held between 2 and 6: 40 gives 4.8 and 24 gives 2.88, while
    // 100 by 10 would give 1.2 and is raised to 2, and 100 by 100 would give 12 and is cut to 6. A
    // missing width takes the height, and with both missing the frame is 24 by 24.
    for (const Frame f : {Frame{{}, 40, 40, 40, 4.8}, Frame{{}, {}, 24, 24, 2.88}, Frame{100, 10, 100, 10, 2},
                          Frame{100, 100, 100, 100, 6}}) {
        const auto got = AppImages::paymentFrame(f.w, f.h);
        EXPECT_DOUBLE_EQ(got.width, f.width);
        EXPECT_DOUBLE_EQ(got.height, f.height);
        EXPECT_DOUBLE_EQ(got.padding, f.padding);
    }
    // Every modern and classic-dark drawing the catalogue names exists and renders.
    for (const QString& n : {QStringLiteral("n会员管理"), QStringLiteral("g商品"), QStringLiteral("zf现金"),
                             QStringLiteral("scan_1"), QStringLiteral("g欠款中")}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_FALSE(
            ThemedGraphics::render(AppImages::resource(AppImages::modernPath(n)), QSize(24, 24), GraphicColors{})
                .isNull());
    }
    // Iterators are used rather than a range loop because the key is needed to name the drawing
    // that failed.
    for (auto it = AppImages::classicDarkAssets().begin(); it != AppImages::classicDarkAssets().end(); ++it)
        EXPECT_FALSE(ThemedGraphics::render(AppImages::resource(*it), QSize(24, 24), std::nullopt).isNull())
            << it.key().toStdString();
}

TEST(ThemeImages, VariantFollowsStyleAndBrightness)
{
    AppTheme modern;
    modern.uiStyle = UiStyleTheme{UiStyle::modern, false};
    AppTheme classicDark = modern;
    classicDark.uiStyle = UiStyleTheme{UiStyle::classic, false};
    // Only the scheme's brightness changes here; the roles keep their default values, as
    // variantFor is asked for a choice and not for colours.
    classicDark.scheme.brightness = Brightness::dark;
    ImageOptions tinted;
    tinted.color = Qt::red;
    using V = AppImages::Variant;
    struct Case
    {
        const char* name;
        const AppTheme* theme;
        ImageOptions options;
        V want;
    };
    // The rows fix the order of the choice. A tint beats the classic dark drawing, a name outside
    // the known families stays legacy in both looks, and payment images divide into glyphs that
    // can be recoloured and logos that keep their brand colours. A name with no modern drawing
    // falls back in the modern look yet still has its classic dark one.
    const Case cases[] = {
        {"AlbumAddBtn", &modern, {}, V::legacy},
        {"AlbumAddBtn", &classicDark, {}, V::legacy},
        {"n会员管理", &classicDark, tinted, V::legacyTinted},
        {"n会员管理", &classicDark, {}, V::classicDark},
        {"n会员管理", &modern, {}, V::modern},
        {"empty_search", &modern, {}, V::fallback},
        {"empty_search", &classicDark, {}, V::classicDark},
        {"zf现金", &modern, {}, V::paymentGlyph},
        {"zf微信", &modern, {}, V::paymentLogo},
        {"scan_2", &modern, {}, V::modern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppImages::variantFor(QString::fromUtf8(c.name), *c.theme, c.options), c.want);
    }
}

// No bitmaps ship for the classic look: an image that has only its drawing must still show in it,
// in both looks, tinted or not.
TEST(ThemeImages, ImagesWithOnlyADrawingShowInEveryLook)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const char* name : {"g商品", "g服务", "g购物车", "jz单据照片", "g上传"}) {
            for (const bool tinted : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << (style == UiStyle::classic ? " classic" : " modern")
                                                << (tinted ? " tinted" : ""));
                ImageOptions o;
                o.width = 40;
                o.height = 40;
                if (tinted)
                    o.color = Qt::red;
                // The returned widget has no parent, so the test owns it and deletes it at the end
                // of each round.
                std::unique_ptr<QWidget> w(AppImages::image(QString::fromUtf8(name), o));
                w->resize(40, 40);
                const QImage shot = w->grab().toImage();
                int inked = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        inked += qAlpha(shot.pixel(x, y)) > 0;
                EXPECT_GT(inked, 40);
            }
        }
    }
}

// The wallet logos keep their brand colours inside the card frame, from the drawing alone.
TEST(ThemeImages, PaymentLogosShowTheirDrawing)
{
    LookScope look(UiStyle::modern);
    const struct
    {
        const char* name;
        QColor brand;
    } cases[] = {{"zf微信", QColor(0x1A, 0xAD, 0x19)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageOptions o;
        o.width = 48;
        o.height = 48;
        std::unique_ptr<QWidget> w(AppImages::image(QString::fromUtf8(c.name), o));
        w->resize(48, 48);
        const QImage shot = w->grab().toImage();
        int branded = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                // The three channel distances are added up and must stay below 30, which lets
                // slightly blended edge pixels count but keeps other colours out. More than 100 of
                // them must be found in a frame of 48 by 48.
                branded += qAbs(px.red() - c.brand.red()) + qAbs(px.green() - c.brand.green())
                        + qAbs(px.blue() - c.brand.blue())
                    < 30;
            }
        EXPECT_GT(branded, 100);
    }
}

TEST(ThemePrimaryButton, SheenStopsShortOfTheLabel)
{
    struct Case
    {
        double width;
        QList<double> lefts;
        double want;
    };
    // The sheen takes 48 % of the button's width but ends 6 before the leftmost label part: for
    // width 300 and a part at 200 it is min(144, 194) = 144, and for parts at 120 and 40 it is
    // min(144, 34) = 34. The result is not held at zero, so a part at 4 gives -2 and a caller has
    // to expect a negative width.
    for (const Case& c : {Case{100, {20}, 14}, Case{100, {4}, -2}, Case{200, {150}, 96}, Case{300, {100}, 94},
                          Case{300, {200}, 144}, Case{300, {6}, 0}, Case{300, {120, 40}, 34}}) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(PrimaryActionButton::highlightWidth(c.width, c.lefts), c.want);
    }
    // The blur is 12 % of the sheen's width, held between 1.5 and 8: 40 gives 4.8, 80 would give
    // 9.6 and is cut to 8, and 5 would give 0.6 and is raised to 1.5.
    EXPECT_DOUBLE_EQ(PrimaryActionButton::highlightBlurSigma(40), 4.8);
    EXPECT_DOUBLE_EQ(PrimaryActionButton::highlightBlurSigma(80), 8);
    EXPECT_DOUBLE_EQ(PrimaryActionButton::highlightBlurSigma(5), 1.5);

    PrimaryActionButton b(QStringLiteral("保存"));
    EXPECT_FALSE(b.isEnabled()); // no action: disabled
    int pressed = 0;
    // Setting an action is what enables the button; no separate setEnabled call is needed.
    b.setOnPressed([&] { ++pressed; });
    EXPECT_TRUE(b.isEnabled());
    b.click();
    EXPECT_EQ(pressed, 1);
}

// A keyboard user must see which button Enter presses: the focused main action of the modern look
// (its own painting over the brand gradient) carries a ring that stands out from its body.
TEST(ThemePrimaryButton, TheFocusedButtonShowsARing)
{
    for (const UiStyle style : {UiStyle::modern}) {
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(testing::Message()
                         << lookName(style) << (brightness == Brightness::dark ? " dark" : " light"));
            LookScope look(style, brightness);
            QWidget window;
            // The layout hands both buttons to the window as children, so they are destroyed with
            // it and need no delete.
            auto* column = new QVBoxLayout(&window);
            auto* other = new QPushButton(QStringLiteral("其他"));
            auto* button = new PrimaryActionButton(QStringLiteral("登录"));
            button->setOnPressed([] {});
            button->setFixedSize(240, 48);
            column->addWidget(other);
            column->addWidget(button);
            window.show();
            window.activateWindow();
            // A widget has keyboard focus only while its window is active, so without this wait
            // the hasFocus check below could fail for a reason unrelated to the button.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // Hovered both times, so only the focus differs (the modern sheen goes with either).
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(button, &enter);
            const auto middleRow = [&] {
                // Dropping the alpha channel leaves opaque colours, which is what a contrast ratio
                // is defined for.
                const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The grabbed image is measured in device pixels and the button in logical ones.
                // At a ratio of 2 the loop reads 20 columns of row 48, which is the same strip as
                // 10 columns of row 24 at a ratio of 1.
                const double dpr = shot.devicePixelRatio();
                QList<QColor> row;
                // The edge and a little inside it, left of the label.
                for (int x = 0; x < int(10 * dpr); ++x)
                    row.append(shot.pixelColor(x, int(button->height() / 2 * dpr)));
                return row;
            };
            // Focus goes to the other button first, so that the resting row is taken from a button
            // that surely has no focus.
            other->setFocus(Qt::TabFocusReason);
            const QList<QColor> resting = middleRow();
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            const QList<QColor> focused = middleRow();
            // 1 is the lowest possible contrast ratio. The largest value over the strip counts,
            // because a ring is narrow and changes just a few columns.
            double best = 1;
            for (qsizetype x = 0; x < focused.size(); ++x)
                best = std::max(best, ColorOps::contrast(focused[x], resting[x]));
            EXPECT_GE(best, 3.0);
        }
    }
}

namespace {

// One look, state and height in which the button is compared. The name also becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct SheetButtonCase
{
    const char* name;
    UiStyle style;
    Brightness brightness;
    bool enabled;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetButtonCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SheetButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThemePrimaryButtonOnTheSheet : public ::testing::TestWithParam<SheetButtonCase>
{
protected:
    // The button alone in a window of its size, as drawn on screen.
    static QImage shown(QPushButton* button, int height)
    {
        QWidget window;
        // The window becomes the button's owner and is destroyed on return, taking the button with
        // it. The button must therefore come from new, and the caller must not touch it
        // afterwards.
        button->setParent(&window);
        button->setGeometry(0, 0, 180, height);
        window.resize(180, height);
        window.show();
        // Lets the show and paint events run before the picture is taken.
        QApplication::processEvents();
        return window.grab().toImage();
    }
};

} // namespace

// Where the main action takes the theme's filled button (the classic look, or disabled), it draws
// exactly what a filled push button of its size and state draws, whatever its height.
TEST_P(ThemePrimaryButtonOnTheSheet, DrawsAsTheFilledPushButton)
{
    const SheetButtonCase& c = GetParam();
    // The look is set before either button is built, so both are created, polished and drawn under
    // the same theme.
    LookScope look(c.style, c.brightness);
    auto* primary = new PrimaryActionButton(QStringLiteral("保存 Save"));
    if (c.enabled)
        primary->setOnPressed([] {});
    auto* plain = new QPushButton(QStringLiteral("保存 Save"));
    // This property is how an ordinary push button asks the style for the filled look, which makes
    // it the reference picture.
    plain->setProperty(kFilledProperty, true);
    plain->setEnabled(c.enabled);
    const QImage drawn = shown(primary, c.height);
    const QImage expected = shown(plain, c.height);
    // Different sizes stop the test here, with a clearer message than two unequal pictures would
    // give.
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_EQ(drawn, expected);
}

// The enabled modern button is left out because it paints itself over the gradient and is not
// meant to match. The heights run from 48 to 97, so a shape or label position that fits one height
// alone would show up.
INSTANTIATE_TEST_SUITE_P(
    Looks, ThemePrimaryButtonOnTheSheet,
    ::testing::Values(SheetButtonCase{"modernDisabled", UiStyle::modern, Brightness::light, false, 48},
                      SheetButtonCase{"modernDarkDisabledTall", UiStyle::modern, Brightness::dark, false, 61},
                      SheetButtonCase{"classicEnabled", UiStyle::classic, Brightness::light, true, 48},
                      SheetButtonCase{"classicEnabledMid", UiStyle::classic, Brightness::light, true, 72},
                      SheetButtonCase{"classicDarkEnabledTall", UiStyle::classic, Brightness::dark, true, 97},
                      SheetButtonCase{"classicDisabled", UiStyle::classic, Brightness::light, false, 50}),
    [](const ::testing::TestParamInfo<SheetButtonCase>& info) { return std::string(info.param.name); });
