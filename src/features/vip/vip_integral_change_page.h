#pragma once

// Adds points to or takes them from a member's points account, with a remark and an optional
// SMS. Closes with nothing after the change went through.

#include "features/vip/vip_account_change_page.h"

class FormTextRow;

class VipIntegralChanagePage : public VipAccountChanagePage
{
    Q_OBJECT
public:
    explicit VipIntegralChanagePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipIntegralChanagePage"); }

private:
    void setupContent();
    void commit();
    QCoro::Task<void> confirm() override;

    QString committed_;
    AppTextField* points_ = nullptr;
    FormTextRow* after_ = nullptr;
};
