/*
 * Puts the login screens in windows of fixed sizes and judges them by widget geometry, font
 * metrics and rendered pixels. A test case typically sets the style or language first, opens a
 * window, shows its page or dialog, lets the frame scheduler settle, and only then measures. Style
 * is global and lasts until it is changed back, while a language lasts only as long as its scope
 * object. The window is dropped at the end of each pass, so no case measures widgets laid out for
 * the one before. The tests of the hero also draw it or its motto alone on a transparent image,
 * where alpha shows what was really painted.
 */
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "features/auth/auth_requests.h"
#include "features/auth/demo_login.h"
#include "features/auth/login_hero.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_page.h"
#include "features/auth/shop_picker_view.h"
#include "login_test_support.h"
#include "support/language_scope.h"

#include "core/ui/adaptive/adaptive_dialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Renders the login page as a user sees it and checks that nothing the user needs is cut off.
// With TESSARO_SHOTS set, the pictures are written there for a look.
class LoginRenderTest : public LoginScreenTest
{
protected:
    // The replies and the privacy preference are in place before a test builds its first page, so
    // whatever the page asks for while it loads already has an answer.
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        server.onPath("GET", QStringLiteral("/resources/banner/version3.txt"),
                      [](const LoopbackRequest&) { return LoopbackReply::raw("{}"); });
        server.onFixture(AuthRequests::kShopsFirstPageCode, fixture(QStringLiteral("login/shops_page1.json")));
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
    }
    // The last rows of the layout table run in the classic style, and the style controller is one
    // shared instance. Without this switch back, later tests would start in classic.
    void TearDown() override
    {
        setStyle(UiStyle::modern);
        LoginScreenTest::TearDown();
    }
    // Waits for the change to finish and then rebuilds the theme, so a page built afterwards gets
    // the new style. Asking for the current style costs nothing, which lets a loop call this on
    // every pass.
    static void setStyle(UiStyle style)
    {
        if (UiStyleController::instance().value() == style)
            return;
        awaitTask(UiStyleController::instance().setStyle(style));
        ThemeManager::instance().rebuild();
    }
    // For a case named "modern-wide-zh" this writes modern-wide-zh.png into the directory,
    // creating missing parents as well. The result of the write is not checked, so a picture never
    // decides a test.
    void save(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TESSARO_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        nav->window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
    // The widget lies inside the window and its text fits its width.
    void expectUncut(const QString& name)
    {
        // A fatal assertion returns from this helper only. The caller goes on to its next control,
        // so one run can report several missing widgets.
        auto* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        const QRect r(w->mapTo(nav->window.get(), QPoint()), w->size());
        // Only the widget's top pixel row is tested: its top edge and full width must be inside,
        // while its lower part may pass the bottom. In a 390x844 window a widget at (20, 830) of
        // 350x48 passes, and one 380 wide at the same place fails.
        EXPECT_TRUE(nav->window->rect().contains(QRect(r.left(), r.top(), r.width(), 1)))
            << name.toStdString() << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Only buttons have their text measured, as a single line against the whole button width.
        // For other widgets the position check is all there is.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width()) << name.toStdString();
        }
    }
};

TEST_F(LoginRenderTest, EveryLayoutShowsItsControlsUncut)
{
    struct Case
    {
        const char* name;
        UiStyle style;
        QSize size;
        S::Kind language;
    };
    // Rows of one style stand together, so setStyle() rebuilds the theme once within the loop, at
    // the first classic row, and not on every pass.
    const Case cases[] = {
        {"modern-compact-zh", UiStyle::modern, QSize(390, 844), S::Kind::Zh},
        {"modern-compact-en", UiStyle::modern, QSize(390, 844), S::Kind::En},
        {"modern-medium-zhHant", UiStyle::modern, QSize(720, 900), S::Kind::ZhHant},
        {"modern-wide-zh", UiStyle::modern, QSize(1280, 800), S::Kind::Zh},
        {"modern-wide-en", UiStyle::modern, QSize(1280, 800), S::Kind::En},
        {"modern-wide-short-en", UiStyle::modern, QSize(1000, 640), S::Kind::En},
        {"classic-compact-en", UiStyle::classic, QSize(390, 844), S::Kind::En},
        {"classic-wide-zh", UiStyle::classic, QSize(1280, 800), S::Kind::Zh},
        {"classic-wide-en", UiStyle::classic, QSize(1280, 800), S::Kind::En},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStyle(c.style);
        // Created before the page and destroyed after the window is reset, so the page is built,
        // measured and photographed in one language.
        LanguageScope language(c.language);
        openWindow(c.size);
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        // Drains the queued relayout the first placement may ask for.
        FrameScheduler::settle();
        // The layout must follow the style alone: classic is expected at 390 pixels wide as well
        // as at 1280, and modern likewise.
        EXPECT_EQ(page->isClassicLayout(), c.style == UiStyle::classic);
        const bool classic = c.style == UiStyle::classic;
        for (const QString& key : {QStringLiteral("LoginPage.codeField"), QStringLiteral("LoginPage.pwdField"),
                                   QStringLiteral("LoginPage.rememberPassword"),
                                   QStringLiteral("LoginPage.forgotPassword"), QStringLiteral("LoginPage.agreement")})
            expectUncut(key);
        if (classic) {
            for (const QString& key :
                 {QStringLiteral("LoginPage.classicLogin"), QStringLiteral("LoginPage.classicRegister"),
                  QStringLiteral("LoginPage.classicTryUse")})
                expectUncut(key);
        } else {
            expectUncut(QStringLiteral("LoginPage.signIn"));
            expectUncut(QStringLiteral("LoginPage.brandPanel"));
        }
        save(QString::fromLatin1(c.name));
        // Closes this window while its language still holds, and before the next pass may rebuild
        // the theme.
        nav.reset();
    }
}

// The page leaves its glow undrawn beneath the opaque hero, which paints every pixel of it; once
// the hero fades (its intro) the glow is drawn there again, and the page's kept picture of the
// glow does not stand in for it.
TEST_F(LoginRenderTest, TheGlowIsLeftOutOnlyBeneathAnOpaqueHero)
{
    setStyle(UiStyle::modern);
    // Half way through the waves, the hero drawn at part opacity.
    const double fading = (1200 + 425) / double(LoginIntroTimeline::kDurationMs);
    // These two assertions guard the chosen moment. If the timeline changes so that the hero is
    // hardly visible or almost solid here, the test stops instead of comparing pictures that no
    // longer show a fade.
    ASSERT_GT(LoginIntroTimeline::waves(fading), 0.1);
    ASSERT_LT(LoginIntroTimeline::waves(fading), 0.9);
    // Holds copies of everything the checks need, because the window and its widgets are gone by
    // the time two runs are compared.
    struct Shown
    {
        QImage picture;
        QRegion cover;
        QRegion hero; // where the hero shows, in the page
        bool heroOpaque = false;
        QImage heroAlone;
    };
    // Builds a fresh page, paints it paintsBefore times, then sets the intro progress and takes
    // the picture. With std::nullopt the progress is left as the page set it, so shown(fading, 2)
    // paints twice with the hero whole and only then fades it.
    const auto shown = [&](std::optional<double> progress, int paintsBefore) {
        openWindow(QSize(1280, 800));
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        auto* scope = page->findChild<LoginIntroScope*>();
        auto* hero = page->findChild<LoginHero*>();
        // Fatal assertions need a function returning void, and this lambda returns a Shown. A
        // missing widget is therefore only recorded here, and the null checks below keep the rest
        // from using it.
        EXPECT_NE(scope, nullptr);
        EXPECT_NE(hero, nullptr);
        // The first paint draws straight onto the page, a second makes the kept picture.
        for (int i = 0; i < paintsBefore; ++i)
            nav->window->grab();
        if (scope && progress)
            scope->setProgress(*progress);
        FrameScheduler::settle();
        // Values in a braced list are evaluated left to right, so the page has been painted when
        // its glow cover is read.
        Shown s{nav->window->grab().toImage(), page->glowCover()};
        if (hero) {
            // The visible region is in the hero's own coordinates. It is moved into the page's, so
            // that it can be compared with the cover.
            s.hero = hero->visibleRegion().translated(hero->mapTo(page, QPoint(0, 0)));
            s.heroOpaque = hero->paintsOpaque();
            // Drawn alone on nothing: no window background, what it leaves see-through stays so.
            s.heroAlone = QImage(hero->size(), QImage::Format_ARGB32);
            // A new QImage has undefined contents, so without this fill leftover alpha could pass
            // for something the hero drew.
            s.heroAlone.fill(Qt::transparent);
            hero->render(&s.heroAlone, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        nav.reset();
        return s;
    };
    // A single pixel of alpha 254 is enough for false. An image without pixels would give true,
    // which the check that whole.hero is not empty rules out before the result is relied on.
    const auto opaqueThroughout = [](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) != 255)
                    return false;
        return true;
    };

    const Shown whole = shown(std::nullopt, 0);
    ASSERT_FALSE(whole.hero.isEmpty());
    EXPECT_TRUE(whole.heroOpaque);
    // Equality works both ways: a larger cover would leave a hole in the glow, and a smaller one
    // would draw glow that nobody sees.
    EXPECT_EQ(whole.cover, whole.hero);
    // What the page leaves out is really painted over: the hero alone leaves no pixel see-through.
    EXPECT_TRUE(opaqueThroughout(whole.heroAlone));

    const Shown faded = shown(fading, 0);
    EXPECT_FALSE(faded.heroOpaque);
    EXPECT_TRUE(faded.cover.isEmpty());
    EXPECT_FALSE(opaqueThroughout(faded.heroAlone));
    // The comparisons below mean something only if fading changes the picture. Were both alike, a
    // page that ignored the fade would pass as well.
    ASSERT_NE(faded.picture, whole.picture) << "the fading hero looks as the opaque one";
    // The reference page was never painted before its fade. One earlier paint stops short of the
    // kept picture, while two and three have it made with the hero still opaque, and every run
    // must end in the same pixels.
    for (int paints : {1, 2, 3}) {
        SCOPED_TRACE(paints);
        EXPECT_EQ(shown(fading, paints).picture, faded.picture);
    }
}

TEST_F(LoginRenderTest, ShopPickerShowsItsRowsAndConfirm)
{
    for (const S::Kind language : {S::Kind::Zh, S::Kind::En}) {
        LanguageScope scope(language);
        openWindow(QSize(1280, 800));
        nav->setRoot(QStringLiteral("LoginPage"));
        JsonMap m;
        m.insert(QStringLiteral("CompanyID"), QStringLiteral("C-9"));
        m.insert(QStringLiteral("ShopID"), QStringLiteral("S-B"));
        auto task = ShopPickerView::show(nav->navigator, LoginModel(m), false);
        // The view can exist before its rows do, so the wait also asks for a finished load.
        // Otherwise the row lookup below could come too early.
        ASSERT_TRUE(waitFor([&] {
            auto* v = find<ShopPickerView>(QStringLiteral("ShopPickerView"));
            return v && v->list()->loaded() && !v->list()->loading();
        }));
        FrameScheduler::settle();
        expectUncut(QStringLiteral("ShopPickerView.confirm"));
        expectUncut(QStringLiteral("ShopPickerView.row.S-C"));
        save(language == S::Kind::Zh ? QStringLiteral("shop-picker-zh") : QStringLiteral("shop-picker-en"));
        // The picker is popped before its task is awaited, so show() has run to its end by the
        // time the window is destroyed.
        AppNavigator::pop(find<ShopPickerView>(QStringLiteral("ShopPickerView")), false);
        awaitTask(std::move(task));
        nav.reset();
    }
}

TEST_F(LoginRenderTest, DemoChoicesShowTitleAndDescriptionWhole)
{
    struct Case
    {
        const char* name;
        S::Kind language;
        QSize size;
    };
    const Case cases[] = {
        {"demo-compact-zh", S::Kind::Zh, QSize(390, 844)}, {"demo-compact-zhHant", S::Kind::ZhHant, QSize(390, 844)},
        {"demo-compact-en", S::Kind::En, QSize(320, 700)}, {"demo-wide-en", S::Kind::En, QSize(1280, 800)},
        {"demo-wide-zh", S::Kind::Zh, QSize(1280, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.language);
        openWindow(c.size);
        nav->setRoot(QStringLiteral("LoginPage"));
        // The callback passed to the view finishes at once and does nothing, as this test only
        // measures the choices and never picks one.
        const std::function<QWidget*()> builder = [] {
            return new TryUseView([](QWidget*, QString) -> QCoro::Task<void> { co_return; });
        };
        auto task = AdaptiveDialog::show(nav->navigator, builder);
        ASSERT_TRUE(waitFor([&] { return find<TryUseView>(QStringLiteral("TryUseView")) != nullptr; }));
        FrameScheduler::settle();
        for (const QString& key : {QStringLiteral("TryUseView.option0"), QStringLiteral("TryUseView.option1")}) {
            auto* tile = find<QWidget>(key);
            ASSERT_NE(tile, nullptr) << key.toStdString();
            EXPECT_GE(tile->height(), 72) << key.toStdString();
            auto* title = tile->findChild<QLabel*>(QStringLiteral("optionTitle"));
            auto* description = tile->findChild<QLabel*>(QStringLiteral("optionDescription"));
            ASSERT_TRUE(title && description);
            // QRect::bottom() is the last row inside the rectangle. A title at y 10 with height 20
            // ends at 29, so a description starting at 30 passes and one starting at 28 fails.
            EXPECT_LE(title->geometry().bottom(), description->geometry().top()) << "the texts overlap";
            for (QLabel* label : {title, description}) {
                // heightForWidth() tells how tall the wrapped text is at the label's present
                // width. A label 40 high whose text needs 60 would lose its last line, and fails
                // here.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
                EXPECT_TRUE(tile->rect().contains(label->geometry())) << label->text().toStdString();
            }
        }
        save(QString::fromLatin1(c.name));
        AppNavigator::pop(find<TryUseView>(QStringLiteral("TryUseView")));
        awaitTask(std::move(task));
        nav.reset();
    }
}

// The tilted motto keeps room above it: glyphs reaching the first row were cut by the edge.
TEST_F(LoginRenderTest, TheTiltedMottoIsNotClippedAtTheTop)
{
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        for (const bool compact : {false, true}) {
            // Gives each combination its own number in a failure message: a kind whose value is 1
            // shows as 2 when wide and 3 when compact.
            SCOPED_TRACE(int(kind) * 2 + int(compact));
            LanguageScope language(kind);
            // The host owns the hero and is declared after the language scope, so it is destroyed
            // first and the hero never outlives its language.
            QWidget host;
            host.resize(compact ? 390 : 600, 700);
            auto* hero = new LoginHero(compact ? 210 : 600, host.width(), compact, true, &host);
            hero->setGeometry(host.rect());
            host.show();
            FrameScheduler::settle();
            auto* motto = hero->findChild<QWidget*>(compact ? QStringLiteral("LoginHero.compactMotto")
                                                            : QStringLiteral("LoginHero.motto"));
            ASSERT_NE(motto, nullptr);
            QImage shot(motto->size(), QImage::Format_ARGB32);
            shot.fill(Qt::transparent);
            motto->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
            // Stays -1 when nothing is drawn, so a blank motto fails the final check just as one
            // touching row 0 does. Row 1 is the first that passes.
            int firstInkRow = -1;
            // The break leaves only the inner loop, and the condition on firstInkRow ends the
            // outer one. Pixels of alpha 60 or less do not count as ink, so a faint smoothed edge
            // in the top row is tolerated.
            for (int y = 0; y < shot.height() && firstInkRow < 0; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qAlpha(shot.pixel(x, y)) > 60) {
                        firstInkRow = y;
                        break;
                    }
            EXPECT_GT(firstInkRow, 0) << "ink at the top edge means the glyphs run past it";
        }
    }
}

} // namespace
