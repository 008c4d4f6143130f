#pragma once

// Publishing a new recharge gift rule: the form with its gift lines, then "确定发布"; the page
// closes once the rule is stored.

#include "core/ui/app_page.h"

#include <QDateTime>
#include <functional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class MbAddGiftForm;

class AddAddGiftPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddAddGiftPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddAddGiftPage"); }
    MbAddGiftForm* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    QCoro::Task<void> save();
    QCoro::Task<void> addGoods();

    static inline std::function<QDateTime()> clock;

private:
    MbAddGiftForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};
