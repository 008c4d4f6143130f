#pragma once

// Issuing coupons, from the coupon form or straight to chosen members: the write through
// RecordWrite under the coupons permission, with the input kept when it fails.

#include "core/model/json.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

class MarketingCouponIssue
{
public:
    // Sends `params` as a coupon issue; a failure that is not the server's word is told as an
    // issue that failed, while the page is still there.
    static QCoro::Task<void> submit(QWidget* page, JsonMap params, QString doneText, std::function<void(bool)> busy);
};
