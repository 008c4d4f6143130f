#include "core/print/print_dispatch.h"

#include <stdexcept>

// Unfinished: dispatch is being written.

QCoro::Task<PrintDispatchResult> dispatchPrintResult(PrinterRole, QByteArray)
{
    throw std::logic_error("print dispatch is not finished");
    co_return PrintDispatchResult::failed;
}

QCoro::Task<bool> dispatchPrint(QByteArray bytes)
{
    co_return co_await dispatchPrintResult(PrinterRole::receipt, std::move(bytes)) == PrintDispatchResult::sent;
}
