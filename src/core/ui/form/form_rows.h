#pragma once

#include "core/ui/form/form_controls.h"

#include <QLabel>
#include <QMargins>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;
class SevenSwitch;

// The form rows of add and edit pages. Rows follow the UI style, the theme, the text scale and
// their width whenever they are laid out; they validate nothing themselves.

// The horizontal inset of labels on pages that lay labels out themselves.
class FormStyle
{
public:
    static int labelInset(int windowWidth) { return windowWidth >= 414 ? 20 : 16; }
};

// The disclosure chevron of rows, 8 from what precedes it.
class FormArrow : public QLabel
{
    Q_OBJECT
public:
    explicit FormArrow(QWidget* parent = nullptr);

private:
    void applyTheme();

protected:
    bool event(QEvent* event) override;
};

// The base row: a child, left-aligned and vertically centred within a minimum height, an optional
// tap action and an optional divider under it.
class FormRow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void()> onTap;
        double minHeight = 56;
        bool divider = false;
        QMargins padding;
        QColor color = Qt::transparent;
    };
    explicit FormRow(QWidget* child, Options options, QWidget* parent = nullptr);

    // The classic look keeps the older 50-pixel rows and never goes under 48.
    static int effectiveMinHeight(bool classic, double minHeight);
    bool showsDivider() const;
    QFrame* dividerLine() const { return divider_; }
    QWidget* child() const { return child_; }

protected:
    // Rows that build their content after the base constructor put it here.
    FormRow(Options options, QWidget* parent);
    void setChild(QWidget* child);
    void setPadding(const QMargins& padding);
    void setDividerWanted(bool on);
    void setOnTap(std::function<void()> onTap);
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    virtual void applyTheme();

private:
    void build();
    Options options_;
    QWidget* child_ = nullptr;
    QWidget* holder_ = nullptr;
    QHBoxLayout* holderLayout_ = nullptr;
    QFrame* divider_ = nullptr;
};

// A label beside (or, when narrow or at large text, above) any control.
class FormLabelRow : public FormRow
{
    Q_OBJECT
public:
    struct Options
    {
        bool required = false;
        std::function<void()> onTap;
        bool arrow = false;
        double labelWidth = 100; // classic style only
        double minHeight = 56;
    };
    FormLabelRow(const QString& label, QWidget* control, Options options, QWidget* parent = nullptr);
    FormLabelRow(const QString& label, QWidget* control, QWidget* parent = nullptr)
        : FormLabelRow(label, control, Options{}, parent)
    {}

    struct Layout
    {
        bool stacked = false;
        double labelColumn = 0;
    };
    // W is the row's width; labelTextWidth the label's one-line width with its mark.
    static Layout layoutFor(bool classic, double W, double labelWidth, double labelTextWidth, double textScale);

    QLabel* labelView() const { return label_; }
    QWidget* control() const { return control_; }
    bool isStacked() const { return stacked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    void relayout();
    QString label_text_;
    Options options_;
    QLabel* label_ = nullptr;
    QWidget* control_ = nullptr;
    QWidget* controlBox_ = nullptr;
    QBoxLayout* box_ = nullptr;
    bool stacked_ = false;
};

// A label row holding one `AppTextField`.
class FormInputRow : public FormLabelRow
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        KeyboardType keyboardType = KeyboardType::text;
        bool enabled = true;
        bool obscureText = false;
        InputFormat inputFormat = InputFormat::none;
        std::function<void(const QString&)> onChanged;
        bool required = false;
        Qt::Alignment textAlign = Qt::AlignLeft;
        TextStyle style = FormTextStyles::body();
        QString errorText;
        QString prefixText;
        QWidget* trailing = nullptr;
        std::optional<bool> selectAllOnFocus;
        std::optional<NumberRule> numberRule; // the field's own limits (AppTextFieldOptions::numberRule)
    };
    FormInputRow(const QString& label, Options options, QWidget* parent = nullptr);
    AppTextField* field() const { return field_; }

private:
    FormInputRow(const QString& label, const Options& options, AppTextField* field, QWidget* parent);
    static AppTextField* makeField(const Options& options);
    static QWidget* withTrailing(AppTextField* field, QWidget* trailing);
    AppTextField* field_;
};

// A row that shows a value (or a placeholder) and opens a picker when tapped.
class FormSelectRow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString placeholder;
        std::function<void()> onTap;
        bool arrow = true;
        bool required = false;
        TextStyle valueStyle = FormTextStyles::body();
        int valueMaxLines = 2;
        QWidget* leading = nullptr; // before the label (an icon tile); clicks pass through it
    };
    FormSelectRow(const QString& label, const QString& value, Options options, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const { return value_; }
    // A message under the row in the error colour; an empty text takes it away.
    void setErrorText(const QString& text);
    QString errorText() const { return errorText_; }
    QLabel* errorView() const { return error_; }
    QString shownText() const { return value_.isEmpty() ? options_.placeholder : value_; }
    bool showsPlaceholder() const { return value_.isEmpty(); }
    QLabel* labelView() const { return label_; }
    QLabel* valueView() const { return valueLabel_; }
    bool isInline() const { return inline_; }
    QColor valueColor() const { return valueColor_; }

    static bool fitsInline(double textScale, double shownTextWidth, bool arrow, double labelWidth, double W);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyTheme();
    void relayout();
    QString labelText_;
    QString value_;
    Options options_;
    QLabel* label_ = nullptr;
    ElidedLabel* valueLabel_ = nullptr;
    FormArrow* arrow_ = nullptr;
    QBoxLayout* box_ = nullptr;
    QLabel* error_ = nullptr;
    QString errorText_;
    QColor valueColor_;
    bool inline_ = true;
    bool hovered_ = false;

protected:
    bool event(QEvent* event) override;
};

// One choice of a list of cards: the title and a radio at the end on a card that is filled while
// chosen. A click anywhere on it, or Space on its radio, picks it; the pick is reported in a later turn, since
// picking usually rebuilds the list this card is part of. The cards around it are one keyboard stop
// whose radios the arrow keys walk (`A11yChoiceGroup`).
class FormChoiceRow : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        bool selected = false;
        std::function<void()> onPick; // none: the card takes no choice
    };
    FormChoiceRow(const QString& title, Options options, QWidget* parent = nullptr);
    QLabel* titleView() const { return title_; }
    QRadioButton* radio() const { return radio_; }
    bool isSelected() const { return options_.selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickLater();
    void applyTheme();
    Options options_;
    QLabel* title_ = nullptr;
    QRadioButton* radio_ = nullptr;
};

// A read-only value row.
class FormTextRow : public FormSelectRow
{
    Q_OBJECT
public:
    FormTextRow(const QString& label, const QString& value, TextStyle valueStyle = FormTextStyles::body(),
                QWidget* parent = nullptr);
};

// A label with an on/off switch at the end; tapping the row toggles it (modern look). The switch is
// the row's only keyboard stop.
class FormSwitchRow : public FormRow
{
    Q_OBJECT
public:
    FormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    SevenSwitch* switchView() const { return switch_; }
    QLabel* labelView() const { return label_; }

protected:
    void applyTheme() override;

private:
    QLabel* label_ = nullptr;
    SevenSwitch* switch_ = nullptr;
};

// A label over a multi-line field that grows with its text.
class FormTextAreaRow : public FormRow
{
    Q_OBJECT
public:
    FormTextAreaRow(const QString& label, const QString& hint, int minLines = 3, QWidget* parent = nullptr);
    AppTextField* field() const { return field_; }

protected:
    void applyTheme() override;

private:
    QLabel* label_ = nullptr;
    AppTextField* field_ = nullptr;
};

// A section title, a heading for screen readers.
class GradientSectionHeader : public QLabel
{
    Q_OBJECT
public:
    explicit GradientSectionHeader(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

protected:
    bool event(QEvent* event) override;
};

// A group of rows: on one panel in the classic look, on a card in the modern one.
class FormSection : public QWidget
{
    Q_OBJECT
public:
    FormSection(QList<QWidget*> children, bool flushTop = false, QWidget* header = nullptr, QWidget* parent = nullptr);
    QWidget* panel() const { return panel_; }
    // The space above the rows (the classic gap or the modern card's top margin).
    int topGap() const;

private:
    void build();
    QList<QWidget*> rows_;
    bool flushTop_;
    QWidget* header_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool builtClassic_ = false;

protected:
    bool event(QEvent* event) override;
};
