#pragma once

// The way into group SMS from the shop's SMS-marketing entry: the template list is loaded once;
// with the shop's own approved signature the templates page opens, without one the entry offers
// to apply for a signature.

#include "features/sms_group/sms_group_requests.h"

#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

class SmsGroupEntry
{
public:
    // Completes when the opened page is closed or the entry has stopped.
    static QCoro::Task<void> open(QWidget* context);
    // The same over a given gateway (tests).
    static QCoro::Task<void> open(QWidget* context, std::shared_ptr<SmsGroupGateway> gateway);
};
