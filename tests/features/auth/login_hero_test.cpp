/*
 * Tests the top area of the login screen: its height, its painted backdrop, the recolouring of its
 * images and the popups for language and theme. Height and image checks call static functions
 * directly, while popup checks open a real window and click through it. Language, look and text
 * scale are shared by the whole process, so scope objects, TearDown or explicit resets put them
 * back. The popup tests change those settings while the popup is open and expect the visible texts
 * and choices to follow.
 */
#include "core/l10n/l10n.h"
#include "core/ui/text/ui_text.h"
#include "features/auth/login_hero.h"
#include "login_test_support.h"
#include "support/language_scope.h"

#include "core/ui/theme/preference_fields.h"
#include "support/look_scope.h"

#include <QComboBox>
#include <QImage>
#include <QToolButton>
#include <functional>

namespace {

// Base for the tests that need no login window. They set the text scale and the text environment
// freely and rely on TearDown to restore both.
class LoginHeroTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        LoginTextEnvironment::setCurrent({});
        UiText::setScale(1.0);
    }
    // Never shown; it only serves as the widget that heightFor asks for.
    QWidget context;
};

TEST_F(LoginHeroTest, WithoutAdaptingTheHeightIsTheBaseHeight)
{
    // A doubled text scale and a top inset of 30 would both raise an adapting hero. With adapting
    // off, the result must stay at 340 in either layout.
    UiText::setScale(2.0);
    LoginTextEnvironment::setCurrent({true, 30});
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "wide");
        EXPECT_EQ(LoginHero::heightFor(&context, false, compact, 340, 20), 340);
    }
}

TEST_F(LoginHeroTest, WideHeroGrowsWithTextScaleAndEnglish)
{
    struct Case
    {
        const char* name;
        S::Kind language;
        double scale;
        double topInset;
        double expected;
    };
    // Each full step of text scale above 1 adds 260, up to 390. Scale 2.5 gives 1.5 * 260 = 390,
    // so 340 becomes 730; scale 4 would add 780 and is held at the same 390. Scales below 1
    // subtract nothing. The last case sums all parts: 340 + 24 + 390 + 60 = 814.
    const Case cases[] = {
        {"scale 1 adds nothing", S::Kind::Zh, 1.0, 0, 340},
        {"scale below 1 adds nothing", S::Kind::Zh, 0.8, 0, 340},
        {"scale 2 adds 260", S::Kind::Zh, 2.0, 0, 600},
        {"scale 2.5 adds the most", S::Kind::Zh, 2.5, 0, 730},
        {"scale 4 adds no more", S::Kind::Zh, 4.0, 0, 730},
        {"English adds 60", S::Kind::En, 1.0, 0, 400},
        {"traditional Chinese adds nothing", S::Kind::ZhHant, 1.0, 0, 340},
        {"the top inset is added", S::Kind::En, 2.5, 24, 340 + 24 + 390 + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so the next case starts from the language that was set
        // before.
        LanguageScope language(c.language);
        UiText::setScale(c.scale);
        LoginTextEnvironment::setCurrent({false, c.topInset});
        EXPECT_DOUBLE_EQ(LoginHero::heightFor(&context, true, false, 340, 900), c.expected);
    }
}

TEST_F(LoginHeroTest, CompactHeroFitsItsTextsAndNeverMeasuresBelowOnePixel)
{
    // The base height is 0 here, so the result is the measured content alone. The exact size
    // depends on the fonts of the machine, which is why these checks compare heights with each
    // other instead of with fixed numbers.
    const double roomy = LoginHero::heightFor(&context, true, true, 0, 400);
    const double narrow = LoginHero::heightFor(&context, true, true, 0, 30);
    EXPECT_GT(roomy, 50) << "content plus the 50 of insets";
    EXPECT_GT(narrow, roomy) << "wrapping texts make the hero taller";
    // No width is left for the texts once the insets are taken off. The height must still be an
    // ordinary number, not infinite or NaN.
    EXPECT_TRUE(std::isfinite(LoginHero::heightFor(&context, true, true, 0, 0)));
    // A base height above the content wins; the top inset comes on top.
    UiText::setScale(1.0);
    LoginTextEnvironment::setCurrent({false, 20});
    // The base of 1000 is taken instead of the smaller content height, and the inset of 20 is
    // added afterwards, not absorbed by the spare room.
    EXPECT_DOUBLE_EQ(LoginHero::heightFor(&context, true, true, 1000, 400), 1020);
    // Bigger text needs more room.
    UiText::setScale(1.5);
    LoginTextEnvironment::setCurrent({false, 0});
    EXPECT_GT(LoginHero::heightFor(&context, true, true, 0, 400), roomy);
}

// The hero keeps a picture of its backdrop once it is repainted unchanged. Whatever changed since
// it last drew (nothing, its size, the theme's brightness, the theme again), it shows what a hero
// made in that state shows: a picture kept past a change would show the old backdrop.
TEST_F(LoginHeroTest, ARepaintedHeroShowsWhatANewOneShows)
{
    // Its own drawing only, without the texts and buttons laid over it.
    auto backdropOf = [](LoginHero& hero) {
        QImage image(hero.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency leaves alpha 0 wherever the hero paints nothing, which
        // the alpha check further down depends on.
        image.fill(Qt::transparent);
        // Empty flags leave out DrawChildren, which render would include by default.
        hero.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    struct Case
    {
        const char* name;
        std::function<void(LoginHero&)> change;
    };
    const Case cases[] = {
        {"nothing", [](LoginHero&) {}},
        {"a larger size", [](LoginHero& hero) { hero.resize(520, 700); }},
        {"the dark theme", [](LoginHero&) { LookScope::apply(UiStyle::modern, Brightness::dark); }},
        {"the light theme after the dark one",
         [](LoginHero&) {
             // Going through dark and back ends in the look the case began with. A picture is out
             // of date in between, so this shows whether coming back brings up the right one.
             LookScope::apply(UiStyle::modern, Brightness::dark);
             LookScope::apply(UiStyle::modern, Brightness::light);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookScope look(UiStyle::modern);
        QWidget host;
        // The host owns the hero and both live for one round, so no picture is carried from one
        // case to the next.
        auto* hero = new LoginHero(600, 400, false, false, &host);
        hero->resize(400, 600);
        // Drawn, then drawn again in the same state, which keeps the picture.
        backdropOf(*hero);
        // This is the repeated drawing, so the hero holds its kept picture when the change
        // arrives.
        const QImage before = backdropOf(*hero);
        c.change(*hero);
        const QImage after = backdropOf(*hero);
        QWidget freshHost;
        // Built only after the change and given the size the hero has now, so it has no earlier
        // state to keep and serves as the reference.
        auto* fresh = new LoginHero(600, 400, false, false, &freshHost);
        fresh->resize(hero->size());
        EXPECT_EQ(after, backdropOf(*fresh));
        // Two empty images would be equal as well, so one pixel in the middle proves that
        // something was painted.
        EXPECT_NE(qAlpha(after.pixel(after.width() / 2, after.height() / 2)), 0) << "the backdrop was drawn";
        // The two cases left out end in the state they began with, so their pictures have no
        // reason to differ. The string view makes this a comparison of the text, not of pointers.
        if (std::string_view(c.name) != "nothing" && std::string_view(c.name) != "the light theme after the dark one") {
            EXPECT_NE(after, before) << "the change must show for the case to hold anything";
        }
    }
}

TEST_F(LoginHeroTest, ClassicMarkIsRecolouredForDarkThemes)
{
    struct Case
    {
        QRgb in;
        int expected;
    };
    // The mark turns grey: one computed value goes into red, green and blue, and alpha is carried
    // over. The second pixel has alpha 128, so it must come out as 255 in all three channels with
    // alpha still 128.
    const Case cases[] = {
        {qRgba(40, 0, 60, 255), 81}, // -30 + 99 + 12
        {qRgba(100, 50, 200, 128), 255}, // clamped above
        {qRgba(200, 0, 50, 255), 0}, // clamped below
    };
    for (const Case& c : cases) {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, c.in);
        const QRgb out = ClassicLoginBrand::darkRecolor(img).pixel(0, 0);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(qRed(out), c.expected);
        EXPECT_EQ(qGreen(out), c.expected);
        EXPECT_EQ(qBlue(out), c.expected);
        EXPECT_EQ(qAlpha(out), qAlpha(c.in));
    }
}

TEST_F(LoginHeroTest, BadgeKeepsLuminanceAndTakesTheHue)
{
    // White, black and mid grey in one row. Lightness 1 is white and lightness 0 is black whatever
    // the hue, so only the grey pixel can show the tint.
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(128, 128, 128));
    const QColor teal(0, 150, 136);
    const QImage out = LoginBadge::colorize(img, teal);
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgb(0, 0, 0));
    const QColor mid = out.pixelColor(2, 0);
    // Colour channels are whole numbers, so hue and lightness read back from a pixel are slightly
    // rounded and need a tolerance.
    EXPECT_NEAR(mid.hslHueF(), teal.hslHueF(), 0.01);
    EXPECT_NEAR(mid.lightnessF(), QColor(128, 128, 128).lightnessF(), 0.01);

    // Coloured and translucent pixels: the colour's hue and saturation, the pixel's lightness and alpha.
    const QRgb samples[] = {qRgba(200, 30, 60, 128), qRgba(10, 220, 90, 255), qRgba(250, 250, 5, 3)};
    QImage mixed(3, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 3; ++x)
        mixed.setPixel(x, 0, samples[x]);
    const QImage tinted = LoginBadge::colorize(mixed, teal);
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        const QColor in = QColor::fromRgba(samples[x]);
        // Rebuilds the wanted colour from the definition, independently of colorize.
        const QColor want = QColor::fromHslF(teal.hslHueF(), teal.hslSaturationF(), in.lightnessF(), in.alphaF());
        const QColor got = QColor::fromRgba(tinted.pixel(x, 0));
        EXPECT_EQ(got.alpha(), in.alpha());
        EXPECT_NEAR(got.red(), want.red(), 1);
        EXPECT_NEAR(got.green(), want.green(), 1);
        EXPECT_NEAR(got.blue(), want.blue(), 1);
    }
}

// Adds nothing to the login screen fixture; it groups the tests that need its window, navigator
// and lookup helpers.
class LoginHeroPopupTest : public LoginScreenTest
{};

// The language is chosen in this popup: its heading follows the choice with the rest of it.
TEST_F(LoginHeroPopupTest, PopupHeadingFollowsTheLanguageChosenInIt)
{
    openWindow(QSize(1000, 800));
    nav->setRoot(QStringLiteral("LoginPage"));
    // The window is the parent and therefore the owner, so the test never deletes the hero.
    auto* hero = new LoginHero(340, 400, false, true, nav->window.get());
    hero->show();
    FrameScheduler::settle();
    hero->findChild<QToolButton*>(QStringLiteral("LoginHero.language"))->click();
    // The popup need not be there right after the click, so the test waits for its title. ASSERT
    // stops the test if it never comes, as the lines below use the label without a null check.
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("PreferencePanel.title")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("PreferencePanel.title"))->text(), QStringLiteral("语言"));
    EXPECT_NE(find<QWidget>(QStringLiteral("LanguagePreferenceField")), nullptr);

    L10n::setCurrent(TestMessageSet::of(S::Kind::En));
    QEvent change(QEvent::LanguageChange);
    // sendEvent returns only after the widget has handled the event, so the new texts can be read
    // straight away. The hero is a child of the window too, so its own language button gets the
    // event along with the popup.
    for (QWidget* w : nav->window->findChildren<QWidget*>())
        QCoreApplication::sendEvent(w, &change);
    EXPECT_EQ(find<QLabel>(QStringLiteral("PreferencePanel.title"))->text(), QStringLiteral("Language"));
    EXPECT_EQ(find<QToolButton>(QStringLiteral("PreferencePanel.close"))->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(hero->findChild<QToolButton*>(QStringLiteral("LoginHero.language"))->toolTip(),
              QStringLiteral("Change language"));

    click(QStringLiteral("PreferencePanel.close"));
    // Closing may also take a moment, so the title is awaited until it can no longer be found.
    EXPECT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("PreferencePanel.title")) == nullptr; }));
}

TEST_F(LoginHeroPopupTest, ThemePopupListsStyleModeAndPaletteInOrder)
{
    openWindow(QSize(1000, 800));
    nav->setRoot(QStringLiteral("LoginPage"));
    auto* hero = new LoginHero(340, 400, false, true, nav->window.get());
    hero->show();
    hero->findChild<QToolButton*>(QStringLiteral("LoginHero.theme"))->click();
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("PreferencePanel.title")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("PreferencePanel.title"))->text(), QStringLiteral("主题"));
    const QWidget* style = find<QWidget>(QStringLiteral("UiStylePreferenceField"));
    const QWidget* mode = find<QWidget>(QStringLiteral("ThemeModePreferenceField"));
    const QWidget* palette = find<QWidget>(QStringLiteral("ThemePalettePreferenceField"));
    // All three fields must exist before their positions are taken.
    ASSERT_TRUE(style && mode && palette);
    // Smaller y means higher up. Positions are mapped to the window so that fields with different
    // parents can be compared.
    EXPECT_LT(style->mapTo(nav->window.get(), QPoint()).y(), mode->mapTo(nav->window.get(), QPoint()).y());
    EXPECT_LT(mode->mapTo(nav->window.get(), QPoint()).y(), palette->mapTo(nav->window.get(), QPoint()).y());
}

// The popup stays open while its own choices change the look and the language: what it shows must
// follow, field by field.
class PreferencePopupFollowsTest : public LoginScreenTest
{
protected:
    void openThemePopup()
    {
        openWindow(QSize(1000, 800));
        nav->setRoot(QStringLiteral("LoginPage"));
        // The first callback builds the fields under the parent it is given. The heading is passed
        // as a function rather than a finished text, so it can be asked for again once the
        // language has changed.
        PreferenceFields::showPanel(
            nav->window.get(),
            [](QWidget* p) {
                return QList<QWidget*>{PreferenceFields::uiStyle(p), PreferenceFields::themeMode(p),
                                       PreferenceFields::themePalette(p)};
            },
            [] { return L10n::text(QStringLiteral("主题"), QStringLiteral("主題"), QStringLiteral("Theme")); });
        ASSERT_TRUE(waitFor([&] { return field(u"ThemePalettePreferenceField") != nullptr; }));
    }
    QWidget* field(QStringView key) const { return find<QWidget>(key.toString()); }
    // Gives null when the field is not in the popup. The helper items below does not check for
    // that, so it needs an open popup holding the field.
    QComboBox* combo(QStringView key) const
    {
        QWidget* f = field(key);
        return f ? f->findChild<QComboBox*>(QStringLiteral("choice")) : nullptr;
    }
    QStringList items(QStringView key) const
    {
        QStringList out;
        for (int i = 0; i < combo(key)->count(); ++i)
            out << combo(key)->itemText(i);
        return out;
    }
    // Changing the language and telling the widgets are separate steps in these tests: the scope
    // sets the new language, then this delivers the event to all widgets under the root.
    static void announceLanguageChange(QWidget* root)
    {
        QEvent change(QEvent::LanguageChange);
        for (QWidget* w : root->findChildren<QWidget*>())
            QCoreApplication::sendEvent(w, &change);
    }
};

// The language is often chosen in this very popup: no part of it may stay in the old one.
TEST_F(PreferencePopupFollowsTest, HeadingAndFieldsTakeTheNewLanguage)
{
    LookScope modern(UiStyle::modern);
    openThemePopup();
    // Translating the choices may mean filling the box anew, which could reset the selection, so
    // the index is remembered for comparison.
    const int modeBefore = combo(u"ThemeModePreferenceField")->currentIndex();
    // Set only after the popup is open, so its widgets were built with the earlier language and
    // have to change their texts.
    LanguageScope english(S::Kind::En);
    announceLanguageChange(nav->window.get());
    EXPECT_EQ(field(u"UiStylePreferenceField")->findChild<QLabel*>(QStringLiteral("caption"))->text(),
              QStringLiteral("Interface style"));
    EXPECT_EQ(items(u"UiStylePreferenceField"), (QStringList{QStringLiteral("Classic"), QStringLiteral("Modern")}));
    EXPECT_EQ(items(u"ThemeModePreferenceField"),
              (QStringList{QStringLiteral("Follow system"), QStringLiteral("Light"), QStringLiteral("Dark")}));
    EXPECT_EQ(combo(u"ThemeModePreferenceField")->currentIndex(), modeBefore);
    // QList::value gives an empty string for a missing index, so an empty palette list fails the
    // check instead of crashing.
    EXPECT_EQ(items(u"ThemePalettePreferenceField").value(0), QStringLiteral("Ocean"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("PreferencePanel.title"))->text(), QStringLiteral("Theme"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("PreferencePanel.close"))->toolTip(), QStringLiteral("Close"));
}

TEST_F(PreferencePopupFollowsTest, PaletteFieldFollowsTheStyleChosenWhileOpen)
{
    LookScope scope(UiStyle::modern);
    openThemePopup();
    const QString classicOrange = QStringLiteral("经典橙");
    struct Step
    {
        const char* name;
        UiStyle style;
        Brightness brightness;
        bool visible;
        bool offersClassicOrange;
    };
    // Each step changes only the style or only the brightness from the one before. The palette
    // field is hidden in classic dark alone, but its list still offers the classic orange there:
    // the style decides the choices, and style and brightness together decide the visibility.
    const Step steps[] = {
        {"modern light", UiStyle::modern, Brightness::light, true, false},
        {"classic light", UiStyle::classic, Brightness::light, true, true},
        {"classic dark", UiStyle::classic, Brightness::dark, false, true},
        {"modern dark", UiStyle::modern, Brightness::dark, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        LookScope::apply(step.style, step.brightness);
        FrameScheduler::settle();
        EXPECT_EQ(field(u"ThemePalettePreferenceField")->isVisible(), step.visible);
        EXPECT_EQ(items(u"ThemePalettePreferenceField").contains(classicOrange), step.offersClassicOrange);
        // Classic is the first entry of the style box and modern the second.
        EXPECT_EQ(combo(u"UiStylePreferenceField")->currentIndex(), step.style == UiStyle::classic ? 0 : 1);
    }
}

TEST_F(PreferencePopupFollowsTest, ValuesChangedElsewhereShowInTheOpenPopup)
{
    LookScope scope(UiStyle::modern);
    openThemePopup();
    // The controllers are called directly, not through the boxes, so the popup can learn of the
    // change only from them. Waiting for each call makes sure it has finished before the boxes are
    // read.
    QCoro::waitFor(ThemeModeController::instance().setMode(ThemeMode::dark));
    QCoro::waitFor(ThemePaletteController::instance().setPalette(ThemePalette::rose));
    EXPECT_EQ(combo(u"ThemeModePreferenceField")->currentText(), QStringLiteral("深色"));
    EXPECT_EQ(combo(u"ThemePalettePreferenceField")->currentText(), PreferenceFields::paletteName(ThemePalette::rose));
    // Both controllers are single instances that outlive the test, so the dark mode and the rose
    // palette would carry over into later tests.
    ThemeModeController::instance().resetForTests();
    ThemePaletteController::instance().resetForTests();
}

} // namespace
