/*
 * Puts a confirmation step in front of actions that leave the program. run() first looks up the
 * stored "don't ask again" flag for the kind. If it is not set, run() shows the dialog through
 * ask(), saves the user's choice and only then awaits the action. One flag shared by all kinds
 * keeps run() to a single dialog at a time. launchWithoutPrompt() is a separate path: it looks at
 * neither the flag nor the preferences, only at the form of the address. Errors from the
 * preferences are logged and do not stop a launch.
 */
#include "core/platform/external_launch_guard.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/modal_dialog.h"
#include "core/platform/platform_channels.h"
#include "core/storage/prefs.h"
#include "core/ui/text/ui_text.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Set only by run() around its ask() call, so calling ask() directly does not mark a dialog as
// showing. It is a plain bool without locking, so run() belongs on the GUI thread, like the
// widgets it creates.
bool dialogShowing = false;

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Closes with a two-item list, confirmed first and "don't ask again" second; ask() reads the items
// by position, so the order must match there.
class ExternalLaunchDialog : public AppPage
{
public:
    ExternalLaunchDialog(ExternalLaunchKind kind, const QString& target)
    {
        setObjectName(QStringLiteral("ExternalLaunchDialog"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 16);
        outer->setSpacing(16);
        auto* title = new QLabel(L10n::text(QStringLiteral("打开外部程序"), QStringLiteral("開啟外部程式"),
                                            QStringLiteral("Open another app")));
        title->setObjectName(QStringLiteral("external-launch-title"));
        // The theme's title style: the widget fonts are pixel sized, so scaling a point size did nothing.
        title->setFont(UiText::font(this, AppTheme::of(this).textTheme.titleLarge));
        outer->addWidget(title);

        auto* body = new QWidget;
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        auto* message = new QLabel(ExternalLaunchGuard::messageFor(kind, target));
        message->setObjectName(QStringLiteral("external-launch-message"));
        message->setWordWrap(true);
        bodyLayout->addWidget(message);
        skip_ = new QCheckBox(L10n::text(QStringLiteral("下次不再询问"), QStringLiteral("下次不再詢問"),
                                         QStringLiteral("Don't ask again")));
        skip_->setObjectName(QStringLiteral("external-launch-skip"));
        bodyLayout->addWidget(skip_);
        // Only the scroll area gets a stretch factor, so a long message scrolls while the title
        // and the buttons stay in view.
        auto* scroll = new QScrollArea;
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll, 1);

        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* cancel =
            new QPushButton(L10n::text(QStringLiteral("取消"), QStringLiteral("取消"), QStringLiteral("Cancel")));
        cancel->setObjectName(QStringLiteral("external-launch-cancel"));
        auto* confirm =
            new QPushButton(L10n::text(QStringLiteral("确定"), QStringLiteral("確定"), QStringLiteral("Confirm")));
        confirm->setObjectName(QStringLiteral("external-launch-confirm"));
        confirm->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(confirm);
        outer->addLayout(row);
        // Cancel reports false for both items even when the box is ticked, so a refusal is never
        // remembered.
        connect(cancel, &QPushButton::clicked, this, [this] { AppNavigator::pop(this, QVariantList{false, false}); });
        connect(confirm, &QPushButton::clicked, this, [this] {
            AppNavigator::pop(this, QVariantList{true, skip_->isChecked()});
        });
        // ModalDialog::push() focuses the page; the proxy passes that focus on to the confirm
        // button.
        setFocusProxy(confirm);
    }
    QString routeName() const override { return QStringLiteral("ExternalLaunchDialog"); }
    QSize sizeHint() const override { return QSize(480, QWidget::sizeHint().height()); }

private:
    QCheckBox* skip_ = nullptr;
};

} // namespace

// These strings are the stored keys: changing one forgets the choices users already saved under
// it.
QString ExternalLaunchGuard::preferenceKey(ExternalLaunchKind kind)
{
    switch (kind) {
    case ExternalLaunchKind::phone:
        return QStringLiteral("ext_launch_skip_phone");
    case ExternalLaunchKind::wechat:
        return QStringLiteral("ext_launch_skip_wechat");
    case ExternalLaunchKind::link:
        break;
    }
    return QStringLiteral("ext_launch_skip_link");
}

// Only the phone message shows the target; the other kinds ignore it.
QString ExternalLaunchGuard::messageFor(ExternalLaunchKind kind, const QString& target)
{
    switch (kind) {
    case ExternalLaunchKind::phone:
        return L10n::text(QStringLiteral("即将拨打 "), QStringLiteral("即將撥打 "), QStringLiteral("About to call "))
            + target;
    case ExternalLaunchKind::wechat:
        return L10n::text(QStringLiteral("即将打开微信"), QStringLiteral("即將開啟微信"),
                          QStringLiteral("About to open WeChat"));
    case ExternalLaunchKind::link:
        break;
    }
    return L10n::text(QStringLiteral("即将用浏览器打开链接"), QStringLiteral("即將用瀏覽器開啟連結"),
                      QStringLiteral("About to open the link in your browser"));
}

// A failed read counts as "not skipped", so the user is asked rather than the action run unasked.
bool ExternalLaunchGuard::isSkipped(ExternalLaunchKind kind)
{
    try {
        return Prefs::getBool(preferenceKey(kind));
    } catch (const std::exception& e) {
        qDebug().noquote() << "ExternalLaunchGuard.isSkipped error: " + errorText(e);
        return false;
    }
}

QCoro::Task<void> ExternalLaunchGuard::clearAll()
{
    // Each key has its own try block, so one failed removal does not keep the others from being
    // cleared.
    for (auto kind : {ExternalLaunchKind::phone, ExternalLaunchKind::wechat, ExternalLaunchKind::link}) {
        try {
            co_await Prefs::remove(preferenceKey(kind));
        } catch (const std::exception& e) {
            qDebug().noquote() << "ExternalLaunchGuard.clearAll error: " + errorText(e);
        }
    }
}

bool ExternalLaunchGuard::isDialogShowing()
{
    return dialogShowing;
}

QCoro::Task<std::optional<ExternalLaunchAnswer>> ExternalLaunchGuard::ask(ExternalLaunchKind kind, QString target)
{
    if (!AppNavigator::state())
        co_return std::nullopt;
    // A tap outside does not close the dialog. Escape does, with an invalid value, which becomes
    // nullopt below.
    const PageResultValue r = co_await ModalDialog::push(new ExternalLaunchDialog(kind, target), false);
    if (!r.isValid())
        co_return std::nullopt;
    // value() gives an invalid variant for a missing item and toBool() turns that into false, so a
    // short list reads as not confirmed.
    const QVariantList values = r.toList();
    co_return ExternalLaunchAnswer{values.value(0).toBool(), values.value(1).toBool()};
}

QCoro::Task<bool> ExternalLaunchGuard::run(ExternalLaunchKind kind, Action action, QString target)
{
    if (isSkipped(kind)) {
        co_await action();
        co_return true;
    }
    // A second request is dropped, not queued: a link asked for while the phone dialog is open
    // returns false and its action never runs. A kind already set to skip has returned above and
    // is not held up.
    if (dialogShowing)
        co_return false;
    // Must be set before the first suspension, or another run() started meanwhile would open a
    // second dialog.
    dialogShowing = true;
    std::optional<ExternalLaunchAnswer> answer;
    try {
        answer = co_await ask(kind, target);
    } catch (...) {
        dialogShowing = false;
        throw;
    }
    dialogShowing = false;
    if (!answer || !answer->confirmed)
        co_return false;
    // If saving fails the launch still goes ahead; the user is simply asked again next time.
    if (answer->dontAskAgain) {
        try {
            co_await Prefs::setBool(preferenceKey(kind), true);
        } catch (const std::exception& e) {
            qDebug().noquote() << "ExternalLaunchGuard persist error: " + errorText(e);
        }
    }
    co_await action();
    co_return true;
}

bool ExternalLaunchGuard::isLaunchable(const QString& address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address needs a host, so "http:page" is refused although it has a scheme. "tel:123"
    // has no host by nature, so the last line checks the scheme alone.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("tel") || scheme == QLatin1String("weixin");
}

bool ExternalLaunchGuard::launchWithoutPrompt(const QString& address)
{
    if (!isLaunchable(address)) {
        qDebug().noquote() << "ExternalLaunchGuard refused address: " + address;
        return false;
    }
    // Trimmed again because isLaunchable() trims only its own copy.
    return PlatformChannels::urlLauncher().open(address.trimmed());
}
