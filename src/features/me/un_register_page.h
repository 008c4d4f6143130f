#pragma once

// Deleting the merchant account for good: a code sent to the phone the company registered with,
// then the deletion, after which the application signs out. Demo accounts are refused.

#include "core/ui/nav/app_page.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class AdaptiveActions;
class QPushButton;
class SecondTicker;

class UnRegisterPage : public AppPage
{
    Q_OBJECT
public:
    // ticker: the one-second clock of the countdown (tests tick it by hand); the page owns it.
    explicit UnRegisterPage(SecondTicker* ticker = nullptr, QWidget* parent = nullptr);
    ~UnRegisterPage() override;
    QString routeName() const override { return QStringLiteral("UnRegisterPage"); }

    QCoro::Task<void> getCode();
    QCoro::Task<void> confirm();
    QString codeButtonText() const;
    std::optional<int> countdown() const { return countdown_; }
    bool isSubmitting() const { return submitting_; }

private:
    // Tells the user and returns false when the signed-in user may not close the company.
    bool mayDelete() const;
    void setupContent();
    void onTick();
    void refresh();

    SecondTicker* ticker_ = nullptr;
    AppTextField* code_ = nullptr;
    QPushButton* codeButton_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
    bool canSend_ = true;
    bool sentBefore_ = false;
    std::optional<int> countdown_;
    bool submitting_ = false;
    QString codeError_;
};
