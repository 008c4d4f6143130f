#include "core/ui/nav/route_view.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// Presented frames never grow past this share of the window height.
constexpr double kMaxHeightFactor = 0.85;
constexpr int kDialogMargin = 32;
constexpr int kPageDialogMargin = 48;

constexpr double kCornerRadius = 16;

struct Corners
{
    bool topLeft = false, topRight = false, bottomRight = false, bottomLeft = false;
    bool any() const { return topLeft || topRight || bottomRight || bottomLeft; }
};

// Draws the frame's content through an antialiased rounded outline, the way the cards draw
// their corners; a widget mask can only cut whole pixels, which leaves stair-steps.
class RoundedClipEffect : public QGraphicsEffect
{
public:
    RoundedClipEffect(Corners corners, QObject* parent) : QGraphicsEffect(parent), corners_(corners) {}

protected:
    void draw(QPainter* painter) override
    {
        QPoint origin;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        if (source.isNull())
            return;
        QPixmap clipped(source.size());
        clipped.setDevicePixelRatio(source.devicePixelRatio());
        clipped.fill(Qt::transparent);
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline(QRectF(QPointF(0, 0), source.deviceIndependentSize())), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.drawPixmap(0, 0, source);
        p.end();
        painter->drawPixmap(origin, clipped);
    }

private:
    QPainterPath outline(const QRectF& r) const
    {
        const double k = std::min({kCornerRadius, r.width() / 2, r.height() / 2});
        const double tl = corners_.topLeft ? k : 0, tr = corners_.topRight ? k : 0;
        const double br = corners_.bottomRight ? k : 0, bl = corners_.bottomLeft ? k : 0;
        QPainterPath path;
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
        path.lineTo(r.right(), r.bottom() - br);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(r.left() + bl, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(r.left(), r.top() + tl);
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
        path.closeSubpath();
        return path;
    }

    Corners corners_;
};

// The corners each presentation rounds; pages and popups keep square ones.
Corners roundedCorners(RouteFrame frame)
{
    switch (frame) {
    case RouteFrame::dialog:
        return {true, true, true, true};
    case RouteFrame::side:
        return {true, false, false, true};
    case RouteFrame::sheet:
        return {true, true, false, false};
    default:
        return {};
    }
}

// Whether Escape may close the route: presentations with a binding of their own follow it, pages
// and dismissible overlays go, the rest swallow it.
bool escapeCloses(const Route* route)
{
    if (route->bindsEscape())
        return route->barrierDismissible();
    return route->isPageRoute() || route->barrierDismissible();
}

// The widget a key press was given to. Qt hands a key that a widget leaves alone on to its parents,
// so the frame hears keys of every widget inside: a field emits its Return and lets it go up
// (QLineEdit does), and the frame must not take that Return for one of the button holding the focus.
class KeyTarget : public QObject
{
public:
    static KeyTarget& instance()
    {
        static auto* target = new KeyTarget(QCoreApplication::instance());
        return *target;
    }
    // Whether the key press on its way up now was given to w itself.
    bool givenTo(const QWidget* w, const QEvent* event) const { return event == event_ && w == target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            event_ = nullptr;
        } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            // A press seen again on a parent of its target is the same press on its way up.
            auto* w = static_cast<QWidget*>(watched);
            if (event != event_ || !target_ || !w->isAncestorOf(target_)) {
                event_ = event;
                target_ = w;
            }
        }
        return false;
    }

private:
    explicit KeyTarget(QObject* app) : QObject(app) { app->installEventFilter(this); }
    const QEvent* event_ = nullptr;
    QPointer<QWidget> target_;
};

// Escape backs out of the top route; Enter presses the focused button inside the frame when the key
// was given to that button.
bool handleFrameKey(Route* route, const QWidget* frame, const QKeyEvent* event)
{
    Navigator* navigator = route ? route->navigator() : nullptr;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!navigator || modifiers != Qt::KeyboardModifiers())
        return false;
    if (event->key() == Qt::Key_Escape) {
        // From a page beside an open pane the pane is the top route: Escape closes that. The
        // first route of a nested navigator leaves the key to the enclosing one.
        Route* top = navigator->top();
        return top && (!escapeCloses(top) || navigator->maybePop());
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Outside a QDialog a push button takes only Space. Check boxes and radio buttons keep
        // Space as their only toggle, as everywhere else.
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && KeyTarget::instance().givenTo(button, event) && frame->isAncestorOf(button) && button->isEnabled()
            && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) {
            button->click();
            return true;
        }
    }
    return false;
}

// Holds a page's keyboard focus when no field of it has it. It draws no focus of its own, so taking
// or losing focus repaints nothing: a plain widget repaints its whole area then, and a page that a
// closing dialog or picker handed focus back to was painted a second time.
class FocusFrame : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
};

} // namespace

RouteView::RouteView(Route* route, QWidget* parent) : QWidget(parent), route_(route)
{
    setObjectName(QStringLiteral("RouteView.") + route->name());
    KeyTarget::instance(); // before the first key reaches a frame
    frame_ = new FocusFrame(this);
    frame_->setObjectName(QStringLiteral("RouteView.frame"));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rounded presentations draw their content through an inner widget of their own, so the
    // frame keeps its transitions' effect and the corners their antialiased clip.
    QWidget* surface = frame_;
    if (const Corners corners = roundedCorners(route->frame()); corners.any()) {
        surface = new QWidget(frame_);
        surface->setObjectName(QStringLiteral("RouteView.surface"));
        surface->setGraphicsEffect(new RoundedClipEffect(corners, surface));
        auto* inner = new QVBoxLayout(surface);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        layout->addWidget(surface);
        layout = inner;
    }
    if (route->content()) {
        layout->addWidget(route->content());
        route->content()->installEventFilter(this);
    }
    surface->setAutoFillBackground(route->frame() != RouteFrame::fill || route->opaque());
    // It holds the keyboard while nothing inside does (Escape still closes the route), but it is no
    // Tab stop: a stop there shows nothing.
    frame_->setFocusPolicy(Qt::ClickFocus);
    frame_->installEventFilter(this);
    hadBarrier_ = route->hasBarrier();
    if (hadBarrier_)
        A11y::presentAsDialog(frame_);
    barrierAlpha_ = route->barrierAlpha();
    setAttribute(Qt::WA_NoSystemBackground, !hadBarrier_);
    if (route->bindsEscape()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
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
        const int minW = std::min(maxW, 320);
        const int maxH = std::clamp(int(kMaxHeightFactor * H - (pageDialog ? kPageDialogMargin : 0)), 0, H);
        const int w = std::clamp(hint.isValid() ? hint.width() : minW, minW, maxW);
        int h = hint.isValid() ? hint.height() : maxH;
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
        return QRect((W - w) / 2, H - h, w, h);
    }
    case RouteFrame::popup: {
        const int w = std::clamp(hint.isValid() ? hint.width() : W / 2, 0, std::max(0, W - 32));
        const int h = std::clamp(hint.isValid() ? hint.height() : H / 2, 0, std::max(0, H - 32));
        return QRect((W - w) / 2, (H - h) / 2, w, h);
    }
    }
    return QRect(QPoint(0, 0), size);
}

void RouteView::layoutFrame()
{
    // A view whose route has gone is playing its exit: it keeps the frame it had. Sized to the
    // whole view, a dialog would flash up as a full-window card and draw its effects at that size.
    if (!route_)
        return;
    const QRect geometry = frameGeometryFor(size());
    frame_->setGeometry(geometry);
}

void RouteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

bool RouteView::eventFilter(QObject* watched, QEvent* event)
{
    // Keys the widgets inside left alone pass the frame on their way up.
    if (event->type() == QEvent::KeyPress && watched == frame_) {
        auto* key = static_cast<QKeyEvent*>(event);
        // From the frame itself Tab enters the content by the content's own order (a page that
        // orders its stops starts at its first), not at whatever Qt's chain holds next.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && route_ && route_->content() && QApplication::focusWidget() == frame_
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(route_->content(), &forwarded);
            return true;
        }
        if (handleFrameKey(route_, frame_, key)) {
            key->accept();
            return true;
        }
        return false;
    }
    // The content's hint moved (rows arrived, a section opened): a frame sized to it follows once
    // the content has laid itself out.
    if (event->type() == QEvent::LayoutRequest && route_ && watched == route_->content()
        && route_->frame() != RouteFrame::fill) {
        relayoutLater_.ask(this, [this] { layoutFrame(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool RouteView::playTransition(const TransitionSpec& spec, bool forward, std::function<void()> finished)
{
    const int ms = RouteTransitions::scaled(forward ? spec.forwardMs : spec.reverseMs);
    if (spec.style == TransitionStyle::none || ms <= 0 || !isVisible())
        return false;
    finishTransition();
    style_ = spec.style;
    leaving_ = !forward;
    if (leaving_)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    effect_ = new TransitionEffect(frame_);
    frame_->setGraphicsEffect(effect_);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(ms);
    animation_->setStartValue(forward ? 0.0 : 1.0);
    animation_->setEndValue(forward ? 1.0 : 0.0);
    animation_->setEasingCurve(forward ? spec.forwardCurve : spec.reverseCurve);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyProgress(v.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, [this, finished = std::move(finished)] {
        animation_->deleteLater();
        animation_ = nullptr;
        frame_->setGraphicsEffect(nullptr); // deletes the effect
        effect_ = nullptr;
        barrierShare_ = 1;
        update();
        if (finished)
            finished();
    });
    applyProgress(forward ? 0.0 : 1.0);
    animation_->start();
    return true;
}

void RouteView::finishTransition()
{
    if (animation_)
        animation_->setCurrentTime(animation_->duration());
}

void RouteView::applyProgress(double t)
{
    const TransitionFrame f = RouteTransitions::frameAt(style_, t, frame_->size(), size());
    barrierShare_ = f.barrier;
    if (effect_)
        effect_->setFrame(f);
    if (hadBarrier_)
        update();
}

void RouteView::paintEvent(QPaintEvent*)
{
    if (!hadBarrier_ || (!route_ && !leaving_))
        return;
    // The scrim: the palette's shadow role stands in for the theme's scrim colour.
    QColor scrim = palette().color(QPalette::Shadow);
    if (!scrim.isValid())
        scrim = Qt::black;
    scrim.setAlphaF(barrierAlpha_ * barrierShare_);
    QPainter painter(this);
    painter.fillRect(rect(), scrim);
}

bool RouteView::focusNextPrevChild(bool next)
{
    if (!route_ || !route_->hasBarrier())
        return QWidget::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    if (!start || !frame_->isAncestorOf(start))
        start = frame_;
    for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // The frame itself only holds the keyboard while nothing inside can: it is no Tab stop.
        const bool inside = w != frame_ && frame_->isAncestorOf(w);
        if (inside && FocusWalk::isStop(w, frame_)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true; // nothing else inside to take it: the focus stays where it is
}

void RouteView::mousePressEvent(QMouseEvent* event)
{
    if (route_ && route_->hasBarrier() && !frame_->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (route_->barrierDismissible() && route_->navigator())
            route_->navigator()->maybePop();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool RouteView::isInPresentedRoute(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = qobject_cast<const RouteView*>(w); view && view->route())
            if (view->route()->presentation())
                return true;
    return false;
}
