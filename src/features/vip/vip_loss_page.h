#pragma once

// Reports a member's card lost, or lifts an earlier report when the card is already lost
// (STATUS 2). Closes with nothing after the request went through.

#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class AppTextField;
class QLabel;
class QPushButton;
class SevenSwitch;

class VipLossPage : public AppPage
{
    Q_OBJECT
public:
    explicit VipLossPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipLossPage"); }

    static constexpr int kReasonLimit = 50;
    // "12/50".
    static QString remainText(const QString& text);
    bool lifts() const { return isLoss_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* reasonBlock();
    void buildButton();
    void placeButton();
    QCoro::Task<void> submit();

    VipInfoModel member_;
    bool isLoss_ = false;
    bool saving_ = false;
    AppTextField* reason_ = nullptr;
    QLabel* counter_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    QPushButton* button_ = nullptr;
    QWidget* buttonBar_ = nullptr;
};
