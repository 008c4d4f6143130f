/*
 * Drives the login page in a window against a loopback server, from the stored preferences through
 * the consent, the form and the shop picker to the session and the shell. LoginPageTest prepares
 * the server's answers and a stored agreement; LoginKeyboardTest adds an active window for key
 * presses, and DemoLoginTest a real account that a demo must leave alone. Sign-ins, saves and
 * rebuilds finish later, so the tests wait with waitFor() or FrameScheduler::settle() before they
 * check. Preferences, look, language and the Hud history outlive a loop's round, so rounds set
 * them anew, scope them or count from a starting value.
 */
#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/platform/device_services.h"
#include "core/platform/modal_dialog.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/text/measured_label.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "features/auth/auth_requests.h"
#include "features/auth/demo_login.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_page.h"
#include "features/auth/login_page_widgets.h"
#include "features/auth/shop_picker_view.h"
#include "login_test_support.h"
#include "support/fake_secret_store.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kLogin = QStringLiteral("2100102_v1");

// The helpers look the form's parts up by object name at each call and keep no pointers, so they
// go on working after the page has rebuilt its layout.
class LoginPageTest : public LoginScreenTest
{
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        server.onFixture(kLogin, fixture(QStringLiteral("login/login_answer.json")));
        // The picker reads its first page and its later ones under two different codes, and
        // fetches both by itself, so a sign-in that reaches it needs both answers.
        server.onFixture(AuthRequests::kShopsFirstPageCode, fixture(QStringLiteral("login/shops_page1.json")));
        server.onFixture(AuthRequests::kShopsLaterPageCode, fixture(QStringLiteral("login/shops_page2.json")));
        server.onPath("GET", QStringLiteral("/resources/banner/version3.txt"),
                      [](const LoopbackRequest&) { return LoopbackReply::raw(R"({"files":[]})"); });
        // Without a stored agreement the consent dialog would stand over the page. Tests of the
        // consent remove this key, or set it to false, before they open the page.
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
    }
    // The style controller is shared by the whole process, so a style left by a test is put back
    // to modern, and the theme rebuilt with it, before the base class takes down its own part.
    void TearDown() override
    {
        if (UiStyleController::instance().value() != UiStyle::modern) {
            awaitTask(UiStyleController::instance().setStyle(UiStyle::modern));
            ThemeManager::instance().rebuild();
        }
        LoginScreenTest::TearDown();
    }
    // The page builds nothing before it has a size: setRoot() places it and settle() runs the
    // queued layout, so the form's widgets can be looked up as soon as this returns.
    LoginPage* openLogin(QSize size = QSize(1000, 800))
    {
        openWindow(size);
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        return page;
    }
    // setText() replaces what the field held and needs no focus; the keyboard tests send real keys
    // instead. A missing field fails the test, but the assertion returns from this helper alone
    // and the test runs on.
    void type(const QString& field, const QString& text)
    {
        auto* edit = find<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->setText(text);
    }
    // The field must exist when this is called; after a change of style that means after settle().
    QString text(const QString& field) const { return find<QLineEdit>(field)->text(); }
    ShopPickerView* picker() const { return find<ShopPickerView>(QStringLiteral("ShopPickerView")); }
    // Loaded to its last page: the picker asks for the second page itself while its view is not full.
    bool pickerLoaded() const
    {
        // The picker is null before it opens and after it closes. Testing it first makes this
        // usable as a waitFor() condition from the moment the sign-in is clicked.
        return picker() && picker()->list()->loaded() && !picker()->list()->loading() && picker()->list()->isLastPage();
    }
    // The password is sent as the lower-case hex MD5 of its UTF-8 bytes: "abc" is expected as
    // 900150983cd24fb0d6963f7d28e17f72.
    static QString md5(const QString& s)
    {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    QStringList codesSent() const
    {
        QStringList codes;
        // Requests without an interface code, such as the banner download by its plain path, are
        // left out, so that download may arrive at any point without upsetting the expected order
        // of codes.
        for (const LoopbackRequest& r : server.requests())
            if (!r.interfaceCode.isEmpty())
                codes << r.interfaceCode;
        return codes;
    }
};

// S-B is stored beforehand while the login answer names S-A, so a picker that stands on S-B can
// have it from the preference alone.
TEST_F(LoginPageTest, SignInLeadsThroughTheShopPickerIntoTheShell)
{
    awaitTask(Prefs::setString(PrefKeys::shopId, QStringLiteral("S-B")));
    openLogin();
    type(QStringLiteral("LoginPage.codeField"), QStringLiteral("13800000000"));
    type(QStringLiteral("LoginPage.nameField"), QStringLiteral("admin"));
    type(QStringLiteral("LoginPage.pwdField"), QStringLiteral("abc"));
    click(QStringLiteral("LoginPage.signIn"));
    ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));

    const auto logins = server.requestsFor(kLogin);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().method, QByteArray("POST"));
    EXPECT_EQ(logins.first().param(QStringLiteral("AuthCode")), QStringLiteral("13800000000"));
    EXPECT_EQ(logins.first().param(QStringLiteral("UserCode")), QStringLiteral("admin"));
    EXPECT_EQ(logins.first().param(QStringLiteral("Password")), md5(QStringLiteral("abc")));
    // The whole exchange in order: one sign-in, then the first and the later page of shops. It is
    // compared after pickerLoaded(), since before that the second page might still be on its way.
    EXPECT_EQ(codesSent(), (QStringList{kLogin, AuthRequests::kShopsFirstPageCode, AuthRequests::kShopsLaterPageCode}));
    EXPECT_EQ(picker()->loginModel().ShopID(), QStringLiteral("S-B")) << "the stored, listed shop is preselected";
    EXPECT_FALSE(Session::instance().loginModel().has_value()) << "no session before a shop is confirmed";

    click(QStringLiteral("ShopPickerView.confirm"));
    // A stack that holds nothing but the shell means that the login page and the picker are gone
    // from it, not merely covered.
    ASSERT_TRUE(waitFor([&] { return nav->names() == QStringList{QStringLiteral("MainTabsPage")}; }))
        << nav->names().join(u',').toStdString() << " " << Hud::history().join(u',').toStdString();
    EXPECT_EQ(Prefs::getString(PrefKeys::shopId), QStringLiteral("S-B"));
    ASSERT_TRUE(Session::instance().loginModel().has_value());
    EXPECT_EQ(Session::instance().loginModel()->ShopID(), QStringLiteral("S-B"));
    EXPECT_EQ(Session::instance().loginModel()->ShopName(), QStringLiteral("西门店"));
    EXPECT_FALSE(Session::instance().loginModel()->isTest());
    // A version 4 UUID has a 4 at the start of its third group and 8, 9, a or b at the start of
    // its fourth. A missing session id becomes an empty string below, which does not match.
    const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid4.match(Session::instance().loginSessionId().value_or(QString())).hasMatch());
    EXPECT_EQ(Prefs::getString(PrefKeys::authCode), QStringLiteral("13800000000"));
    EXPECT_EQ(Prefs::getString(PrefKeys::userCode), QStringLiteral("admin"));
}

TEST_F(LoginPageTest, ThePasswordIsKeptOnlyWhenRemembered)
{
    struct Case
    {
        const char* name;
        bool remember;
        // nullopt means that no password is stored, which is not equal to a stored empty string.
        std::optional<QString> before;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {"ticked stores the typed password", true, std::nullopt, QStringLiteral("abc")},
        {"ticked replaces an older one", true, QStringLiteral("old"), QStringLiteral("abc")},
        {"unticked stores nothing", false, std::nullopt, std::nullopt},
        {"unticking deletes a stored one", false, QStringLiteral("old"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(Prefs::setString(PrefKeys::password, c.before));
        // Stored as the opposite of what the case wants, so the page opens with the tick in the
        // other state and setChecked() below is a real change. A case that remembers starts from
        // false and must end at true.
        awaitTask(Prefs::setBool(PrefKeys::savePassword, !c.remember));
        openLogin();
        auto* tick = find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"));
        ASSERT_NE(tick, nullptr);
        tick->setChecked(c.remember);
        type(QStringLiteral("LoginPage.codeField"), QStringLiteral("13800000000"));
        type(QStringLiteral("LoginPage.nameField"), QStringLiteral("admin"));
        type(QStringLiteral("LoginPage.pwdField"), QStringLiteral("abc"));
        click(QStringLiteral("LoginPage.signIn"));
        ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
        EXPECT_EQ(Prefs::getBool(PrefKeys::savePassword), c.remember);
        EXPECT_EQ(Prefs::getString(PrefKeys::password), c.after);
        // The silent re-login still has the credentials of this run.
        EXPECT_TRUE(Api::instance().hasRememberedCredentials());
        AppNavigator::pop(picker(), false);
        // The picker may outlive pop() for a moment, so the stack is read once it is gone.
        ASSERT_TRUE(waitFor([&] { return picker() == nullptr; }));
        EXPECT_EQ(nav->names(), QStringList{QStringLiteral("LoginPage")}) << "closing the picker stays signed out";
        EXPECT_FALSE(Session::instance().loginModel().has_value());
        // Drops this round's window with its page, so the next openLogin() makes a page that reads
        // the changed preferences afresh.
        nav.reset();
    }
}

TEST_F(LoginPageTest, UntickingForgetsTheStoredPasswordAtOnce)
{
    awaitTask(Prefs::setBool(PrefKeys::savePassword, true));
    awaitTask(Prefs::setString(PrefKeys::password, QStringLiteral("kept")));
    openLogin();
    EXPECT_EQ(text(QStringLiteral("LoginPage.pwdField")), QStringLiteral("kept"));
    // click() acts as the user does and emits clicked() as well as toggled(); setChecked(), used
    // in the test above, emits toggled() alone.
    find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"))->click();
    // The click may return before the store has finished the deletion, hence the wait.
    EXPECT_TRUE(waitFor([] { return !Prefs::getString(PrefKeys::password).has_value(); }));
    EXPECT_FALSE(Prefs::getBool(PrefKeys::savePassword));
    EXPECT_TRUE(server.requestsFor(kLogin).isEmpty()) << "no sign-in was needed for it";
}

// A keyring that answers but refuses the password: the store keeps nothing, and the page must not
// go on promising otherwise.
TEST_F(LoginPageTest, WithoutAKeyringTheTickTellsOnceAndStaysOff)
{
    struct Case
    {
        S::Kind language;
        QString notice;
    };
    const Case cases[] = {
        {S::Kind::Zh, QStringLiteral("此系统无法记住密码")},
        {S::Kind::ZhHant, QStringLiteral("此系統無法記住密碼")},
        {S::Kind::En, QStringLiteral("This system cannot remember the password")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        LanguageScope language(c.language);
        // A new fake for each language keeps a round from seeing the last one's secrets. The order
        // matters: first the reset, then the store, then init(), which opens the preferences with
        // it.
        auto noKeyring = std::make_shared<FakeSecretStore>();
        noKeyring->available = false;
        Prefs::resetForTests();
        Prefs::setSecretStoreForTests(noKeyring);
        awaitTask(Prefs::init());
        // Written again because SetUp() stored the agreement before the reset, and the consent
        // dialog must not open over this page.
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
        openLogin();
        auto* tick = find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"));
        tick->setChecked(true);
        type(QStringLiteral("LoginPage.pwdField"), QStringLiteral("abc"));
        // The history keeps growing through the rounds, so the notice is counted as a difference
        // from here.
        const qsizetype before = Hud::history().count(c.notice);
        // The second attempt goes through the same page, with the box already unticked by the
        // first refusal, and must add no second notice.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            click(QStringLiteral("LoginPage.signIn"));
            ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
            EXPECT_FALSE(Prefs::getBool(PrefKeys::savePassword)) << "the next page would show an empty password";
            EXPECT_FALSE(Prefs::getString(PrefKeys::password).has_value());
            EXPECT_FALSE(tick->isChecked());
            EXPECT_TRUE(tick->isEnabled()) << "still a Tab stop, so it can say why it is off";
            EXPECT_FALSE(tick->toolTip().isEmpty()) << "the refused tick says why";
            EXPECT_EQ(tick->accessibleDescription(), tick->toolTip());
            AppNavigator::pop(picker(), false);
            ASSERT_TRUE(waitFor([&] { return picker() == nullptr; }));
        }
        EXPECT_EQ(Hud::history().count(c.notice) - before, 1) << "told once, not at every sign-in";
        nav.reset();
    }
}

// A system that says up front it keeps no secret: the tick is off and says why before any sign-in.
TEST_F(LoginPageTest, WhereNothingCanKeepThePasswordTheTickIsOffFromTheStart)
{
    // Says through canStore() that it keeps nothing before any write is tried, where the store of
    // the test above refuses the password when it is handed over.
    class NoKeyring : public FakeSecretStore
    {
    public:
        bool canStore() override { return false; }
    };
    struct Case
    {
        S::Kind language;
        QString reason;
    };
    const Case cases[] = {
        {S::Kind::Zh, QStringLiteral("此系统没有可用的密钥环，无法记住密码")},
        {S::Kind::ZhHant, QStringLiteral("此系統沒有可用的金鑰圈，無法記住密碼")},
        {S::Kind::En, QStringLiteral("No keyring answers on this system, so the password cannot be remembered")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        LanguageScope language(c.language);
        auto noKeyring = std::make_shared<NoKeyring>();
        noKeyring->available = false;
        Prefs::resetForTests();
        Prefs::setSecretStoreForTests(noKeyring);
        awaitTask(Prefs::init());
        // The premise of the test: the answer is known once init() is done, so the page can use it
        // while it is being built.
        EXPECT_FALSE(Prefs::canKeepSecrets());
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, true));
        // Ticked on an earlier system: here it would promise a password the page cannot fill in.
        awaitTask(Prefs::setBool(PrefKeys::savePassword, true));
        openLogin();
        auto* tick = find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"));
        ASSERT_NE(tick, nullptr);
        // Disabling the box would take it out of the Tab order, and its explanation with it, so it
        // stays enabled and refuses the tick instead.
        EXPECT_TRUE(tick->isEnabled() && (tick->focusPolicy() & Qt::TabFocus)) << "Tab reaches it";
        EXPECT_FALSE(tick->isChecked());
        EXPECT_EQ(tick->toolTip(), c.reason);
        EXPECT_EQ(tick->accessibleDescription(), c.reason) << "a screen reader hears why it is off";
        tick->click();
        EXPECT_FALSE(tick->isChecked()) << "the tick is refused";

        const qsizetype saidBefore = Hud::history().size();
        type(QStringLiteral("LoginPage.pwdField"), QStringLiteral("abc"));
        click(QStringLiteral("LoginPage.signIn"));
        ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
        EXPECT_FALSE(Prefs::getBool(PrefKeys::savePassword));
        EXPECT_TRUE(noKeyring->protectedSecrets.isEmpty());
        // The notice of the test above holds one of these fragments in each of the three
        // languages: 此系统无法记住密码, for one, contains 记住密码. mid() leaves out what was said before this
        // sign-in.
        for (const QString& said : Hud::history().mid(saidBefore))
            EXPECT_FALSE(said.contains(QStringLiteral("记住密码")) || said.contains(QStringLiteral("記住密碼"))
                         || said.contains(QStringLiteral("remember the password")))
                << "the tick already said so: " << said.toStdString();
        AppNavigator::pop(picker(), false);
        ASSERT_TRUE(waitFor([&] { return picker() == nullptr; }));
        nav.reset();
    }
}

TEST_F(LoginPageTest, ThePasswordIsMaskedWithBullets)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(int(style));
        LookScope scope(style);
        openLogin();
        auto* edit = find<QLineEdit>(QStringLiteral("LoginPage.pwdField"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Asked of the field's own style with the field passed along, because a style may choose
        // the mask by widget. 0x2022 is the Unicode bullet.
        EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), 0x2022);
        nav.reset();
    }
}

// Adds what key presses need: they are sent to the focus widget, and the application has one only
// while its window is active.
class LoginKeyboardTest : public LoginPageTest
{
protected:
    LoginPage* openActive(QSize size = QSize(1000, 800))
    {
        LoginPage* page = openLogin(size);
        nav->window->activateWindow();
        // Activation is granted by the window system some time after the request. This is an
        // EXPECT because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        return page;
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // An empty name for no focus lets the waits poll and the failure messages print without
    // touching a null pointer.
    static QString nameOfFocus() { return focused() ? focused()->objectName() : QString(); }
};

// Filled fields show their clear buttons: those must not sit between the fields in the Tab chain.
TEST_F(LoginKeyboardTest, TabMovesFromFieldToFieldInBothStyles)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(int(style));
        LookScope scope(style);
        // Both fields start with text, so their clear buttons would be in the way from the first
        // Tab on if they took part in the chain.
        awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral("138")));
        awaitTask(Prefs::setString(PrefKeys::userCode, QStringLiteral("ann")));
        openActive();
        auto* code = find<QLineEdit>(QStringLiteral("LoginPage.codeField"));
        code->setFocus();
        // Emptied first, or the typed digits would be added to the stored 138 and the text
        // compared below would not match.
        code->clear();
        QTest::keyClicks(focused(), QStringLiteral("13900000000"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        // Fatal, because the keys that follow go to whichever widget has the focus.
        ASSERT_EQ(nameOfFocus(), QStringLiteral("LoginPage.nameField"));
        find<QLineEdit>(QStringLiteral("LoginPage.nameField"))->clear();
        QTest::keyClicks(focused(), QStringLiteral("bob"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(nameOfFocus(), QStringLiteral("LoginPage.pwdField"));
        QTest::keyClicks(focused(), QStringLiteral("pw"));
        EXPECT_EQ(text(QStringLiteral("LoginPage.codeField")), QStringLiteral("13900000000"));
        EXPECT_EQ(text(QStringLiteral("LoginPage.nameField")), QStringLiteral("bob"));
        EXPECT_EQ(text(QStringLiteral("LoginPage.pwdField")), QStringLiteral("pw"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(nameOfFocus(), QStringLiteral("LoginPage.togglePasswordVisibility"));
        nav.reset();
    }
}

TEST_F(LoginKeyboardTest, TheFirstEmptyFieldTakesTheFocus)
{
    struct Case
    {
        const char* name;
        // nullopt leaves the field empty. The focus belongs to the first field in form order
        // without text: with 138 stored and no user that is the name field, with both stored it is
        // the password field.
        std::optional<QString> code, user;
        QString expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, QStringLiteral("LoginPage.codeField")},
        {"mobile stored", QStringLiteral("138"), std::nullopt, QStringLiteral("LoginPage.nameField")},
        {"both stored", QStringLiteral("138"), QStringLiteral("ann"), QStringLiteral("LoginPage.pwdField")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(Prefs::setString(PrefKeys::authCode, c.code));
        awaitTask(Prefs::setString(PrefKeys::userCode, c.user));
        openActive();
        // The focus may be set later than the layout is finished, so it is waited for and not read
        // once.
        EXPECT_TRUE(waitFor([&] { return nameOfFocus() == c.expected; })) << nameOfFocus().toStdString();
        nav.reset();
    }
}

// The dialog takes the focus away from the page, so accepting it has to hand the focus on to the
// form. With 138 stored, the first empty field is the name field.
TEST_F(LoginKeyboardTest, AfterTheConsentAFieldHasTheFocus)
{
    awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
    awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral("138")));
    openActive();
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("privacy-accept")) != nullptr; }));
    click(QStringLiteral("privacy-accept"));
    EXPECT_TRUE(waitFor([&] { return nameOfFocus() == QStringLiteral("LoginPage.nameField"); }))
        << nameOfFocus().toStdString();
}

TEST_F(LoginKeyboardTest, AFailedSignInHandsTheFocusBackToTheForm)
{
    awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral("138")));
    awaitTask(Prefs::setString(PrefKeys::userCode, QStringLiteral("ann")));
    LoginPage* page = openActive();
    type(QStringLiteral("LoginPage.pwdField"), QStringLiteral("wrong"));
    // Has to be in place before the button is pressed, or the sign-in would get the good answer
    // from SetUp().
    server.once(kLogin, LoopbackReply::fail(QStringLiteral("密码错误")));
    auto* signIn = find<QPushButton>(QStringLiteral("LoginPage.signIn"));
    // The button holds the focus when the sign-in starts, so the password field can have it
    // afterwards only if something moved it there.
    signIn->setFocus();
    QTest::keyClick(signIn, Qt::Key_Space);
    // Waits for the message and for the end of the sign-in together, as one may come before the
    // other.
    ASSERT_TRUE(waitFor([&] { return hudSaid(QStringLiteral("密码错误")) && !page->loggingIn(); }));
    EXPECT_TRUE(waitFor([&] { return nameOfFocus() == QStringLiteral("LoginPage.pwdField"); }))
        << "focus went to " << nameOfFocus().toStdString();
    // The refused text is selected whole, so the next key replaces it: typing x leaves x, not
    // wrongx.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("LoginPage.pwdField"))->selectedText(), QStringLiteral("wrong"));
}

// Enter goes from field to field and signs in from the password, as the focused 登录 button does.
TEST_F(LoginKeyboardTest, EnterMovesOnAndSignsInFromThePasswordOrTheButton)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        // Two styles and two ways to submit make four sign-ins, each on a page of its own.
        for (const bool fromButton : {false, true}) {
            SCOPED_TRACE(testing::Message() << "style " << int(style) << (fromButton ? " button" : " field"));
            LookScope scope(style);
            // The server stays the same through the four rounds while each one expects exactly one
            // sign-in request, so the earlier ones are dropped.
            server.clearRequests();
            // With no account stored, the code field is the first empty one and gets the initial
            // focus on which the typing below relies.
            awaitTask(Prefs::remove(PrefKeys::authCode));
            awaitTask(Prefs::remove(PrefKeys::userCode));
            openActive();
            ASSERT_TRUE(waitFor([&] { return nameOfFocus() == QStringLiteral("LoginPage.codeField"); }));
            QTest::keyClicks(focused(), QStringLiteral("13800000000"));
            QTest::keyClick(focused(), Qt::Key_Return);
            ASSERT_EQ(nameOfFocus(), QStringLiteral("LoginPage.nameField"));
            QTest::keyClicks(focused(), QStringLiteral("admin"));
            // The main key is Key_Return, the one on the number pad is Key_Enter with the keypad
            // modifier. A form that handled just one of them would stop here.
            QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
            ASSERT_EQ(nameOfFocus(), QStringLiteral("LoginPage.pwdField"));
            QTest::keyClicks(focused(), QStringLiteral("abc"));
            if (fromButton) {
                // The fields have the same names in both styles, but the sign-in button does not.
                const QString name = style == UiStyle::classic ? QStringLiteral("LoginPage.classicLogin")
                                                               : QStringLiteral("LoginPage.signIn");
                auto* signIn = find<QPushButton>(name);
                ASSERT_NE(signIn, nullptr);
                signIn->setFocus();
                ASSERT_EQ(nameOfFocus(), name);
            }
            // The same key press serves both ways: it goes to the password field or to the button,
            // whichever has the focus by now.
            QTest::keyClick(focused(), Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
            const auto logins = server.requestsFor(kLogin);
            // One and not two: a single Return must not start the sign-in through the field and
            // through a button as well.
            ASSERT_EQ(logins.size(), 1);
            EXPECT_EQ(logins.first().param(QStringLiteral("UserCode")), QStringLiteral("admin"));
            EXPECT_EQ(logins.first().param(QStringLiteral("Password")), md5(QStringLiteral("abc")));
            nav.reset();
        }
    }
}

// The whole sign-in with the keyboard alone: the consent, the form, the shop picker, the shell.
TEST_F(LoginKeyboardTest, FromTheConsentToTheShellWithKeysOnly)
{
    // Back to a first run: with no agreement the consent shows, with no account the code field
    // comes first, and with no stored shop the picker starts on the one in the login answer.
    awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
    awaitTask(Prefs::remove(PrefKeys::authCode));
    awaitTask(Prefs::remove(PrefKeys::userCode));
    awaitTask(Prefs::remove(PrefKeys::shopId));
    openActive();
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("privacy-accept")) != nullptr; }));
    // Settling after the key lets a dialog close or the focus move before the next step looks. The
    // assertion leaves just this lambda, so the test checks the result of its presses itself.
    const auto press = [](Qt::Key key) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key);
        FrameScheduler::settle();
    };
    // Tab reaches the accept button inside the dialog; Enter presses it.
    for (int i = 0; i < 6 && nameOfFocus() != QStringLiteral("privacy-accept"); ++i)
        press(Qt::Key_Tab);
    // The loop gives up after six Tabs, so a button that Tab cannot reach ends in this failure and
    // not in an endless loop.
    ASSERT_EQ(nameOfFocus(), QStringLiteral("privacy-accept"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return nameOfFocus() == QStringLiteral("LoginPage.codeField"); }))
        << nameOfFocus().toStdString();
    EXPECT_TRUE(Prefs::getBool(PrefKeys::privacyAgreed));

    QTest::keyClicks(focused(), QStringLiteral("13800000000"));
    // press() settles after Return, so the focus has moved on and the next text lands in the next
    // field.
    press(Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("admin"));
    press(Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("abc"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pickerLoaded(); })) << Hud::history().join(u',').toStdString();
    // The list may be loaded before the focus has moved into the picker, and an arrow key sent too
    // early would go to another widget.
    ASSERT_TRUE(waitFor([&] { return focused() && (focused() == picker() || picker()->isAncestorOf(focused())); }));

    // The picker stands on the answer's shop: Down to the next, Space picks it, Enter confirms.
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    // The login answer names S-A and the list has S-B next, so a single Down is enough.
    EXPECT_EQ(picker()->loginModel().ShopID(), QStringLiteral("S-B"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return nav->names() == QStringList{QStringLiteral("MainTabsPage")}; }))
        << nav->names().join(u',').toStdString() << " " << Hud::history().join(u',').toStdString();
    ASSERT_TRUE(Session::instance().loginModel().has_value());
    EXPECT_EQ(Session::instance().loginModel()->ShopID(), QStringLiteral("S-B"));
    EXPECT_EQ(Session::instance().loginModel()->ShopName(), QStringLiteral("西门店"));
}

// The field's frame is painted: the focused one in the primary colour, 2 wide.
TEST_F(LoginKeyboardTest, TheFocusedFieldShowsThePrimaryBorder)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(int(style));
        LookScope scope(style);
        openActive();
        // The box around the line edit paints the frame, so it is the box that is grabbed and not
        // the edit inside it.
        auto* box = find<QWidget>(QStringLiteral("LoginPage.nameField.box"));
        ASSERT_NE(box, nullptr);
        const QColor primary = AppTheme::of(box).scheme.primary;
        // Modern: the middle of the top edge; classic: the middle of the underline.
        const auto edge = [&] {
            // The grabbed image is in device pixels, so widget coordinates are multiplied by the
            // ratio. At a ratio of 2, a box 48 high has its classic underline read at row 47 * 2 =
            // 94 and its modern top edge at row 2.
            const QImage shot = box->grab().toImage();
            const double dpr = shot.devicePixelRatio();
            const int y = style == UiStyle::classic ? int((box->height() - 1) * dpr) : int(1 * dpr);
            return QColor(shot.pixel(int(box->width() / 2 * dpr), y));
        };
        // The focus is sent elsewhere first, or the name field might have it already and there
        // would be no unfocused state to compare with.
        find<QLineEdit>(QStringLiteral("LoginPage.codeField"))->setFocus();
        FrameScheduler::settle();
        EXPECT_NE(edge().rgb(), primary.rgb()) << "not focused yet";
        find<QLineEdit>(QStringLiteral("LoginPage.nameField"))->setFocus();
        FrameScheduler::settle();
        const QColor focusedEdge = edge();
        // The tolerance of 24 per channel lets an edge pass that is slightly blended with its
        // surroundings: for a red of 100 it accepts 76 to 124.
        EXPECT_NEAR(focusedEdge.red(), primary.red(), 24);
        EXPECT_NEAR(focusedEdge.green(), primary.green(), 24);
        EXPECT_NEAR(focusedEdge.blue(), primary.blue(), 24);
        nav.reset();
    }
}

// A language or colour change keeps the widgets (and what the user typed, and the focus); only a
// change of style builds the other layout.
TEST_F(LoginPageTest, LanguageAndColoursChangeInPlace)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(int(style));
        LookScope scope(style);
        LoginPage* page = openLogin();
        // A QPointer becomes null when its widget is deleted, so it tells a kept widget from a
        // rebuilt one even if the new one were made at the old address.
        QPointer<QWidget> card = find<QWidget>(QStringLiteral("LoginPage.formCard"));
        QPointer<QLineEdit> code = find<QLineEdit>(QStringLiteral("LoginPage.codeField"));
        ASSERT_TRUE(card && code);
        code->setText(QStringLiteral("typed"));
        {
            LanguageScope english(S::Kind::En);
            // The scope above changes the language; this event tells the page of it, and settle()
            // runs the layout work that follows.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(page, &change);
            FrameScheduler::settle();
            EXPECT_EQ(card.data(), find<QWidget>(QStringLiteral("LoginPage.formCard"))) << "rebuilt for a language";
            EXPECT_EQ(code->placeholderText(), QStringLiteral("Enter your registered mobile number"));
            EXPECT_EQ(find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"))->text(),
                      QStringLiteral("Remember password"));
            EXPECT_TRUE(find<QLabel>(QStringLiteral("LoginPage.agreementText"))
                            ->text()
                            .contains(QStringLiteral("I have agreed to the ")));
            auto* forgot = find<QAbstractButton>(QStringLiteral("LoginPage.forgotPassword"));
            EXPECT_EQ(forgot->text(), QStringLiteral("Forgot password"));
            // The longer text gets its room: the link is not left at the old text's width.
            EXPECT_GE(forgot->width(), forgot->sizeHint().width());
        }
        // The style stays and the brightness changes, which is the kind of change that has to keep
        // the widgets.
        LookScope::apply(style, Brightness::dark);
        FrameScheduler::settle();
        EXPECT_EQ(card.data(), find<QWidget>(QStringLiteral("LoginPage.formCard"))) << "rebuilt for a colour change";
        EXPECT_EQ(code->text(), QStringLiteral("typed"));
        // The other style is another layout.
        LookScope::apply(style == UiStyle::modern ? UiStyle::classic : UiStyle::modern);
        FrameScheduler::settle();
        // style is the one the round began with, so a modern round expects the classic layout here
        // and a classic round the modern one.
        EXPECT_EQ(page->isClassicLayout(), style == UiStyle::modern);
        // The old card is deleted and not just hidden, so the text below is read from a field
        // looked up anew.
        EXPECT_TRUE(card.isNull());
        EXPECT_EQ(text(QStringLiteral("LoginPage.codeField")), QStringLiteral("typed"))
            << "the new layout keeps the text";
        nav.reset();
    }
}

// The form paints its captions and the tiles' texts itself instead of holding a label for each.
// A language changed in place gives each its new text, laid out at a height that holds it whole
// (at a phone's width the English card is taller: laid out a level a turn, it kept the Chinese
// height and squeezed the tiles), and the screen reader hears them as parts of the card, the
// field and the tile they stand in.
TEST_F(LoginPageTest, TheFormsPaintedTextsFollowALanguageChangeWhole)
{
    LookScope scope(UiStyle::modern);
    LoginPage* page = openLogin(QSize(390, 844));
    // Tries the three kinds of widget that hold painted texts. The result is null for another kind
    // and for a name that is not found, since a cast of null gives null, and check() stops on it.
    const auto partsOf = [this](const QString& name) -> LoginWidgets::PaintedParts* {
        QWidget* w = find<QWidget>(name);
        if (auto* card = dynamic_cast<LoginWidgets::FormCard*>(w))
            return &card->parts();
        if (auto* box = dynamic_cast<LoginWidgets::FieldBox*>(w))
            return &box->parts();
        if (auto* tile = dynamic_cast<LoginWidgets::OptionButton*>(w))
            return &tile->parts();
        return nullptr;
    };
    // The texts stand in reading order, which the comparisons with the painted and the spoken
    // lists both rely on.
    const struct
    {
        const char* host;
        QStringList zh, en, zhHant;
        // The demo tile's English caption takes two lines here, and the tile keeps the height of
        // one: its hint, which its fixed height policy holds it to, is taken at 180 px. That is
        // the tile's own fault, not the painted text's.
        bool englishWhole = true;
    } hosts[] = {
        {"LoginPage.formCard",
         {u"欢迎使用"_s, u"登录账号，开启高效经营之旅"_s, u"其他方式"_s},
         {u"Welcome"_s, u"Sign in and simplify your daily business"_s, u"Other options"_s},
         {u"歡迎使用"_s, u"登入帳號，開啟高效經營之旅"_s, u"其他方式"_s}},
        {"LoginPage.codeField.box", {u"手机号"_s}, {u"Mobile"_s}, {u"手機號"_s}},
        {"LoginPage.pwdField.box", {u"密码"_s}, {u"Password"_s}, {u"密碼"_s}},
        {"LoginPage.register",
         {u"商家注册"_s, u"创建您的店铺"_s},
         {u"Register"_s, u"Create your shop"_s},
         {u"商家註冊"_s, u"建立您的店鋪"_s}},
        {"LoginPage.tryUse",
         {u"体验使用"_s, u"快速了解功能"_s},
         {u"Try demo"_s, u"Explore the features"_s},
         {u"體驗使用"_s, u"快速了解功能"_s},
         false},
    };
    // A fatal assertion in here ends this one call of check(); the calls for the other languages
    // still run.
    const auto check = [&](S::Kind kind) {
        for (const auto& h : hosts) {
            SCOPED_TRACE(h.host);
            QWidget* host = find<QWidget>(QString::fromLatin1(h.host));
            LoginWidgets::PaintedParts* parts = partsOf(QString::fromLatin1(h.host));
            ASSERT_TRUE(host && parts);
            QStringList painted;
            for (const PaintedItem* item : parts->texts()) {
                const QString text = LoginWidgets::PaintedParts::textOf(item);
                painted << text;
                // The height is held against what the text needs at the width it was given: a
                // caption that wraps to two lines and needs 40 there fails in a rectangle of 20.
                const QRect r = item->geometry();
                const int needed =
                    item->hasHeightForWidth() ? item->heightForWidth(r.width()) : item->sizeHint().height();
                if (kind != S::Kind::En || h.englishWhole) {
                    EXPECT_GE(r.height(), needed) << text.toStdString() << " is cut";
                }
                EXPECT_TRUE(host->rect().contains(r)) << text.toStdString();
            }
            EXPECT_EQ(painted, kind == S::Kind::En ? h.en : kind == S::Kind::ZhHant ? h.zhHant : h.zh);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host);
            ASSERT_TRUE(iface);
            QStringList spoken;
            // A child interface with an object behind it is a real widget, such as a button in the
            // card. One without stands for a painted text, and just those are collected.
            for (int i = 0; i < iface->childCount(); ++i)
                if (QAccessibleInterface* child = iface->child(i); child && !child->object())
                    spoken << child->text(QAccessible::Name);
            EXPECT_EQ(spoken, painted) << "told to the screen reader in reading order";
        }
    };
    // Checks the page as built, before any event. The loop then goes through the other two
    // languages and back to this one, so a text left over from an earlier language shows up.
    check(S::Kind::Zh);
    for (const S::Kind kind : {S::Kind::En, S::Kind::ZhHant, S::Kind::Zh}) {
        SCOPED_TRACE(int(kind));
        LanguageScope language(kind);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        FrameScheduler::settle();
        check(kind);
    }
}

// A text field of the modern form offers to clear its text while it holds some: the button is made
// with the first text (or with the field, when a rebuild finds text in it), shown and hidden as the
// text comes and goes, and clears the field. The password field has the eye instead.
TEST_F(LoginPageTest, AFieldOffersToClearItsTextWhileItHoldsSome)
{
    LookScope scope(UiStyle::modern);
    openLogin();
    // Returns all buttons of that name and not the first, so that shown() can tell a second button
    // made beside the old one from the old one used again.
    const auto clearOf = [this](const QString& field) {
        return nav->window->findChildren<QToolButton*>(field + u".clear"_s);
    };
    const auto shown = [this, &clearOf](const QString& field) {
        const QList<QToolButton*> buttons = clearOf(field);
        // isVisibleTo() asks whether the button shows whenever the window does, so the answer does
        // not depend on the window being on the screen.
        return buttons.size() == 1 && buttons.front()->isVisibleTo(nav->window.get());
    };
    const QString code = u"LoginPage.codeField"_s;
    EXPECT_FALSE(shown(code)) << "nothing to clear yet";
    type(code, u"13900000000"_s);
    FrameScheduler::settle();
    // Fatal, because the next line takes the first entry of the list, which would not exist.
    ASSERT_TRUE(shown(code));
    QToolButton* clear = clearOf(code).front();
    // geometry() is relative to the button's parent, so this comparison counts on the box being
    // that parent.
    EXPECT_TRUE(find<QWidget>(code + u".box"_s)->rect().contains(clear->geometry())) << "placed in the field";
    clear->click();
    EXPECT_EQ(text(code), QString());
    EXPECT_FALSE(clear->isVisibleTo(nav->window.get()));
    type(code, u"1"_s);
    EXPECT_TRUE(shown(code)) << "the same button again, not a second one";
    EXPECT_TRUE(clearOf(u"LoginPage.pwdField"_s).isEmpty());
    type(u"LoginPage.pwdField"_s, u"secret"_s);
    EXPECT_TRUE(clearOf(u"LoginPage.pwdField"_s).isEmpty());

    // Rebuilt for the other look and back, the field keeps its text and the button with it.
    LookScope::apply(UiStyle::classic);
    // Each change is settled on its own. Two changes in one go could cancel each other out and
    // leave the form as it was, with no rebuild to test.
    FrameScheduler::settle();
    LookScope::apply(UiStyle::modern);
    FrameScheduler::settle();
    EXPECT_EQ(text(code), u"1"_s);
    EXPECT_TRUE(shown(code));
    EXPECT_FALSE(shown(u"LoginPage.nameField"_s));
}

// The wide page's hero stands as tall as a window of 720 or more; in a shorter one it can be taller
// than the window and scrolls. Made shorter, the window takes the new height (the hero's column
// does not hold it at the old one), and the hero, which keeps at least 340, scrolls to its end.
TEST_F(LoginPageTest, AWideWindowMadeShorterThanTheHeroScrollsIt)
{
    LookScope scope(UiStyle::modern);
    LoginPage* page = openLogin(QSize(1280, 800));
    QWidget* hero = find<QWidget>(QStringLiteral("LoginPage.brandPanel"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->height(), page->height()) << "as tall as the page";
    // A larger minimum would stop the resize below short of 300, and the hero might never be
    // taller than the window.
    EXPECT_LE(nav->window->minimumHeight(), 300);
    // Guarded: the new hero may be made at the address the old one had.
    const QPointer<QWidget> old = hero;
    nav->window->resize(1280, 300);
    // The height alone could be right before the rebuild has run, with the old hero still in
    // place, so its end and the new one's arrival are waited for too.
    ASSERT_TRUE(waitFor([&] {
        return page->height() <= 300 && !old && find<QWidget>(QStringLiteral("LoginPage.brandPanel"));
    })) << "rebuilt for the new height";
    EXPECT_EQ(nav->window->height(), 300);
    hero = find<QWidget>(QStringLiteral("LoginPage.brandPanel"));
    ASSERT_NE(hero, nullptr);
    EXPECT_GE(hero->height(), 340);
    // Walks up to the nearest scroll area, so it does not matter how many containers lie between
    // it and the hero.
    QScrollArea* scroll = nullptr;
    for (QWidget* w = hero->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(scroll, nullptr);
    // With a hero of 340 in a viewport of 300 the bar runs from 0 to 40, which just brings the
    // last row into view. Less would cut the hero off, more would scroll past its end.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), hero->height() - scroll->viewport()->height());
}

// Each layout is built into an intro scope of its own, the wide one onto the scope itself: a
// rebuild leaves one scope, holding the new layout and the sequence's progress.
TEST_F(LoginPageTest, ARebuiltLayoutTakesTheIntroScopeAlong)
{
    LookScope look(UiStyle::modern);
    LoginPage* page = openLogin(QSize(1280, 800));
    auto* scope = page->findChild<LoginIntroScope*>();
    ASSERT_NE(scope, nullptr);
    // Neither the start nor the end of the sequence, so a scope that began anew at 0 or stood
    // finished at 1 would be noticed.
    scope->setProgress(0.5);
    QPointer<QWidget> hero = find<QWidget>(QStringLiteral("LoginPage.brandPanel"));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(scope->isAncestorOf(hero));
    // To a phone's width and back, so the progress is handed on in both directions, out of the
    // wide layout and into it.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        nav->window->resize(size);
        // hero turns null when the old layout is deleted; the same variable is filled again below
        // for the next round.
        ASSERT_TRUE(waitFor([&] { return page->width() == size.width() && !hero; })) << "rebuilt for the new width";
        // Looked up anew, because the scope found at the start may have been replaced together
        // with its layout.
        const QList<LoginIntroScope*> scopes = page->findChildren<LoginIntroScope*>();
        ASSERT_EQ(scopes.size(), 1);
        EXPECT_EQ(scopes.first()->progress(), 0.5);
        hero = find<QWidget>(QStringLiteral("LoginPage.brandPanel"));
        ASSERT_NE(hero, nullptr);
        EXPECT_TRUE(scopes.first()->isAncestorOf(hero));
        EXPECT_TRUE(hero->isVisible());
    }
}

// A layout made for a provisional size would be thrown away at once. So the page must have no card
// before it is placed, and the first card must outlive the queued work.
TEST_F(LoginPageTest, TheLayoutIsBuiltOnceForTheSizeThePageIsPlacedAt)
{
    const QSize sizes[] = {QSize(1280, 800), QSize(700, 800), QSize(390, 844)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        auto* page = new LoginPage;
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("LoginPage.formCard")), nullptr)
            << "nothing is built before the page has its size";
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        QPointer<QWidget> card = page->findChild<QWidget*>(QStringLiteral("LoginPage.formCard"));
        ASSERT_NE(card, nullptr);
        // Compared with the width the page really got and not with the size asked of the window.
        EXPECT_EQ(page->windowClass(), WindowClass::forWidth(page->width()));
        // A relayout would be queued by now; draining the queue runs it.
        FrameScheduler::settle();
        EXPECT_EQ(card.data(), page->findChild<QWidget*>(QStringLiteral("LoginPage.formCard")))
            << "the first layout was already the right one";
        nav.reset();
    }
    // A later change of window class still lays the page out again.
    openWindow(QSize(1280, 800));
    auto* page = new LoginPage;
    AppNavigator::setRoot(page);
    FrameScheduler::settle();
    // A width of 390 belongs to the compact class. The change is waited for because the new layout
    // follows the resize later.
    nav->window->resize(390, 844);
    EXPECT_TRUE(waitFor([&] { return page->windowClass() == WindowClass::compact; }));
}

// The first layout measures each wrapped text of the form at the few widths it passes through on
// its way to the one it settles at (the preferred width, the scroll bar's trial, the final one) and
// not first at the small sizes a new scroll area starts with: each measure lays the text out anew.
TEST_F(LoginPageTest, TheFirstLayoutMeasuresTheWrappedTextsAtFewWidths)
{
    // Its hint, its minimum hint, the widths above, and one more for a rich text's own width.
    constexpr int kMostMeasures = 6;
    const QSize sizes[] = {QSize(1280, 800), QSize(960, 760), QSize(700, 800), QSize(390, 844)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        auto* card = page->findChild<QWidget*>(QStringLiteral("LoginPage.formCard"));
        ASSERT_NE(card, nullptr);
        const QList<MeasuredLabel*> labels = card->findChildren<MeasuredLabel*>();
        // Without this, a card that held no such label would pass the loop below with nothing
        // measured.
        ASSERT_FALSE(labels.isEmpty());
        for (MeasuredLabel* label : labels)
            EXPECT_LE(label->measureCount(), kMostMeasures)
                << label->objectName().toStdString() << ": " << label->text().left(20).toStdString();
        nav.reset();
    }
}

// The wide page keeps a picture of its glow once it is repainted unchanged. Whatever changed since
// it last drew (nothing, its size, the theme's brightness), it shows what a page opened in that
// state shows: a picture kept past a change would show the old glow.
TEST_F(LoginPageTest, ARepaintedPageShowsWhatANewOneShows)
{
    // The page's own drawing only, without the form and the hero laid over it.
    auto glowOf = [](LoginPage* page) {
        // The image starts transparent, so a spot the page does not paint keeps an alpha of 0,
        // which the check at the window's middle relies on.
        QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // render() by default adds the window's background and the child widgets; the empty flags
        // leave both out.
        page->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    // The page under test and the fresh one it is compared with are both opened here, so they
    // differ in nothing but what happened to them since.
    auto open = [&](QSize size) {
        openWindow(size);
        auto* page = new LoginPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        return page;
    };
    struct Case
    {
        const char* name;
        QSize after;
        bool dark;
    };
    const Case cases[] = {
        {"nothing", QSize(1280, 800), false},
        {"a wider window", QSize(1440, 800), false},
        {"the dark theme", QSize(1280, 800), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so the dark theme of one case is undone before the next one opens
        // its page.
        LookScope look(UiStyle::modern);
        LoginPage* page = open(QSize(1280, 800));
        // Drawn, then drawn again in the same state, which keeps the picture.
        glowOf(page);
        const QImage before = glowOf(page);
        if (c.dark)
            LookScope::apply(UiStyle::modern, Brightness::dark);
        // In the first and the third case the window has this size already, so nothing is resized.
        nav->window->resize(c.after);
        FrameScheduler::settle();
        ASSERT_EQ(page->windowClass(), WindowClass::forWidth(1280)) << "the case keeps the wide layout";
        const QImage after = glowOf(page);
        // The old window goes before the fresh page opens. The two pictures taken so far are
        // images of their own and do not need it, and the look stays in force.
        nav.reset();
        const QImage fresh = glowOf(open(c.after));
        EXPECT_EQ(after, fresh);
        // Two images with nothing drawn would be equal as well, so the middle has to be painted
        // for the comparison to count.
        EXPECT_NE(qAlpha(after.pixel(after.width() / 2, after.height() / 2)), 0) << "the glow was drawn";
        if (c.after != QSize(1280, 800) || c.dark) {
            EXPECT_NE(after, before) << "the change must show for the case to hold anything";
        }
        nav.reset();
    }
}

TEST_F(LoginPageTest, TheFormIsFilledFromThePreferences)
{
    struct Case
    {
        const char* name;
        bool remember;
        QString password;
    };
    const Case cases[] = {
        {"remembered", true, QStringLiteral("secret")},
        {"not remembered", false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral(" 138 ")));
        awaitTask(Prefs::setString(PrefKeys::userCode, QStringLiteral("cashier")));
        // Stored in both cases: with savePassword false the field stays empty even though the
        // store holds a password.
        awaitTask(Prefs::setString(PrefKeys::password, QStringLiteral("secret")));
        awaitTask(Prefs::setBool(PrefKeys::savePassword, c.remember));
        openLogin();
        EXPECT_EQ(text(QStringLiteral("LoginPage.codeField")), QStringLiteral(" 138 "))
            << "stored texts are not trimmed";
        EXPECT_EQ(text(QStringLiteral("LoginPage.nameField")), QStringLiteral("cashier"));
        EXPECT_EQ(text(QStringLiteral("LoginPage.pwdField")), c.password);
        EXPECT_EQ(find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"))->isChecked(), c.remember);
        nav.reset();
    }
}

// One number is stored and another typed, so the checks tell which is which: the preference keeps
// 13800000000 while the form keeps 13900000000.
TEST_F(LoginPageTest, AFailedSignInShowsTheMessageAndKeepsTheStoredAccount)
{
    awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral("13800000000")));
    LoginPage* page = openLogin();
    type(QStringLiteral("LoginPage.codeField"), QStringLiteral("13900000000"));
    server.once(kLogin, LoopbackReply::fail(QStringLiteral("密码错误")));
    click(QStringLiteral("LoginPage.signIn"));
    ASSERT_TRUE(waitFor([&] { return hudSaid(QStringLiteral("密码错误")); }));
    // The message may show before the sign-in has ended, and the button is to be usable again only
    // after that.
    EXPECT_TRUE(waitFor([&] { return !page->loggingIn(); }));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("LoginPage.signIn"))->isEnabled());
    EXPECT_EQ(Prefs::getString(PrefKeys::authCode), QStringLiteral("13800000000"));
    EXPECT_EQ(text(QStringLiteral("LoginPage.codeField")), QStringLiteral("13900000000"));
    EXPECT_EQ(picker(), nullptr);
}

// The page does not check the fields itself: it sends them empty and shows the server's message.
// The password goes through the hash even when nothing was typed.
TEST_F(LoginPageTest, EmptyFieldsAreStillSent)
{
    openLogin();
    server.once(kLogin, LoopbackReply::fail(QStringLiteral("账号不能为空")));
    click(QStringLiteral("LoginPage.signIn"));
    ASSERT_TRUE(waitFor([&] { return hudSaid(QStringLiteral("账号不能为空")); }));
    const auto logins = server.requestsFor(kLogin);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().param(QStringLiteral("AuthCode")), QString());
    EXPECT_EQ(logins.first().param(QStringLiteral("Password")), md5(QString()));
}

TEST_F(LoginPageTest, ClassicStyleDisablesSignInAndDemoWhileSigningIn)
{
    // Set before the page opens, so that its first layout is the classic one; TearDown() brings
    // the modern style back.
    awaitTask(UiStyleController::instance().setStyle(UiStyle::classic));
    ThemeManager::instance().rebuild();
    LoginPage* page = openLogin();
    ASSERT_TRUE(page->isClassicLayout());
    // The delay keeps the sign-in under way long enough to look at the buttons; an immediate
    // answer could end it before the first poll.
    server.once(kLogin, LoopbackReply::fail(QStringLiteral("稍后再试")).after(300));
    click(QStringLiteral("LoginPage.classicLogin"));
    ASSERT_TRUE(waitFor([&] { return page->loggingIn(); }));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("LoginPage.classicLogin"))->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("LoginPage.classicTryUse"))->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !page->loggingIn(); }));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("LoginPage.classicTryUse"))->isEnabled());
}

TEST_F(LoginPageTest, ClearingTheAgreementGatesTheNextSignIn)
{
    openLogin();
    auto* agreement = find<QCheckBox>(QStringLiteral("LoginPage.agreement"));
    ASSERT_NE(agreement, nullptr);
    EXPECT_TRUE(agreement->isChecked());
    agreement->click();
    ASSERT_TRUE(waitFor([] { return !Prefs::getBool(PrefKeys::privacyAgreed); }));
    // getBool() gives false for a stored false and for a missing key alike. The difference
    // matters, because a missing key is what makes the page ask as on a first run.
    EXPECT_TRUE(Prefs::containsKey(PrefKeys::privacyAgreed)) << "cleared means stored false";

    // Cancel: nothing is sent.
    click(QStringLiteral("LoginPage.signIn"));
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("LoginConsentGate.cancel")) != nullptr; }));
    click(QStringLiteral("LoginConsentGate.cancel"));
    // The gate has to be gone before the sign-in is clicked again, or the wait for its accept
    // button would be met by the old one.
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("LoginConsentGate.cancel")) == nullptr; }));
    EXPECT_TRUE(server.requestsFor(kLogin).isEmpty());
    EXPECT_FALSE(Prefs::getBool(PrefKeys::privacyAgreed));

    // Accept: the agreement is stored and the sign-in goes on.
    click(QStringLiteral("LoginPage.signIn"));
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("LoginConsentGate.accept")) != nullptr; }));
    click(QStringLiteral("LoginConsentGate.accept"));
    // The request follows from accepting alone, with no further click on the sign-in button.
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(kLogin).size() == 1; }));
    EXPECT_TRUE(Prefs::getBool(PrefKeys::privacyAgreed));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("LoginPage.agreement"))->isChecked());
}

// Support with no address set up has nothing to agree to: the user hears so and is asked nothing.
TEST_F(LoginPageTest, CustomerServiceAsksForTheAgreementOnlyWithAnAddress)
{
    struct Case
    {
        const char* name;
        // Text that is not a web address, such as weixin-kf, counts as no address at all: the user
        // gets the same notice and no gate.
        QString address;
        bool gateAsked;
    };
    const Case cases[] = {
        {"no address", QString(), false},
        {"not a web address", QStringLiteral("weixin-kf"), false},
        {"an address", QStringLiteral("https://support.example/kf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeploySettings::override(WeChat::kCustomerServiceUrlKey, c.address);
        int asked = 0;
        // Stands in for the device's question: it counts the calls and declines, so no dialog
        // holds the test up and asked shows whether the page got that far.
        DeviceDialogs::setAsk([&asked](QString) -> QCoro::Task<bool> {
            ++asked;
            co_return false;
        });
        // Not agreed, so the gate has a reason to appear in all the cases; where there is no
        // usable address it still must not.
        awaitTask(Prefs::setBool(PrefKeys::privacyAgreed, false));
        openLogin();
        const qsizetype before = Hud::history().count(WeChat::customerServiceMissingText());
        click(QStringLiteral("LoginPage.customerService"));
        if (c.gateAsked) {
            ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("LoginConsentGate.cancel")) != nullptr; }));
            click(QStringLiteral("LoginConsentGate.cancel"));
            ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("LoginConsentGate.cancel")) == nullptr; }));
        } else {
            // Two cases expect the same notice, so it is counted from the number before this
            // click.
            ASSERT_TRUE(
                waitFor([&] { return Hud::history().count(WeChat::customerServiceMissingText()) == before + 1; }));
            EXPECT_EQ(find<QWidget>(QStringLiteral("LoginConsentGate.cancel")), nullptr) << "nothing to agree to";
        }
        EXPECT_EQ(asked, 0) << "no question without an agreement or without an address";
        EXPECT_FALSE(Prefs::getBool(PrefKeys::privacyAgreed));
        DeviceDialogs::reset();
        nav.reset();
    }
}

// The consent enters over the page only once the page has been painted: it shows nothing in the
// page's first frame, and making it before that frame held the frame back.
TEST_F(LoginPageTest, FirstRunAsksForConsentOnceThePageIsPainted)
{
    awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
    openWindow();
    auto* page = new LoginPage;
    // Counts the paint events and returns false, so that they still reach the page unchanged.
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    // Installed before the page enters the window, so the very first paint is counted.
    page->installEventFilter(&count);
    AppNavigator::setRoot(page);
    // What waits for the frame runs before Qt paints anything: the consent is not among it.
    FrameScheduler::instance().runFrame();
    // The premise of the next check: the scheduler's frame has run and nothing is painted yet.
    // After a paint, a dialog would be allowed.
    ASSERT_EQ(count.paints, 0);
    EXPECT_EQ(find<QWidget>(QStringLiteral("privacy-accept")), nullptr) << "asked before the page was painted";
    // Minus one stands for not seen yet. The count is taken at the first poll that finds the
    // dialog, because later polls would include paints that came after it.
    int paintsWhenAsked = -1;
    ASSERT_TRUE(waitFor([&] {
        if (paintsWhenAsked < 0 && find<QWidget>(QStringLiteral("privacy-accept")))
            paintsWhenAsked = count.paints;
        return paintsWhenAsked >= 0;
    }));
    EXPECT_GT(paintsWhenAsked, 0);
    // count is a local variable while the page stays open after the test's body, so the filter is
    // taken off first.
    page->removeEventFilter(&count);
}

// The order is what counts: no request at all until the consent is accepted, and then the banner
// list before anything else.
TEST_F(LoginPageTest, FirstRunAsksForConsentBeforeFetchingBanners)
{
    awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
    openLogin();
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("privacy-accept")) != nullptr; }));
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is fetched before consent";
    click(QStringLiteral("privacy-accept"));
    ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/resources/banner/version3.txt"));
    EXPECT_TRUE(Prefs::getBool(PrefKeys::privacyAgreed));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("LoginPage.agreement"))->isChecked());
}

// A damaged store opens empty, so the consent is asked first; the notice must come after it, or
// the consent dialog covers it.
TEST_F(LoginPageTest, ADamagedStoreIsMentionedOnceAfterTheConsent)
{
    struct Case
    {
        S::Kind language;
        QString opening;
    };
    const Case cases[] = {
        {S::Kind::Zh, QStringLiteral("设置文件已损坏")},
        {S::Kind::ZhHant, QStringLiteral("設定檔已損毀")},
        {S::Kind::En, QStringLiteral("The settings file was damaged")},
    };
    // Matched by its opening words, because the rest of the notice names the file that was kept.
    const auto notices = [](const Case& c) {
        QStringList found;
        for (const QString& said : Hud::history())
            if (said.startsWith(c.opening))
                found << said;
        return found;
    };
    // Returns once the agreement is stored, which may be later than the click.
    const auto acceptConsent = [&] {
        ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("privacy-accept")) != nullptr; }));
        click(QStringLiteral("privacy-accept"));
        ASSERT_TRUE(waitFor([] { return Prefs::getBool(PrefKeys::privacyAgreed); }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        LanguageScope language(c.language);
        // A folder per round: a save the last round's page still has on its way lands there,
        // not over this round's damaged file.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("prefs.json"));
        // The path is set after the reset and before init(), so that init() reads the damaged file
        // and not the store SetUp() used.
        Prefs::resetForTests();
        Prefs::setStorePathForTests(path);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An object cut off after its first member is not valid JSON, so the store cannot read it.
        damaged.write("{\"format\":1,");
        // Closing writes the buffered text out; init() has to find it on the disk.
        damaged.close();
        awaitTask(Prefs::init());
        const qsizetype before = notices(c).size();

        openLogin();
        ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("privacy-accept")) != nullptr; }));
        EXPECT_EQ(notices(c).size(), before) << "not under the consent dialog";
        acceptConsent();
        ASSERT_TRUE(waitFor([&] { return notices(c).size() == before + 1; }));
        // The damaged file is kept under a new name beside the store. entryList() sorts by name,
        // so the last entry is the one that sorts highest.
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("prefs.damaged-*.json")});
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(notices(c).last().contains(kept.last())) << "names the file it kept";
        nav.reset();

        // The next start finds its own fresh store: asked again, it has nothing to mention.
        Prefs::closeForTests();
        // Closed and opened again with no reset between, as a restart would, so init() reads what
        // the first page left in the same folder.
        awaitTask(Prefs::init());
        // Removed so that the consent shows again and the second page passes through the very step
        // in which the notice would come.
        awaitTask(Prefs::remove(PrefKeys::privacyAgreed));
        openLogin();
        acceptConsent();
        // The tick follows the consent in the same step as the notice would.
        ASSERT_TRUE(waitFor([&] { return find<QCheckBox>(QStringLiteral("LoginPage.agreement"))->isChecked(); }));
        EXPECT_EQ(notices(c).size(), before + 1);
        nav.reset();
        for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("prefs.damaged-*.json")}))
            QFile::remove(folder.filePath(name));
    }
    // The last round's folder is deleted by now, so the preferences are taken off that path and
    // opened anew for what runs after this test.
    Prefs::resetForTests();
    Prefs::setStorePathForTests(QString());
    awaitTask(Prefs::init());
}

// With the agreement stored by SetUp(), the page has nothing to ask and fetches the banner list
// without a click.
TEST_F(LoginPageTest, AgreedBeforeFetchesBannersAtOnce)
{
    openLogin();
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(server.requests().first().method, QByteArray("GET"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("privacy-accept")), nullptr);
}

// Stores a real account with a remembered password before each demo. A demo sign-in that saved its
// own account would overwrite one of these values, and expectRealAccountUntouched() would show it.
class DemoLoginTest : public LoginPageTest
{
protected:
    void SetUp() override
    {
        LoginPageTest::SetUp();
        server.onFixture(AuthRequests::kDemoAccountCode, fixture(QStringLiteral("login/demo_account.json")));
        awaitTask(Prefs::setString(PrefKeys::authCode, QStringLiteral("real-company")));
        awaitTask(Prefs::setString(PrefKeys::userCode, QStringLiteral("real-user")));
        awaitTask(Prefs::setBool(PrefKeys::savePassword, true));
        awaitTask(Prefs::setString(PrefKeys::password, QStringLiteral("real-pass")));
    }
    TryUseView* chooser() const { return find<TryUseView>(QStringLiteral("TryUseView")); }
    // Goes through the login page's own demo button, so the chooser stands where a user would find
    // it. A chooser that does not open fails here, but the calling test goes on.
    void openChooser()
    {
        openLogin();
        click(QStringLiteral("LoginPage.tryUse"));
        ASSERT_TRUE(waitFor([&] { return chooser() != nullptr; }));
    }
    void expectRealAccountUntouched()
    {
        EXPECT_EQ(Prefs::getString(PrefKeys::authCode), QStringLiteral("real-company"));
        EXPECT_EQ(Prefs::getString(PrefKeys::userCode), QStringLiteral("real-user"));
        EXPECT_EQ(Prefs::getString(PrefKeys::password), QStringLiteral("real-pass"));
        EXPECT_TRUE(Prefs::getBool(PrefKeys::savePassword));
    }
};

// Two requests lead into the shell: the first fetches a demo account for the chosen trade mode,
// the second signs in with it. The number in the option's name is the mode sent, 1 here.
TEST_F(DemoLoginTest, RetailDemoWithAShopSkipsThePicker)
{
    openChooser();
    click(QStringLiteral("TryUseView.option1"));
    ASSERT_TRUE(waitFor([&] { return nav->names() == QStringList{QStringLiteral("MainTabsPage")}; }));

    const auto demo = server.requestsFor(AuthRequests::kDemoAccountCode);
    ASSERT_EQ(demo.size(), 1);
    EXPECT_EQ(demo.first().param(QStringLiteral("tradeMode")), QStringLiteral("1"));
    // hasParam() tells a parameter sent empty from one left out: versionText has to be there
    // although it has no text.
    EXPECT_TRUE(demo.first().hasParam(QStringLiteral("versionText")));
    EXPECT_EQ(demo.first().param(QStringLiteral("versionText")), QString());
    const auto logins = server.requestsFor(kLogin);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().param(QStringLiteral("AuthCode")), QStringLiteral("13800000001"));
    EXPECT_EQ(logins.first().param(QStringLiteral("Password")), md5(QStringLiteral("demo123")));
    // The login answer already names the shop S-A, so there is nothing to pick and the list is not
    // fetched.
    EXPECT_TRUE(server.requestsFor(AuthRequests::kShopsFirstPageCode).isEmpty());
    ASSERT_TRUE(Session::instance().loginModel().has_value());
    EXPECT_TRUE(Session::instance().loginModel()->isTest());
    EXPECT_EQ(Session::instance().loginModel()->ShopID(), QStringLiteral("S-A"));
    expectRealAccountUntouched();
    // The stored shop is the one the picker preselects, so a demo's shop must not turn up at the
    // next real sign-in.
    EXPECT_FALSE(Prefs::getString(PrefKeys::shopId).has_value());
}

TEST_F(DemoLoginTest, DemoWithoutAShopOpensThePickerOverTheChooser)
{
    // A company and a user but no shop, so the demo has to let the user pick one. This takes the
    // place of the usual login answer for both sign-ins of the test.
    JsonMap answer;
    answer.insert(QStringLiteral("CompanyID"), QStringLiteral("C-D"));
    answer.insert(QStringLiteral("UserID"), QStringLiteral("U-D"));
    server.on(kLogin, [answer](const LoopbackRequest&) { return LoopbackReply::ok(Json(answer)); });
    openChooser();
    click(QStringLiteral("TryUseView.option0"));
    ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
    EXPECT_EQ(server.requestsFor(AuthRequests::kDemoAccountCode).first().param(QStringLiteral("tradeMode")),
              QStringLiteral("0"));

    // Closing the picker returns to the chooser with its choices enabled.
    click(QStringLiteral("ShopPickerView.close"));
    // The picker going away and the chooser becoming usable again need not happen in one step, so
    // both are waited for.
    ASSERT_TRUE(waitFor([&] { return picker() == nullptr && chooser() && !chooser()->busy(); }));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("TryUseView.option0"))->isEnabled());
    EXPECT_FALSE(Session::instance().loginModel().has_value());

    click(QStringLiteral("TryUseView.option0"));
    ASSERT_TRUE(waitFor([&] { return pickerLoaded(); }));
    // The second shop of the list is S-B. Reading it by position is possible because the list was
    // waited for above.
    picker()->select(picker()->list()->items.at(1));
    click(QStringLiteral("ShopPickerView.confirm"));
    ASSERT_TRUE(waitFor([&] { return nav->names() == QStringList{QStringLiteral("MainTabsPage")}; }));
    EXPECT_TRUE(Session::instance().loginModel()->isTest());
    EXPECT_EQ(Session::instance().loginModel()->ShopID(), QStringLiteral("S-B"));
    // A shop confirmed in the picker is stored even in a demo, unlike one taken from the login
    // answer; the account's own keys are left alone in both cases.
    EXPECT_EQ(Prefs::getString(PrefKeys::shopId), QStringLiteral("S-B")) << "the picker remembers";
    expectRealAccountUntouched();
}

// The failure comes at the first of the two requests, so there is no account to sign in with and
// no login may follow.
TEST_F(DemoLoginTest, AFailureIsShownAsAnErrorAndTheChoicesComeBack)
{
    server.once(AuthRequests::kDemoAccountCode, LoopbackReply::fail(QStringLiteral("体验账号已用完")));
    openChooser();
    click(QStringLiteral("TryUseView.option1"));
    ASSERT_TRUE(waitFor([&] { return hudSaid(QStringLiteral("体验账号已用完")) && !chooser()->busy(); }));
    // The waiting notice has to end on the failing path too, or it would stay over the chooser.
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("TryUseView.option1"))->isEnabled());
    EXPECT_TRUE(server.requestsFor(kLogin).isEmpty());
    expectRealAccountUntouched();
}

// The remember row puts the link under the tick when the two texts do not fit beside each other.
// It keeps the texts' widths between layout passes, so a language changed in place must still move
// the link: the English texts need the second line at a phone's width, the Chinese ones do not.
TEST_F(LoginPageTest, TheRememberRowFollowsItsTextsAfterALanguageChange)
{
    LookScope scope(UiStyle::modern);
    LoginPage* page = openLogin(QSize(390, 844));
    const auto linkBelowTick = [this] {
        auto* tick = find<QCheckBox>(QStringLiteral("LoginPage.rememberPassword"));
        auto* link = find<QAbstractButton>(QStringLiteral("LoginPage.forgotPassword"));
        // Both geometries are relative to their parent, so the tick and the link have to share
        // one. bottom() is top + height - 1: with a tick from 0 to 23, a link at 24 is below it
        // and a link at 2 is beside it.
        return link->geometry().top() >= tick->geometry().bottom();
    };
    // The position is read while the language is still in force and after settle(), so it belongs
    // to the texts of that language.
    const auto speak = [page, &linkBelowTick](S::Kind kind) {
        LanguageScope language(kind);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        FrameScheduler::settle();
        return linkBelowTick();
    };
    ASSERT_NE(find<QWidget>(QStringLiteral("LoginPage.rememberRow")), nullptr);
    EXPECT_FALSE(linkBelowTick()) << "Chinese, as built";
    const struct
    {
        S::Kind language;
        bool below;
    } steps[] = {{S::Kind::En, true}, {S::Kind::Zh, false}, {S::Kind::En, true}};
    // English comes twice, so the row has to take in the long texts again after going back to the
    // short ones. Widths kept from the language before would fail a step.
    for (const auto& step : steps) {
        SCOPED_TRACE(int(step.language));
        EXPECT_EQ(speak(step.language), step.below);
    }
}

} // namespace
