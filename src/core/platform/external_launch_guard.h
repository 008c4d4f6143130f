#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class ExternalLaunchKind { phone, wechat, link };

// What the confirmation dialog answered.
struct ExternalLaunchAnswer
{
    bool confirmed = false;
    bool dontAskAgain = false;
};

// Asks before another program is opened (browser, WeChat, a phone call), one dialog at a time,
// and remembers a "don't ask again" per kind in the preferences.
class ExternalLaunchGuard
{
public:
    using Action = std::function<QCoro::Task<void>()>;

    static QString preferenceKey(ExternalLaunchKind kind);
    // True when the action was run.
    static QCoro::Task<bool> run(ExternalLaunchKind kind, Action action, QString target = {});
    static bool isSkipped(ExternalLaunchKind kind);
    static QCoro::Task<void> clearAll();
    // Opens the address without asking; only http(s), tel: and weixin: addresses are opened.
    static bool launchWithoutPrompt(const QString& address);
    static bool isLaunchable(const QString& address);

    static bool isDialogShowing();
    // The confirmation dialog; none when it was closed by Escape or there was no navigator.
    static QCoro::Task<std::optional<ExternalLaunchAnswer>> ask(ExternalLaunchKind kind, QString target);
    static QString messageFor(ExternalLaunchKind kind, const QString& target);
};
