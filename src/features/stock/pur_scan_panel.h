#pragma once

// The scan panel of the purchase bill editor's scan mode: the scanner-gun placeholder with a
// moving scan line and corner marks, and a barcode row whose text is looked up on Enter or on
// the check button.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class QVariantAnimation;

// Where a platform has a camera scanner it stands behind this; the desktop has none.
class PurCameraScanner
{
public:
    virtual ~PurCameraScanner() = default;
    virtual bool torchAvailable() const = 0;
    virtual bool torchOn() const = 0;
    virtual QCoro::Task<void> toggleTorch() = 0;
};

class StockPurchaseScanPanel : public QWidget
{
    Q_OBJECT
public:
    StockPurchaseScanPanel(PurCameraScanner* scanner, std::function<void(const QString&)> onSubmitted,
                           bool cameraAllowed, bool paused, QWidget* parent = nullptr);
    ~StockPurchaseScanPanel() override;

    AppTextField* barcodeField() const { return field_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The scan line's offset below the area's top: 5 to 145 over 1.5 s.
    double lineOffset() const;

    // Whether the camera may be used; a refusal is explained in a dialog.
    static QCoro::Task<bool> ensureCameraPermission();
    // Without a scanner or its torch, says there is no flashlight.
    static QCoro::Task<void> toggleTorch(PurCameraScanner* scanner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLayers();
    void submit();

    PurCameraScanner* scanner_;
    std::function<void(const QString&)> onSubmitted_;
    bool paused_;
    QWidget* area_ = nullptr;
    QWidget* line_ = nullptr;
    QList<QWidget*> corners_;
    AppTextField* field_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
};
