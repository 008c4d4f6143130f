#pragma once

// Scan mode of the stock bill editors. The desktop has no camera: codes arrive through the
// barcode field, so the torch is always off.

#include <QObject>
#include <qcoro/qcorotask.h>

class StockScanController : public QObject
{
    Q_OBJECT
public:
    explicit StockScanController(QObject* parent = nullptr);

    bool scanning() const { return scanning_; }
    bool torchOn() const { return false; }
    bool isDisposed() const { return disposed_; }

    // Enters scan mode once camera access is granted; false when refused or disposed.
    QCoro::Task<bool> begin();
    // Leaves scan mode; listeners hear of it even when it was not scanning.
    void stop();
    QCoro::Task<void> toggleTorch();
    // From here on nobody is notified and begin() answers false.
    void dispose();

signals:
    void changed();

private:
    void notify();

    bool scanning_ = false;
    bool disposed_ = false;
};
