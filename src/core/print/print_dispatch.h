#pragma once

// The one road from a finished job to a printer: the role's connection, a silent reconnect to
// the saved printer, and otherwise the printer list page of that role.

#include "core/print/printer_role.h"

#include <QByteArray>
#include <chrono>
#include <qcoro/qcorotask.h>

enum class PrintDispatchResult { sent, failed, queued, cancelled };

QCoro::Task<PrintDispatchResult> dispatchPrintResult(PrinterRole role, QByteArray bytes);
// A receipt: true exactly when it was sent.
QCoro::Task<bool> dispatchPrint(QByteArray bytes);

// How long dispatch waits for a connect that is already running (7 s); tests shorten it.
void setDispatchConnectWait(std::chrono::milliseconds wait);
