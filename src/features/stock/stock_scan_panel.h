#pragma once

// The scan mode pieces the stock and purchase bill editors share: the barcode field's text and
// focus, the scan panel shown above the body while scanning, and the header bar that starts and
// stops scanning.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
struct AppTheme;
class QVariantAnimation;
class StockScanController;

// The scanner gun's field of an editor. The editor owns it; whichever barcode field is on screen
// binds to it, so the text survives switching between the desktop field and the scan panel.
class StockBarcodeInput : public QObject
{
    Q_OBJECT
public:
    explicit StockBarcodeInput(QObject* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The field now showing this input; the previous one is let go.
    void bind(AppTextField* field);
    AppTextField* field() const { return field_; }
    // Focus and the whole text selected, so the next scan replaces the code.
    void focusAndSelectAll();
    // focusAndSelectAll() after `code` was looked up, unless a scanner gun already typed the
    // next code into the focused field.
    void reselectAfter(const QString& code);
    void dispose();

private:
    QString text_;
    QPointer<AppTextField> field_;
    QMetaObject::Connection link_;
};

// Where a platform has a camera scanner it stands behind this; the desktop has none.
class PurCameraScanner
{
public:
    virtual ~PurCameraScanner() = default;
    virtual bool torchAvailable() const = 0;
    virtual bool torchOn() const = 0;
    virtual QCoro::Task<void> toggleTorch() = 0;
};

// The scan area (scanner-gun placeholder, corner marks, moving line) and the barcode row. The text
// goes to onCode exactly as typed; looking it up and reselecting it are the editor's. The
// controller and the barcode input are optional.
class StockScanPanel : public QWidget
{
    Q_OBJECT
public:
    using OnCode = std::function<void(const QString&)>;

    enum class Look {
        // The stock bills': a filled card, side by side from 840 wide, a hint in the field.
        card,
        // The purchase bill's: a plain strip over the lines; Enter keeps the focus in the field.
        strip,
    };

    StockScanPanel(StockScanController* controller, StockBarcodeInput* barcodeInput, OnCode onCode,
                   QWidget* parent = nullptr, Look look = Look::card);
    ~StockScanPanel() override;

    // A paused detector hides the moving line.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Whether the camera may be used; a refusal is explained in a dialog.
    static QCoro::Task<bool> ensureCameraPermission();
    // Without a scanner or its torch, says there is no flashlight.
    static QCoro::Task<void> toggleTorch(PurCameraScanner* scanner);

    AppTextField* barcodeField() const { return field_; }
    // Side by side from 840 wide, stacked below.
    static bool sideBySide(int width) { return width >= 840; }
    bool isSideBySide() const { return sideBySide_; }
    // The scan line's box in the area for an area width and animation value.
    static QRect lineRect(int areaWidth, double t);
    QWidget* scanLine() const { return line_; }
    double lineValue() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildScanArea();
    QWidget* barcodeRow(const AppTheme& t);
    void arrange(bool sideBySide);
    void placeLayers();
    void submit(const QString& text);

    QPointer<StockScanController> controller_;
    QPointer<StockBarcodeInput> input_;
    OnCode onCode_;
    Look look_;
    bool paused_ = false;
    QWidget* area_ = nullptr;
    QWidget* barcodeRow_ = nullptr;
    QWidget* line_ = nullptr;
    QList<QWidget*> corners_;
    AppTextField* field_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    class QBoxLayout* layout_ = nullptr;
    bool sideBySide_ = false;
};

// The purchase bill editor's name for the panel.
using StockPurchaseScanPanel = StockScanPanel;

// The bar over the lines: manual and scan tiles while idle, stop and flashlight while scanning.
class StockBillSectionHeader : public QWidget
{
    Q_OBJECT
public:
    StockBillSectionHeader(StockScanController* controller, QString manualLabel, QString scanLabel,
                           std::function<void()> onManual, std::function<void()> onScan, QWidget* parent = nullptr);

    static constexpr int kHeight = 50;
    // The flashlight's drawing and tooltip for a torch state.
    static QString flashImage(bool torchOn);
    static QString flashTip(bool torchOn);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QPointer<StockScanController> controller_;
    QString manualLabel_, scanLabel_;
    std::function<void()> onManual_, onScan_;
    QWidget* content_ = nullptr;
};
