/*
 * Places a route's content in a frame, paints the scrim behind it, and turns Escape or a press on
 * the scrim into maybePop on the navigator. A resize runs layoutFrame, which asks frameGeometryFor
 * for the rectangle and then cuts the frame's corners to match its new size. The route is held by
 * a QPointer that turns null when the route is destroyed, so the methods that run after
 * construction check it first; the constructor needs a live route.
 */
#include "core/ui/route_view.h"

#include "core/ui/navigator.h"
#include "core/ui/route.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Presented frames never grow past this share of the window height.
constexpr double kMaxHeightFactor = 0.85;
// Both margins are totals for two opposite sides.
constexpr int kDialogMargin = 32;
constexpr int kPageDialogMargin = 48;

// The frame's outline with the chosen corners rounded (top-left, top-right, bottom-right, bottom-left).
QRegion roundedRegion(const QSize& size, int r, bool tl, bool tr, bool br, bool bl)
{
    const int w = size.width(), h = size.height();
    QRegion region(0, 0, w, h);
    // Corner squares would overlap below two radii, so a small frame keeps its plain rectangle:
    // with r = 16, anything under 32 in either direction.
    if (w < 2 * r || h < 2 * r)
        return region;
    // Removes the part of one corner square that lies outside the circle. x, y is the square's top
    // left and cx, cy the circle's centre: for the top right of a 400 wide frame with r = 16, the
    // square starts at 384, 0 and the centre is 384, 16.
    auto cut = [&](int x, int y, int cx, int cy) {
        const QRegion square(x, y, r, r);
        const QRegion circle(cx - r, cy - r, 2 * r, 2 * r, QRegion::Ellipse);
        region -= square.subtracted(circle);
    };
    if (tl)
        cut(0, 0, r, r);
    if (tr)
        cut(w - r, 0, w - r, r);
    if (br)
        cut(w - r, h - r, w - r, h - r);
    if (bl)
        cut(0, h - r, r, h - r);
    return region;
}

} // namespace

RouteView::RouteView(Route* route, QWidget* parent) : QWidget(parent), route_(route)
{
    setObjectName(QStringLiteral("RouteView.") + route->name());
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("RouteView.frame"));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (route->content())
        layout->addWidget(route->content());
    // A frame that fills the view paints a background just for opaque routes; the other frames do
    // so regardless.
    frame_->setAutoFillBackground(route->frame() != RouteFrame::fill || route->opaque());
    frame_->setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground, !route->hasBarrier());
    if (route->bindsEscape()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Escape is taken while the focus is in this view or one of its children.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        escape->setAutoRepeat(true);
        // A non-dismissible presentation swallows Escape so it reaches no outer binding either.
        connect(escape, &QShortcut::activated, this, [this] {
            if (route_ && route_->barrierDismissible() && route_->navigator())
                route_->navigator()->maybePop();
        });
    }
}

QRect RouteView::frameGeometryFor(const QSize& size) const
{
    const int W = size.width(), H = size.height();
    if (!route_)
        return QRect(QPoint(0, 0), size);
    QWidget* content = route_->content();
    // Without content the hint is an invalid size, and the cases below that use it fall back to a
    // size of their own.
    const QSize hint = content ? content->sizeHint() : QSize();
    switch (route_->frame()) {
    case RouteFrame::fill:
        return QRect(QPoint(0, 0), size);
    case RouteFrame::dialog: {
        // Dialogs of the common frame keep 16 on each side and 0.85 of the height; page dialogs
        // of pushAdaptive sit inside a 24 inset on every side.
        const bool pageDialog = route_->kind() != RouteKind::popup;
        const int margin = pageDialog ? kPageDialogMargin : kDialogMargin;
        const int maxW = std::clamp(W - margin, 0, route_->maxFrameWidth());
        // The 320 minimum gives way in a narrow view, which also keeps the bounds of the clamp
        // below in order: a page dialog in a 300 wide view has at most 252, so both bounds are
        // 252.
        const int minW = std::min(maxW, 320);
        // In an 800 high view a page dialog gets at most 680 - 48 = 632 and a popup route 680. The
        // lower bound catches views so low that the margin exceeds the share.
        const int maxH = std::clamp(int(kMaxHeightFactor * H - (pageDialog ? kPageDialogMargin : 0)), 0, H);
        const int w = std::clamp(hint.isValid() ? hint.width() : minW, minW, maxW);
        int h = hint.isValid() ? hint.height() : maxH;
        // A height that depends on the width can be asked for now that w is final.
        if (content && content->hasHeightForWidth())
            h = content->heightForWidth(w);
        h = std::clamp(h, 0, maxH);
        return QRect((W - w) / 2, (H - h) / 2, w, h);
    }
    case RouteFrame::side: {
        const int w = std::min(400, W);
        return QRect(W - w, 0, w, H);
    }
    case RouteFrame::sheet: {
        const int w = std::min(W, 640);
        int h = hint.isValid() ? hint.height() : H / 2;
        if (content && content->hasHeightForWidth())
            h = content->heightForWidth(w);
        h = std::clamp(h, 0, int(kMaxHeightFactor * H));
        // The sheet stands on the bottom edge: in a 1000 by 800 view, content 900 high is cut to
        // 680 and placed at 180, 120 with a width of 640.
        return QRect((W - w) / 2, H - h, w, h);
    }
    case RouteFrame::popup: {
        // The inner max keeps the upper bound from going negative in views smaller than 32, as
        // std::clamp needs ordered bounds.
        const int w = std::clamp(hint.isValid() ? hint.width() : W / 2, 0, std::max(0, W - 32));
        const int h = std::clamp(hint.isValid() ? hint.height() : H / 2, 0, std::max(0, H - 32));
        return QRect((W - w) / 2, (H - h) / 2, w, h);
    }
    }
    return QRect(QPoint(0, 0), size);
}

void RouteView::layoutFrame()
{
    const QRect geometry = frameGeometryFor(size());
    frame_->setGeometry(geometry);
    if (!route_)
        return;
    switch (route_->frame()) {
    case RouteFrame::dialog:
        // The mask is in the frame's own coordinates and does not follow its size, so it is
        // rebuilt with each new geometry.
        frame_->setMask(roundedRegion(geometry.size(), 16, true, true, true, true));
        break;
    case RouteFrame::side:
        // The right corners stay square because they lie on the view's edge.
        frame_->setMask(roundedRegion(geometry.size(), 16, true, false, false, true));
        break;
    case RouteFrame::sheet:
        frame_->setMask(roundedRegion(geometry.size(), 16, true, true, false, false));
        break;
    default:
        frame_->clearMask();
        break;
    }
}

void RouteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

void RouteView::paintEvent(QPaintEvent*)
{
    if (!route_ || !route_->hasBarrier())
        return;
    // The scrim: the palette's shadow role stands in for the theme's scrim colour.
    QColor scrim = palette().color(QPalette::Shadow);
    if (!scrim.isValid())
        scrim = Qt::black;
    // The route's alpha replaces whatever alpha the palette colour had.
    scrim.setAlphaF(route_->barrierAlpha());
    QPainter painter(this);
    painter.fillRect(rect(), scrim);
}

void RouteView::mousePressEvent(QMouseEvent* event)
{
    if (route_ && route_->hasBarrier() && !frame_->geometry().contains(event->position().toPoint())) {
        // Accepted even when the barrier cannot be dismissed, so the press does not travel on to
        // the parent widget.
        event->accept();
        if (route_->barrierDismissible() && route_->navigator())
            route_->navigator()->maybePop();
        return;
    }
    QWidget::mousePressEvent(event);
}
