#pragma once

// What the three top-up pages share: the pay-amount and remark fields, the salespeople, the
// receipt and SMS switches, the confirm bar, the field error reveal and the payment step.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/vip_recharge/recharge_pay.h"
#include "features/vip_recharge/recharge_widgets.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QPointer>

class AppTextField;
class NavScaffold;
class QVBoxLayout;

class RechargePage : public AppPage, public PageLifecycle, public RechargePay
{
    Q_OBJECT
public:
    void viewWillAppear() override {}

protected:
    struct Kind
    {
        QString prefix; // object names: "vipAddMoney"
        QString code;
        QString subject; // the title in simplified Chinese
        int completionKind = 0;
        bool throughFormSubmit = true; // confirm waits for pending field edits
        double revealAlignment = 0.35;
        RechargeWidgets::SalerStyle salerStyle = RechargeWidgets::SalerStyle::card;
    };
    RechargePage(VipInfoModel member, Kind kind, QWidget* parent = nullptr);
    ~RechargePage() override;

    // Builds the page again from its state (member reload, theme, language, window class).
    virtual void setupContent() = 0;
    // The page's own checks; false stops the confirm.
    virtual bool check() = 0;
    virtual JsonMap params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const = 0;
    // The end-of-edit work of the pay-amount field.
    virtual void payEditEnded() = 0;

    void install(const QString& title, QWidget* body);
    void rebuild();
    // The common fields of every request.
    VipRechargeRequests::Common common(const PayTypeModel& payType, const Decimal& amount) const;

    AppTextField* buildPayField(bool enabled = true);
    // The pay field in its row.
    QWidget* buildPayRow(bool enabled = true);
    QWidget* buildSalerRow(bool topAligned);
    QWidget* buildRemarkRow();
    QWidget* buildPrintRow();
    QWidget* buildSmsRow();
    // Keeps the shares' money in step with the amount to pay, then shows them.
    void refreshSalers();
    // The error under the field, the toast, then the field scrolled into view and focused.
    void showFieldError(AppTextField* field, QString& error, const QString& message, bool focus, bool isPay);
    // False, with the error shown at the pay field, while the amount is blank or zero.
    bool checkPay(bool focus);
    QString name(const QString& part) const { return kind_.prefix + u'.' + part; }

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool wideLayout() const { return wide_; }

    VipInfoModel member_;
    Kind kind_;
    QString payText_;
    QString remarkText_;
    QString payError_;
    QList<SalerShare> salers_;
    double salerBase_ = 0; // the amount the shares' money was worked on
    bool print_ = true;
    bool sms_ = false;
    bool submitting_ = false;
    bool skipPayFocusLoss_ = false;
    QPointer<AppTextField> pay_;

private:
    QCoro::Task<void> confirm();
    QCoro::Task<void> confirmStep();
    QCoro::Task<void> chooseSalers();
    void setSubmitting(bool on);

    bool confirming_ = false;
    bool wide_ = false;
    QMetaObject::Connection focusWatch_;
    QPointer<NavScaffold> scaffold_;
    QPointer<RechargeValueText> salerValue_;
    QPointer<QWidget> confirmBar_;
};
