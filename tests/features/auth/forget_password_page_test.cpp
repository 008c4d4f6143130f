/*
 * Drives the page for a forgotten password through its fields and its save method, with a local
 * server answering the reset request. The fixture pushes the page above a LoginPage, so a
 * successful save can be seen as the return to that root. Tests fill the four fields, await save
 * and then look at the field errors, the Hud history, the preferences and the requests the server
 * received. Further tests cover the layout of error messages and the password eyes.
 */
#include "features/auth/auth_requests.h"
#include "features/auth/forget_password_page.h"

#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/dialogs/hud.h"
#include "features/auth/auth_fields.h"
#include "loopback_fixture.h"
#include "support/nav_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ForgetPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the server it provides is used below, and the
        // navigator needs its harness and root before a page can be pushed.
        LoopbackTest::SetUp();
        nav = std::make_unique<NavHarness>(QSize(900, 800));
        nav->setRoot(QStringLiteral("LoginPage"));
        page = new ForgetPage;
        AppNavigator::push(page);
        NavHarness::settle();
        // Success is the standing answer, so a test needs to arrange a reply only when it wants a
        // failure.
        server.on(AuthRequests::kResetPasswordCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        // The window and its pages go before the base fixture is taken down, so no page outlives
        // what that fixture provides.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Sets all four fields each time, so nothing from an earlier case stays behind.
    void fill(const QString& mobile, const QString& code, const QString& password, const QString& confirm)
    {
        page->field(QStringLiteral("mobile"))->setText(mobile);
        page->field(QStringLiteral("code"))->setText(code);
        page->field(QStringLiteral("password"))->setText(password);
        page->field(QStringLiteral("confirm"))->setText(confirm);
    }

    std::unique_ptr<NavHarness> nav;
    // Not an owning pointer: a successful save closes the page, and the pointer must not be used
    // after that.
    ForgetPage* page = nullptr;
};

} // namespace

TEST_F(ForgetPageTest, ChecksStopAtTheFirstFailure)
{
    struct Case
    {
        const char* mobile;
        const char* code;
        const char* password;
        const char* confirm;
        const char* field;
        const char* message;
    };
    // In each row the fields before the failing one are valid, so the message shows which check
    // stopped the save. The first mobile has ten digits instead of eleven. Blanks alone count as
    // no code and no password, yet the passwords are compared untrimmed: "p" and "p " differ.
    const Case cases[] = {
        {"1380000111", "1", "p", "p", "mobile", "请输入有效手机号码"},
        {"13800001111", "   ", "p", "p", "code", "请输入验证码"},
        {"13800001111", "1", "  ", "  ", "password", "请输入新密码！"},
        {"13800001111", "1", "p", "p ", "confirm", "两次输入的密码不一致！"},
        {"13800001111", "1", "p", "", "confirm", "两次输入的密码不一致！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fill(QString::fromUtf8(c.mobile), QString::fromUtf8(c.code), QString::fromUtf8(c.password),
             QString::fromUtf8(c.confirm));
        awaitTask(page->save());
        EXPECT_EQ(page->errorOf(QString::fromLatin1(c.field)), QString::fromUtf8(c.message));
        EXPECT_EQ(Hud::history().last(), QString::fromUtf8(c.message));
        // The failing field must also take the focus, so the user can correct it at once.
        EXPECT_TRUE(page->field(QString::fromLatin1(c.field))->lineEdit()->hasFocus());
        // A real key press is used because the message has to go when the user edits. The next
        // case refills the fields, so the extra letter does no harm.
        QTest::keyClick(page->field(QString::fromLatin1(c.field))->lineEdit(), Qt::Key_X);
        EXPECT_FALSE(page->errorOf(QString::fromLatin1(c.field)).has_value()) << "editing drops the message";
    }
    // Checked once after the loop: none of the failed checks may have let a request out.
    EXPECT_TRUE(server.requestsFor(AuthRequests::kResetPasswordCode).isEmpty());
}

// The new password is remembered only for the account the preferences hold.
TEST_F(ForgetPageTest, RemembersThePasswordOnlyForTheStoredCompanyCode)
{
    struct Case
    {
        const char* name;
        std::optional<QString> storedCode;
        bool remembered;
    };
    const Case cases[] = {
        {"same account", QStringLiteral("13800001111"), true},
        {"another account", QStringLiteral("13900002222"), false},
        {"no stored account", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored code is optional, and the third case passes an empty one to stand for a
        // device without an account. The same optional is compared again after the save.
        awaitTask(Prefs::setString(QStringLiteral("AuthCode"), c.storedCode));
        awaitTask(Prefs::setString(PrefKeys::password, QStringLiteral("old")));
        // The first round uses the page from SetUp. Each save closes its page, so later rounds
        // have to push a new one.
        if (!page) {
            page = new ForgetPage;
            AppNavigator::push(page);
            NavHarness::settle();
        }
        // A QPointer turns null when the page is deleted, so it can be examined after the save,
        // where the plain pointer could dangle.
        QPointer<ForgetPage> alive = page;
        fill(QStringLiteral("13800001111"), QStringLiteral("654321"), QStringLiteral(" new "), QStringLiteral(" new "));
        awaitTask(page->save());
        NavHarness::settle();
        // Only the case whose stored code equals the mobile in the form replaces "old", and it
        // stores " new " with both its spaces.
        EXPECT_EQ(Prefs::getString(PrefKeys::password), c.remembered ? QStringLiteral(" new ") : QStringLiteral("old"));
        EXPECT_EQ(Prefs::getString(QStringLiteral("AuthCode")), c.storedCode) << "account codes are left alone";
        EXPECT_EQ(Hud::history().last(), QStringLiteral("修改密码成功！"));
        EXPECT_TRUE(alive.isNull() || nav->names() == QStringList{QStringLiteral("LoginPage")}) << "the page closed";
        EXPECT_EQ(nav->names(), QStringList{QStringLiteral("LoginPage")});
        // Tells the next round that the page is gone.
        page = nullptr;
    }
    const auto requests = server.requestsFor(AuthRequests::kResetPasswordCode);
    // The reset is sent in all three cases; the stored account decides only whether the password
    // is remembered.
    ASSERT_EQ(requests.size(), 3);
    const LoopbackRequest& r = requests.first();
    EXPECT_EQ(r.param(QStringLiteral("mobileno")), QStringLiteral("13800001111"));
    EXPECT_EQ(r.param(QStringLiteral("newpassword")), QStringLiteral(" new ")) << "sent untrimmed";
    EXPECT_EQ(r.param(QStringLiteral("verifycode")), QStringLiteral("654321"));
    EXPECT_EQ(r.paramNames().count(QStringLiteral("InterfaceCode")), 1) << "the client adds it; the page must not";
    EXPECT_EQ(r.interfaceCode, AuthRequests::kResetPasswordCode);
    EXPECT_TRUE(r.signatureValid);
}

TEST_F(ForgetPageTest, FailedResetKeepsValuesAndEnablesTheAction)
{
    server.once(AuthRequests::kResetPasswordCode, LoopbackReply::fail(QStringLiteral("验证码已过期")));
    // The stored account matches the mobile, so a successful reset would have stored the password.
    // That it is absent below therefore comes from the failure.
    awaitTask(Prefs::setString(QStringLiteral("AuthCode"), QStringLiteral("13800001111")));
    fill(QStringLiteral("13800001111"), QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("p"));
    awaitTask(page->save());
    EXPECT_EQ(Hud::history().last(), QStringLiteral("验证码已过期"));
    // The page stays open after a failure, so it must be usable again and still hold what was
    // typed.
    EXPECT_FALSE(page->isBusy());
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::password));
    EXPECT_EQ(page->field(QStringLiteral("password"))->text(), QStringLiteral("p"));
}

// A message under a field moves what follows down instead of being drawn over its border; the
// code field sits in a row of its own with the get-code button, so it is checked with the others.
TEST_F(ForgetPageTest, AMessageUnderAFieldPushesTheNextFieldDown)
{
    struct Case
    {
        const char* field;
        const char* next;
        const char* mobile;
        const char* code;
    };
    // Each case makes exactly one field fail: "1" is no valid mobile, and an empty code follows a
    // valid mobile. The field after it is the one its message could run into.
    const Case cases[] = {{"mobile", "code", "1", "1"}, {"code", "password", "13800001111", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        fill(QString::fromLatin1(c.mobile), QString::fromLatin1(c.code), QStringLiteral("p"), QStringLiteral("p"));
        awaitTask(page->save());
        // The message changes the layout, so positions are read only after that has settled.
        NavHarness::settle();
        UiStyleAuthTextField* field = page->field(QString::fromLatin1(c.field));
        auto* message = field->findChild<QLabel*>(QStringLiteral("authError"));
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(message->isVisible());
        QWidget* next = page->field(QString::fromLatin1(c.next))->lineEdit();
        // The widgets may have different parents, so all positions are converted to the page's
        // coordinates before they are compared.
        const int messageBottom = message->mapTo(page, QPoint(0, message->height())).y();
        EXPECT_LE(messageBottom, next->mapTo(page, QPoint(0, 0)).y()) << "the message overlaps " << c.next;
        const QRect edit(field->lineEdit()->mapTo(page, QPoint(0, 0)), field->lineEdit()->size());
        // QRect::bottom is the last row inside the rectangle, top plus height minus one, so a
        // message that starts right below the field passes.
        EXPECT_LE(edit.bottom(), message->mapTo(page, QPoint(0, 0)).y()) << "the message covers its own field";
        QTest::keyClick(field->lineEdit(), Qt::Key_1); // drops the message
    }
}

TEST_F(ForgetPageTest, EachPasswordFieldHasItsOwnEye)
{
    // Looks the field up on each call, so it gives the echo mode as it is after the latest click.
    auto echo = [this](const char* name) { return page->field(QString::fromLatin1(name))->lineEdit()->echoMode(); };
    page->eye(QStringLiteral("password"))->click();
    EXPECT_EQ(echo("password"), QLineEdit::Normal);
    EXPECT_EQ(echo("confirm"), QLineEdit::Password);
    page->eye(QStringLiteral("confirm"))->click();
    // The password eye has now been clicked twice and the confirm eye once, so the two fields must
    // end in opposite states. A shared switch would leave them equal.
    page->eye(QStringLiteral("password"))->click();
    EXPECT_EQ(echo("password"), QLineEdit::Password);
    EXPECT_EQ(echo("confirm"), QLineEdit::Normal);
    EXPECT_FALSE(page->eye(QStringLiteral("password"))->isChecked());
    EXPECT_TRUE(page->eye(QStringLiteral("confirm"))->isChecked());
}
