/*
 * Offers a downloaded update in a notice and installs it after the user agrees. start() builds the
 * updater, and its state changes, a timer, route pushes and resuming all lead to represent(),
 * which alone decides whether the notice is shown. A click goes to requestInstall(), which asks,
 * checks again that the same update is ready and the program is idle, and hands over to the
 * updater. Work after an await goes through a QPointer, since the adapter can be destroyed
 * meanwhile, and dispose() ends it all for good.
 */
#include "core/platform/windows_update_adapter.h"

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/engine/engine_binding.h"
#include "core/engine/method_channel.h"
#include "core/l10n/l10n.h"
#include "core/platform/device_info.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_observer.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

using namespace talvo;

namespace {

// Tells whether two manifests stand for the same update. It decides if a notice can be reused, and
// if the update about to be installed is still the one the user agreed to.
bool sameNotice(const WindowsUpdateManifest& a, const WindowsUpdateManifest& b)
{
    return a.version() == b.version() && a.buildNumber() == b.buildNumber() && a.installerUri() == b.installerUri()
        && a.sha256() == b.sha256() && a.sizeBytes() == b.sizeBytes() && a.publishedAt() == b.publishedAt();
}

bool hudBlocks()
{
    return Hud::waitingActive() || Hud::blocksInteractionNotifier()->value();
}

// Looks at the notice again after a route was pushed. The call waits for the frame to end, and the
// adapter may be gone by then, so the callback holds its own QPointer.
class RepresentOnPush : public NavigatorObserver
{
public:
    explicit RepresentOnPush(WindowsUpdateAdapter* adapter) : adapter_(adapter) {}
    void didPush(Route*, Route*) override
    {
        QPointer<WindowsUpdateAdapter> adapter = adapter_;
        FrameScheduler::instance().addPostFrameCallback([adapter] {
            if (adapter)
                adapter->represent();
        });
    }

private:
    QPointer<WindowsUpdateAdapter> adapter_;
};

QCoro::Task<void> destroyMainWindow()
{
    // With an engine bound, the window is closed through its channel; otherwise the window of the
    // root navigator is closed directly.
    if (EngineBinding::isBound()) {
        co_await MethodChannel(QStringLiteral("window_manager")).invoke(QStringLiteral("destroy"));
        co_return;
    }
    if (Navigator* root = AppNavigator::state())
        root->window()->close();
}

} // namespace

// ---------------------------------------------------------------------------------------------

const QStringList& WindowsUpdateSafety::busyViewClasses()
{
    // Compared with the exact class name of each widget, so a subclass or a renamed page needs its
    // own entry here to hold back an update.
    static const QStringList names = {"PosPage",       "PosVipPage",   "Pos2Page",         "VipGoodsSalePage",
                                      "GoodsSalePage", "FastSalePage", "ChoosePayTypeView"};
    return names;
}

bool WindowsUpdateSafety::canInstall()
{
    Navigator* root = AppNavigator::state();
    RouteStackObserver* stack = AppNavigator::stackObserver();
    // Without a stack observer the route count is 0, which inspect() refuses.
    return inspect(hudBlocks(), stack && stack->isPopupRouteTop(), root, stack ? int(stack->names().size()) : 0);
}

bool WindowsUpdateSafety::inspect(bool blocking, bool popupOnTop, QWidget* root, int routeCount)
{
    // Exactly one route means that nothing is open above the first page; 0 and 2 both refuse.
    if (!root || routeCount != 1 || popupOnTop || blocking)
        return false;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren() leaves out the root itself, so it is added to be checked like the others.
    all.prepend(root);
    for (QWidget* w : all) {
        // Pages kept alive in hidden tabs count too.
        if (busyViewClasses().contains(QString::fromLatin1(w->metaObject()->className())))
            return false;
        // A widget without this property gives an invalid value, which reads as false.
        if (w->property("hasPendingScanPay").toBool())
            return false;
        // A nested navigator with more than its first page open counts as work in progress. The
        // root is left out, as its routes were counted above.
        if (auto* nested = qobject_cast<Navigator*>(w); nested && nested != root && nested->routes().size() > 1)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

UpdateNotice::UpdateNotice(QWidget* host, const WindowsUpdateManifest& manifest, std::function<void()> onInstall)
    : QWidget(host), manifest_(manifest), host_(host)
{
    setObjectName(QStringLiteral("windows-update-ready-snack-bar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    action_ = new QPushButton(this);
    action_->setObjectName(QStringLiteral("windows-update-install-action"));
    action_->setFlat(true);
    row->addWidget(text_, 1);
    row->addWidget(action_);
    connect(action_, &QPushButton::clicked, this, [onInstall] { onInstall(); });
    connect(Hud::blocksInteractionNotifier(), &BoolNotifier::valueChanged, this, [this] { refresh(); });
    host->installEventFilter(this);
    refresh();
}

void UpdateNotice::refresh()
{
    // After close() the object lives on until the event loop deletes it, and a HUD signal can
    // still arrive in that time.
    if (closed_)
        return;
    // Texts and colours are set anew each time, so a change of language or theme shows at the next
    // refresh.
    text_->setText(WindowsUpdateAdapter::noticeText(manifest_));
    action_->setText(WindowsUpdateAdapter::installTitle());
    QPalette p = text_->palette();
    const auto& scheme = AppTheme::of(this).scheme;
    p.setColor(QPalette::WindowText, scheme.onInverseSurface);
    text_->setPalette(p);
    QPalette b = action_->palette();
    b.setColor(QPalette::ButtonText, scheme.inversePrimary);
    action_->setPalette(b);
    RouteStackObserver* stack = AppNavigator::stackObserver();
    // Under a dialog or while the HUD blocks, the notice takes no room and shows nothing.
    const bool hidden = hudBlocks() || (stack && stack->isPopupRouteTop());
    setVisible(!hidden);
    if (!hidden) {
        // Placed after the texts are set, since the height depends on how they wrap, and raised
        // above pages added to the host since.
        place();
        raise();
        // Tells assistive tools about the text at each visible refresh.
        QAccessibleEvent live(text_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&live);
    }
}

void UpdateNotice::place()
{
    if (!host_)
        return;
    // At most 560 wide with 16 free on both sides: a host of 1000 gives 560 at x = 424, one of 400
    // gives 368 at x = 16. A host narrower than 32 gives 0, not a negative width.
    const int width = std::min(560, std::max(0, host_->width() - 32));
    // The wrapped text needs more height when narrow; a layout without such a height answers -1,
    // and the size hint is used.
    const int height = layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry(host_->width() - 16 - width, 16, width, height);
}

void UpdateNotice::close()
{
    if (closed_)
        return;
    // Set first, so closed() is emitted once even if a listener calls close() again. Deletion is
    // deferred because the call can come from the click of the notice's own button.
    closed_ = true;
    hide();
    emit closed();
    deleteLater();
}

bool UpdateNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize && isVisible())
        place();
    // The event is only observed; the host still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void UpdateNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    // The rounded panel is painted here, in the inverse colour that the text colours of refresh()
    // are made for.
    p.fillPath(path, AppTheme::of(this).scheme.inverseSurface);
}

// ---------------------------------------------------------------------------------------------

WindowsUpdateAdapter::WindowsUpdateAdapter(WindowsUpdateAdapterServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // Each callable left empty gets the real one, so the rest of the class calls them without
    // checking. Given ones stay, which lets a test replace single parts.
    auto& s = services_;
    if (!s.enabled)
        s.enabled = [] { return true; };
    if (!s.version)
        s.version = [] { return DeviceInfo::appVersion(); };
    if (!s.buildNumber)
        s.buildNumber = [] { return DeviceInfo::buildNumber(); };
    if (!s.installationFolder)
        s.installationFolder = [] { return QCoreApplication::applicationDirPath(); };
    if (!s.isUpdateTarget)
        s.isUpdateTarget = [](const QString& folder) { return WindowsUpdateConfig::isUpdateTarget(folder); };
    if (!s.updaterFactory)
        s.updaterFactory = [](WindowsUpdateConfig config, WindowsUpdater::InstallerLaunched launched) {
            return std::make_unique<WindowsUpdater>(std::move(config), std::move(launched));
        };
    if (!s.canInstall)
        s.canInstall = [] { return WindowsUpdateSafety::canInstall(); };
    if (!s.confirm)
        s.confirm = [](const WindowsUpdateManifest& m) {
            return Dialogs::ask(confirmText(m), installTitle(), false, true);
        };
    if (!s.showMessage)
        s.showMessage = [](const QString& text) {
            // Without a root navigator the message is dropped.
            if (AppNavigator::state())
                Hud::message(text);
        };
    if (!s.closeWindow)
        s.closeWindow = destroyMainWindow;
    if (!s.noticeHost)
        s.noticeHost = []() -> QWidget* { return AppNavigator::state(); };
}

WindowsUpdateAdapter::~WindowsUpdateAdapter()
{
    dispose();
}

std::optional<qint64> WindowsUpdateAdapter::parseBuildNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]*$"));
    // Zero, a sign or a leading zero gives none. Ten digits at most keep the conversion from
    // overflowing, and the next check narrows to 32 bits: "2147483647" passes, "2147483648" gives
    // none.
    if (!digits.match(text).hasMatch() || text.size() > 10)
        return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

bool WindowsUpdateAdapter::isEnabled() const
{
    // A check that throws counts as switched off.
    try {
        return services_.enabled();
    } catch (...) {
        return false;
    }
}

bool WindowsUpdateAdapter::isReady() const
{
    return updater_ && updater_->state().isReady();
}

NavigatorObserver* WindowsUpdateAdapter::routeObserver()
{
    // Made at the first request and owned by the adapter, so each call gives the same pointer,
    // which dies with the adapter.
    if (!routeObserver_)
        routeObserver_ = std::make_unique<RepresentOnPush>(this);
    return routeObserver_.get();
}

QCoro::Task<void> WindowsUpdateAdapter::start()
{
    if (started_ || disposed_ || !isEnabled())
        co_return;
    // Set before the build number and folder are checked, so a start that stops there is not
    // repeated. A start refused by isEnabled() leaves the flag unset and can be tried again.
    started_ = true;
    const std::optional<qint64> build = parseBuildNumber(services_.buildNumber());
    if (!build)
        co_return;
    QPointer<WindowsUpdateAdapter> self = this;
    try {
        const QString folder = services_.installationFolder();
        // Only a folder an installer may replace is updated; elsewhere updates stay off.
        if (!services_.isUpdateTarget(folder))
            co_return;
        WindowsUpdateEndpoints endpoints = WindowsUpdateEndpoints::fromSettings(DeploySettings::value);
        WindowsUpdateConfig config(*build, folder, services_.version(), endpoints);
        // Passed to the updater to close the window once the installer runs. It does nothing if
        // the adapter is gone or disposed by then.
        WindowsUpdater::InstallerLaunched launched = [self]() -> QCoro::Task<void> {
            if (self && !self->disposed_)
                co_await self->services_.closeWindow();
        };
        updater_ = services_.updaterFactory(std::move(config), std::move(launched));
        // Connected before the updater starts, so no state is missed. Leaving the ready state
        // takes the notice away.
        connect(updater_.get(), &WindowsUpdater::stateChanged, this, [this](const WindowsUpdateState& state) {
            if (disposed_)
                return;
            if (state.isReady())
                represent();
            else
                closeNotice();
        });
        // Some reasons against a notice, such as a sale page being left, send no signal to this
        // class, so the question is asked again at intervals.
        representTimer_ = new QTimer(this);
        representTimer_->setInterval(services_.representIntervalMs);
        connect(representTimer_, &QTimer::timeout, this, &WindowsUpdateAdapter::represent);
        representTimer_->start();
        WindowsUpdater* updater = updater_.get();
        co_await updater->start();
    } catch (...) {
        // Updates stay off for this run.
        co_return;
    }
    // The adapter may have been destroyed during the await, so only the QPointer may be used here.
    if (self)
        self->represent();
}

QCoro::Task<void> WindowsUpdateAdapter::onResume()
{
    // There is no updater when start() has not run or stopped early.
    if (disposed_ || !updater_)
        co_return;
    QPointer<WindowsUpdateAdapter> self = this;
    WindowsUpdater* updater = updater_.get();
    co_await updater->onResume();
    if (self)
        self->represent();
}

void WindowsUpdateAdapter::dispose()
{
    if (disposed_)
        return;
    // Comes first, so whatever the cleanup sets off finds the adapter disposed and returns.
    disposed_ = true;
    if (representTimer_)
        representTimer_->stop();
    closeNotice();
    if (updater_) {
        // Cut before the updater is disposed, so a last state change does not reach this object.
        disconnect(updater_.get(), nullptr, this, nullptr);
        updater_->dispose();
    }
}

void WindowsUpdateAdapter::closeNotice()
{
    // Held in a local, because close() emits closed() and its handler clears notice_ during the
    // call.
    if (UpdateNotice* notice = notice_)
        notice->close();
    notice_ = nullptr;
}

void WindowsUpdateAdapter::represent()
{
    // Can be called at any time and as often as wanted. While an install is being asked for or
    // running, no notice may come up beside it.
    if (disposed_ || installing_ || !isReady())
        return;
    if (!services_.canInstall()) {
        // Not final: the timer or the next push brings the notice back once installing is possible
        // again.
        closeNotice();
        return;
    }
    const WindowsUpdateManifest& ready = *updater_->state().manifest;
    // The same update keeps its notice and only refreshes it, so the timer does not build a new
    // one each time.
    if (notice_ && sameNotice(notice_->manifest(), ready)) {
        notice_->refresh();
        return;
    }
    closeNotice();
    QWidget* host = services_.noticeHost();
    if (!host)
        return; // the next re-presentation tries again
    const QPointer<WindowsUpdateAdapter> self = this;
    // The handler holds a QPointer and starts the install as a detached task, since a click cannot
    // await it. requestInstall() closes this very notice, which works because its deletion is
    // deferred.
    auto* notice = new UpdateNotice(host, ready, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->requestInstall();
        });
    });
    notice_ = notice;
    connect(notice, &UpdateNotice::closed, this, [this, notice] {
        // A closed() from an earlier notice must not clear the pointer to a newer one.
        if (notice_ == notice)
            notice_ = nullptr;
    });
}

QCoro::Task<bool> WindowsUpdateAdapter::requestInstall()
{
    if (disposed_ || installing_ || !isReady())
        co_return false;
    // Asked again at the click, because a sale can have begun since the notice was last refreshed.
    if (!services_.canInstall()) {
        closeNotice();
        services_.showMessage(unsafeText());
        represent();
        co_return false;
    }
    QPointer<WindowsUpdateAdapter> self = this;
    // Must be set before the question opens: represent() returns early on it, so the timer cannot
    // put the notice back, and a second request is refused.
    installing_ = true;
    closeNotice();
    // A copy, as the updater's state can change while the user is reading the question.
    const WindowsUpdateManifest confirmed = *updater_->state().manifest;
    // Called through a local copy, which outlives the adapter if that is destroyed during the
    // await.
    auto confirm = services_.confirm;
    const bool accepted = co_await confirm(confirmed);
    if (!self)
        co_return false;
    // Ends each way out after the question while the adapter still exists. Without it installing_
    // would stay set and block later notices and requests.
    const auto finish = [self](bool result) {
        if (self) {
            self->installing_ = false;
            self->represent();
        }
        return result;
    };
    if (!accepted || disposed_)
        co_return finish(false);
    // The agreement was for one update. If another has taken its place, or none is ready now,
    // nothing is installed and represent() offers what there is.
    if (!isReady() || !sameNotice(*updater_->state().manifest, confirmed))
        co_return finish(false);

    // These record why stillWanted said no, for the message below. They are shared, so the
    // callback stays valid however long the updater keeps it.
    auto safetyFailed = std::make_shared<bool>(false);
    auto manifestChanged = std::make_shared<bool>(false);
    // Repeats the checks at the moment the updater asks, as time passes between the user's answer
    // and the launch.
    WindowsUpdater::Confirmation stillWanted = [self, confirmed, safetyFailed, manifestChanged]() -> QCoro::Task<bool> {
        if (!self || self->disposed_)
            co_return false;
        const auto& state = self->updater_->state();
        if (!state.manifest || !sameNotice(*state.manifest, confirmed)) {
            *manifestChanged = true;
            co_return false;
        }
        if (!self->services_.canInstall()) {
            *safetyFailed = true;
            co_return false;
        }
        co_return true;
    };
    bool started = false;
    try {
        WindowsUpdater* updater = updater_.get();
        started = co_await updater->installReady(stillWanted);
        if (!self)
            co_return started;
        // The message follows the reason: a busy program gets the advice to finish first, a
        // changed manifest gets none because the new notice speaks for itself, and the rest is
        // reported as a failure.
        if (!started && !disposed_) {
            if (*safetyFailed)
                services_.showMessage(unsafeText());
            else if (!*manifestChanged)
                services_.showMessage(failureText());
        }
    } catch (...) {
        // With the adapter gone its members may not be touched, not even to clear installing_.
        if (!self)
            co_return false;
        if (!disposed_)
            services_.showMessage(failureText());
        started = false;
    }
    co_return finish(started);
}

QString WindowsUpdateAdapter::noticeText(const WindowsUpdateManifest& m)
{
    // Version 2.1.0 with build 57 reads "Version 2.1.0 (build 57) is downloaded and ready to
    // install."
    const QString v = m.version(), b = QString::number(m.buildNumber());
    return L10n::text(
        QStringLiteral("新版本 ") + v + QStringLiteral("（构建 ") + b + QStringLiteral("）已下载，可以安装。"),
        QStringLiteral("新版本 ") + v + QStringLiteral("（組建 ") + b + QStringLiteral("）已下載，可以安裝。"),
        QStringLiteral("Version ") + v + QStringLiteral(" (build ") + b
            + QStringLiteral(") is downloaded and ready to install."));
}

QString WindowsUpdateAdapter::confirmText(const WindowsUpdateManifest& m)
{
    const QString v = m.version(), b = QString::number(m.buildNumber());
    // Says that the program will close, because an installer launch leads to closeWindow().
    return L10n::text(
        QStringLiteral("新版本 ") + v + QStringLiteral("（构建 ") + b
            + QStringLiteral("）已下载。请先保存工作并完成收银。确认后将退出当前应用并启动官网安装程序。是否继续？"),
        QStringLiteral("新版本 ") + v + QStringLiteral("（組建 ") + b
            + QStringLiteral(
                "）已下載。請先儲存工作並完成收銀。確認後將結束目前應用程式並啟動官網安裝程式。是否繼續？"),
        QStringLiteral("Version ") + v + QStringLiteral(" (build ") + b
            + QStringLiteral(") is downloaded. Save your work and finish checkout first. Continuing will close the "
                             "current app and launch the official website installer. Continue?"));
}

QString WindowsUpdateAdapter::unsafeText()
{
    // Used both when the click is refused and when the check during the install fails.
    return L10n::text(
        QStringLiteral("请先完成收银、保存工作并返回首页，再安装更新。"),
        QStringLiteral("請先完成收銀、儲存工作並返回首頁，再安裝更新。"),
        QStringLiteral("Finish checkout, save your work, and return to the home page before installing the update."));
}

QString WindowsUpdateAdapter::failureText()
{
    return L10n::text(
        QStringLiteral("更新安装未能完成。当前应用会继续运行，请稍后重试。"),
        QStringLiteral("更新安裝未能完成。目前應用程式會繼續執行，請稍後重試。"),
        QStringLiteral(
            "The update could not be installed. The current app will keep running. Please try again later."));
}

QString WindowsUpdateAdapter::installTitle()
{
    // Shared by the notice's button and the question, so both name the action alike.
    return L10n::text(QStringLiteral("安装更新"), QStringLiteral("安裝更新"), QStringLiteral("Install update"));
}
