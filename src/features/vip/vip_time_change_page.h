#pragma once

// Sets a new end date on one of a member's time cards, or on one for a service the member does
// not hold. Closes with its VipInfoServiceModel after the change went through, with nothing when
// the user leaves.

#include "features/vip/vip_account_change_page.h"

#include <QDateTime>
#include <optional>

class FormTextRow;

class VipTimeChanagePage : public VipAccountChanagePage
{
    Q_OBJECT
public:
    VipTimeChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipTimeChanagePage"); }

private:
    void setupContent();
    void redraw();
    void chooseItem();
    void chooseDate();
    QCoro::Task<void> confirm() override;

    VipInfoServiceModel service_;
    std::optional<QDateTime> date_;
    FormSelectRow* item_ = nullptr;
    FormTextRow* end_ = nullptr;
    FormSelectRow* dateRow_ = nullptr;
};
