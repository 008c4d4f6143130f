#pragma once

// The card a dashboard view shows in place of its data: a general failure text, or a live
// countdown while the server's rate limit lasts, and a Retry button that waits for it.

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class DashboardTimer;
class QLabel;
class QPushButton;

class DashboardLoadFailure : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::exception_ptr failure;
        std::function<void()> onRetry;
        bool loading = false;
        bool nested = false;
    };

    explicit DashboardLoadFailure(Options options, QWidget* parent = nullptr);
    ~DashboardLoadFailure() override;

    // A different failure (by identity) starts over with its own countdown.
    void setFailure(const std::exception_ptr& failure);
    void setLoading(bool loading);

    // The text for a failure that is already normalised.
    static QString messageFor(const std::exception_ptr& normalized);
    QString message() const;
    bool retryEnabled() const;
    QPushButton* retryButton() const { return retry_; }
    bool isRateLimit() const;

private:
    void restart();
    void scheduleTick();
    void refresh();

    Options options_;
    std::exception_ptr normalized_;
    std::unique_ptr<DashboardTimer> timer_;
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retry_ = nullptr;
};
