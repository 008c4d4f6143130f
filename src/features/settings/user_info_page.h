#pragma once

#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/theme/app_tokens.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/settings/widgets/settings_b_purview.h"
#include "shared/models/shop_model.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
class BottomButtonBar;
class FormSelectRow;
class FormSwitchRow;
class QPushButton;

// The texts of a user's row and of the permission and shop rows.
namespace UserInfoTexts {
// "店长[admin]" with the first occurrence of the account code in the given colour.
QList<TextSpan> titleSpans(const UserInfoModel& user, const QColor& highlight);
// "拥有全部权限" for an administrator, else the shop and permission counts.
QString subtitle(const UserInfoModel& user);
QString role(const UserInfoModel& user);
QString permissionsValue(qint64 count);
QString shopsValue(qint64 count);
QString allPermissions();
} // namespace UserInfoTexts

// The company's sign-in accounts ("用户管理"): the list, and beside it (or over it on narrow windows)
// the editor of the chosen user or the add page. The list reloads each time it comes into view.
class UserInfoPage : public ManagedListPage<UserInfoModel>
{
    Q_OBJECT
public:
    explicit UserInfoPage(QWidget* parent = nullptr);
    // Opens the editor of the user at `index` beside the list.
    void openRow(int index);
};

// Creates a user with name, account, password, shops and feature permissions in one call.
class AddUserInfoPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddUserInfoPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddUserInfoPage"); }

    SaInputRow* nameRow() const { return name_; }
    SaInputRow* accountRow() const { return account_; }
    FormInputRow* passwordRow() const { return password_; }
    FormSelectRow* purviewRow() const { return purview_; }
    FormSelectRow* shopsRow() const { return shops_; }
    int purviewCount() const { return purviewCount_; }
    const std::optional<PurviewTree>& purviewTree() const { return tree_; }
    QCoro::Task<void> save();
    QCoro::Task<void> choosePurview();
    QCoro::Task<void> chooseShops();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void showFieldError(SaInputRow* row, const QString& message);
    void setSaving(bool on);

    SaInputRow* name_ = nullptr;
    SaInputRow* account_ = nullptr;
    FormInputRow* password_ = nullptr;
    FormSelectRow* purview_ = nullptr;
    FormSelectRow* shops_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    int purviewCount_ = 0;
    std::optional<PurviewTree> tree_;
    std::optional<QList<ShopModel>> chosenShops_;
    bool saving_ = false;
    bool focused_ = false;
};

// Edits one user: name and account with the enabled switch (sent with Save), the shops (sent as soon
// as they are chosen), the feature permissions (saved by the permission page), the password reset
// and the delete. A user without USERID offers neither delete nor a shop change.
class EditUserInfoPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditUserInfoPage(UserInfoModel user, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditUserInfoPage"); }

    const UserInfoModel& user() const { return user_; }
    SaInputRow* nameRow() const { return name_; }
    SaInputRow* accountRow() const { return account_; }
    FormSelectRow* purviewRow() const { return purview_; }
    FormSelectRow* shopsRow() const { return shops_; }
    FormSwitchRow* enabledRow() const { return enabled_; }
    AdaptiveActions* actions() const { return actions_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> chooseShops();
    QCoro::Task<void> choosePurview();
    QCoro::Task<void> resetPassword();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void setBusy();
    void refreshValues();

    UserInfoModel user_;
    std::optional<QString> id_;
    SaInputRow* name_ = nullptr;
    SaInputRow* account_ = nullptr;
    FormSelectRow* purview_ = nullptr;
    FormSelectRow* shops_ = nullptr;
    FormSwitchRow* enabled_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
    QWidget* body_ = nullptr;
    std::optional<QList<ShopModel>> chosenShops_;
    bool purviewChanged_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};

// The new password of one user: an obscured field, Cancel and Confirm; Confirm waits for a text.
class ResetPasswordDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ResetPasswordDialog(QString userId, QWidget* parent = nullptr);
    // Shows the dialog over the pages and completes when it closes.
    static QCoro::Task<void> show(QString userId);
    QCoro::Task<void> confirm();
    QPushButton* confirmButton() const { return confirm_; }

private:
    void refresh();
    QString userId_;
    class QLineEdit* field_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QWidget* frame_ = nullptr;
    bool busy_ = false;
};
