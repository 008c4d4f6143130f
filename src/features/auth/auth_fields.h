#pragma once

#include <QMargins>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
struct AppTheme;

// The keyboards the account pages ask for; on the desktop they set the input hints.
enum class AuthKeyboard { text, phone, number, visiblePassword };

// What an account field shows and reports. The page keeps the field and reads its text.
struct AuthFieldOptions
{
    explicit AuthFieldOptions(QString label_ = {}, QString hint_ = {}, AuthKeyboard keyboard_ = AuthKeyboard::text,
                              bool required_ = false)
        : label(std::move(label_)), hint(std::move(hint_)), keyboard(keyboard_), required(required_)
    {}
    AuthFieldOptions& withObscured(bool on)
    {
        obscured = on;
        return *this;
    }
    AuthFieldOptions& withSuffix(QWidget* w)
    {
        suffix = w;
        return *this;
    }
    AuthFieldOptions& withOnChanged(std::function<void(const QString&)> f)
    {
        onChanged = std::move(f);
        return *this;
    }

    QString label;
    QString hint;
    AuthKeyboard keyboard = AuthKeyboard::text;
    bool obscured = false;
    bool required = false;
    std::optional<QString> errorText;
    std::function<void(const QString&)> onChanged;
    QWidget* suffix = nullptr; // taken over by the field
};

// The show/hide toggle behind a password field. The owner keeps the flag: a press only reports,
// and the owner answers with setObscured.
class EyeButton : public QToolButton
{
    Q_OBJECT
public:
    EyeButton(bool obscured, std::function<void()> onPressed, double iconSize = 24, QWidget* parent = nullptr);
    bool obscured() const { return obscured_; }
    void setObscured(bool obscured);
    // "Show password" while hidden, "Hide password" while shown, in the current language.
    static QString labelFor(bool obscured);

protected:
    void nextCheckState() override {}
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    bool obscured_;
    double iconSize_;
};

// The modern account field: caption with the required mark, the line, a clear button while the
// field has text and focus, the suffix and the error text.
class AuthTextField : public QWidget
{
    Q_OBJECT
public:
    explicit AuthTextField(AuthFieldOptions options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setErrorText(const std::optional<QString>& text);
    std::optional<QString> errorText() const { return options_.errorText; }
    void setObscured(bool obscured);
    bool showsClear() const;
    // Empties the field; reports the empty text when it held some.
    void clear();
    QLabel* caption() const { return caption_; }
    QLabel* errorLabel() const { return error_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    AuthFieldOptions options_;
    QLabel* caption_;
    QLineEdit* edit_;
    QToolButton* clear_;
    QLabel* error_;
};

// The account field of both styles: the classic layout drawn here, the modern one by AuthTextField.
// It follows the style in force, keeping its text when the style changes.
class UiStyleAuthTextField : public QWidget
{
    Q_OBJECT
public:
    explicit UiStyleAuthTextField(AuthFieldOptions options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setErrorText(const std::optional<QString>& text);
    std::optional<QString> errorText() const { return options_.errorText; }
    void setObscured(bool obscured);
    void focusField();
    bool isClassic() const { return classic_; }
    bool showsClear() const;
    void clear();
    // The caption stacks above the field below 330 of width or above 1.3 of text scale.
    static bool classicStacked(int width, double textScale);
    bool isStacked() const { return stacked_; }
    void setTextScale(double scale);
    QWidget* modernField() const { return modern_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildClassic();
    void placeClassic();
    void refreshClassic();
    AuthFieldOptions options_;
    bool classic_ = false;
    bool stacked_ = false;
    double textScale_ = 1.0;
    QWidget* body_ = nullptr;
    AuthTextField* modern_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* caption_ = nullptr;
    QToolButton* clear_ = nullptr;
    QLabel* error_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* row_ = nullptr;
};

// The large filled button of the classic style; drawn over a button image when the built-in
// classic colours are in use.
class ClassicAuthButton : public QPushButton
{
    Q_OBJECT
public:
    ClassicAuthButton(const QString& label, std::function<void()> onPressed, bool highlighted = false,
                      QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    // A null callback disables the button.
    void setOnPressed(std::function<void()> onPressed);

    struct Look
    {
        QColor background;
        QColor label;
        std::optional<QString> image; // app image drawn under the label
    };
    static Look lookFor(const AppTheme& theme, bool highlighted);
    static double imageOpacity(bool enabled) { return enabled ? 1.0 : 0.45; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onPressed_;
    bool highlighted_;
};

// Keeps one child centred, at most maxWidth wide, inside the margins; its height follows the
// child's height for that width (never below its minimum), so word-wrapped content scrolls
// correctly, and again whenever the child's layout changes.
class AuthCentredColumn : public QWidget
{
    Q_OBJECT
public:
    AuthCentredColumn(QWidget* child, int maxWidth, QMargins margins, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int childWidth(int w) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int childHeight(int childWidth) const;
    void place();
    QWidget* child_;
    int max_;
    QMargins margins_;
};

// The centred, width-limited scrolling body of a classic account page.
class ClassicAuthFormBody : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicAuthFormBody(const QList<QWidget*>& children, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* column() const { return column_; }
    void scrollTo(QWidget* child);
    static constexpr int kMaxWidth = 720;

private:
    QScrollArea* scroll_;
    QWidget* column_;
};

// The full-width bottom button of a classic account page.
class ClassicAuthPrimaryAction : public QWidget
{
    Q_OBJECT
public:
    ClassicAuthPrimaryAction(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    ClassicAuthButton* button() const { return button_; }
    void setOnPressed(std::function<void()> onPressed) { button_->setOnPressed(std::move(onPressed)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClassicAuthButton* button_;
};

// The chrome of the account pages and legal documents: a bar with the back (or, in a dialog, the
// close) button and the title, an optional brand header in the modern style, the body and an
// optional bottom. The brand header is never drawn in the classic style.
class AuthPageScaffold : public QWidget
{
    Q_OBJECT
public:
    struct BrandHeader
    {
        QString subtitle;
        QString headline;
        int height = 156;
    };
    AuthPageScaffold(const QString& title, QWidget* body, QWidget* bottom = nullptr,
                     std::optional<BrandHeader> brand = std::nullopt, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QWidget* body() const { return body_; }
    QToolButton* backButton() const { return back_; }
    QWidget* brandHeader() const { return brand_; }
    // Extra buttons on the bar's trailing side.
    void addBarAction(QWidget* action);
    void setBottom(QWidget* bottom);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    QLabel* title_;
    QToolButton* back_;
    QWidget* bar_;
    QWidget* brand_ = nullptr;
    QWidget* body_;
    QWidget* bottom_ = nullptr;
    QHBoxLayout* barLayout_;
    QVBoxLayout* layout_;
};

// The modern bottom bar of one primary action; disabled without a callback.
class AuthActionBar : public QWidget
{
    Q_OBJECT
public:
    AuthActionBar(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    QPushButton* button() const { return button_; }
    // While busy the bar is drawn faded and takes no input.
    void setBusy(bool busy);

private:
    QPushButton* button_;
};

// The bottom of an account page in the style in force: a classic primary action or the modern bar.
QWidget* authPrimaryAction(QWidget* context, const QString& label, std::function<void()> onPressed);
// Enables or disables what authPrimaryAction built.
void setAuthPrimaryActionEnabled(QWidget* action, std::function<void()> onPressed);

// A verification-code field with its get-code button: side by side when the row is at least
// rowWidth wide and the text is not scaled to 1.5 or more, else the button under the field, at the end.
class VerifyCodeRow : public QWidget
{
    Q_OBJECT
public:
    VerifyCodeRow(QWidget* field, QWidget* button, int rowWidth, QWidget* parent = nullptr);
    static bool sideBySide(int width, int rowWidth, double textScale) { return width >= rowWidth && textScale < 1.5; }
    bool isSideBySide() const { return sideBySide_; }
    void setTextScale(double scale);
    // The height the arrangement for that width needs, so a parent sizes the row before it is placed.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kGap = 8;
    int fieldHeight(int width) const;
    bool besideAt(int width) const;
    void place();
    QWidget* field_;
    QWidget* button_;
    int rowWidth_;
    double textScale_ = 1.0;
    bool sideBySide_ = true;
    QMargins margins_;
};

// Tooltip of the clear button of both field styles.
QString authClearTooltip();
