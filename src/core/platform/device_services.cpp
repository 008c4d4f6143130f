/*
 * Small device services for the desktop: a phone number to copy, the customer-service page, the
 * settings prompt, the scan sound, the keyboard monitor and the launch theme. The dialog-driven
 * ones are coroutines that show a DeviceDialogs prompt, wait for the answer and act on the
 * confirming one. The customer-service path checks the configured address before it asks anything
 * and opens it through ExternalLaunchGuard. Failures to open a page or the settings are caught
 * here and do not reach the caller.
 */
#include "core/platform/device_services.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/platform/external_launch_guard.h"
#include "core/platform/modal_dialog.h"
#include "core/platform/platform_channels.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace {

QString dialogCancelText()
{
    return L10n::text(QStringLiteral("取消"), QStringLiteral("取消"), QStringLiteral("Cancel"));
}

} // namespace

QCoro::Task<void> Phone::call(QString number)
{
    const QString title =
        L10n::text(QStringLiteral("电话号码"), QStringLiteral("電話號碼"), QStringLiteral("Phone number"));
    const QString copy = L10n::text(QStringLiteral("复制"), QStringLiteral("複製"), QStringLiteral("Copy"));
    const QString copied = L10n::text(QStringLiteral("已复制"), QStringLiteral("已複製"), QStringLiteral("Copied"));
    const std::optional<int> chosen =
        co_await DeviceDialogs::alertButtons(title, number, QStringList() << dialogCancelText() << copy);
    // Buttons count from 0 in list order, so 1 is "Copy". An empty optional also differs from 1,
    // so a dialog closed without a choice counts as cancel.
    if (chosen != 1)
        co_return;
    QGuiApplication::clipboard()->setText(number);
    DeviceDialogs::toast(copied);
}

// An address that is set but not launchable comes back empty too, so callers need to test for
// emptiness alone.
QString WeChat::customerServiceUrl()
{
    const QString address = DeploySettings::value(kCustomerServiceUrlKey).trimmed();
    return ExternalLaunchGuard::isLaunchable(address) ? address : QString();
}

QString WeChat::customerServiceMissingText()
{
    return L10n::text(QStringLiteral("未设置客服地址，暂时无法联系客服"),
                      QStringLiteral("未設定客服網址，暫時無法聯絡客服"),
                      QStringLiteral("No customer-service address is set up, so customer service can't be reached"));
}

namespace {

// Says once, before any question, that there is nothing to open; the console names the setting.
bool reportMissingCustomerService()
{
    if (!WeChat::customerServiceUrl().isEmpty())
        return false;
    const QString key = WeChat::kCustomerServiceUrlKey;
    const QString configured = DeploySettings::value(key).trimmed();
    // The log tells the two cases apart: nothing configured, where it also names the environment
    // variable, or a value that was refused, which it prints.
    qDebug().noquote()
        << (configured.isEmpty()
                ? QStringLiteral("WeChat open kf url error: the deployment setting \"%1\" (or %2) is not set")
                      .arg(key, DeploySettings::environmentName(key))
                : QStringLiteral("WeChat open kf url error: \"%1\" is not a web address: %2").arg(key, configured));
    DeviceDialogs::message(WeChat::customerServiceMissingText());
    return true;
}

} // namespace

// The address check comes before the question, so nobody confirms a contact that cannot be opened.
QCoro::Task<void> WeChat::showCustomerService()
{
    if (reportMissingCustomerService())
        co_return;
    const bool confirmed = co_await DeviceDialogs::ask(
        L10n::text(QStringLiteral("是否需要联系官方客服？"), QStringLiteral("是否需要聯絡官方客服？"),
                   QStringLiteral("Would you like to contact official support?")));
    if (confirmed)
        co_await launchCustomerService();
}

QCoro::Task<void> WeChat::launchCustomerService()
{
    // Checked again because this method can also be called directly, without showCustomerService
    // before it.
    if (reportMissingCustomerService())
        co_return;
    const ExternalLaunchGuard::Action open = []() -> QCoro::Task<void> {
        const QString unavailable =
            L10n::text(QStringLiteral("当前环境无法显示网页内容"), QStringLiteral("目前環境無法顯示網頁內容"),
                       QStringLiteral("Web content is unavailable here"));
        // Stays false both when the launch reports failure and when it throws, so either way the
        // user gets the same message.
        bool opened = false;
        try {
            opened = ExternalLaunchGuard::launchWithoutPrompt(customerServiceUrl());
        } catch (const std::exception& e) {
            qDebug().noquote() << "WeChat open kf url error: " + QString::fromUtf8(e.what());
        }
        if (!opened)
            DeviceDialogs::message(unavailable);
        co_return;
    };
    co_await ExternalLaunchGuard::run(ExternalLaunchKind::link, open);
}

QCoro::Task<void> PermissionGuide::showSettingsAlert(QString message, QString title)
{
    const QString settings = L10n::text(QStringLiteral("设置"), QStringLiteral("設定"), QStringLiteral("Settings"));
    const std::optional<int> chosen =
        co_await DeviceDialogs::alertButtons(title, message, QStringList() << dialogCancelText() << settings);
    // Index 1 is the settings button; cancel and a dialog closed without a choice both end here.
    if (chosen != 1)
        co_return;
    try {
        if (!PlatformChannels::urlLauncher().openAppSettings())
            qDebug().noquote() << "openAppSettings error: not opened";
    } catch (const std::exception& e) {
        qDebug().noquote() << "openAppSettings error: " + QString::fromUtf8(e.what());
    }
}

// Nothing is awaited, and QCoro tasks start at once, so the sound is triggered during the call
// even if the caller drops the task.
QCoro::Task<void> SoundPlayer::beep()
{
    PlatformChannels::alertSound().play();
    co_return;
}

// Created on first use and never deleted, so the reference stays valid even while static objects
// are being destroyed at exit.
PhysicalKeyboardMonitor& PhysicalKeyboardMonitor::instance()
{
    static auto* monitor = new PhysicalKeyboardMonitor;
    return *monitor;
}

QString NativeSplashTheme::launchThemeId()
{
    static const QString id = QStringLiteral("blue");
    return id;
}
