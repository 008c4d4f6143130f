#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

enum class ScanMode { general, paymentQr };

// The one entry through which pages ask for a code: the scan input dialog, and on platforms with a
// camera the camera scan page behind it.
class Scanner
{
public:
    static QCoro::Task<std::optional<QString>> scanBarCode(QWidget* context);
    static QCoro::Task<std::optional<QString>> scanQRCode(QWidget* context);
    // Whether the dialog offers the camera: only on mobile platforms, so never in this build.
    static bool offersCamera();

private:
    static QCoro::Task<std::optional<QString>> scan(QWidget* context, ScanMode mode);
};
