#pragma once

// The last step before a campaign is charged: the pre-checked figures again, the warnings for a
// batch that may reach some members only tomorrow, the consent declaration, and the confirmation
// with the pre-check's batch and token. A lost answer is told as such; confirming again reuses
// the same token, which the service never charges twice.

#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QMetaType>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;

// What the confirm page pops with: the confirm result, or the refusal that asks for a fresh
// pre-check.
struct SmsGroupConfirmOutcome
{
    std::optional<SmsGroupConfirmResult> result;
    std::optional<SmsSignException> error;
};
Q_DECLARE_METATYPE(SmsGroupConfirmOutcome)

class SmsGroupConfirmPage : public AppPage
{
    Q_OBJECT
public:
    SmsGroupConfirmPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway, SmsGroupMode mode,
                        SmsGroupPrecheck precheck, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupConfirmPage"); }

    bool busy() const { return busy_; }
    bool consentTicked() const { return consentTicked_; }
    const QString& consentVersion() const { return consentVer_; }
    void setConsentTicked(bool on);
    QCoro::Task<void> confirm();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* summaryCard();
    void addSendWarnings(QList<QWidget*>& parts) const;
    QWidget* consentRow();
    void addOutcome(QList<QWidget*>& parts) const;
    QWidget* confirmRow();

    SmsGroupTemplateList list_;
    std::shared_ptr<SmsGroupGateway> gateway_;
    SmsGroupMode mode_;
    SmsGroupPrecheck precheck_;
    bool consentTicked_ = false;
    bool consentError_ = false;
    bool busy_ = false;
    bool noResult_ = false;
    int retryAttempt_ = 0;
    QString consentVer_;
    QString errorText_;
    NavScaffold* scaffold_ = nullptr;
};
