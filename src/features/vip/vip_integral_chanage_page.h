#pragma once

// Adds points to or takes them from a member's points account, with a remark and an optional
// SMS. Closes with nothing after the change went through.

#include "core/ui/app_page.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormTextRow;
class SevenSwitch;

class VipIntegralChanagePage : public AppPage
{
    Q_OBJECT
public:
    explicit VipIntegralChanagePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipIntegralChanagePage"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void commit();
    QCoro::Task<void> confirm();
    void setSaving(bool on);

    VipInfoModel member_;
    QString committed_;
    bool saving_ = false;
    AppTextField* points_ = nullptr;
    AppTextField* remark_ = nullptr;
    FormTextRow* after_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
