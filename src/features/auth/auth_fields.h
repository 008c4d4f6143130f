#pragma once

#include "core/ui/theme/theme_follower.h"

#include <QMargins>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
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
class EyeButton : public ThemeFollower<QToolButton>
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
    void applyTheme() override;
    void refresh();
    bool obscured_;
    double iconSize_;
};

// The modern account field: caption with the required mark, the line, a clear button while the
// field has text and focus, the suffix and the error text.
class AuthTextField : public ThemeFollower<QWidget>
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
    void applyTheme() override;
    void refresh();
    AuthFieldOptions options_;
    QLabel* caption_;
    QLineEdit* edit_;
    QToolButton* clear_;
    QLabel* error_;
};

// The account field of both styles: the classic layout drawn here, the modern one by AuthTextField.
// It follows the style in force, keeping its text when the style changes.
class UiStyleAuthTextField : public ThemeFollower<QWidget>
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
    void applyTheme() override;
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
class ClassicAuthButton : public ThemeFollower<QPushButton>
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
    void applyTheme() override;
    std::function<void()> onPressed_;
    bool highlighted_;
};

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
