/*
 * Passes the progress of the opening sequence from a scope to the widgets below it.
 * LoginIntroScope holds a value from 0 to 1 and emits changed() when that value or its active flag
 * changes. A LoginIntroReveal listens to the nearest scope above it and turns the progress into an
 * opacity and a top margin through the eased slots of LoginIntroTimeline. Without a scope the
 * progress counts as 1, so the content shows in full.
 */
#include "features/auth/login_intro.h"

#include "core/ui/theme/card_shadow.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Converts t to milliseconds and returns how far it lies inside the slot. For 1920 to 2300, t =
// 0.9 is 2070 ms and gives 150 / 380, about 0.39. The result is 0 before the slot and 1 after it;
// start and end must differ, as their distance is the divisor.
double LoginIntroTimeline::span(int start, int end, double t)
{
    return std::clamp((t * kDurationMs - start) / double(end - start), 0.0, 1.0);
}

double LoginIntroTimeline::reveal(LoginIntroSlot slot, double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(span(slot.start, slot.end, t));
}

double LoginIntroTimeline::waves(double t)
{
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(span(1200, 2050, t));
}

double LoginIntroTimeline::kenBurns(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(span(1200, 2300, t));
}

LoginIntroScope::LoginIntroScope(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginIntroScope"));
}

void LoginIntroScope::setProgress(double progress)
{
    // Clamped before the comparison, so a value of 1.5 on a complete scope emits nothing.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_)
        return;
    progress_ = progress;
    emit changed();
}

void LoginIntroScope::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // Two more widgets styled and laid over the page at every start, for a sequence that rarely
    // plays: made on its first play instead.
    if (active_ && !backdrop_) {
        // The members are set after both layers exist: constructing a child sends ChildAdded to
        // this scope, and event() would otherwise reach placeLayers() with overlay_ still null.
        auto* backdrop = new LoginIntroBackdrop(this);
        auto* overlay = new LoginIntroOverlay(this);
        backdrop_ = backdrop;
        overlay_ = overlay;
        placeLayers();
        backdrop_->show();
        overlay_->show();
    }
    emit changed();
}

bool LoginIntroScope::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new child lands on top of its siblings, so the overlay has to be raised again.
    if (backdrop_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        placeLayers();
    return handled;
}

void LoginIntroScope::placeLayers()
{
    // Outside the layout: they cover the whole scope, the backdrop under the content and the
    // overlay above it, a content built anew included.
    backdrop_->setGeometry(rect());
    overlay_->setGeometry(rect());
    backdrop_->lower();
    overlay_->raise();
}

LoginIntroScope* LoginIntroScope::maybeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<LoginIntroScope*>(const_cast<QWidget*>(w)))
            return scope;
    }
    return nullptr;
}

double LoginIntroScope::progressOf(const QWidget* widget)
{
    const LoginIntroScope* scope = maybeOf(widget);
    return scope ? scope->progress() : 1.0;
}

LoginIntroReveal::LoginIntroReveal(LoginIntroSlot slot, double rise, QWidget* child, QWidget* parent)
    : QWidget(parent), slot_(slot), rise_(rise), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setChild(child);
    attachScope();
    apply();
}

void LoginIntroReveal::setChild(QWidget* child)
{
    // The former child leaves the layout but is neither hidden nor deleted here.
    if (child_)
        layout_->removeWidget(child_);
    child_ = child;
    if (child_)
        layout_->addWidget(child_);
}

void LoginIntroReveal::setChildLayout(QLayout* layout)
{
    setChild(nullptr);
    layout_->addLayout(layout);
}

double LoginIntroReveal::opacity() const
{
    return LoginIntroTimeline::reveal(slot_, LoginIntroScope::progressOf(this));
}

double LoginIntroReveal::offset() const
{
    // With a rise of 16 and an opacity of 0.25 the child stands 12 pixels low.
    return (1.0 - opacity()) * rise_;
}

bool LoginIntroReveal::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        attachScope();
        apply();
    }
    return QWidget::event(event);
}

void LoginIntroReveal::attachScope()
{
    // Drops the link to the former scope, so a moved reveal does not follow two.
    disconnect(scopeConnection_);
    if (LoginIntroScope* scope = LoginIntroScope::maybeOf(parentWidget()))
        scopeConnection_ = connect(scope, &LoginIntroScope::changed, this, &LoginIntroReveal::apply);
}

void LoginIntroReveal::apply()
{
    const double r = opacity();
    layout_->setContentsMargins(0, int(std::lround(offset())), 0, 0);
    // A shadow beside the reveal fades with it.
    if (CardShadow* shadow = CardShadow::of(this))
        shadow->setOpacity(r);
    if (r >= 1.0) {
        if (effect_) {
            // Removing the effect also deletes it, hence the cleared pointer. Without one, the
            // finished reveal paints directly instead of through an offscreen image.
            setGraphicsEffect(nullptr);
            effect_ = nullptr;
        }
        return;
    }
    if (!effect_) {
        effect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect_);
    }
    effect_->setOpacity(r);
}

LoginIntroLayer::LoginIntroLayer(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(kind == Kind::backdrop ? QStringLiteral("LoginIntroBackdrop") : QStringLiteral("LoginIntroOverlay"));
    // The layers lie over the page's controls; they must never take their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool LoginIntroLayer::drawsSomething() const
{
    const LoginIntroScope* scope = LoginIntroScope::maybeOf(parentWidget());
    return scope && scope->active();
}

void LoginIntroLayer::paintEvent(QPaintEvent*)
{
    // The sequence is never played, so an active scope has nothing to draw either.
}
