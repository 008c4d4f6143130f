#pragma once

#include "core/session/permission_codes.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
enum class VipField;

// Changes a member's record or deletes the member. What this page does not show (password,
// status, deposit, validity, the member's shop…) goes back exactly as the record holds it.
class EditVipPage : public AppPage
{
    Q_OBJECT
public:
    static inline const QString& kShowMemberInfoPermission = PermissionCodes::kMemberInfo;

    explicit EditVipPage(VipInfoModel record, QWidget* parent = nullptr);
    ~EditVipPage() override;
    QString routeName() const override { return QStringLiteral("EditVipPage"); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Form;

    void setupContent();
    QList<QWidget*> buildSections();
    QWidget* buildSexChoice();
    bool actionsInBottomBar() const;
    void placeActions();
    void showValidationError(VipField field, const QString& message);
    void setSaving(bool saving);
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> scan();
    QCoro::Task<void> chooseDiscount();
    QCoro::Task<void> chooseBirthday();

    VipInfoModel record_;
    std::unique_ptr<Form> f_;
    AdaptiveActions* actions_ = nullptr;
    int sex_ = 0;
    std::optional<QDateTime> birthday_;
    std::optional<QString> discountId_;
    QString discountText_;
    // Without the permission the card number and phone are shown masked and cannot be edited.
    bool hideVipInfo_ = false;
    bool classic_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};
