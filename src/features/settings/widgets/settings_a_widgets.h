#pragma once

// The shared rows of the settings forms (a picker row, a labelled input, a list cell), the lenient
// reader of server values they are filled from, the grid of section cards the forms lie in, and
// the employee form with its data.

#include "core/model/json_model.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "features/settings/settings_requests.h"
#include "shared/models/shop_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ServerImageView;

// The key's value as text, or none when the record has no value for it (absent or null): a value
// the server did not send is told apart from an empty text it sent.
std::optional<QString> saRaw(const JsonModel& model, const QString& key);

// A picker row: the value (or the muted placeholder) at the right on at most two lines, the arrow.
class SaLabelRow : public FormSelectRow
{
    Q_OBJECT
public:
    SaLabelRow(const QString& label, const QString& value, const QString& placeholder, std::function<void()> onTap,
               QWidget* parent = nullptr);
};

// A bold label with its required mark over or beside one right-aligned single-line field, the error
// text under the field.
class SaInputRow : public FormInputRow
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        KeyboardType keyboardType = KeyboardType::text;
        bool required = false;
        QString errorText;
        QString text;
    };
    SaInputRow(const QString& label, Options options, QWidget* parent = nullptr);
};

// The delete of the type record `id` that `purview` allows, after the usual question.
QCoro::Task<void> removeTypeAsked(QWidget* page, QString code, std::optional<QString> id, QString purview,
                                  std::function<void(bool)> busy);

// The settings forms' groups of rows as section cards (a title each, none where it is empty) in a
// grid of tiles at least 360 wide, 24 apart, padded by the window's width class.
QWidget* saFormSections(const QList<QList<QWidget*>>& groups, const QStringList& titles);

// ---- Employees ----------------------------------------------------------------------------------

// The values of the employee form; the pages keep it while the form edits it.
class EmployeeFormData
{
public:
    // The sex texts the form compares; they are never shown as they are.
    static inline const QString kNoSex = QStringLiteral("请选择性别");
    static inline const QString kNoBirthDate = QStringLiteral("请选择出生日期");

    // A new employee starts in the signed-in shop; a record fills every field it carries.
    explicit EmployeeFormData(const std::optional<EmployeeModel>& employee = std::nullopt);

    // "员工工号不能为空", then "员工姓名不能为空"; none when both are given.
    std::optional<QString> validate() const;
    // The save's parameters for the employee `id` ("" for a new one, none leaves it out).
    JsonMap params(const std::optional<QString>& id) const;
    // The shown sex: "男" / "Male", "女" / "Female", "未知" / "Unknown"; empty while none is chosen.
    static QString sexLabel(const QString& sexText);
    void setSex(const QString& sexText); // "男", "女" or "未知"
    void setBirthDate(const QDateTime& date);

    QString code, name, mobile, position, idCard, remark;
    qint64 sex = 0;
    QString sexText = kNoSex;
    std::optional<QDateTime> birthDate;
    QString birthDateText = kNoBirthDate;
    std::optional<QString> shopId;
    QString shopName;
    std::optional<QByteArray> photo; // picked here, uploaded only after a save
};

// The employee form: photo, code and name (required), mobile; sex, shop and birthday pickers;
// position, identity card and notes. It writes every edit into the data it is given.
class EmployeeForm : public QWidget
{
    Q_OBJECT
public:
    // The photo choice (round crop); tests put their own in.
    static std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> photoPicker;

    // `employeeId` names the stored photo; none for a new employee.
    EmployeeForm(EmployeeFormData* data, std::optional<QString> employeeId, QWidget* parent = nullptr);

    // New error texts; a new one that differs from the last takes the focus to its field (code
    // first), after the frame.
    void setErrors(const std::optional<QString>& codeError, const std::optional<QString>& nameError);

    SaInputRow* codeRow() const { return code_; }
    SaInputRow* nameRow() const { return name_; }
    SaLabelRow* sexRow() const { return sex_; }
    SaLabelRow* shopRow() const { return shop_; }
    SaLabelRow* birthDateRow() const { return birth_; }
    QWidget* photoRow() const { return photoRow_; }
    QWidget* photoView() const { return photo_; }

    QCoro::Task<void> chooseSex();
    QCoro::Task<void> chooseShop();
    QCoro::Task<void> chooseBirthDate();
    QCoro::Task<void> choosePhoto();

signals:
    void codeEdited(const QString& text);
    void nameEdited(const QString& text);

private:
    void setupContent();
    void focusFirstError();
    void showPhoto();

    EmployeeFormData* data_;
    std::optional<QString> employeeId_;
    std::optional<QString> codeError_;
    std::optional<QString> nameError_;
    QWidget* photoRow_ = nullptr;
    QWidget* photoBox_ = nullptr;
    QWidget* photo_ = nullptr;
    SaInputRow* code_ = nullptr;
    SaInputRow* name_ = nullptr;
    SaLabelRow* sex_ = nullptr;
    SaLabelRow* shop_ = nullptr;
    SaLabelRow* birth_ = nullptr;
};

// An employee in the list: photo, name with the code, the mobile (or "-") and the position.
class EmployeeCell : public SaCell
{
    Q_OBJECT
public:
    EmployeeCell(const EmployeeModel& employee, std::function<void()> onTap, QWidget* parent = nullptr);
    // "员工 {NAME}，工号 {CODE}，手机 {MOBILE}" and the position when there is one.
    static QString spokenLabel(const EmployeeModel& employee);
    // MOBILENO, or "-" when the record has no value for it.
    static QString mobileText(const EmployeeModel& employee);
};
