#pragma once

#include "core/ui/adaptive/window_class.h"

#include <QPointer>
#include <QWidget>

// Keeps a member form's content at most the theme's body width on compact and medium windows and
// its wide body width on wider ones, centred. It decides again on every resize, so a window that changes class takes
// the other width at once. Put it inside a PageBody of the wide width.
class VipBodyWidth : public QWidget
{
    Q_OBJECT
public:
    // The wide body width, for the PageBody around it.
    static int wideMax(const QWidget* context);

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
    int maxWidth() const;
    int childWidth(int width) const;
    int childHeight(int childWidth) const;
    void place();

    QPointer<QWidget> child_;
};
