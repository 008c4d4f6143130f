#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

// The padded, width-limited page body: side padding by window class (none when padding is off,
// or in the classic look on compact windows unless the body keeps it); on wider windows the child
// is centred and at most maxContentWidth wide. Its height follows the child's height for that
// width, so wrapped text inside gets its room and a scroll area around the body scrolls the
// right distance.
class PageBody : public QWidget
{
    Q_OBJECT
public:
    PageBody(QWidget* child, double maxContentWidth = 960, bool padding = true, QWidget* parent = nullptr);
    // A body that scrolls vertically over the page's own background.
    static QScrollArea* scrolling(QWidget* child, double maxContentWidth = 960, bool padding = true);
    // Holds the body of a scrolling() area to the wide body width on a wide window (of context),
    // else to the single column's.
    static void fitToWindow(QWidget* scroll, const QWidget* context);
    // Scrolls the scroll area holding w so that w sits a third of the way down.
    static void reveal(QWidget* w);
    // Scrolls the scroll area holding w so that w's top sits at alignment (0 the top, 1 the bottom)
    // of the room the viewport leaves around it, over durationMs (at once with reduced motion),
    // then calls done; done runs at once when nothing scrolls w.
    static void reveal(QWidget* w, double alignment, int durationMs, std::function<void()> done);

    QWidget* child() const { return child_; }
    // For a page whose limit follows its window class, which it only knows once it has a window.
    void setMaxContentWidth(double maxContentWidth);
    // Keeps the side padding in the classic look on compact windows too, for a body whose content
    // would otherwise touch the window's edges there.
    void setKeepsSidePadding(bool keeps);
    // Gives the child the body's height and no more, for a body outside a scroll area whose child
    // scrolls its own content (a list under a form); else the child grows to what it needs.
    void setChildFillsHeight(bool fills);
    // The child's rectangle for a body of the given size.
    QRect childRect(const QSize& size) const;
    int sidePadding() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int childHeight(int childWidth) const;
    void place();
    QPointer<QWidget> child_;
    double maxContentWidth_;
    bool padding_;
    bool keepsSidePadding_ = false;
    bool childFillsHeight_ = false;
};
