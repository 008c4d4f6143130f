#pragma once

// The rows the two gift forms and the recharge gift view are made of: a gift line with its
// quantity stepper and valid days, the swipe that deletes a line or coupon, the icon rows of the
// form fields, the add row, and the card of one rule in the gift lists.

#include "core/ui/controls/swipe_delete_row.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/form/form_rows.h"
#include "features/marketing/widgets/marketing_b_logic.h"

#include <QLabel>
#include <functional>

class AppTextField;
class ReportSegmentBar;
class QGridLayout;
class QToolButton;
struct AppTheme;

enum class MbTone { normal, muted, money };

// The colour of a value text in that tone.
QColor mbToneColor(MbTone tone, const AppTheme& theme);

// A row over a delete action at its trailing edge; the action is as wide as its label needs.
class MbSwipeDelete : public SwipeDeleteRow
{
    Q_OBJECT
public:
    MbSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent = nullptr);
    static QString deleteText();
    // max(74, the label's width in the large label style + 24).
    static double actionWidth(const QWidget* context);

protected:
    bool event(QEvent* event) override;
};

// A form row of an icon, a title and any trailing view; narrow rows put the trailing view on a
// second line under the title.
class MbIconRow : public FormRow
{
    Q_OBJECT
public:
    struct Options
    {
        QString icon;
        QString title;
        QWidget* trailing = nullptr;
        std::function<void()> onTap;
        bool showChevron = false;
    };
    explicit MbIconRow(Options options, QWidget* parent = nullptr);
    static bool isNarrow(double width, double textScale) { return width < 480 || textScale >= 1.5; }
    bool isStacked() const { return stacked_; }
    QWidget* trailing() const { return trailing_; }
    QString titleText() const { return title_->text(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* trailing_ = nullptr;
    QWidget* chevron_ = nullptr;
    QGridLayout* grid_ = nullptr;
    bool stacked_ = false;
    bool placed_ = false;
};

// An icon row whose trailing view is a value text in the muted tone, with a chevron.
class MbIconTextRow : public MbIconRow
{
    Q_OBJECT
public:
    MbIconTextRow(const QString& icon, const QString& title, const QString& value, std::function<void()> onTap,
                  QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);

private:
    QLabel* value_;
};

// The centred "add an item" row at the head of a list of gift lines or coupons.
class MbAddItemRow : public FormRow
{
    Q_OBJECT
public:
    MbAddItemRow(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
};

// One gift line: picture, name, valid days and the quantity stepper. It edits the line in place.
class MbGiftDetailRow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool readOnly = false;
        QString dayErrorText;
        std::function<void()> onDayChanged;
    };
    MbGiftDetailRow(MbGiftLine line, Options options, QWidget* parent = nullptr);

    static QString qtyText(const JsonMap& line);
    static QString dayText(const JsonMap& line);
    // The read-only valid-days line.
    static QString validForText(qint64 days);
    static bool stepperInline(double width, double textScale) { return width - 32 >= 640 && textScale < 1.5; }
    static bool dayLabelAbove(double width, double textScale) { return textScale >= 1.5 || width < 220; }

    MbGiftLine line() const { return line_; }
    AppTextField* qtyField() const { return qty_; }
    AppTextField* dayField() const { return day_; }
    QLabel* daysLabel() const { return daysText_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    bool isStepperInline() const { return inline_; }
    bool isDayLabelAbove() const { return dayAbove_; }
    void setDayErrorText(const QString& text);
    // Fields without the focus show the line again.
    void follow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(bool up);
    QWidget* buildDaysText();
    QWidget* buildDayFields(int fieldWidth);
    QToolButton* stepButton(const QString& tip, const QString& glyphText, const QString& objectName);
    void buildStepper(const QString& name, int fieldWidth);
    void buildQtyField(const QString& name, int fieldWidth);
    void buildGrid(QWidget* picture);
    void relayout();

    MbGiftLine line_;
    Options options_;
    AppTextField* qty_ = nullptr;
    AppTextField* day_ = nullptr;
    QLabel* daysText_ = nullptr;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QWidget* nameBlock_ = nullptr;
    QWidget* stepper_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QGridLayout* dayGrid_ = nullptr;
    bool inline_ = true;
    bool placed_ = false;
    bool dayAbove_ = false;
    bool dayPlaced_ = false;
};

// The card of one rule in the gift lists: title, remark, period line and a chevron; the chosen
// rule is drawn selected.
class MbGiftRuleCard : public TapArea
{
    Q_OBJECT
public:
    MbGiftRuleCard(const QString& title, const QString& remark, const QString& period, bool selected, bool leadingTile,
                   std::function<void()> onTap, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

// The period segments over a gift list ("进行中", "未开始", "已结束"), centred and as wide as the
// room it is given less 32, at most 720 (520 in the classic look).
class MbGiftSegments : public QWidget
{
    Q_OBJECT
public:
    MbGiftSegments(int index, std::function<void(int)> onChanged, QWidget* parent = nullptr);
    static double barWidth(double available, bool classic);
    ReportSegmentBar* bar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ReportSegmentBar* bar_ = nullptr;
};
