#pragma once

#include "core/print/receipt_mode.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class PrintBillModel;

// The one entry from a finished bill to a printed receipt: fetches the bill in the receipt's
// shape, lays it out with the current options and hands it to the receipt printer.
class PrintManager
{
public:
    static PrintManager& instance();

    // True when the receipt bytes were sent. An unknown mode asks nothing; a refused request or
    // an answer without a bill shows a notice and prints nothing.
    QCoro::Task<bool> printWithBillID(QString billId, int modeCode);
    ReceiptOptions currentOptions() const;
    QByteArray buildReceiptData(ReceiptMode mode, const PrintBillModel& bill) const;

private:
    PrintManager() = default;
};
