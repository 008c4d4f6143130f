#pragma once

#include <QPointer>
#include <QWidget>

// The padded, width-limited page body: side padding by window class (none when padding is off,
// or in the classic look on compact windows); on wider windows the child is centred and at most
// maxContentWidth wide.
class PageBody : public QWidget
{
    Q_OBJECT
public:
    PageBody(QWidget* child, double maxContentWidth = 960, bool padding = true, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // The child's rectangle for a body of the given size.
    QRect childRect(const QSize& size) const;
    int sidePadding() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    double maxContentWidth_;
    bool padding_;
};
