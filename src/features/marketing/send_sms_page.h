/*
 * Holds what the page shows and sends: the recipients, the signature, the account and the last
 * estimate, shared by three coroutines that can each be started on their own.
 */
#pragma once

// One notice text to the mobiles of chosen members: the SMS balance and signature, the estimated
// characters and billed messages, and the send through the business server.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class QLabel;
class QScrollArea;

class SendSmsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit SendSmsPage(QList<VipInfoModel> vips, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SendSmsPage"); }
    void viewWillAppear() override;

    const QList<VipInfoModel>& recipients() const { return dataArr_; }
    const QString& signature() const { return sign_; }
    qint64 characters() const { return characters_; }
    qint64 billable() const { return billable_; }

    QCoro::Task<void> loadAccount();
    QCoro::Task<void> send();
    QCoro::Task<void> chooseVip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitBody();
    void setupContent();
    void recount();
    void refreshLines();
    void setBusy(bool busy);

    QList<VipInfoModel> dataArr_;
    // Empty until loadAccount() succeeds, and it may be empty afterwards too, since the request
    // can answer without an account.
    std::optional<CompanyAccountModel> account_;
    QString sign_;
    // The result of the last recount(), not a live count: text typed since then is not in it.
    qint64 characters_ = 0;
    qint64 billable_ = 0;
    // True from the start of a request until it fails; send() returns at once while it is set.
    bool sending_ = false;
    FormSelectRow* recipientsRow_ = nullptr;
    AppTextField* content_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* signLine_ = nullptr;
    // Three labels in fixed order: the words before the number, the number, the words after it.
    QList<QLabel*> charParts_;
    QList<QLabel*> billParts_;
    BottomButtonBar* action_ = nullptr;
    QScrollArea* body_ = nullptr;
};
