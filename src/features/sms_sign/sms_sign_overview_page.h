#pragma once

// The shop's own SMS signature: the signature in use, the current application and the next step
// the service allows (apply, continue or correct, refresh, cancel and apply again). After a
// submission it reloads every 4 s for at most 120 s while the application is processing.

#include "core/ui/nav/app_page.h"
#include "features/sms_sign/sms_sign_flow.h"
#include "features/sms_sign/sms_sign_models.h"
#include "features/sms_sign/sms_sign_requests.h"

#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;
class QVBoxLayout;

// The automatic refresh's rules.
namespace SmsSignPolling {
inline constexpr std::chrono::seconds kInterval{4};
inline constexpr std::chrono::seconds kLimit{120};
bool isSettled(const QString& status);
bool shouldAutoPoll(const QString& status, std::chrono::milliseconds elapsed);
} // namespace SmsSignPolling

class SmsSignOverviewPage : public AppPage
{
    Q_OBJECT
public:
    explicit SmsSignOverviewPage(std::shared_ptr<SmsSignGateway> gateway = nullptr, QWidget* parent = nullptr);
    ~SmsSignOverviewPage() override;
    QString routeName() const override { return QStringLiteral("SmsSignOverviewPage"); }

    QCoro::Task<void> load(bool silent = false);
    QCoro::Task<void> refresh();
    QCoro::Task<void> create();
    QCoro::Task<void> edit();
    QCoro::Task<void> cancelAndRestart();
    void startPolling();
    // One tick of the automatic refresh (the timer's; tests call it in place of waiting 4 s).
    QCoro::Task<void> tick();

    const std::optional<SmsSignOverview>& overview() const { return overview_; }
    bool isBusy() const { return busy_; }
    bool isAutoRefreshing() const { return autoRefreshing_; }
    const QTimer* pollTimer() const { return timer_; }
    SmsIdempotencyKeys& keys() { return keys_; }

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* errorBlock();
    QWidget* currentSection();
    QWidget* applicationSection();
    void stopPolling();
    bool stillPolling(const QString& status, std::chrono::milliseconds elapsed) const;
    QString status() const;
    const SmsSignContract& contract() const;
    void showError(const std::exception_ptr& error);
    // A failed request: the error is shown and the page takes input again.
    void fail(const std::exception_ptr& error);
    QCoro::Task<void> openApply(std::optional<QString> applyId, qint64 version, QString signName, QString usageScene);
    void setBusy(bool on);

    std::shared_ptr<SmsSignGateway> gateway_;
    SmsIdempotencyKeys keys_;
    std::optional<SmsSignOverview> overview_;
    std::exception_ptr error_;
    bool loading_ = false;
    bool busy_ = false;
    QTimer* timer_ = nullptr;
    int pollTicks_ = 0;
    bool pollStarted_ = false;
    bool autoRefreshing_ = false;
    QWidget* content_ = nullptr;
};
