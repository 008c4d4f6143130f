#pragma once

#include "core/ui/adaptive/window_class.h"

#include <QPointer>
#include <QWidget>

// Keeps a member form's content at most 720 wide on compact and medium windows and 1080 on
// wider ones, centred. It decides again on every resize, so a window that changes class takes
// the other width at once. Put it inside a PageBody of the wide width.
class VipBodyWidth : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNarrowMax = 720;
    static constexpr int kWideMax = 1080;
    static int maxWidthFor(WindowClass windowClass) { return windowClass.isWide() ? kWideMax : kNarrowMax; }

    explicit VipBodyWidth(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int childWidth(int width) const;
    int childHeight(int childWidth) const;
    void place();

    QPointer<QWidget> child_;
};
