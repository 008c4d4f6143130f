#pragma once

// What every supplier page shares: the editable record with its checks and its save payload, the
// sectioned form that edits it, and the card of one supplier in the list.

#include "core/model/json.h"
#include "shared/models/goods_models.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

class AppTextField;
class FormSwitchRow;
class QBoxLayout;

class StockOtherSupplierForm : public QObject
{
    Q_OBJECT
public:
    explicit StockOtherSupplierForm(QObject* parent = nullptr);
    // Filled from a server record.
    explicit StockOtherSupplierForm(const SupplierModel& supplier, QObject* parent = nullptr);

    QString code, name, linker, linkerPhone, address, phoneNo, tel, fax, email, qq, weixin, remark, firstMoney;
    bool isStop = false;

    const std::optional<QString>& codeError() const { return codeError_; }
    const std::optional<QString>& nameError() const { return nameError_; }
    int validateCount() const { return validateCount_; }
    void setCodeError(std::optional<QString> error);
    void setNameError(std::optional<QString> error);

    // The one message to show, or none when the form may be saved. The name is looked at only
    // once the code is there, so at most one error shows.
    std::optional<QString> validate(const QString& codeMessage, const QString& nameMessage);
    // The save payload; `id` is "" for a new supplier, the record's ID (or null) for one that exists.
    JsonMap params(const Json& id) const;

    // The two messages the pages pass to validate, in the current language.
    static QString codeMessage();
    static QString nameMessage();

signals:
    void codeErrorChanged();
    void nameErrorChanged();
    void validateCountChanged(int count);

private:
    std::optional<QString> codeError_, nameError_;
    int validateCount_ = 0;
};

// The form body: five sections in one column, or two columns when the window is wide and the form
// has 840 or more. After a failed check it scrolls to the first invalid field and focuses it.
class StockOtherSupplierFormView : public QScrollArea
{
    Q_OBJECT
public:
    explicit StockOtherSupplierFormView(StockOtherSupplierForm* form, QWidget* parent = nullptr);

    StockOtherSupplierForm* form() const { return form_; }
    AppTextField* codeField() const { return codeField_; }
    AppTextField* nameField() const { return nameField_; }
    bool twoColumns() const { return twoColumns_; }
    static constexpr int kTwoColumnWidth = 840;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void arrange();
    void focusFirstInvalid();
    struct InputOptions
    {
        std::function<void(StockOtherSupplierForm*)> clearsError;
        bool money = false;
        int maxLines = 1;
        bool clearButton = true;
    };
    // One text row bound to a field of the form, appended to rows.
    AppTextField* input(QString StockOtherSupplierForm::*value, const QString& label, const QString& hint,
                        bool required, QList<QWidget*>& rows, InputOptions extra);

    QPointer<StockOtherSupplierForm> form_;
    QList<QWidget*> sections_;
    QWidget* codeRow_ = nullptr;
    QWidget* nameRow_ = nullptr;
    AppTextField* codeField_ = nullptr;
    AppTextField* nameField_ = nullptr;
    FormSwitchRow* stopRow_ = nullptr;
    bool twoColumns_ = false;
    bool arranged_ = false;
};

// One supplier of the list: row number and state, name and code, contact and phone, the remark.
// A tap anywhere on it calls onTap.
class StockOtherSupplierCard : public QWidget
{
    Q_OBJECT
public:
    StockOtherSupplierCard(SupplierModel supplier, std::function<void()> onTap, QWidget* parent = nullptr);

    // The visible lines, top to bottom, as text (tests and screen readers read them).
    QStringList lineTexts() const;
    // "label" + value, or "无" when the record has no such key; an empty value stays empty.
    static QString contactText(const QString& label, const JsonMap& supplier, const QString& key);

private:
    SupplierModel supplier_;
    QStringList lines_;
};
