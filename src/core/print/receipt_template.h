#pragma once

#include "core/print/receipt_mode.h"

#include <QByteArray>

class PrintBillModel;

// The complete ESC/POS bytes of one bill's receipt. Missing data print as empty values and
// zero amounts; nothing here fails.
QByteArray buildReceipt(ReceiptMode mode, const PrintBillModel& bill, const ReceiptOptions& options);
