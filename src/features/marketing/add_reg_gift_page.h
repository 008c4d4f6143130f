#pragma once

// Publishing a new registration gift rule: the form with its gift coupons, then "确定发布"; the
// page closes once the rule is stored.

#include "core/ui/app_page.h"

#include <QDateTime>
#include <functional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class MbRegGiftForm;

class AddRegGiftPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddRegGiftPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddRegGiftPage"); }
    MbRegGiftForm* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    QCoro::Task<void> save();
    QCoro::Task<void> addCoupon();

    static inline std::function<QDateTime()> clock;

private:
    MbRegGiftForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};
