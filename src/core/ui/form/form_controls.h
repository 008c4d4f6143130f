#pragma once

#include "core/ui/form/number_input.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/theme/theme_values.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

struct AppTheme;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The shared input filters of form fields. None accepts a sign or limits the digits before the point.
enum class InputFormat { none, integer, decimal, money };

class InputFormats
{
public:
    static constexpr InputFormat integer = InputFormat::integer; // digits only, anywhere
    static constexpr InputFormat decimal = InputFormat::decimal; // digits, at most one point
    static constexpr InputFormat money = InputFormat::money; // as decimal, two places at most
    // What a field keeps of the text after an edit.
    static QString apply(InputFormat format, const QString& text);
};

// Drop-downs, spin boxes and date fields change by the mouse wheel only while they have the focus:
// a wheel over one that has not scrolls the form around it instead. One filter for the application.
class FormWheelGuard : public QObject
{
    Q_OBJECT
public:
    // Installs the guard on the application once; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// The older fixed styles pages pass; fields and rows map them onto the theme in force.
class FormTextStyles
{
public:
    static TextStyle label(); // 16 bold
    static TextStyle body(); // 16
    static TextStyle grey(); // 16, 0xFF646464
    static TextStyle amount(); // 16, 0xFFFF001E
    static TextStyle errorFigure(); // 17, the theme's error colour
    static TextStyle resolve(const TextStyle& given, const AppTheme& theme);
};

// The label and required flag of the form row around a field; fields read them for screen readers.
class FormFieldLabelScope
{
public:
    struct Info
    {
        QString label;
        bool required = false;
    };
    static void set(QWidget* scope, const QString& label, bool required);
    static std::optional<Info> maybeOf(const QWidget* widget);
};

// Whether the parent of a row draws the dividers between its rows.
class FormRowDividerScope
{
public:
    static void set(QWidget* scope, bool parentOwnsDividers);
    static bool parentOwnsDividersOf(const QWidget* widget);
};

enum class KeyboardType { text, multiline, number, decimal, phone, email };
enum class InputAction { newline, next, done, search };

struct AppTextFieldOptions
{
    QString hint;
    QString errorText;
    QString prefixText;
    KeyboardType keyboardType = KeyboardType::text;
    bool enabled = true;
    bool obscureText = false;
    InputFormat inputFormat = InputFormat::none;
    std::function<void(const QString&)> onChanged;
    Qt::Alignment textAlign = Qt::AlignLeft;
    TextStyle style = FormTextStyles::body();
    TextStyle hintStyle = FormTextStyles::body();
    std::function<void(const QString&)> onSubmitted;
    std::optional<int> maxLines = 1; // none: unlimited
    int minLines = 1;
    bool clearButton = false;
    std::optional<InputAction> textInputAction;
    QString semanticLabel;
    bool required = false;
    std::optional<bool> selectAllOnFocus;
    // The limits of a money or quantity field; none takes those of `inputFormat`.
    std::optional<NumberRule> numberRule;
};

// The standard text field of forms: keyboard action and Enter moving to the next field, select-all
// on focus for amounts, the clear button, the error line and the screen-reader label of its row.
class AppTextField : public QWidget
{
    Q_OBJECT
public:
    explicit AppTextField(AppTextFieldOptions options = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setErrorText(const QString& text);
    void setEnabledField(bool on);
    // The editor that takes the focus (a line edit, or a plain text edit for multi-line fields).
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return area_; }
    QToolButton* clearButton() const { return clear_; }
    QLabel* errorLabel() const { return error_; }
    // The rule a number field keeps its text to (its own, else its input format's); none for text.
    std::optional<NumberRule> numberRule() const;
    // The number the field shows; none when it is empty or not a number field.
    std::optional<Decimal> number() const;
    // Why the shown text cannot be sent (typed or put in outside the field's limits); empty when it can.
    QString numberProblem() const;
    // Before a form is sent: flags every shown number field under `scope` whose typed text cannot
    // be sent, gives the first the focus and returns why; empty when all can be sent.
    static QString refuseUnsendableNumbers(QWidget* scope);

    bool isMultiLine() const;
    int effectiveMaxLines() const; // 0: unlimited
    KeyboardType effectiveKeyboardType() const;
    InputAction effectiveInputAction() const;
    bool selectAllApplies() const;
    QString accessibleLabel() const;
    bool isRequired() const;
    int selectionGeneration() const { return generation_; }

    // Re-reads the row's label and required flag (the row calls it when they change).
    void refreshAccessibility();
    // Pressing the clear button: empties the field, telling onChanged when there was text.
    void clearAndNotify();

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onEdited(const QString& text);
    void onReturn();
    void updateClearButton();
    void applyTheme();
    void applyTextColours();
    void fitLines();
    void scheduleSelectAll();
    void showRefusal(const QString& message);

    AppTextFieldOptions options_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QLabel* prefix_ = nullptr;
    QToolButton* clear_ = nullptr;
    ElidedLabel* error_ = nullptr;
    QWidget* box_ = nullptr;
    bool refusalShown_ = false;
    bool hadFocus_ = false;
    int generation_ = 0;
};
