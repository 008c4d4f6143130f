#pragma once

#include "core/print/windows/spooler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class BlockingPool;

// Printers installed in the system, printed to in RAW mode. Every spooler call runs on the
// spooler's own threads with copies of its arguments and a time limit: the event loop never
// blocks on it, and a call that is still stuck when its limit passes is left behind.
class Win32Spooler
{
public:
    explicit Win32Spooler(std::shared_ptr<Spooler> spooler = Spooler::platform(),
                          std::shared_ptr<BlockingPool> pool = defaultPool());

    // False when the printer is unknown; PrintException when the print service fails or does not
    // answer within openLimit.
    QCoro::Task<bool> printerExists(QString name) const;
    // PrintException when the list cannot be read or does not come within listLimit.
    QCoro::Task<QStringList> listPrinters() const;
    // Fails with PrintException (not found, paused, rejecting, service down, send failed, or no
    // answer within sendLimit).
    QCoro::Task<void> sendRaw(QString name, QByteArray bytes) const;

    static bool isVirtualPrinter(const QString& name);
    static QString notFoundMessage();
    static QString notSelectedMessage();
    static QString sendFailedMessage();
    static QString notAnsweringMessage();
    static QString serviceFailedMessage(const QString& detail);
    static QString pausedMessage();
    static QString rejectingMessage();
    static QString leftInQueueMessage();
    // The job is queued whole and the service has not reported it printed.
    static QString pendingMessage();

    // The threads every spooler call runs on; shared by all spoolers of the process.
    static std::shared_ptr<BlockingPool> defaultPool();

    std::chrono::milliseconds sendLimit{30000};
    std::chrono::milliseconds listLimit{10000};
    std::chrono::milliseconds openLimit{10000};

private:
    std::shared_ptr<Spooler> spooler_;
    std::shared_ptr<BlockingPool> pool_;
};
