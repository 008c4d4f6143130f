#pragma once

// What a campaign would cost before anything is charged: the message as sent, the candidates,
// who is left out and why, the final recipients, the charge against the SMS balance and until
// when the pre-check holds. Leads to the confirm page when the balance suffices; a pre-check the
// service no longer accepts comes back here and runs again under a notice.

#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SmsGroupPrecheckPage : public AppPage
{
    Q_OBJECT
public:
    SmsGroupPrecheckPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway,
                         SmsGroupPrecheckRequest request, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupPrecheckPage"); }

    bool loading() const { return loading_; }
    const std::optional<SmsGroupPrecheck>& result() const { return result_; }
    QCoro::Task<void> run(std::optional<QString> notice = std::nullopt);
    QCoro::Task<void> toConfirm();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QList<QWidget*> resultView();
    QWidget* errorView();

    SmsGroupTemplateList list_;
    std::shared_ptr<SmsGroupGateway> gateway_;
    SmsGroupPrecheckRequest request_;
    bool loading_ = true;
    bool confirming_ = false;
    std::optional<SmsGroupPrecheck> result_;
    std::exception_ptr error_;
    std::optional<QString> notice_;
    int runs_ = 0;
    NavScaffold* scaffold_ = nullptr;
};
