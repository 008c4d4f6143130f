#pragma once

#include "packages/talvo_updater/src/windows_updater.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class NavigatorObserver;
class QLabel;
class QPushButton;
class QTimer;

// Whether installing now would interrupt the user's work.
class WindowsUpdateSafety
{
public:
    // The views of a sale, checkout or payment: while any is alive, installing waits.
    static const QStringList& busyViewClasses();
    static bool canInstall();
    // root: the root navigator; routeCount: its route names; popupOnTop and blocking as the HUD says.
    static bool inspect(bool blocking, bool popupOnTop, QWidget* root, int routeCount);
};

// The small persistent notice in the top-right corner of the root view.
class UpdateNotice : public QWidget
{
    Q_OBJECT
public:
    UpdateNotice(QWidget* host, const talvo::WindowsUpdateManifest& manifest, std::function<void()> onInstall);
    const talvo::WindowsUpdateManifest& manifest() const { return manifest_; }
    void refresh();
    // Closes once; later calls do nothing.
    void close();
    bool isClosed() const { return closed_; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    talvo::WindowsUpdateManifest manifest_;
    QPointer<QWidget> host_;
    QLabel* text_;
    QPushButton* action_;
    bool closed_ = false;
};

// Everything the adapter reaches outside itself; each empty member gets the standard one.
struct WindowsUpdateAdapterServices
{
    std::function<bool()> enabled;
    std::function<QString()> version;
    std::function<QString()> buildNumber;
    std::function<QString()> installationFolder;
    // Whether an installer may replace that folder (only a Windows program folder).
    std::function<bool(const QString&)> isUpdateTarget;
    std::function<std::unique_ptr<talvo::WindowsUpdater>(talvo::WindowsUpdateConfig,
                                                         talvo::WindowsUpdater::InstallerLaunched)>
        updaterFactory;
    std::function<bool()> canInstall;
    std::function<QCoro::Task<bool>(const talvo::WindowsUpdateManifest&)> confirm;
    std::function<void(const QString&)> showMessage;
    std::function<QCoro::Task<void>()> closeWindow;
    // Where the notice goes; the root navigator by default.
    std::function<QWidget*()> noticeHost;
    int representIntervalMs = 30000;
};

// The application's side of the online update: runs the updater from the program's version, build
// number and folder, shows a notice while a ready installer could be installed safely, and
// installs only after the user confirms and while the application is idle.
class WindowsUpdateAdapter : public QObject
{
    Q_OBJECT
public:
    explicit WindowsUpdateAdapter(WindowsUpdateAdapterServices services = {}, QObject* parent = nullptr);
    ~WindowsUpdateAdapter() override;

    QCoro::Task<void> start();
    QCoro::Task<void> onResume();
    void dispose();
    QCoro::Task<bool> requestInstall();
    bool isEnabled() const;
    NavigatorObserver* routeObserver();

    talvo::WindowsUpdater* updater() const { return updater_.get(); }
    UpdateNotice* notice() const { return notice_; }

    // A build number updates can run with: a positive decimal without a leading zero, in 32 bits.
    static std::optional<qint64> parseBuildNumber(const QString& text);
    static QString noticeText(const talvo::WindowsUpdateManifest& manifest);
    static QString confirmText(const talvo::WindowsUpdateManifest& manifest);
    static QString unsafeText();
    static QString failureText();
    static QString installTitle();

    void represent();

private:
    void closeNotice();
    bool isReady() const;

    WindowsUpdateAdapterServices services_;
    std::unique_ptr<talvo::WindowsUpdater> updater_;
    QPointer<UpdateNotice> notice_;
    QTimer* representTimer_ = nullptr;
    std::unique_ptr<NavigatorObserver> routeObserver_;
    bool started_ = false;
    bool disposed_ = false;
    bool installing_ = false;
};
