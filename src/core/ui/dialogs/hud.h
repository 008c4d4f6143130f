#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

enum class HudTone { neutral, error, success };

// An observable truth value; listeners hear only real changes.
class BoolNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool value() const { return value_; }
    void setValue(bool value)
    {
        if (value == value_)
            return;
        value_ = value;
        emit valueChanged(value_);
    }

signals:
    void valueChanged(bool value);

private:
    bool value_ = false;
};

// The time the waiting overlay counts and the beat it moves on; tests step one by hand.
class HudClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint64 nowMs() const = 0;

signals:
    void ticked();
};

// Transient messages without a screen context: snack bars, blocking prompts and the waiting
// overlay, all drawn over the root navigator. Every call returns at once.
class Hud
{
public:
    static QCoro::Task<void> message(const QString& text); // snack bar, 3 s
    static QCoro::Task<void> toast(const QString& text); // snack bar, 2 s
    static QCoro::Task<void> error(const QString& text); // error snack bar, 1.5 s
    static QCoro::Task<void> loading(const QString& text); // blocking prompt, 1.5 s
    static QCoro::Task<void> success(const QString& text); // blocking success prompt, 1.5 s
    static QCoro::Task<void> showFor(const QString& text); // blocking prompt, 5 s
    static QCoro::Task<void> waiting(const std::optional<QString>& text = std::nullopt);
    static void dismiss();

    // The waiting overlay says how long it has waited once this much has passed.
    static constexpr int kWaitedShownAfterMs = 3000;
    // The clock of the waiting overlay; none restores the system's. The clock must outlive its use.
    static void setClock(HudClock* clock);

    // True while the waiting overlay or a blocking prompt is wanted or shown.
    static BoolNotifier* blocksInteractionNotifier();
    static bool waitingActive();

    // The texts shown, oldest first; only the newest kHistoryLimit are kept.
    static QStringList history();
    static constexpr int kHistoryLimit = 200;

    // The builder placed around every page: the content unchanged, or an empty box without one.
    static std::function<QWidget*(QWidget*)> init();

    // Every text passes through LocalErrorText::localize before it is shown; tests may replace it.
    static void setTextLocalizer(std::function<QString(const QString&)> localize);
    // The platform's accessible-navigation setting (messages last at least 10 s, with a close control).
    static void setAccessibleNavigationProbe(std::function<bool()> probe);
    // Scales every duration; tests shorten the timers with it.
    static void setDurationScale(double scale);

    // What is on screen now (tests and the updater read these).
    static QWidget* snackBar();
    static QWidget* popupSnackBar();
    static QWidget* blockingPrompt();
    static QWidget* waitingOverlay();

    // The duration a message of the requested length stays visible.
    static int visibleDurationMs(int requestedMs);
};

// Shows the waiting overlay for as long as it lives. Scopes that overlap share one overlay, which
// the last of them to end removes; an overlay that other code showed is left to that code.
class HudWaitScope
{
public:
    explicit HudWaitScope(const std::optional<QString>& text = std::nullopt);
    ~HudWaitScope();
    HudWaitScope(const HudWaitScope&) = delete;
    HudWaitScope& operator=(const HudWaitScope&) = delete;
};
