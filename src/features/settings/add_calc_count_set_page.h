#pragma once

#include "core/ui/form/record_edit_page.h"
#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;
class FormTextAreaRow;
class NavAction;
class QPushButton;
class FormSelectRow;

// The values of one count-card rule while a form edits them.
struct CalcCountSetFormData
{
    static inline const QString kNoService = QStringLiteral("请选择服务项目");

    CalcCountSetFormData() = default;
    explicit CalcCountSetFormData(const AddCalcCountSetModel& rule);

    // The first failing check in simplified Chinese; none when the rule may be saved.
    std::optional<QString> validate() const;
    JsonMap params(const std::optional<QString>& ruleId) const;

    QString name, amount, count, days, points, notes;
    QString serviceName = kNoService;
    std::optional<QString> serviceId;
};

// The rule form: name and service, then the price, uses, validity days and points, then the notes.
// It writes every edit into the data it is given; the service row opens the service picker.
class CalcCountSetForm : public QWidget
{
    Q_OBJECT
public:
    // The service choice; tests put their own in.
    static std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget* context)> servicePicker;

    CalcCountSetForm(CalcCountSetFormData* data, bool editing, QWidget* parent = nullptr);
    // Copies the fields' texts into the data, however they were filled.
    void commit();
    // Shows the message under its field (the first check that failed) and focuses that field.
    void showError(const QString& message);
    QCoro::Task<void> chooseService();

    FormInputRow* nameRow() const { return name_; }
    FormSelectRow* serviceRow() const { return service_; }
    FormInputRow* amountRow() const { return amount_; }
    FormInputRow* countRow() const { return count_; }
    FormInputRow* daysRow() const { return days_; }
    FormInputRow* pointsRow() const { return points_; }
    FormTextAreaRow* notesRow() const { return notes_; }

private:
    void clearErrors();

    CalcCountSetFormData* data_;
    FormInputRow* name_ = nullptr;
    FormSelectRow* service_ = nullptr;
    FormInputRow* amount_ = nullptr;
    FormInputRow* count_ = nullptr;
    FormInputRow* days_ = nullptr;
    FormInputRow* points_ = nullptr;
    FormTextAreaRow* notes_ = nullptr;
};

// The count-card recharge rules ("充次设置"): the list of cards, and beside it the edit page of the
// chosen rule. Offered for service shops only.
class AddCalcCountSetPage : public ManagedListPage<AddCalcCountSetModel>
{
    Q_OBJECT
public:
    explicit AddCalcCountSetPage(QWidget* parent = nullptr);
};

// Adds a rule; closes itself once saved.
class AddAddCalcCountSetPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddAddCalcCountSetPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddAddCalcCountSetPage"); }
    QCoro::Task<void> save();
    CalcCountSetForm* form() const { return form_; }
    CalcCountSetFormData& data() { return data_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showActions();

    CalcCountSetFormData data_;
    CalcCountSetForm* form_ = nullptr;
    QWidget* strip_ = nullptr;
    QPushButton* stripSave_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    bool saving_ = false;
};

// Edits or deletes one rule; closes itself once done. A record without an ID offers no delete.
class EditAddCalcCountSetPage : public RecordEditPage
{
    Q_OBJECT
public:
    explicit EditAddCalcCountSetPage(AddCalcCountSetModel rule, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditAddCalcCountSetPage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }
    CalcCountSetForm* form() const { return form_; }
    CalcCountSetFormData& data() { return data_; }

private:
    void showActions() override;
    void setSaving(bool on);

    AddCalcCountSetModel rule_;
    std::optional<QString> id_;
    CalcCountSetFormData data_;
    CalcCountSetForm* form_ = nullptr;
    NavAction* delete_ = nullptr;
    BottomButtonBar* narrowBar_ = nullptr;
    BottomButtonBar* wideBar_ = nullptr;
};
