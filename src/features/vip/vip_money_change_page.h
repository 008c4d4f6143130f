#pragma once

// Adds to or takes from a member's stored-value balance, with a remark and an optional SMS.
// Closes with nothing after the change went through.

#include "features/vip/vip_account_change_page.h"

class AdaptiveActions;
class FormTextRow;

class VipMoneyChanagePage : public VipAccountChanagePage
{
    Q_OBJECT
public:
    explicit VipMoneyChanagePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipMoneyChanagePage"); }

private:
    void setupContent();
    void commit();
    void negate();
    QCoro::Task<void> confirm() override;
    void setSaving(bool on) override;

    QString committed_;
    AppTextField* amount_ = nullptr;
    FormTextRow* after_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
    QWidget* negative_ = nullptr;
};
