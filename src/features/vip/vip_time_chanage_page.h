#pragma once

// Sets a new end date on one of a member's time cards, or on one for a service the member does
// not hold. Closes with its VipInfoServiceModel after the change went through, with nothing when
// the user leaves.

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

class VipTimeChanagePage : public AppPage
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
    void fail(FormSelectRow* row, const QString& text);
    QCoro::Task<void> confirm();

    VipInfoModel member_;
    VipInfoServiceModel service_;
    std::optional<QDateTime> date_;
    bool saving_ = false;
    FormSelectRow* item_ = nullptr;
    FormTextRow* end_ = nullptr;
    FormSelectRow* dateRow_ = nullptr;
    AppTextField* remark_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
