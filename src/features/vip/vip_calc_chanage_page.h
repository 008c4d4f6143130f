#pragma once

// Changes one of a member's count cards (uses, end of validity, price per use), or starts one for
// a service the member does not hold. Closes with its VipInfoServiceModel after the change went
// through, with nothing when the user leaves.

#include "core/ui/app_page.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class FormTextRow;
class SevenSwitch;

class VipCalcChanagePage : public AppPage
{
    Q_OBJECT
public:
    VipCalcChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipCalcChanagePage"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void redraw();
    void chooseItem();
    void chooseDate();
    QCoro::Task<void> confirm();
    bool hasGoods() const;

    VipInfoModel member_;
    VipInfoServiceModel service_;
    std::optional<QDateTime> date_;
    bool saving_ = false;
    FormSelectRow* item_ = nullptr;
    FormTextRow* current_ = nullptr;
    FormTextRow* price_ = nullptr;
    AppTextField* uses_ = nullptr;
    FormSelectRow* dateRow_ = nullptr;
    AppTextField* priceField_ = nullptr;
    AppTextField* remark_ = nullptr;
    FormTextRow* afterUses_ = nullptr;
    FormTextRow* afterDate_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
