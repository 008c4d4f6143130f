#pragma once

// Adds to or takes from a member's stored-value balance, with a remark and an optional SMS.
// Closes with nothing after the change went through.

#include "core/ui/app_page.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class AdaptiveActions;
class AppTextField;
class FormInputRow;
class FormTextRow;
class SevenSwitch;

class VipMoneyChanagePage : public AppPage
{
    Q_OBJECT
public:
    explicit VipMoneyChanagePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipMoneyChanagePage"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void commit();
    void negate();
    QCoro::Task<void> confirm();
    void setSaving(bool on);

    VipInfoModel member_;
    QString committed_;
    bool saving_ = false;
    AppTextField* amount_ = nullptr;
    AppTextField* remark_ = nullptr;
    FormTextRow* after_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
    QWidget* negative_ = nullptr;
};
