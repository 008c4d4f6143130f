#pragma once

// The bill's photos: a pager of them, one at a time, each zoomable.

#include "core/ui/nav/app_page.h"

#include <QList>
#include <QPointF>
#include <QStringList>

class NavScaffold;
class QStackedWidget;

// One photo that zooms (1 to 5 times) about the pointer and pans within its edges; a double click
// fits it again.
class BillPhotoZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMaxScale = 5;
    explicit BillPhotoZoomView(QWidget* content, QWidget* parent = nullptr);
    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    // Scales by `factor` keeping the point `anchor` (in this view) where it is.
    void zoomAt(double factor, QPointF anchor);
    void panBy(QPointF delta);
    void reset();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void place();
    QWidget* content_;
    double scale_ = 1;
    QPointF offset_;
    QPointF dragFrom_;
};

// The bill's photos one at a time, the title saying which.
class BillPhotosPage : public AppPage
{
    Q_OBJECT
public:
    BillPhotosPage(QStringList names, int initialIndex, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("BillPhotosPage"); }
    int index() const { return index_; }
    void showIndex(int index);
    static QString photoTitle(int index, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList names_;
    int index_;
    NavScaffold* scaffold_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QList<BillPhotoZoomView*> zooms_;
};
