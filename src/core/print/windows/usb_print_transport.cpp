/*
 * Confirms that a named printer exists and then passes it raw bytes through the shared spooler. A
 * prepare that completes as current must come before write, which refuses to send until ready_ is
 * set.
 */
#include "core/print/windows/usb_print_transport.h"

#include "core/print/print_exception.h"

#include <QDebug>

UsbPrintTransport::UsbPrintTransport(std::shared_ptr<Win32Spooler> spooler, QString printerName)
    : spooler_(std::move(spooler)), printerName_(std::move(printerName))
{}

QCoro::Task<void> UsbPrintTransport::prepare(IsCurrent isCurrent)
{
    const bool found = co_await spooler_->printerExists(printerName_);
    if (!found) {
        qDebug().noquote() << QStringLiteral("USB print: printer \"") + printerName_ + QStringLiteral("\" not found");
        throw PrintException(Win32Spooler::notFoundMessage());
    }
    // The request may have been superseded during the await.
    if (isCurrent && !isCurrent())
        co_return;
    ready_ = true;
}

QCoro::Task<void> UsbPrintTransport::write(QByteArray bytes)
{
    if (!ready_)
        throw PrintException(Win32Spooler::notSelectedMessage());
    co_await spooler_->sendRaw(printerName_, std::move(bytes));
}
