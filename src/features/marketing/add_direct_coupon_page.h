#pragma once

// A coupon that only the chosen members may use, optionally told to them by SMS. Opened from the
// member-care lists with the ticked members, from a sale with its member, and from the shop home
// with none (the members are chosen on the page).

#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;
class FormSelectRow;
class QLabel;
class QScrollArea;

class AddDirectCouponPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddDirectCouponPage(QList<VipInfoModel> vips, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddDirectCouponPage"); }

    const QList<VipInfoModel>& recipients() const { return dataArr_; }
    const QDateTime& beginDate() const { return begin_; }
    const QDateTime& endDate() const { return end_; }
    std::optional<QString> checkMessage() const { return check_; }

    QCoro::Task<void> save();
    QCoro::Task<void> chooseVip();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void buildRecipientsRow();
    void buildCouponRows();
    void buildValidityRows();
    QWidget* buildSmsRow();
    QWidget* buildCardGrid(QWidget* smsRow);
    void buildFrame(QWidget* content);
    void fitBody();
    void setCheck(std::optional<QString> key);
    void refreshRecipients();
    void setBusy(bool busy);
    QCoro::Task<void> pickDate(bool begin);

    QList<VipInfoModel> dataArr_;
    QDateTime begin_;
    QDateTime end_;
    bool sms_ = false;
    bool saving_ = false;
    std::optional<QString> check_;
    FormSelectRow* recipientsRow_ = nullptr;
    FormInputRow* money_ = nullptr;
    FormInputRow* limitMoney_ = nullptr;
    FormInputRow* qty_ = nullptr;
    FormInputRow* remark_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    BottomButtonBar* action_ = nullptr;
    QScrollArea* body_ = nullptr;
};
