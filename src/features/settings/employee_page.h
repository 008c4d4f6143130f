#pragma once

#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "shared/models/shop_model.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
class BottomButtonBar;
class QPushButton;

// The company's staff ("员工档案"): the list, and beside it (or over it on narrow windows) the edit
// page of the chosen employee. F5, Ctrl+R and Meta+R reload; Ctrl+N and Meta+N add.
class EmployeePage : public ManagedListPage<EmployeeModel>
{
    Q_OBJECT
public:
    explicit EmployeePage(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* side(ManagedListSide side);
    void showChrome();

    QWidget* refresh_ = nullptr;
    QWidget* addAction_ = nullptr;
    QWidget* addStrip_ = nullptr;
};

// Adds an employee; a picked photo is uploaded under the identifier the save gives. Closes itself
// once saved.
class AddEmployeePage : public AppPage
{
    Q_OBJECT
public:
    explicit AddEmployeePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddEmployeePage"); }
    EmployeeForm* form() const { return form_; }
    EmployeeFormData& data() { return data_; }
    QCoro::Task<void> save();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void setSaving(bool on);
    void showActions();

    EmployeeFormData data_;
    EmployeeForm* form_ = nullptr;
    std::optional<QString> codeError_;
    std::optional<QString> nameError_;
    QWidget* strip_ = nullptr;
    QPushButton* stripSave_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    bool saving_ = false;
};

// Edits or deletes one employee; closes itself once saved or deleted. A record without an ID
// offers no delete.
class EditEmployeePage : public AppPage
{
    Q_OBJECT
public:
    explicit EditEmployeePage(EmployeeModel employee, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditEmployeePage"); }
    EmployeeForm* form() const { return form_; }
    EmployeeFormData& data() { return data_; }
    AdaptiveActions* actions() const { return actions_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void setBusy();

    EmployeeModel employee_;
    std::optional<QString> id_;
    EmployeeFormData data_;
    EmployeeForm* form_ = nullptr;
    AdaptiveActions* actions_ = nullptr;
    QWidget* body_ = nullptr;
    bool saving_ = false;
    bool deleting_ = false;
};

// Picks one employee: pops the tapped EmployeeModel, or nothing when left otherwise. It loads its
// list from page 1 each time it comes into view.
class ChooseEmployeePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseEmployeePage(QWidget* parent = nullptr);
    ~ChooseEmployeePage() override;
    QString routeName() const override { return QStringLiteral("ChooseEmployeePage"); }
    void viewWillAppear() override;
    PagedListController<EmployeeModel>* list() const { return list_; }
    void tapRow(int index);

private:
    void setupContent();
    QWidget* cell(int index);

    PagedListController<EmployeeModel>* list_ = nullptr;
};
