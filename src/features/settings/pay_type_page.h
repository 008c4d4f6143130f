#pragma once

#include "core/ui/form/record_edit_page.h"
#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/bill_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;
class FormTextAreaRow;
class NavAction;

// The company's pay types ("支付方式"): the list, and beside it (or as a dialog on medium windows)
// the edit page of the chosen one.
class PayTypePage : public ManagedListPage<PayTypeModel>
{
    Q_OBJECT
public:
    explicit PayTypePage(QWidget* parent = nullptr);
};

// Adds a pay type, or in account mode a funding account of the account book (only its texts
// differ); closes itself once saved.
class AddPayTypePage : public AppPage
{
    Q_OBJECT
public:
    explicit AddPayTypePage(bool accountMode = false, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddPayTypePage"); }
    QCoro::Task<void> save();
    FormInputRow* nameRow() const { return name_; }
    FormTextAreaRow* remarkRow() const { return remark_; }

private:
    void setupContent();
    void setSaving(bool on);

    bool accountMode_;
    FormInputRow* name_ = nullptr;
    FormTextAreaRow* remark_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

// Renames a pay type, changes its notes or deletes it; closes itself once done. A record without
// an ID offers no delete.
class EditPayTypePage : public RecordEditPage
{
    Q_OBJECT
public:
    explicit EditPayTypePage(PayTypeModel type, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditPayTypePage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }
    FormInputRow* nameRow() const { return name_; }
    FormTextAreaRow* remarkRow() const { return remark_; }

private:
    void setupContent();
    void showActions() override;
    void setSaving(bool on);
    void setDeleting(bool on);

    PayTypeModel type_;
    std::optional<QString> id_;
    FormInputRow* name_ = nullptr;
    FormTextAreaRow* remark_ = nullptr;
    NavAction* delete_ = nullptr;
    BottomButtonBar* narrowBar_ = nullptr;
    BottomButtonBar* wideBar_ = nullptr;
};
