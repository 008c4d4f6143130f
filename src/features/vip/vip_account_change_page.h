#pragma once

// What the four account adjustment pages share: the member, the remark and SMS rows, the confirm
// bar, the refusal shown at its row, a field's focus loss as a commit, and one change sent at a
// time.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/route.h"
#include "features/account/account_requests.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <optional>

#include <QHash>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormInputRow;
class FormSelectRow;
class FormSwitchRow;
class FormTextAreaRow;
class QLineEdit;
class SevenSwitch;

class VipAccountChanagePage : public AppPage
{
    Q_OBJECT
protected:
    // The prefix names the widgets: "vipCalc" gives "vipCalcRemark", "vipCalcSms", "vipCalcConfirm".
    VipAccountChanagePage(VipInfoModel member, QString prefix, QWidget* parent = nullptr);

    FormInputRow* remarkLineRow();
    FormTextAreaRow* remarkAreaRow();
    // On as the company's configuration has it for adjustments.
    FormSwitchRow* smsRow();
    BottomButtonBar* confirmBar();
    void install(const QString& title, QWidget* column, QWidget* bottomBar);

    // The focus leaving the editor runs the commit.
    void commitOnFocusOut(QLineEdit* editor, std::function<void()> commit);
    // The message under the row and as a toast; the row is scrolled to and takes the focus.
    void refuse(FormSelectRow* row, const QString& message);
    // The message under the field and as a toast; the field takes the focus and what is named is
    // scrolled to.
    void refuse(AppTextField* field, QWidget* reveal, const QString& message);
    // The service picker (services only) and the date sheet; the callback runs when something
    // was chosen and the page is still there.
    void pickService(std::function<void(const GoodsModel&)> chosen);
    void pickDate(const std::optional<QDateTime>& current, std::function<void(const QDateTime&)> chosen);
    AccountRequests::AccountChange change() const;
    // Sends the change unless one is on its way; a failure leaves the page able to confirm again.
    QCoro::Task<void> submit(QString code, JsonMap params, QString notice, PageResultValue result = {});
    bool saving() const { return saving_; }
    virtual void setSaving(bool on);
    virtual QCoro::Task<void> confirm() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    VipInfoModel member_;
    AppTextField* remark_ = nullptr;
    SevenSwitch* sms_ = nullptr;
    BottomButtonBar* bar_ = nullptr;

private:
    QString prefix_;
    bool saving_ = false;
    QHash<QObject*, std::function<void()>> commits_;
};
