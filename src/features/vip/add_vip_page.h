#pragma once

#include "core/ui/nav/app_page.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class QStackedWidget;
class SegmentedControl;
class VipWeChatQrList;
enum class VipField;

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

private:
    struct Form;

    void setupContent();
    QWidget* buildForm();
    void buildCodeRow(std::function<void(const QString&)> onChanged);
    QWidget* buildSexRow();
    void buildPasswordRow();
    void setSegment(int segment);
    void showValidationError(VipField field, const QString& message);
    void setSaving(bool saving);
    QCoro::Task<void> save();
    QCoro::Task<void> loadRegistrationCode();
    QCoro::Task<void> loadCardNumber();
    QCoro::Task<void> scan();
    QCoro::Task<void> chooseDiscount();
    QCoro::Task<void> chooseBirthday();

    std::unique_ptr<Form> f_;
    BottomButtonBar* saveBar_ = nullptr;
    SegmentedControl* segments_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    VipWeChatQrList* qrList_ = nullptr;
    int sex_ = 2;
    std::optional<QDateTime> birthday_;
    std::optional<QString> discountId_;
    QString discountText_;
    bool passwordRequired_ = false;
    bool saving_ = false;
    // Typed or scanned by the cashier: a generated number that arrives later leaves it alone.
    bool codeTouched_ = false;
};
