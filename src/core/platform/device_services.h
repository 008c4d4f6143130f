#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// Shows a phone number for copying; no call is placed from the desktop.
class Phone
{
public:
    static QCoro::Task<void> call(QString number);
};

// The maker's customer-service web page.
class WeChat
{
public:
    // Deployment setting holding the customer-service address.
    static inline const QString kCustomerServiceUrlKey = QStringLiteral("customerServiceUrl");
    // The configured address when it is one the browser may open, else an empty text.
    static QString customerServiceUrl();
    // What the user is told when no usable address is configured.
    static QString customerServiceMissingText();
    // Both check the address first: without one the user gets that notice and no question.
    static QCoro::Task<void> showCustomerService();
    static QCoro::Task<void> launchCustomerService();
};

// Leads the user to the system settings when a device permission is missing.
class PermissionGuide
{
public:
    static bool ensure(const QString&, const QString&) { return true; }
    static QCoro::Task<void> showSettingsAlert(QString message, QString title);
};

// The acknowledgement sound after a scan.
class SoundPlayer
{
public:
    static QCoro::Task<void> beep();
};

enum class PhysicalKeyboardConnection { unknown, connected, disconnected };

// Whether a hardware keyboard is attached. The desktop cannot tell, so it stays unknown.
class PhysicalKeyboardMonitor : public QObject
{
    Q_OBJECT
public:
    static PhysicalKeyboardMonitor& instance();
    PhysicalKeyboardConnection value() const { return value_; }
    void ensureStarted() {}
    // What a platform watcher (or a test) reports; listeners hear only real changes.
    void setValue(PhysicalKeyboardConnection value)
    {
        if (value == value_)
            return;
        value_ = value;
        emit valueChanged(value_);
    }

signals:
    void valueChanged(PhysicalKeyboardConnection value);

private:
    PhysicalKeyboardConnection value_ = PhysicalKeyboardConnection::unknown;
};

// The palette of the launch screen.
class NativeSplashTheme
{
public:
    static QString launchThemeId();
};

// The rating entry points; the desktop build has no store listing.
class Rating
{
public:
    static QCoro::Task<void> openStoreListing() { co_return; }
    static QCoro::Task<void> incrementAndRate() { co_return; }
};
