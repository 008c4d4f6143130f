#pragma once

#include "core/print/windows/spooler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

// Printers installed in the system, printed to in RAW mode. Every spooler call runs on its own
// short-lived worker with copies of its arguments, so the event loop never blocks on it.
class Win32Spooler
{
public:
    explicit Win32Spooler(std::shared_ptr<Spooler> spooler = Spooler::platform());

    QCoro::Task<bool> printerExists(QString name) const;
    QCoro::Task<QStringList> listPrinters() const;
    // Fails with PrintException (not found, send failed, or no answer within sendLimit).
    QCoro::Task<void> sendRaw(QString name, QByteArray bytes) const;

    static bool isVirtualPrinter(const QString& name);
    static QString notFoundMessage();
    static QString notSelectedMessage();
    static QString sendFailedMessage();

    std::chrono::milliseconds sendLimit{30000};

private:
    std::shared_ptr<Spooler> spooler_;
};
