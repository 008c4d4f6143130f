#pragma once

// The scan mode pieces both stock bill editors share: the barcode field's text and focus, the scan
// panel shown above the body while scanning, and the header bar that starts and stops scanning.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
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
    void dispose();

private:
    QString text_;
    QPointer<AppTextField> field_;
    QMetaObject::Connection link_;
};

// The scan area (scanner-gun placeholder, corner marks, moving line) and the barcode row. The text
// goes to onCode exactly as typed; looking it up and reselecting it are the editor's.
class StockScanPanel : public QWidget
{
    Q_OBJECT
public:
    using OnCode = std::function<void(const QString&)>;

    StockScanPanel(StockScanController* controller, StockBarcodeInput* barcodeInput, OnCode onCode,
                   QWidget* parent = nullptr);
    ~StockScanPanel() override;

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
    void arrange(bool sideBySide);
    void placeLayers();
    void submit(const QString& text);

    QPointer<StockScanController> controller_;
    QPointer<StockBarcodeInput> input_;
    OnCode onCode_;
    QWidget* area_ = nullptr;
    QWidget* barcodeRow_ = nullptr;
    QWidget* line_ = nullptr;
    QList<QWidget*> corners_;
    AppTextField* field_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    class QBoxLayout* layout_ = nullptr;
    bool sideBySide_ = false;
};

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
