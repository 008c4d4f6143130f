#pragma once

// Issues a coupon that members claim themselves; closes itself once issued.

#include "core/ui/nav/app_page.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;
class FormSelectRow;
class FormTextAreaRow;

class AddCouponPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddCouponPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddCouponPage"); }

    const QDateTime& beginDate() const { return begin_; }
    const QDateTime& endDate() const { return end_; }
    std::optional<QString> checkMessage() const { return check_; }

    QCoro::Task<void> save();

    // The moment a new form starts at; tests set a fixed one.
    static inline std::function<QDateTime()> clock;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void setCheck(std::optional<QString> key);
    void setBusy(bool busy);
    QCoro::Task<void> pickDate(bool begin);

    QDateTime begin_;
    QDateTime end_;
    bool saving_ = false;
    std::optional<QString> check_;
    FormInputRow* money_ = nullptr;
    FormInputRow* limitMoney_ = nullptr;
    FormInputRow* qty_ = nullptr;
    FormTextAreaRow* remark_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    BottomButtonBar* action_ = nullptr;
    QWidget* body_ = nullptr; // the scrolling body
};
