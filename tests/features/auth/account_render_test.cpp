#include "features/auth/forget_password_page.h"
#include "features/auth/register_page.h"
#include "features/auth/select_trade_page.h"
#include "features/privacy/legal_document_page.h"
#include "features/privacy/privacy_consent.h"

#include "core/ui/nav_harness.h"
#include "loopback_fixture.h"
#include "style_scope.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Draws each account screen in both styles in English (the longest texts), saves it for review and
// checks that the screen's main action lies fully inside the window.
class AccountRenderTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        QDir().mkpath(QStringLiteral("/tmp/tessaro-acct"));
        server.onFixture(SelectTradePage::kTradesCode, fixture(QStringLiteral("auth/trades_services.json")));
    }
    QImage shoot(NavHarness& nav, const QString& name)
    {
        NavHarness::settle();
        QTest::qWait(50);
        NavHarness::settle();
        QImage img = nav.window->grab().toImage();
        img.save(QStringLiteral("/tmp/tessaro-acct/%1.png").arg(name));
        return img;
    }
    static void expectInside(QWidget* window, QWidget* w, const char* what)
    {
        ASSERT_NE(w, nullptr) << what;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(r)) << what << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                                << r.height();
        EXPECT_TRUE(w->isVisible()) << what;
    }
};

} // namespace

TEST_F(AccountRenderTest, AccountScreensInBothStyles)
{
    LanguageScope en(S::Kind::En);
    struct Size
    {
        const char* name;
        QSize size;
    };
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        StyleScope scope(style);
        const QString s = style == UiStyle::classic ? QStringLiteral("classic") : QStringLiteral("modern");
        for (const Size& size : {Size{"wide", QSize(1280, 800)}, Size{"compact", QSize(420, 760)}}) {
            SCOPED_TRACE((s + u' ' + QString::fromLatin1(size.name)).toStdString());
            const QString suffix = s + u'_' + QString::fromLatin1(size.name);
            NavHarness nav(size.size);
            nav.setRoot(QStringLiteral("LoginPage"));

            auto* regist = new RegistPage;
            AppNavigator::push(regist);
            shoot(nav, u"register_"_s + suffix);
            expectInside(nav.window.get(), regist->findChild<QPushButton*>(style == UiStyle::classic
                                                                               ? QStringLiteral("classicPrimaryAction")
                                                                               : QStringLiteral("authPrimaryAction")),
                         "register action");
            awaitTask(regist->saveAction()); // an empty form shows its first error
            shoot(nav, u"register_error_"_s + suffix);
            AppNavigator::pop(regist);

            auto* forget = new ForgetPage;
            AppNavigator::push(forget);
            shoot(nav, u"forget_"_s + suffix);
            AppNavigator::pop(forget);

            auto trade = AppNavigator::pushAdaptive(new SelectTradePage, PresentKind::dialog);
            NavHarness::settle();
            auto* picker = qobject_cast<SelectTradePage*>(nav.navigator->top()->content());
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->isLoading(); }, 5000));
            picker->select(picker->trades().at(1));
            shoot(nav, u"trade_"_s + suffix);
            AppNavigator::pop(picker);

            LegalDocumentPage::setAssetReader(nullptr);
            auto* legal = new LegalDocumentPage(true);
            AppNavigator::push(legal);
            shoot(nav, u"legal_"_s + suffix);
            EXPECT_EQ(legal->state(), LegalDocumentPage::State::done);
            AppNavigator::pop(legal);

            auto consent = PrivacyDialog::show(false);
            shoot(nav, u"consent_"_s + suffix);
            expectInside(nav.window.get(), nav.navigator->top()->content()->findChild<QPushButton*>(QStringLiteral("privacy-accept")),
                         "consent accept");
            nav.navigator->top()->content()->findChild<QPushButton*>(QStringLiteral("privacy-accept"))->click();
            EXPECT_TRUE(awaitTask(std::move(consent)));
            auto gate = ConsentGateDialog::ask(nav.navigator);
            shoot(nav, u"gate_"_s + suffix);
            nav.navigator->top()->content()->findChild<QPushButton*>(QStringLiteral("LoginConsentGate.cancel"))->click();
            EXPECT_FALSE(awaitTask(std::move(gate)));
            NavHarness::settle();
        }
    }
}
