#pragma once

#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The one-second clock of the countdown; tests replace it with one they tick by hand.
class SecondTicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() { timer_.start(1000); }
    virtual void stop() { timer_.stop(); }
    virtual bool isActive() const { return timer_.isActive(); }

signals:
    void tick();

protected:
    QTimer timer_{this};

private:
    void wire() { connect(&timer_, &QTimer::timeout, this, &SecondTicker::tick); }
    friend class VerifyCodeButton;
};

// Asks the server to send an SMS code, then makes the user wait 60 seconds before asking again.
class VerifyCodeButton : public QPushButton
{
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<bool>()>;
    explicit VerifyCodeButton(Request request, SecondTicker* ticker = nullptr, QWidget* parent = nullptr);
    ~VerifyCodeButton() override;

    bool isCounting() const { return elapsed_.has_value(); }
    // Runs the request; completes when its answer has been handled.
    QCoro::Task<void> tap();

    static constexpr int kSeconds = 60;

private:
    void onTick();
    void refresh();

    Request request_;
    SecondTicker* ticker_;
    bool enabled_ = true;
    std::optional<int> elapsed_;
};
