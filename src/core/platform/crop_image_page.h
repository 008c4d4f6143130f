#pragma once

#include "core/ui/nav/app_page.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPushButton;
class QWidget;

// Full-screen page that lets the user place a picture under a square (or circular) frame by
// dragging, pinching or the mouse wheel, and closes with the cropped JPEG bytes.
class CropImagePage : public AppPage
{
    Q_OBJECT
public:
    CropImagePage(QByteArray bytes, bool circle, int outputSize = 828, QWidget* parent = nullptr);
    ~CropImagePage() override;
    QString routeName() const override { return QStringLiteral("CropImagePage"); }

    // The geometry rules, on their own so they can be checked without a screen.
    struct Layout
    {
        double toolbarHeight = 0;
        double workHeight = 0;
        double frameSide = 0;
        QRectF frame;
    };
    static Layout layoutFor(QSizeF page, double bottomInset, bool classic, double labelHeight);
    static double doneWidthLimit(double pageWidth) { return std::max((pageWidth - 48) / 2, 1.0); }

    std::optional<QSize> pictureSize() const { return pictureSize_; }
    double zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    double frameSide() const { return side_; }
    bool isBusy() const { return busy_; }
    double baseScale() const;
    // The crop rectangle in picture pixels for the current zoom and offset.
    QRectF cropRect() const;

    void wheelBy(double deltaY, QPointF pointerInFrame);
    void gestureStart(QPointF focal);
    void gestureUpdate(QPointF focal, double scale);
    void done();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    void clampOffset();
    QSizeF displaySize() const;
    bool classic() const;

    QByteArray bytes_;
    bool circle_;
    int outputSize_;
    QImage picture_;
    std::optional<QSize> pictureSize_;
    double zoom_ = 1;
    QPointF offset_;
    double startZoom_ = 1;
    QPointF startOffset_;
    QPointF startFocal_;
    double side_ = 0;
    QRectF frame_;
    bool busy_ = false;
    QWidget* toolbar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* done_ = nullptr;
    QWidget* spinner_ = nullptr;
};
