#pragma once

// Publishing a discount activity, and one activity's details with update, stop and resume. Both
// close themselves once their request succeeded; the list reloads when shown again.

#include "core/ui/nav/app_page.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "shared/models/marketing_models.h"

#include <QDateTime>
#include <QFrame>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class PaintedButton;
class FormInputRow;
class FormSelectRow;

// The detail's two actions: stacked full width, the outlined one above, on a compact window or a
// bar below 600 outside popups; else a right-aligned row, the outlined one first.
class ActivityActions : public QFrame
{
    Q_OBJECT
public:
    ActivityActions(const QString& outlinedLabel, bool outlinedInErrorColour, const QString& filledLabel,
                    QWidget* parent = nullptr);
    PaintedButton* outlined() const { return outlined_; }
    PaintedButton* filled() const { return filled_; }
    bool stacked() const;
    // The outlined and filled buttons' places in a bar of that width.
    static QList<QRect> arrange(int width, bool stack, QSize outlined, QSize filled);
    static constexpr int kStackWidth = 600;
    static constexpr int kPadding = 16;
    static constexpr int kGap = 8;
    static constexpr int kMinWidth = 120;
    static constexpr int kMinHeight = 48;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    PaintedButton* outlined_ = nullptr;
    PaintedButton* filled_ = nullptr;
    bool stacked_ = false;
};

// The six texts and two dates of an activity, in three sections.
class ActivityForm : public QWidget
{
    Q_OBJECT
public:
    ActivityForm(const QString& prefix, bool add, QWidget* parent = nullptr);
    MarketingA::Activity value() const;
    void setValue(const MarketingA::Activity& activity);
    FormInputRow* caption() const { return caption_; }
    FormInputRow* remark1() const { return remark1_; }
    // Shows the check under its field (empty clears both).
    void setCheck(const std::optional<QString>& key);
    std::optional<QString> check() const { return check_; }

private:
    QCoro::Task<void> pickDate(bool begin);
    void showDates();

    bool add_;
    std::optional<QString> check_;
    FormInputRow* caption_ = nullptr;
    FormInputRow* remark1_ = nullptr;
    FormInputRow* remark2_ = nullptr;
    FormInputRow* remark3_ = nullptr;
    FormInputRow* tel_ = nullptr;
    FormInputRow* address_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    std::optional<QDateTime> begin_;
    std::optional<QDateTime> end_;
};

class AddDiscountActivityPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddDiscountActivityPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddDiscountActivityPage"); }
    ActivityForm* form() const { return form_; }
    QCoro::Task<void> save();

    static inline std::function<QDateTime()> clock;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ActivityForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QWidget* body_ = nullptr; // the scrolling body
    bool saving_ = false;
};

class EditDiscountActivityPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditDiscountActivityPage(DiscountActivityModel activity, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditDiscountActivityPage"); }
    ActivityForm* form() const { return form_; }
    QCoro::Task<void> save();
    QCoro::Task<void> stopOrResume();

private:
    DiscountActivityModel model_;
    std::optional<QString> billId_;
    ActivityForm* form_ = nullptr;
    ActivityActions* actions_ = nullptr;
    bool saving_ = false;
    bool switching_ = false;
};
