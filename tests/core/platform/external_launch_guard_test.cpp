/*
 * Checks the prompt that stands between the program and a phone call, WeChat or a web link, then
 * the address filter, customer service and phone helpers that build on opening things outside.
 * Guard tests start a run that returns a task, let the event loop settle, press a dialog button by
 * its object name, then finish the task to read its answer. The counting action and the launcher's
 * list of opened addresses show what really went out. Stored preferences and setting overrides are
 * reached through static calls, so a test that overrides a setting also clears it.
 */
#include "core/app/deploy_settings.h"
#include "core/platform/device_services.h"
#include "core/platform/external_launch_guard.h"
#include "core/ui/theme/theme_manager.h"
#include "platform_fakes.h"

#include "language_scope.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

namespace {

// Counts how often the guarded action ran, which tells a run that was allowed from one that merely
// closed its dialog.
class ExternalLaunchTest : public PlatformTest
{
protected:
    ExternalLaunchGuard::Action countingAction()
    {
        // The co_return makes this lambda a coroutine, so calling it yields the task the guard
        // awaits. It captures the fixture by pointer and must not run after the test has ended.
        return [this]() -> QCoro::Task<void> {
            ++actions;
            co_return;
        };
    }
    // Looks only at the topmost route, so a prompt covered by another page would read as closed.
    bool dialogOpen() const { return nav.navigator->top()->name() == QStringLiteral("ExternalLaunchDialog"); }
    int actions = 0;
};

} // namespace

TEST_F(ExternalLaunchTest, ConfirmWithDontAskAgainIsRememberedPerKind)
{
    // A QCoro task starts running when it is called, so the prompt is already on its way before
    // finish() is reached. The task has to be kept, since its result is read only after the click.
    auto first = ExternalLaunchGuard::run(ExternalLaunchKind::phone, countingAction(), QStringLiteral("10086"));
    settle();
    ASSERT_TRUE(dialogOpen());
    find<QCheckBox>(QStringLiteral("external-launch-skip"))->setChecked(true);
    find(QStringLiteral("external-launch-confirm"))->click();
    EXPECT_TRUE(finish(first));
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(Prefs::getBool(QStringLiteral("ext_launch_skip_phone")));
    EXPECT_TRUE(ExternalLaunchGuard::isSkipped(ExternalLaunchKind::phone));
    // Each kind has a key of its own, so silencing phone calls must leave links asking.
    EXPECT_FALSE(ExternalLaunchGuard::isSkipped(ExternalLaunchKind::link));

    // Skipped now: runs at once without a dialog.
    auto second = ExternalLaunchGuard::run(ExternalLaunchKind::phone, countingAction(), QStringLiteral("10086"));
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(finish(second));
    // A skipped prompt still runs the action: the count goes from 1 to 2 with no click in between.
    EXPECT_EQ(actions, 2);

    // Another kind still asks.
    auto link = ExternalLaunchGuard::run(ExternalLaunchKind::link, countingAction());
    settle();
    EXPECT_TRUE(dialogOpen());
    find(QStringLiteral("external-launch-cancel"))->click();
    EXPECT_FALSE(finish(link));
    // Cancel answers false and leaves the action alone, so the count stays at 2.
    EXPECT_EQ(actions, 2);
}

// Leaving by Escape differs from an answer: the ticked box must not be stored, because nobody
// confirmed it.
TEST_F(ExternalLaunchTest, EscapeGivesNoAnswerAndStoresNothing)
{
    auto task = ExternalLaunchGuard::run(ExternalLaunchKind::wechat, countingAction());
    settle();
    ASSERT_TRUE(dialogOpen());
    find<QCheckBox>(QStringLiteral("external-launch-skip"))->setChecked(true);
    // The key is sent to the check box, so it must also work while a control inside the dialog has
    // the focus.
    QTest::keyClick(find<QCheckBox>(QStringLiteral("external-launch-skip")), Qt::Key_Escape);
    EXPECT_FALSE(finish(task));
    EXPECT_EQ(actions, 0);
    // Asks whether the key exists instead of reading its value, because a stored false would also
    // be wrong here.
    EXPECT_FALSE(Prefs::containsKey(QStringLiteral("ext_launch_skip_wechat")));
    EXPECT_FALSE(ExternalLaunchGuard::isDialogShowing());
}

TEST_F(ExternalLaunchTest, TapOutsideDoesNotCloseTheDialog)
{
    auto task = ExternalLaunchGuard::run(ExternalLaunchKind::link, countingAction());
    settle();
    // The point (5, 5) lies in the corner of the route's view, away from the dialog's own box.
    QTest::mouseClick(nav.navigator->top()->view(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(dialogOpen());
    // The run is still waiting after the outside click, so cancel is needed to let its task end.
    find(QStringLiteral("external-launch-cancel"))->click();
    EXPECT_FALSE(finish(task));
}

// A second request made while a prompt is open is refused with false. It is not queued and adds no
// route, and the first prompt must still work afterwards. The final count of 1 comes from the
// first action alone.
TEST_F(ExternalLaunchTest, OnlyOneDialogAtATime)
{
    auto first = ExternalLaunchGuard::run(ExternalLaunchKind::link, countingAction());
    settle();
    const int routes = int(nav.navigator->routes().size());
    auto second = ExternalLaunchGuard::run(ExternalLaunchKind::phone, countingAction(), QStringLiteral("1"));
    EXPECT_FALSE(finish(second));
    settle();
    EXPECT_EQ(nav.navigator->routes().size(), routes);
    find(QStringLiteral("external-launch-confirm"))->click();
    EXPECT_TRUE(finish(first));
    EXPECT_EQ(actions, 1);
}

// Two kinds are stored and phone is left unset, so clearing must also cope with a key that was
// never there. Keys are written as literals and checked through preferenceKey(), which ties the
// two spellings together.
TEST_F(ExternalLaunchTest, ClearAllAsksAgain)
{
    awaitTask(Prefs::setBool(QStringLiteral("ext_launch_skip_link"), true));
    awaitTask(Prefs::setBool(QStringLiteral("ext_launch_skip_wechat"), true));
    awaitTask(ExternalLaunchGuard::clearAll());
    for (auto kind : {ExternalLaunchKind::phone, ExternalLaunchKind::wechat, ExternalLaunchKind::link}) {
        EXPECT_FALSE(ExternalLaunchGuard::isSkipped(kind));
        EXPECT_FALSE(Prefs::containsKey(ExternalLaunchGuard::preferenceKey(kind)));
    }
}

TEST_F(ExternalLaunchTest, DialogTextsByKind)
{
    LanguageScope english(S::Kind::En);
    // The program's fonts, sized in pixels as the theme gives them.
    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
    struct Case
    {
        ExternalLaunchKind kind;
        QString message;
    } cases[] = {{ExternalLaunchKind::phone, QStringLiteral("About to call 400-100")},
                 {ExternalLaunchKind::wechat, QStringLiteral("About to open WeChat")},
                 {ExternalLaunchKind::link, QStringLiteral("About to open the link in your browser")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The same detail goes to each kind, but only the phone message shows it. The WeChat and
        // link texts must come out without the number.
        auto task = ExternalLaunchGuard::run(c.kind, countingAction(), QStringLiteral("400-100"));
        settle();
        EXPECT_EQ(find<QLabel>(QStringLiteral("external-launch-title"))->text(), QStringLiteral("Open another app"));
        EXPECT_EQ(find<QLabel>(QStringLiteral("external-launch-message"))->text(), c.message);
        // The title stands out from the message it heads.
        const QFontInfo title(find<QLabel>(QStringLiteral("external-launch-title"))->font());
        // QFontInfo reports the font really used, in pixels, whereas QFont::pixelSize() gives -1
        // for a font sized in points.
        EXPECT_GT(title.pixelSize(),
                  QFontInfo(find<QLabel>(QStringLiteral("external-launch-message"))->font()).pixelSize());
        EXPECT_GE(title.weight(), QFont::DemiBold);
        EXPECT_EQ(find<QCheckBox>(QStringLiteral("external-launch-skip"))->text(), QStringLiteral("Don't ask again"));
        EXPECT_FALSE(find<QCheckBox>(QStringLiteral("external-launch-skip"))->isChecked());
        // Cancelling ends the round without storing a choice, so the next kind can open its own
        // prompt.
        find(QStringLiteral("external-launch-cancel"))->click();
        EXPECT_FALSE(finish(task));
    }
}

TEST_F(ExternalLaunchTest, OnlyWebPhoneAndWeChatAddressesAreOpened)
{
    struct Case
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://kf.example.test/chat", true},
        {"http://example.test", true},
        {"tel:10086", true},
        {"weixin://dl/chat", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.test/x", false},
        {"smb://host/share", false},
        {"", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        launcher->opened.clear();
        EXPECT_EQ(ExternalLaunchGuard::launchWithoutPrompt(QString::fromLatin1(c.address)), c.opened);
        // The return value and the launcher must agree: a refused address never reaches the
        // launcher, and an accepted one reaches it once.
        EXPECT_EQ(launcher->opened.size(), c.opened ? 1 : 0);
    }
}

TEST_F(ExternalLaunchTest, CustomerServiceOpensTheConfiguredPageOrSaysItCannot)
{
    DialogRecorder dialogs;
    dialogs.install();
    // With links already set to skip, the launch goes through without a prompt that this test
    // would have to click.
    awaitTask(Prefs::setBool(QStringLiteral("ext_launch_skip_link"), true));
    DeploySettings::override(WeChat::kCustomerServiceUrlKey, QStringLiteral("https://kf.example.test/x"));
    awaitTask(WeChat::launchCustomerService());
    EXPECT_EQ(launcher->opened, QStringList{QStringLiteral("https://kf.example.test/x")});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Makes the launcher report failure, which has to surface as a message. The list then holds
    // exactly one entry, since the successful launch before it added none.
    launcher->result = false;
    awaitTask(WeChat::launchCustomerService());
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("当前环境无法显示网页内容")});
    DeploySettings::clearOverrides();
}

TEST_F(ExternalLaunchTest, CustomerServiceWithoutAUsableAddressSaysSoBeforeAskingAnything)
{
    DialogRecorder dialogs;
    dialogs.install();
    struct Case
    {
        const char* label;
        const char* address;
        bool usable;
    } cases[] = {
        {"missing", "", false},
        {"blank", "   ", false},
        {"not a web address", "file:///etc/passwd", false},
        {"web address", " https://kf.example.test/x ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.questions.clear();
        dialogs.messages.clear();
        launcher->opened.clear();
        DeploySettings::override(WeChat::kCustomerServiceUrlKey, QString::fromLatin1(c.address));
        // An unusable setting reads back as an empty address, and this is the same for missing,
        // blank and non-web values.
        EXPECT_EQ(WeChat::customerServiceUrl().isEmpty(), !c.usable);

        auto task = WeChat::showCustomerService();
        settle();
        if (!c.usable) {
            // Nothing is asked and nothing opened: one notice that says why.
            finish(task);
            EXPECT_TRUE(dialogs.questions.isEmpty());
            EXPECT_FALSE(dialogOpen());
            EXPECT_TRUE(launcher->opened.isEmpty());
            EXPECT_EQ(dialogs.messages, QStringList{WeChat::customerServiceMissingText()});
            // Launching directly, without the question first, makes the same check and adds a
            // second notice, hence the size of 2 below.
            awaitTask(WeChat::launchCustomerService());
            EXPECT_FALSE(dialogOpen());
            EXPECT_EQ(dialogs.messages.size(), 2);
            continue;
        }
        // A usable address passes two steps: the customer service question, which the recorder
        // answers, then the guard's own prompt, which the test confirms.
        EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("是否需要联系官方客服？")});
        ASSERT_TRUE(dialogOpen());
        find(QStringLiteral("external-launch-confirm"))->click();
        finish(task);
        // The setting had a space on each side, and the address opened has none, so it is trimmed
        // on the way.
        EXPECT_EQ(launcher->opened, QStringList{QStringLiteral("https://kf.example.test/x")});
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    DeploySettings::clearOverrides();
}

TEST_F(ExternalLaunchTest, PhoneNumberCanBeCopied)
{
    DialogRecorder dialogs;
    dialogs.install();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Answers are button positions: 0 is the cancel button and 1 is copy, in the order the
    // recorded alert lists them after title and text.
    dialogs.answers = {0};
    awaitTask(Phone::call(QStringLiteral("13800138000")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(dialogs.toasts.isEmpty());
    dialogs.answers = {1};
    awaitTask(Phone::call(QStringLiteral("13800138000")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("13800138000"));
    EXPECT_EQ(dialogs.toasts, QStringList{QStringLiteral("已复制")});
    ASSERT_EQ(dialogs.alerts.size(), 2);
    EXPECT_EQ(dialogs.alerts[0],
              (QStringList{QStringLiteral("电话号码"), QStringLiteral("13800138000"), QStringLiteral("取消"),
                           QStringLiteral("复制")}));
}

TEST_F(ExternalLaunchTest, SettingsAlertOpensSettingsOnlyWhenChosen)
{
    DialogRecorder dialogs;
    dialogs.install();
    // One answer for each call: dismissed without a choice, cancel, then settings. Only the third
    // may open the settings, so the count ends at 1.
    dialogs.answers = {std::nullopt, 0, 1};
    for (int i = 0; i < 3; ++i)
        awaitTask(PermissionGuide::showSettingsAlert(QStringLiteral("m"), QStringLiteral("t")));
    EXPECT_EQ(launcher->settingsOpened, 1);
    // Dropping the title and the text leaves just the button labels.
    EXPECT_EQ(dialogs.alerts[0].mid(2), (QStringList{QStringLiteral("取消"), QStringLiteral("设置")}));
}

// Needs no fixture, as these services give constant answers here: the same theme on repeated
// calls, an unknown keyboard even after the monitor is started, and permission granted at once.
TEST(SmallDeviceServices, FixedAnswersOfTheDesktop)
{
    EXPECT_EQ(NativeSplashTheme::launchThemeId(), QStringLiteral("blue"));
    EXPECT_EQ(NativeSplashTheme::launchThemeId(), QStringLiteral("blue"));
    PhysicalKeyboardMonitor::instance().ensureStarted();
    EXPECT_EQ(PhysicalKeyboardMonitor::instance().value(), PhysicalKeyboardConnection::unknown);
    EXPECT_TRUE(PermissionGuide::ensure(QStringLiteral("a"), QStringLiteral("b")));
}
