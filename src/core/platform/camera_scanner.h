#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// One code found by the camera or in a picture.
struct DetectedBarcode
{
    std::optional<QString> rawValue;
    bool isQrCode = false;
};

enum class CameraRunState { starting, running, stopped, failed };

// A camera barcode scanner: preview, start and stop, torch, zoom and the decoding of a picture file,
// restricted to QR codes or open to all formats.
class CameraScanner : public QObject
{
    Q_OBJECT
public:
    virtual ~CameraScanner() = default;
    virtual void restrictToQrCodes(bool qrOnly) = 0;
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> toggleTorch() = 0;
    virtual QCoro::Task<void> setZoom(double zoom) = 0;
    virtual QCoro::Task<QList<DetectedBarcode>> analyzeImage(QString path) = 0;
    virtual CameraRunState state() const = 0;
    virtual bool torchOn() const = 0;
    // A failure that came from a denied camera permission.
    virtual bool permissionDenied() const = 0;
    // The preview surface, or none where there is no camera.
    virtual QWidget* createPreview(QWidget* parent) = 0;

    // Makes the scanner of this platform; tests install a factory of fakes.
    static std::unique_ptr<CameraScanner> create();
    static void setFactory(std::function<std::unique_ptr<CameraScanner>()> factory);

signals:
    void stateChanged();
    void detected(const QList<DetectedBarcode>& barcodes);
};
