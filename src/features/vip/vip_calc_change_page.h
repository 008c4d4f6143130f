#pragma once

// Changes one of a member's count cards (uses, end of validity, price per use), or starts one for
// a service the member does not hold. Closes with its VipInfoServiceModel after the change went
// through, with nothing when the user leaves.

#include "features/vip/vip_account_change_page.h"

#include <QDateTime>
#include <optional>

class FormTextRow;

class VipCalcChanagePage : public VipAccountChanagePage
{
    Q_OBJECT
public:
    VipCalcChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipCalcChanagePage"); }

private:
    void setupContent();
    QList<QWidget*> cardRows(const QString& priceLabel);
    QList<QWidget*> adjustRows(const QString& priceLabel, QWidget** priceRowOut);
    void redraw();
    void chooseItem();
    void chooseDate();
    QCoro::Task<void> confirm() override;
    bool hasGoods() const;

    VipInfoServiceModel service_;
    std::optional<QDateTime> date_;
    FormSelectRow* item_ = nullptr;
    FormTextRow* current_ = nullptr;
    FormTextRow* price_ = nullptr;
    AppTextField* uses_ = nullptr;
    FormSelectRow* dateRow_ = nullptr;
    AppTextField* priceField_ = nullptr;
    FormTextRow* afterUses_ = nullptr;
    FormTextRow* afterDate_ = nullptr;
};
