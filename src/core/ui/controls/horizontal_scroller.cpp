#include "core/ui/controls/horizontal_scroller.h"

#include "core/ui/adaptive/page_layout.h"

HorizontalScroller::HorizontalScroller(QWidget* strip, int below, QWidget* parent) : QScrollArea(parent), strip_(strip)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stretches centre a narrow strip; a wide one pushes them to nothing and overflows.
    setWidget(PageLayout::row({PageLayout::stretch(), strip, PageLayout::stretch()}));
    setFixedHeight(strip->sizeHint().height() + below);
}
