/*
 * Declares the transport that binds one printer name to a shared spooler, with readiness gained
 * through prepare.
 */
#pragma once

#include "core/print/transport/print_transport.h"
#include "core/print/windows/win32_spooler.h"

#include <memory>

// A printer installed in the system, named as the spooler knows it.
class UsbPrintTransport : public PrintTransport
{
    Q_OBJECT
public:
    UsbPrintTransport(std::shared_ptr<Win32Spooler> spooler, QString printerName);

    PrintTransportKind kind() const override { return PrintTransportKind::usb; }
    bool isReady() const override { return ready_; }
    QCoro::Task<void> prepare(IsCurrent isCurrent = {}) override;
    QCoro::Task<void> write(QByteArray bytes) override;

    const QString& printerName() const { return printerName_; }

private:
    std::shared_ptr<Win32Spooler> spooler_;
    QString printerName_;
    // Stays true once prepare has set it, so a printer removed later is noticed by sendRaw, not
    // here.
    bool ready_ = false;
};
