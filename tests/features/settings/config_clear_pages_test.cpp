/*
 * Drives the configuration page and the data-clearing page against a loopback server and checks
 * what is sent, what the user is told and what the session holds afterwards. The fixture seeds a
 * login and gives the three request codes a successful default reply, which a test can override
 * for one request. A test then seeds the configuration if it needs one, pushes a page, works its
 * switches and fields, awaits the page's own task and inspects the recorded requests. The
 * configuration has to be in the session before its page is pushed, since the page edits a copy.
 * Countdown tests pass in a ticker that moves only when told to, so no real seconds go by.
 */
#include "features/settings/clear_data_page.h"
#include "features/settings/config_set_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "settings_fixture.h"
#include "shots.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// A clock the test ticks by hand.
class HandTicker : public SecondTicker
{
public:
    // Only marks the ticker as running; no tick comes until the test calls fire, so the flag shows
    // whether the page started or stopped its countdown.
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire() { emit tick(); }
    bool active = false;
};

class ConfigClearTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        // The clearing page sends this value as the mobile number, both when it asks for a code
        // and when it clears.
        login().set(u"CompanyCode"_s, u"18800000001"_s);
        for (const QString& code : {R::kConfigSetCode, R::kClearDataCode, R::kClearDataSmsCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    // Returned by value, yet writes made through it reach the session: the tests set a key on one
    // temporary and read it back through another. It needs a session that already has a login.
    static LoginModel login() { return *Session::instance().loginModel(); }
    // The parse result is dereferenced unchecked, so the text must be valid JSON.
    void setConfig(const char* json) { login().set(u"CompanyConfig"_s, *Json::parse(QByteArrayView(json))); }
    // Selecting everything first makes the typed text replace the old figure instead of adding to
    // it. Key events take the same path as a user's typing, so the page's edit handling runs.
    static void type(AppTextField* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
};

} // namespace

// Absent optional keys stay out of the request, the pass-through keys take their defaults; a "Y"
// shows on and goes as "true"; the rate opens as points per yuan and a typed 25 stores 0.04; after
// success the session holds the edited map, MALLBANNERCOUNT an integer, and its listeners heard.
TEST_F(ConfigClearTest, TheParametersAreSentAndTheSessionFollowsOnSuccess)
{
    setConfig(R"({"AUTOGENVIPCODE":"Y","ISPAYINTEGRAL":true,"INTEGRALRATE":0.01,"MALLBANNERCOUNT":"3"})");
    auto* page = push(new ConfigSetPage);
    saveShot(nav->window->grab(), u"config-set"_s);
    EXPECT_TRUE(page->switchOf(u"AUTOGENVIPCODE"_s)->value());
    EXPECT_FALSE(page->switchOf(u"AUTOGENGOODSCODE"_s)->value());
    // The stored rate is yuan per point and the field shows its inverse: 1 / 0.01 = 100.00 on
    // opening, and 1 / 25 = 0.04 for the figure typed next.
    EXPECT_EQ(page->fieldOf(u"INTEGRALRATE"_s)->text(), u"100.00"_s);
    type(page->fieldOf(u"INTEGRALRATE"_s), u"25"_s);
    EXPECT_DOUBLE_EQ(page->config().INTEGRALRATE(), 0.04);
    EXPECT_DOUBLE_EQ(login().CompanyConfig().INTEGRALRATE(), 0.01) << "the session waits for the save";
    page->switchOf(u"ISSHOPVIP"_s)->click();

    // Applies to the next request only; the second save below falls back to the fixture's
    // successful reply.
    server.once(R::kConfigSetCode, LoopbackReply::fail(u"参数有误"_s));
    awaitTask(page->save());
    EXPECT_TRUE(told(u"参数有误"_s));
    EXPECT_FALSE(login().CompanyConfig().ISSHOPVIP()) << "a failed save leaves the session";
    EXPECT_TRUE(page->saveBar()->button(0)->isEnabled());

    // Attached after the failed save, so it counts only the notifications that come with the
    // successful one.
    QSignalSpy heard(&Session::instance(), &Session::changed);
    awaitTask(page->save());
    // The refused save reached the server too, hence two requests; the last of them is the one
    // that succeeded.
    ASSERT_EQ(sent(R::kConfigSetCode), 2);
    const LoopbackRequest r = server.requestsFor(R::kConfigSetCode).last();
    // None of these keys is in the seeded configuration. Testing for presence matters here,
    // because an empty value, as MALLCUSTOMERSERVICE has below, is still a parameter that was
    // sent.
    for (const QString& key : {u"paytypeid"_s, u"discounttypeid"_s, u"integraltypeid"_s, u"MALLNAME"_s,
                               u"MALLHOURSCONFIRM"_s, u"DELETEDAY"_s, u"MAXINTEGRALMONEY"_s})
        EXPECT_FALSE(r.hasParam(key)) << key.toStdString();
    EXPECT_EQ(r.param(u"MALLCUSTOMERSERVICE"_s), u""_s);
    EXPECT_EQ(r.param(u"ExpressMoney"_s), u"0"_s);
    EXPECT_EQ(r.param(u"NoExpressMoney"_s), u"0"_s);
    EXPECT_EQ(r.param(u"MallBannerCount"_s), u"3"_s);
    EXPECT_EQ(r.param(u"issaobeipay"_s), u"false"_s);
    EXPECT_EQ(r.param(u"autogenvipcode"_s), u"true"_s);
    EXPECT_EQ(r.param(u"ISSHOPVIP"_s), u"true"_s);
    EXPECT_EQ(r.param(u"IntegralRate"_s), u"0.04"_s);
    EXPECT_GE(heard.count(), 1);
    const CompanyConfigModel stored = login().CompanyConfig();
    // The seed held the string "3", so this shows that the save converted the type and did not
    // merely keep the value.
    EXPECT_TRUE(stored.raw(u"MALLBANNERCOUNT"_s).isInt());
    EXPECT_EQ(stored.MALLBANNERCOUNT(), 3);
    EXPECT_TRUE(stored.ISSHOPVIP());
    EXPECT_DOUBLE_EQ(stored.INTEGRALRATE(), 0.04);
    EXPECT_TRUE(told(u"保存成功"_s));
}

// The page edits a copy: closing it unsaved leaves the session's configuration as it was.
TEST_F(ConfigClearTest, LeavingWithoutSavingLeavesTheSessionAlone)
{
    setConfig(R"({"ISSHOPVIP":false,"INTEGRALRATE":0.01})");
    QSignalSpy heard(&Session::instance(), &Session::changed);
    auto* page = push(new ConfigSetPage);
    page->switchOf(u"ISSHOPVIP"_s)->click();
    type(page->fieldOf(u"INTEGRALRATE"_s), u"25"_s);
    // Proves the click changed the page's copy; otherwise the checks after the pop would pass
    // without any edit to discard.
    ASSERT_TRUE(page->config().ISSHOPVIP());
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_FALSE(login().CompanyConfig().ISSHOPVIP());
    EXPECT_DOUBLE_EQ(login().CompanyConfig().INTEGRALRATE(), 0.01);
    EXPECT_EQ(heard.count(), 0);
    EXPECT_EQ(sent(R::kConfigSetCode), 0);
}

// The three number fields show their figures in the theme's error colour at size 17, in both looks.
TEST_F(ConfigClearTest, TheNumberFieldsShowTheirFiguresInTheErrorColour)
{
    setConfig(R"({"ISPAYINTEGRAL":true,"DELETEDAY":30,"MAXINTEGRALMONEY":5})");
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        auto* page = push(new ConfigSetPage);
        for (const QString& key : {u"DELETEDAY"_s, u"INTEGRALRATE"_s, u"MAXINTEGRALMONEY"_s}) {
            AppTextField* field = page->fieldOf(key);
            ASSERT_NE(field, nullptr) << key.toStdString();
            // The theme is taken from the field itself, so the expected colour and font follow the
            // look in force for this pass.
            const AppTheme& theme = AppTheme::of(field);
            EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), theme.scheme.error) << key.toStdString();
            TextStyle expected = theme.textTheme.bodyLarge;
            expected.size = 17;
            EXPECT_EQ(field->lineEdit()->font(), UiText::font(theme, expected)) << key.toStdString();
            // Guards the check above: if size 17 were already the theme's own bodyLarge, a
            // matching font would prove nothing.
            EXPECT_NE(field->lineEdit()->font(), UiText::font(theme, theme.textTheme.bodyLarge));
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// Redemption on with an empty rate shows the check and sends nothing; off, any rate saves.
TEST_F(ConfigClearTest, RedemptionNeedsARateAboveZero)
{
    setConfig(R"({"ISPAYINTEGRAL":false})");
    auto* page = push(new ConfigSetPage);
    // Asks whether the field would show if the page did, so the answer does not depend on the
    // window being on screen.
    EXPECT_EQ(page->fieldOf(u"INTEGRALRATE"_s)->isVisibleTo(page), false);
    page->switchOf(u"ISPAYINTEGRAL"_s)->click();
    EXPECT_TRUE(page->fieldOf(u"INTEGRALRATE"_s)->isVisibleTo(page)) << "the redemption rows show at once";
    page->fieldOf(u"INTEGRALRATE"_s)->lineEdit()->clear();
    awaitTask(page->save());
    EXPECT_TRUE(told(u"开启积分抵现时,积分不能小等于零."_s));
    EXPECT_EQ(sent(R::kConfigSetCode), 0);
    // The rate is still empty here, so only the switch has changed. The count of 1 afterwards is
    // this save alone, as the refused one sent nothing.
    page->switchOf(u"ISPAYINTEGRAL"_s)->click();
    awaitTask(page->save());
    EXPECT_EQ(sent(R::kConfigSetCode), 1);
}

// With every optional switch off the business data still go; the business switch refuses to turn
// off; the confirm switch turns on only after "确定"; a blank code does nothing; the unconfirmed
// clear is told so.
TEST_F(ConfigClearTest, ClearingAlwaysTakesTheBusinessDataAfterAConfirmation)
{
    auto* page = push(new ClearDataPage);
    saveShot(nav->window->grab(), u"clear-data"_s);
    // The click only brings up a dialog; answer presses the named button and hands back the
    // dialog's text for comparison.
    page->switchOf(u"business"_s)->click();
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"此项必选，将清除充值消费等业务数据"_s);
    EXPECT_TRUE(page->switchOf(u"business"_s)->value());

    page->switchOf(u"confirm"_s)->click();
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您确认要清除以上数据?数据不可恢复."_s);
    EXPECT_FALSE(page->switchOf(u"confirm"_s)->value());
    EXPECT_FALSE(page->confirmed());

    // Code and confirmation are both missing at this point. Silence about the confirmation shows
    // that the blank code is tested first and ends the call.
    awaitTask(page->clear());
    EXPECT_FALSE(told(u"请先确认清除以上的数据"_s)) << "a blank code does nothing";
    // The spaces stay in the value that is sent: a code counts as blank or not, but it is not
    // trimmed for the request.
    page->codeField()->setText(u" 123456 "_s);
    awaitTask(page->clear());
    EXPECT_TRUE(told(u"请先确认清除以上的数据"_s));
    EXPECT_EQ(sent(R::kClearDataCode), 0);

    page->switchOf(u"confirm"_s)->click();
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您确认要清除以上数据?数据不可恢复."_s);
    EXPECT_TRUE(page->switchOf(u"confirm"_s)->value());
    awaitTask(page->clear());
    ASSERT_EQ(sent(R::kClearDataCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kClearDataCode).first();
    EXPECT_EQ(r.param(u"mobileno"_s), u"18800000001"_s);
    EXPECT_EQ(r.param(u"VerifyCode"_s), u" 123456 "_s);
    // Switches left off are sent as an explicit "false", not left out of the request.
    for (const QString& key : {u"IsVip"_s, u"IsPay"_s, u"IsOther"_s, u"IsGoods"_s})
        EXPECT_EQ(r.param(key), u"false"_s) << key.toStdString();
    EXPECT_EQ(r.param(u"IsBusi"_s), u"true"_s);
    EXPECT_TRUE(told(u"数据已清除"_s));
}

// A demo account is refused the code; otherwise the button keeps its label for a second, counts down
// from 59 and reads "重新发送" at the end; a failed request allows sending again at once, silently.
TEST_F(ConfigClearTest, TheCodeButtonCountsDownAndDemoAccountsGetNoCode)
{
    login().setIsTest(true);
    auto* demo = push(new ClearDataPage);
    // Started detached because the task waits on a dialog; awaiting it here would keep the next
    // line from ever answering.
    launchDetached([demo]() -> QCoro::Task<void> { co_await demo->getCode(); });
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"体验账套不允许清除数据."_s);
    EXPECT_EQ(sent(R::kClearDataSmsCode), 0);
    AppNavigator::pop(demo);
    NavHarness::settle();
    // The flag sits in the shared login, so it must be cleared or the next page would be refused
    // as well.
    login().setIsTest(false);

    auto* ticker = new HandTicker;
    auto* page = push(new ClearDataPage(ticker));
    EXPECT_EQ(page->codeButton()->text(), u"获取验证码"_s);
    server.once(R::kClearDataSmsCode, LoopbackReply::fail(u"发送太频繁"_s));
    awaitTask(page->getCode());
    EXPECT_TRUE(page->codeButton()->isEnabled());
    EXPECT_FALSE(told(u"发送太频繁"_s)) << "no message for a failed code";
    awaitTask(page->getCode());
    EXPECT_EQ(server.requestsFor(R::kClearDataSmsCode).last().param(u"MobileNo"_s), u"18800000001"_s);
    EXPECT_TRUE(ticker->active);
    EXPECT_EQ(page->codeButton()->text(), u"获取验证码"_s) << "the label waits for the first tick";
    EXPECT_FALSE(page->codeButton()->isEnabled());
    ticker->fire();
    EXPECT_EQ(page->codeButton()->text(), u"59后重发"_s);
    saveShot(nav->window->grab(), u"clear-data-counting"_s);
    // The first tick showed 59, so 58 more leave 59 - 58 = 1, and the tick after them, the 60th,
    // ends the countdown.
    for (int i = 0; i < 58; ++i)
        ticker->fire();
    EXPECT_EQ(page->codeButton()->text(), u"1后重发"_s);
    ticker->fire();
    EXPECT_EQ(page->codeButton()->text(), u"重新发送"_s);
    EXPECT_TRUE(page->codeButton()->isEnabled());
    EXPECT_FALSE(ticker->active);

    // The pointer turns null if the ticker is destroyed, so it can be examined after the pop. A
    // ticker that is gone and one that is merely stopped both pass.
    QPointer<HandTicker> alive = ticker;
    awaitTask(page->getCode());
    EXPECT_TRUE(ticker->active);
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_TRUE(alive.isNull() || !alive->active) << "the countdown dies with its page";
}

TEST_F(ConfigClearTest, TheCountingLabelsCarryTheirUnits)
{
    auto* ticker = new HandTicker;
    LanguageScope hant(S::Kind::ZhHant);
    auto* page = push(new ClearDataPage(ticker));
    awaitTask(page->getCode());
    ticker->fire();
    EXPECT_EQ(page->codeButton()->text(), u"59秒後重新傳送"_s);
    // Switches language in the middle of the countdown, while the first scope is still alive. The
    // next tick words the label in the new language and carries on from 59 to 58.
    LanguageScope en(S::Kind::En);
    ticker->fire();
    EXPECT_EQ(page->codeButton()->text(), u"Resend in 58s"_s);
}

// The pages in both looks and three languages, for the eye (only with TESSARO_SHOTS).
TEST_F(ConfigClearTest, PicturesOfThePages)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only";
    setConfig(R"({"ISPAYINTEGRAL":true,"INTEGRALRATE":0.01,"INTEGRALTYPENAME":"标准积分","DELETEDAY":30})");
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            // Style and language number together name each of the 2 x 3 = 6 combinations, so no
            // picture overwrites another.
            const QString tag = u"%1-%2"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s).arg(int(kind));
            // Opened inside both scopes, so the window and the pages pushed into it are built in
            // this look and language.
            openWindow(QSize(1300, 800));
            push(new ConfigSetPage);
            saveShot(nav->window->grab(), u"config-"_s + tag);
            auto* ticker = new HandTicker;
            auto* clear = push(new ClearDataPage(ticker));
            awaitTask(clear->getCode());
            // Five ticks bring the label from 59 down to 55, so the picture shows a countdown
            // under way.
            for (int i = 0; i < 5; ++i)
                ticker->fire();
            saveShot(nav->window->grab(), u"clear-"_s + tag);
        }
    }
    SUCCEED();
}
