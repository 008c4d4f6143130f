#pragma once

// A row that a drag to the left opens onto a delete area, and the drag itself for painted lists
// that hold many such rows in one widget.

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QPainter;
class QVariantAnimation;
struct AppTheme;

// The horizontal drag of one swipe: tells a drag from a tap and measures the fling.
class SwipeDrag
{
public:
    // Pixels the pointer moves sideways before a press becomes a drag.
    static constexpr double kSlop = 4;

    void press(QPointF global, qint64 time);
    // This step's horizontal distance once the press is a drag; nothing before that.
    std::optional<double> move(QPointF global, qint64 time);
    // The fling velocity (pixels per second) when a drag ends, 0 when the pointer stopped before
    // letting go; nothing when the press was no drag.
    std::optional<double> release(qint64 time);
    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }

private:
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    QPointF lastAt_;
    qint64 lastTime_ = 0;
    double velocity_ = 0;
};

class SwipeDeleteRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultOpenDistance = 98;
    static constexpr double kFlingVelocity = 300;
    static constexpr int kDurationMs = 200;

    // A disabled row shows its child only: no gesture, no delete area, no screen-reader action.
    SwipeDeleteRow(QWidget* child, std::function<void()> onDelete, const QString& deleteLabel, bool enabled = true,
                   QWidget* parent = nullptr);

    // Pixels of drag that open the row fully, and the width of the open delete area.
    void setOpenDistance(double distance);
    double openDistance() const { return openDistance_; }
    // Runs on a tap of a closed row that its content does not take itself.
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

    // 0 closed … 1 open.
    double value() const { return value_; }
    bool isOpen() const { return value_ > 0; }
    bool isSwipeEnabled() const { return enabled_; }
    QString deleteLabel() const { return label_; }
    // Both null on a disabled row.
    QAbstractButton* deleteArea() const { return deleteArea_; }
    QAction* deleteAction() const { return deleteAction_; }

    // Where a drag that ended at this value with this horizontal velocity (pixels per second)
    // settles: 1 open, 0 closed.
    static double settleTarget(double value, double velocity);
    // Like a controller of 200 ms driven towards a target: the time is the share of the way left.
    static int animationMs(double from, double to);
    // The delete area a drag uncovers: error colour, its label shrunk to the width it has.
    static void paintDeleteArea(QPainter& p, QRect area, const AppTheme& t, const QString& label);

    // The gesture's two steps, which the mouse handlers call.
    void dragBy(double dx);
    void endDrag(double velocity);
    // Closes at once, then runs the delete action (the area and the screen-reader action).
    void deleteNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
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
    // Both say whether the event belongs to the drag (or closes an open row) and is kept from the content.
    bool pointerMove(QPointF global, qint64 time);
    bool pointerRelease(qint64 time);
    void setValue(double v);
    void animateTo(double target);
    void arrange();

    QWidget* child_ = nullptr;
    std::function<void()> onDelete_;
    std::function<void()> onTap_;
    QString label_;
    bool enabled_ = true;
    double openDistance_ = kDefaultOpenDistance;
    QAbstractButton* deleteArea_ = nullptr;
    QAction* deleteAction_ = nullptr;
    // Covers the shifted content so that a tap there only closes the row.
    QWidget* shield_ = nullptr;
    // Made at first use: a row nobody swipes never owns one.
    QVariantAnimation* anim_ = nullptr;
    double value_ = 0;
    SwipeDrag drag_;
};
