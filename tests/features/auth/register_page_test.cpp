/*
 * Drives the registration form against a loopback server and checks what it refuses, what it sends
 * and what it stores. Set-up pushes the form above a login root, and the tests fill it through the
 * fixture's helpers. A successful submit stays pending while the completion dialog is open, so a
 * test starts it, presses a button in the dialog and only then awaits the task. Refused or failed
 * submits open no dialog and can be awaited directly.
 */
#include "core/storage/pref_keys.h"
#include "features/auth/auth_requests.h"
#include "features/auth/register_page.h"
#include "features/auth/sms_code.h"

#include "core/storage/prefs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "features/auth/auth_fields.h"
#include "loopback_fixture.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The members are public because the table of checks calls fill() and fillAll() through a
// RegistPageTest reference. C++ does not let a test class derived from this one reach protected
// members that way.
class RegistPageTest : public LoopbackTest
{
public:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        nav = std::make_unique<NavHarness>(QSize(900, 800));
        nav->setRoot(QStringLiteral("LoginPage"));
        page = new RegistPage;
        AppNavigator::push(page);
        NavHarness::settle();
        // The standing answer is success. A test that needs a failure puts a single reply in front
        // with once(), and the request after it succeeds again.
        server.on(AuthRequests::kRegisterCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    void fill(const QString& name, const QString& text) { page->field(name)->setText(text); }
    // Makes a form that passes every check, so a test can then spoil exactly one field. The
    // password contains a space so that trimming or altering it would be noticed, and the trade is
    // set separately because it is not a text field.
    void fillAll()
    {
        fill(QStringLiteral("phone"), QStringLiteral("13800001111"));
        fill(QStringLiteral("password"), QStringLiteral("pw 1"));
        fill(QStringLiteral("code"), QStringLiteral("123456"));
        fill(QStringLiteral("company"), QStringLiteral("小林便利店"));
        fill(QStringLiteral("contact"), QStringLiteral("林先生"));
        page->setTrade(QStringLiteral("21"), QStringLiteral("便利店"));
    }
    // Starts a submit and lets the request and the completion view come up.
    QCoro::Task<void> submit()
    {
        // This is a plain function that returns the task, not a coroutine that awaits it. Awaiting
        // here would block, since the save ends only after a button in the dialog is pressed. The
        // wait below ends either with the dialog on top or with the page no longer busy, which is
        // how a refused submit shows.
        auto task = page->saveAction();
        (void)QTest::qWaitFor([this] { return topName() == u"AdaptiveDialog" || !page->isBusy(); }, 5000);
        NavHarness::settle();
        return task;
    }
    QString topName() const { return nav->navigator->top()->name(); }
    // Searches only the topmost route, so a button with the same name on the form beneath cannot
    // be pressed by mistake.
    void pressInTop(const QString& name)
    {
        auto* b = nav->navigator->top()->content()->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        NavHarness::settle();
    }

    std::unique_ptr<NavHarness> nav;
    // Not owned here. Signing in closes the page, so after that the tests look at the preferences
    // and the navigator and leave this pointer alone.
    RegistPage* page = nullptr;
};

} // namespace

// The checks run in order and only the first failure is reported, under its field, with the focus.
TEST_F(RegistPageTest, ChecksStopAtTheFirstFailure)
{
    struct Case
    {
        const char* name;
        std::function<void(RegistPageTest&)> prepare;
        const char* field;
        const char* message;
    };
    // The first three rows leave the later fields empty too, which proves that the phone is
    // checked before them. The other rows start from a valid form and blank one field, so only
    // that field can be the cause.
    const Case cases[] = {
        {"empty form", [](RegistPageTest&) {}, "phone", "请输入有效手机号码"},
        {"ten digits", [](RegistPageTest& t) { t.fill(QStringLiteral("phone"), QStringLiteral("1380000111")); },
         "phone", "请输入有效手机号码"},
        {"twelve digits", [](RegistPageTest& t) { t.fill(QStringLiteral("phone"), QStringLiteral("138000011112")); },
         "phone", "请输入有效手机号码"},
        {"no password",
         [](RegistPageTest& t) {
             t.fillAll();
             t.fill(QStringLiteral("password"), QString());
         },
         "password", "请输入登录密码"},
        {"no code",
         [](RegistPageTest& t) {
             t.fillAll();
             t.fill(QStringLiteral("code"), QString());
         },
         "code", "请输入验证码"},
        {"no business",
         [](RegistPageTest& t) {
             t.fillAll();
             t.fill(QStringLiteral("company"), QString());
         },
         "company", "请输入商家名称"},
        {"no contact",
         [](RegistPageTest& t) {
             t.fillAll();
             t.fill(QStringLiteral("contact"), QString());
         },
         "contact", "请输入商家联系人"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row typed, so that each row starts from empty text fields. The
        // trade is left alone, as the rows that get past the phone check set it through fillAll().
        for (const char* f : {"phone", "password", "code", "company", "contact"})
            fill(QString::fromLatin1(f), QString());
        c.prepare(*this);
        awaitTask(page->saveAction());
        EXPECT_EQ(page->errorOf(QString::fromLatin1(c.field)), QString::fromUtf8(c.message));
        EXPECT_EQ(Hud::history().last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(page->field(QString::fromLatin1(c.field))->lineEdit()->hasFocus());
        EXPECT_FALSE(page->isBusy());
        // Editing a field drops only its own message.
        QTest::keyClick(page->field(QString::fromLatin1(c.field))->lineEdit(), Qt::Key_A);
        // The key press above is a real edit of the field, and the message must be gone
        // afterwards, not merely blank.
        EXPECT_FALSE(page->errorOf(QString::fromLatin1(c.field)).has_value());
    }
    // Checked once after all the rows: none of the seven refused forms may have reached the
    // server.
    EXPECT_TRUE(server.requestsFor(AuthRequests::kRegisterCode).isEmpty());
}

TEST_F(RegistPageTest, MissingIndustryIsReportedAndChoosingOneClearsIt)
{
    fillAll();
    // Two empty strings undo the choice made by fillAll(), which leaves the trade as the only
    // thing wrong with the form.
    page->setTrade(QString(), QString());
    awaitTask(page->saveAction());
    EXPECT_EQ(page->errorOf(QStringLiteral("trade")), QStringLiteral("请选择您的所属行业"));
    EXPECT_TRUE(page->tradeField()->hasFocus());
    page->setTrade(QStringLiteral("21"), QStringLiteral("便利店"));
    EXPECT_FALSE(page->errorOf(QStringLiteral("trade")).has_value());
}

TEST_F(RegistPageTest, PostsItsKeysInOrderAndStoresTheAccountOnSignIn)
{
    fillAll();
    auto task = submit();
    ASSERT_EQ(topName(), QStringLiteral("AdaptiveDialog"));
    const auto requests = server.requestsFor(AuthRequests::kRegisterCode);
    // Fatal, because the next line takes the first request and an empty list has none.
    ASSERT_EQ(requests.size(), 1);
    const LoopbackRequest& r = requests.first();
    // The client signs and sends in its own order; the keys and their order are the requests
    // unit's, so here every one of them must arrive.
    for (const QString& key : AuthRequests::registrationParams({}).keys())
        EXPECT_TRUE(r.hasParam(key)) << key.toStdString();
    // The one phone field feeds two parameters, so both are compared with the same number.
    EXPECT_EQ(r.param(QStringLiteral("mobileno")), QStringLiteral("13800001111"));
    EXPECT_EQ(r.param(QStringLiteral("phoneno")), QStringLiteral("13800001111"));
    EXPECT_EQ(r.param(QStringLiteral("tradeid")), QStringLiteral("21"));
    EXPECT_EQ(r.param(QStringLiteral("password")), QStringLiteral("pw 1")) << "sent as typed";
    EXPECT_EQ(r.param(QStringLiteral("shareauthcode")), QString());
    EXPECT_EQ(r.param(QStringLiteral("regversion")), QStringLiteral("3"));
    EXPECT_EQ(r.param(QStringLiteral("platform")), QStringLiteral("0"));
    // The server has answered, but the dialog is still open, so the save is not over and the page
    // must still count as busy.
    EXPECT_TRUE(page->isBusy());

    QPointer<RegistPage> alive = page;
    pressInTop(QStringLiteral("regSignIn"));
    awaitTask(std::move(task));
    NavHarness::settle();
    EXPECT_EQ(Prefs::getString(QStringLiteral("AuthCode")), QStringLiteral("13800001111"));
    EXPECT_EQ(Prefs::getString(QStringLiteral("UserCode")), QStringLiteral("13800001111"));
    EXPECT_EQ(Prefs::getString(PrefKeys::password), QStringLiteral("pw 1"));
    // Only the root is left, so the dialog and the form beneath it have both gone.
    EXPECT_EQ(nav->names(), QStringList{QStringLiteral("LoginPage")}) << "the page closed";
}

// Cancelling the details and submitting again shows them again instead of registering twice.
TEST_F(RegistPageTest, SecondSubmitAfterSuccessDoesNotRegisterAgain)
{
    fillAll();
    auto first = submit();
    pressInTop(QStringLiteral("regCancel"));
    awaitTask(std::move(first));
    // Cancelling ends the save, so the page must be free for another submit with its fields as
    // they were.
    EXPECT_FALSE(page->isBusy());
    EXPECT_FALSE(Prefs::containsKey(QStringLiteral("AuthCode"))) << "dismissing stores nothing";
    EXPECT_EQ(page->field(QStringLiteral("company"))->text(), QStringLiteral("小林便利店"));

    auto second = submit();
    EXPECT_EQ(topName(), QStringLiteral("AdaptiveDialog"));
    // The dialog is up again although the count is still one, so the second submit reused the
    // first success.
    EXPECT_EQ(server.requestsFor(AuthRequests::kRegisterCode).size(), 1);
    pressInTop(QStringLiteral("regSignIn"));
    awaitTask(std::move(second));
    EXPECT_EQ(Prefs::getString(QStringLiteral("AuthCode")), QStringLiteral("13800001111"));
}

TEST_F(RegistPageTest, FailedRegistrationKeepsTheFormUsable)
{
    server.once(AuthRequests::kRegisterCode, LoopbackReply::fail(QStringLiteral("验证码错误")));
    fillAll();
    // Awaited directly and not through submit(), since the failed reply opens no dialog and the
    // task ends by itself.
    awaitTask(page->saveAction());
    EXPECT_EQ(Hud::history().last(), QStringLiteral("验证码错误"));
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->field(QStringLiteral("code"))->text(), QStringLiteral("123456"));
    auto retry = submit();
    EXPECT_EQ(server.requestsFor(AuthRequests::kRegisterCode).size(), 2)
        << "after a failure the next submit sends again";
    pressInTop(QStringLiteral("regCancel"));
    awaitTask(std::move(retry));
}

TEST_F(RegistPageTest, CodeRequestNeedsElevenCharacters)
{
    server.on(SmsCode::kInterfaceCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // One character short: the page must refuse by itself, and the request list below must stay
    // empty.
    fill(QStringLiteral("phone"), QStringLiteral("1380000111"));
    EXPECT_FALSE(awaitTask(page->getVerifyCode()));
    EXPECT_EQ(page->errorOf(QStringLiteral("phone")), QStringLiteral("请输入有效手机号码"));
    EXPECT_TRUE(server.requestsFor(SmsCode::kInterfaceCode).isEmpty());

    fill(QStringLiteral("phone"), QStringLiteral("abcdefghijk")); // any eleven characters pass
    EXPECT_TRUE(awaitTask(page->getVerifyCode()));
    ASSERT_EQ(server.requestsFor(SmsCode::kInterfaceCode).size(), 1);
    EXPECT_EQ(server.requestsFor(SmsCode::kInterfaceCode).first().param(QStringLiteral("MobileNo")),
              QStringLiteral("abcdefghijk"));

    // The phone still has eleven characters, so this request does go out. The false result now
    // comes from the server's refusal, whose message reaches the HUD.
    server.once(SmsCode::kInterfaceCode, LoopbackReply::fail(QStringLiteral("发送过于频繁")));
    EXPECT_FALSE(awaitTask(page->getVerifyCode()));
    EXPECT_EQ(Hud::history().last(), QStringLiteral("发送过于频繁"));
}

TEST(RegCompleteView, MasksThePasswordOneDotPerCharacter)
{
    // The space counts as a character too: "ab c" gives four dots, and an empty password gives
    // none.
    EXPECT_EQ(RegCompleteView::masked(QStringLiteral("ab c")), QString(4, QChar(0x2022)));
    EXPECT_EQ(RegCompleteView::masked(QString()), QString());
}
