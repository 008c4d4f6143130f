#pragma once

#include "core/ui/app_page.h"

#include <QDateTime>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class NavScaffold;
class QStackedWidget;
class SegmentedControl;
class VipWeChatQrList;

// Registers a new member. Two segments: the shop's self-registration QR code, which a customer
// scans with WeChat, and the form typed in by the cashier. A successful save closes the page;
// the opener gets no value.
class AddVipPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddVipPage(QWidget* parent = nullptr);
    ~AddVipPage() override;
    QString routeName() const override { return QStringLiteral("AddVipPage"); }

    // The Save button; public so that tests can await it.
    QCoro::Task<void> save();

private:
    struct Fields;
    enum class Field { code, name, phone, password };

    void setupContent();
    QWidget* buildForm();
    void setSegment(int segment);
    void relayoutForm();
    void showValidationError(Field field, const QString& message);
    void clearError(Field field);
    void setSaving(bool saving);
    QCoro::Task<void> loadRegistrationCode();
    QCoro::Task<void> loadCardNumber();
    QCoro::Task<void> scan();
    QCoro::Task<void> chooseFlag();
    QCoro::Task<void> chooseDiscount();
    QCoro::Task<void> chooseBirthday();

    std::unique_ptr<Fields> f_;
    BottomButtonBar* saveBar_ = nullptr;
    NavScaffold* scaffold_ = nullptr;
    SegmentedControl* segments_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    VipWeChatQrList* qrList_ = nullptr;
    int sex_ = 2;
    std::optional<QDateTime> birthday_;
    std::optional<QString> discountId_;
    QString discountText_;
    bool passwordRequired_ = false;
    bool saving_ = false;
    // The cashier typed or scanned a card number: a generated one arriving later must not replace it.
    bool codeTouched_ = false;
};
