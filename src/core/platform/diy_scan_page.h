#pragma once

#include "core/platform/camera_scanner.h"
#include "core/platform/scanner.h"
#include "core/ui/nav/app_page.h"

#include <QRectF>
#include <QSizeF>
#include <qcoro/qcorotask.h>

#include <memory>

class QPainter;
class QPushButton;
class QVariantAnimation;
class ScanBarButton;
class QWidget;

// The screen facts the camera scan page lays itself out by.
struct ScanGeometry
{
    QSizeF body;
    double screenHeight = 0;
    double topInset = 56;
    double bottomInset = 0;
    bool modern = true;

    QRectF titleRect() const;
    QRectF bottomBar() const;
    QRectF scanWindow() const;
};

// Reads a code with the camera, or from a photo, and closes with its text. Opened only from the
// scan input dialog's camera button, which this desktop build never offers.
class DIYScanPage : public AppPage
{
    Q_OBJECT
public:
    explicit DIYScanPage(ScanMode mode, QWidget* parent = nullptr);
    ~DIYScanPage() override;
    QString routeName() const override { return QStringLiteral("DIYScanPage"); }

    ScanMode mode() const { return mode_; }
    CameraScanner* scanner() const { return scanner_.get(); }
    bool isFinished() const { return finished_; }
    bool isPicking() const { return picking_; }
    bool isReady() const { return ready_; }
    double zoom() const { return zoom_; }
    ScanGeometry geometry() const;

    void handleDetection(const QList<DetectedBarcode>& barcodes);
    void pinchStarted();
    void pinchUpdated(double scale, int pointerCount);
    QCoro::Task<void> openPhoto();

    // The classic net's slide and fade, 0 to 1, at a time into its 1,700 ms cycle.
    static double netProgress(int loopTimeMs);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void finish(const QString& code);
    void restartCameraUnlessDone();
    void cameraStateChanged();
    void layoutControls();
    void paintClassic(QPainter& p, const ScanGeometry& g, const QRectF& window, const QString& instruction);
    QCoro::Task<void> startCamera();
    QCoro::Task<void> stopCamera();

    ScanMode mode_;
    std::unique_ptr<CameraScanner> scanner_;
    QWidget* preview_ = nullptr;
    QWidget* errorPanel_ = nullptr;
    QPushButton* retry_ = nullptr;
    ScanBarButton* torch_ = nullptr;
    ScanBarButton* photo_ = nullptr;
    QString photoText_;
    QVariantAnimation* net_ = nullptr;
    bool finished_ = false;
    bool picking_ = false;
    bool ready_ = false;
    double zoom_ = 0;
    double pinchStartZoom_ = 0;
};
