#pragma once

// A cart row that a drag to the left opens onto a delete area.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QPainter;
struct AppTheme;
class QVariantAnimation;

class PosRetailSwipeDelete : public QWidget
{
    Q_OBJECT
public:
    // Pixels of drag that open the row fully, and the width of the open delete area.
    static constexpr double kTravel = 100;
    static constexpr double kFlingVelocity = 300;
    static constexpr int kDurationMs = 200;

    PosRetailSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent = nullptr);

    // 0 closed … 1 open.
    double value() const { return value_; }
    bool isOpen() const { return value_ > 0; }
    // Where a drag that ended at this value with this horizontal velocity (pixels per second)
    // settles: 1 open, 0 closed.
    static double settleTarget(double value, double velocity);
    static QString deleteText();
    // The delete area a drag uncovers: error colour, its label shrunk to the width it has.
    static void paintDeleteArea(QPainter& p, QRect area, const AppTheme& t, const QString& label);

    // The gesture's two steps, which the mouse handlers call.
    void dragBy(double dx);
    void endDrag(double velocity);

    QAbstractButton* deleteArea() const { return deleteArea_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Presses on the content go to the content; the row watches them to tell a drag from a tap.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void pointerPress(QPointF global, qint64 time);
    // Both say whether the event belongs to the drag and is kept from the content.
    bool pointerMove(QPointF global, qint64 time);
    bool pointerRelease(qint64 time, bool fromContent);
    void setValue(double v);
    void animateTo(double target);
    QVariantAnimation* anim();
    void arrange();

    QWidget* child_ = nullptr;
    std::function<void()> onDelete_;
    QAbstractButton* deleteArea_ = nullptr;
    // Covers the shifted content so that a tap there only closes the row.
    QWidget* shield_ = nullptr;
    QVariantAnimation* anim_ = nullptr;
    double value_ = 0;

    // The gesture in progress.
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    QPointF lastAt_;
    qint64 lastTime_ = 0;
    double velocity_ = 0;
};
