#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "features/auth/login_page.h"
#include "features/auth/shop_picker_view.h"
#include "login_test_support.h"

#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Renders the login page as a user sees it and checks that nothing the user needs is cut off.
// With TESSARO_SHOTS set, the pictures are written there for a look.
class LoginRenderTest : public LoginScreenTest
{
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        server.onPath("GET", QStringLiteral("/resources/banner/version3.txt"),
                      [](const LoopbackRequest&) { return LoopbackReply::raw("{}"); });
        server.onFixture(ShopPickerView::kFirstPageCode, fixture(QStringLiteral("login/shops_page1.json")));
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
    }
    void TearDown() override
    {
        setStyle(UiStyle::modern);
        LoginScreenTest::TearDown();
    }
    static void setStyle(UiStyle style)
    {
        if (UiStyleController::instance().value() == style)
            return;
        awaitTask(UiStyleController::instance().setStyle(style));
        ThemeManager::instance().rebuild();
    }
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
        auto* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        const QRect r(w->mapTo(nav->window.get(), QPoint()), w->size());
        EXPECT_TRUE(nav->window->rect().contains(QRect(r.left(), r.top(), r.width(), 1)))
            << name.toStdString() << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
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
        L10n::setCurrent(TestMessageSet::of(c.language));
        openWindow(c.size);
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        waitFor([] { return false; }, 50);
        EXPECT_EQ(page->isClassicLayout(), c.style == UiStyle::classic);
        const bool classic = c.style == UiStyle::classic;
        for (const QString& key : {QStringLiteral("LoginPage.codeField"), QStringLiteral("LoginPage.pwdField"),
                                   QStringLiteral("LoginPage.rememberPassword"), QStringLiteral("LoginPage.forgotPassword"),
                                   QStringLiteral("LoginPage.agreement")})
            expectUncut(key);
        if (classic) {
            for (const QString& key : {QStringLiteral("LoginPage.classicLogin"), QStringLiteral("LoginPage.classicRegister"),
                                       QStringLiteral("LoginPage.classicTryUse")})
                expectUncut(key);
        } else {
            expectUncut(QStringLiteral("LoginPage.signIn"));
            expectUncut(QStringLiteral("LoginPage.brandPanel"));
        }
        save(QString::fromLatin1(c.name));
        nav.reset();
    }
    L10n::setCurrent(TestMessageSet::of(S::Kind::Zh));
}

TEST_F(LoginRenderTest, ShopPickerShowsItsRowsAndConfirm)
{
    for (const S::Kind language : {S::Kind::Zh, S::Kind::En}) {
        L10n::setCurrent(TestMessageSet::of(language));
        openWindow(QSize(1280, 800));
        nav->setRoot(QStringLiteral("LoginPage"));
        JsonMap m;
        m.insert(QStringLiteral("CompanyID"), QStringLiteral("C-9"));
        m.insert(QStringLiteral("ShopID"), QStringLiteral("S-B"));
        auto task = ShopPickerView::show(nav->navigator, LoginModel(m), false);
        ASSERT_TRUE(waitFor([&] {
            auto* v = find<ShopPickerView>(QStringLiteral("ShopPickerView"));
            return v && v->list()->loaded() && !v->list()->loading();
        }));
        waitFor([] { return false; }, 50);
        expectUncut(QStringLiteral("ShopPickerView.confirm"));
        expectUncut(QStringLiteral("ShopPickerView.row.S-C"));
        save(language == S::Kind::Zh ? QStringLiteral("shop-picker-zh") : QStringLiteral("shop-picker-en"));
        AppNavigator::pop(find<ShopPickerView>(QStringLiteral("ShopPickerView")), false);
        awaitTask(std::move(task));
        nav.reset();
    }
    L10n::setCurrent(TestMessageSet::of(S::Kind::Zh));
}

} // namespace
