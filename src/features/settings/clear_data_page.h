#pragma once

#include "core/ui/nav/app_page.h"
#include "features/settings/settings_requests.h"

#include <QHash>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class QPushButton;
class SecondTicker;
class SevenSwitch;

// "系统重置": clears the company's business data, and the members, goods, expenses and other records
// whose switches are on, once the operator has confirmed and typed the SMS code sent to the
// registrant's phone. Demo accounts get no code.
class ClearDataPage : public AppPage
{
    Q_OBJECT
public:
    // The countdown's clock; tests give one they tick by hand.
    explicit ClearDataPage(SecondTicker* ticker = nullptr, QWidget* parent = nullptr);
    ~ClearDataPage() override;
    QString routeName() const override { return QStringLiteral("ClearDataPage"); }

    SevenSwitch* switchOf(const QString& name) const { return switches_.value(name); }
    AppTextField* codeField() const { return code_; }
    QPushButton* codeButton() const { return codeButton_; }
    BottomButtonBar* clearBar() const { return bar_; }
    bool confirmed() const { return confirmed_; }
    std::optional<int> countdown() const { return countdown_; }
    QCoro::Task<void> getCode();
    QCoro::Task<void> clear();
    QCoro::Task<void> changeConfirm(bool on);

private:
    void setupContent();
    QWidget* switchesCard();
    QWidget* confirmCard();
    QWidget* verificationCard();
    QWidget* codeNotice();
    QWidget* codeBlock();
    QWidget* switchRow(const QString& name, const QString& label, const QString& help, bool value,
                       std::function<void(bool)> onChanged);
    void refreshCodeButton();
    void onTick();

    SettingsRequests::ClearDataChoice choice_;
    bool confirmed_ = false;
    bool allowSend_ = true;
    bool sentOnce_ = false;
    bool clearing_ = false;
    std::optional<int> countdown_;
    SecondTicker* ticker_ = nullptr;
    QHash<QString, SevenSwitch*> switches_;
    AppTextField* code_ = nullptr;
    QPushButton* codeButton_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
