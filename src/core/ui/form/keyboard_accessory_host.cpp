/*
 * Lays out a child widget and, during touch typing, gives up the bottom of its own area to the
 * on-screen keyboard and a bar of field buttons. Signals, resizes and setters queue a refresh that
 * runs after a frame: rebuild() works out visibility and callbacks, and a frame later
 * publishSnapshot() records the fields and the focused one may be scrolled into view. An event
 * filter on the application feeds presses and wheel turns inside the host to handlePointer(),
 * which can drop the focus. The queued callbacks hold alive_ weakly and do nothing once the host
 * is gone.
 */
#include "core/ui/form/keyboard_accessory_host.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/platform/device_services.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route.h"
#include "core/ui/theme/app_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// Distance in global coordinates that a press may travel and still count as a tap. A move of (12,
// 12) is about 17 and stays a tap; (13, 13) is about 18.4 and does not.
constexpr double kTapSlop = 18.0;

QString textOf(const QWidget* w, const char* zh, const char* zhHant, const char* en)
{
    // The string set found from the widget decides the language; without one the L10n lookup does.
    const auto set = S::maybeOf(w);
    const QString a = QString::fromUtf8(zh), b = QString::fromUtf8(zhHant), c = QString::fromUtf8(en);
    return set ? set->pick(a, b, c) : L10n::text(a, b, c);
}

} // namespace

// ---------------------------------------------------------------------------------------------

KeyboardAccessoryBar::KeyboardAccessoryBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyboardAccessoryBar"));
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    previous_ = new QToolButton(this);
    previous_->setObjectName(QStringLiteral("keyboardAccessoryPrevious"));
    previous_->setArrowType(Qt::UpArrow);
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("keyboardAccessoryNext"));
    next_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {previous_, next_}) {
        b->setAutoRaise(true);
        b->setFixedWidth(48);
        b->setMinimumHeight(kHeight);
    }
    done_ = new QPushButton(this);
    done_->setObjectName(QStringLiteral("keyboardAccessoryDone"));
    done_->setFlat(true);
    done_->setFixedWidth(64);
    done_->setMinimumHeight(kHeight);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addStretch(1);
    row->addWidget(done_);
    // Pressing the bar must leave the focus on the field.
    for (QWidget* w : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_), static_cast<QWidget*>(done_)})
        w->setFocusPolicy(Qt::NoFocus);
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (onPrevious_)
            onPrevious_();
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (onNext_)
            onNext_();
    });
    connect(done_, &QPushButton::clicked, this, [this] {
        if (onDone_)
            onDone_();
    });
    // Needs the three buttons to exist already. Empty callbacks leave them all disabled until the
    // host supplies real ones.
    setCallbacks({}, {}, {});
    retranslate();
}

void KeyboardAccessoryBar::setCallbacks(std::function<void()> onPrevious, std::function<void()> onNext,
                                        std::function<void()> onDone)
{
    onPrevious_ = std::move(onPrevious);
    onNext_ = std::move(onNext);
    onDone_ = std::move(onDone);
    previous_->setEnabled(bool(onPrevious_));
    next_->setEnabled(bool(onNext_));
    done_->setEnabled(bool(onDone_));
}

void KeyboardAccessoryBar::retranslate()
{
    previous_->setToolTip(textOf(this, "上一项", "上一項", "Previous field"));
    next_->setToolTip(textOf(this, "下一项", "下一項", "Next field"));
    const QString done = textOf(this, "完成", "完成", "Done");
    done_->setText(done);
    done_->setToolTip(done);
}

void KeyboardAccessoryBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void KeyboardAccessoryBar::paintEvent(QPaintEvent*)
{
    const auto& scheme = AppTheme::of(this).scheme;
    QPainter p(this);
    // An invalid surfaceContainer colour falls back to the plain surface colour.
    p.fillRect(rect(), scheme.surfaceContainer.isValid() ? scheme.surfaceContainer : scheme.surface);
}

// ---------------------------------------------------------------------------------------------

KeyboardAccessoryHost::KeyboardAccessoryHost(QWidget* child, BoolNotifier* blocked, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyboardAccessoryHost"));
    if (child)
        setChild(child);
    setBlockedNotifier(blocked);

    // focusChanged reports focus moves anywhere in the application. Like the other sources here it
    // only queues, so a burst of signals in one frame ends in a single rebuild().
    connect(qApp, &QApplication::focusChanged, this, [this] { queueHostRefresh(true); });
    connect(&PhysicalKeyboardMonitor::instance(), &PhysicalKeyboardMonitor::valueChanged, this,
            [this] { queueHostRefresh(true); });
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::keyboardRectangleChanged, this, [this] { queueHostRefresh(true); });
        connect(im, &QInputMethod::visibleChanged, this, [this] { queueHostRefresh(true); });
    }
    PhysicalKeyboardMonitor::instance().ensureStarted();
    // Installed on the application, the filter sees events of widgets outside this host too, which
    // is why eventFilter() tests isInside() first.
    qApp->installEventFilter(this);
    queueHostRefresh(true);
}

KeyboardAccessoryHost::~KeyboardAccessoryHost()
{
    *alive_ = false;
    qApp->removeEventFilter(this);
    disconnect(blockedConnection_);
    // The navigation object is a child of the host and is deleted only later, by the base class
    // destructor. Detaching it now keeps it from calling into a host whose members are already
    // gone.
    if (navigation_)
        navigation_->detach();
}

KeyboardAccessoryBar* KeyboardAccessoryHost::bar() const
{
    if (!bar_) {
        auto* self = const_cast<KeyboardAccessoryHost*>(this);
        bar_ = new KeyboardAccessoryBar(self);
        bar_->hide();
        // rebuild() sets onDone_ on every run, so a non-empty onDone_ means callbacks were worked
        // out before the bar existed. They are handed over here, since rebuild() passes them on
        // only to a bar it finds.
        if (onDone_)
            bar_->setCallbacks(onPrevious_, onNext_, onDone_);
    }
    return bar_;
}

void KeyboardAccessoryHost::setChild(QWidget* child)
{
    if (child == child_)
        return;
    // The host owns its child and deletes the replaced one, but not before control returns to the
    // event loop, so code of the old child may still be running during this call. Null just
    // removes the child.
    if (child_)
        child_->deleteLater();
    child_ = child;
    if (child) {
        // setParent() hides a widget, hence the show(). A newly adopted child also lands on top of
        // its siblings, so an existing bar has to be raised again.
        child->setParent(this);
        child->show();
        if (bar_)
            bar_->raise();
    }
    layoutContent();
}

void KeyboardAccessoryHost::setBlockedNotifier(BoolNotifier* blocked)
{
    if (blocked == blocked_ && blockedConnection_)
        return;
    disconnect(blockedConnection_);
    // Must be worked out before blocked_ is overwritten. A null notifier is allowed and means
    // never blocked.
    const bool replaced = blocked_ != blocked;
    blocked_ = blocked;
    if (blocked)
        blockedConnection_ = connect(blocked, &BoolNotifier::valueChanged, this, [this] { queueHostRefresh(false); });
    if (replaced)
        queueHostRefresh(false);
}

bool KeyboardAccessoryHost::isBlocked() const
{
    return blocked_ && blocked_->value();
}

KeyboardNavigation* KeyboardAccessoryHost::navigation()
{
    if (!navigation_)
        navigation_ = new KeyboardNavigation(this);
    return navigation_;
}

void KeyboardAccessoryHost::setKeyboardInsetSource(std::function<int()> source)
{
    insetSource_ = std::move(source);
    queueHostRefresh(true);
}

void KeyboardAccessoryHost::setInputModeSource(std::function<InputMode()> source)
{
    modeSource_ = std::move(source);
    queueHostRefresh(false);
}

InputMode KeyboardAccessoryHost::currentInputMode() const
{
    // An explicit source wins, then the nearest InputModeScope above the host; scopes inside the
    // host are not consulted. With neither, the answer is pointer, and the bar stays hidden
    // because shouldShowAccessory() asks for touch.
    if (modeSource_)
        return modeSource_();
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* scope = qobject_cast<const InputModeScope*>(p))
            return scope->mode();
    return InputMode::pointer;
}

int KeyboardAccessoryHost::currentKeyboardInset() const
{
    if (insetSource_)
        return insetSource_();
    // A hidden input method counts as height 0 whatever its rectangle says, which by itself keeps
    // the bar away. Fractions are rounded: 291.6 gives 292.
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im || !im->isVisible())
        return 0;
    return int(std::lround(im->keyboardRectangle().height()));
}

bool KeyboardAccessoryHost::shouldShowAccessory(InputMode mode, int bottomInset) const
{
    // No focus widget at all is fine here, since isCurrentEditableField() answers false for null.
    // Any hardware keyboard state other than disconnected hides the bar.
    return mode == InputMode::touch && bottomInset > 0 && !isBlocked()
        && PhysicalKeyboardMonitor::instance().value() == PhysicalKeyboardConnection::disconnected
        && KeyboardNavigation::isCurrentEditableField(QApplication::focusWidget());
}

bool KeyboardAccessoryHost::isInside(const QObject* object) const
{
    // Follows QObject parents, so it works for objects that are not widgets. The host counts as
    // inside itself, and null does not.
    for (const QObject* o = object; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

void KeyboardAccessoryHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new size is applied at once with the inset from the last rebuild(); the queued refresh
    // then reads the inset again.
    layoutContent();
    queueHostRefresh(true);
}

void KeyboardAccessoryHost::layoutContent()
{
    // With a height of 800 and an inset of 300, 344 is reserved: the child gets 456, the bar
    // covers 456 to 500 and the keyboard the rest. The std::max keeps the child's height from
    // going negative when the host is shorter than the reserved part.
    const int reserved = shown_ ? lastInset_ + KeyboardAccessoryBar::kHeight : 0;
    if (child_)
        child_->setGeometry(0, 0, width(), std::max(0, height() - reserved));
    // shown_ dates from the last rebuild(), so the focus is checked again. Only this branch calls
    // bar(), which creates the bar; the other one avoids making a bar merely to hide it.
    if (shown_ && QApplication::focusWidget()) {
        bar()->setGeometry(0, height() - reserved, width(), KeyboardAccessoryBar::kHeight);
        bar_->show();
        bar_->raise();
    } else if (bar_) {
        bar_->hide();
    }
}

// Reads mode, inset and focus afresh, derives shown_ from them and makes new callbacks.
// layoutContent() has to come last because it uses shown_ and lastInset_.
void KeyboardAccessoryHost::rebuild()
{
    ++hostRefreshes_;
    lastMode_ = currentInputMode();
    lastInset_ = currentKeyboardInset();
    shown_ = shouldShowAccessory(lastMode_, lastInset_);
    QPointer<QWidget> focus = QApplication::focusWidget();
    KeyboardNavigation* nav = navigation();
    // Each press checks again: the focus or the blocking may have changed since the bar was built.
    const auto guarded = [this, nav](void (KeyboardNavigation::*step)(QWidget*)) {
        return [this, nav, step] {
            QWidget* f = QApplication::focusWidget();
            if (isBlocked() || !KeyboardNavigation::isCurrentEditableField(f))
                return;
            (nav->*step)(f);
        };
    };
    std::function<void()> onPrevious, onNext;
    // A callback stays empty when there is no field in that direction, and the bar shows that as a
    // disabled button. On the first of three fields only onNext is filled.
    if (focus && nav->hasPrevious(focus))
        onPrevious = guarded(&KeyboardNavigation::movePrevious);
    if (focus && nav->hasNext(focus))
        onNext = guarded(&KeyboardNavigation::moveNext);
    onPrevious_ = onPrevious;
    onNext_ = onNext;
    // Set even when no field has the focus; the check happens at the press. Clearing the focus
    // raises focusChanged, which queues the refresh that takes the bar away.
    onDone_ = [this] {
        QWidget* f = QApplication::focusWidget();
        if (isBlocked() || !KeyboardNavigation::isCurrentEditableField(f))
            return;
        f->clearFocus();
    };
    if (bar_)
        bar_->setCallbacks(onPrevious_, onNext_, onDone_);
    layoutContent();
}

void KeyboardAccessoryHost::queueHostRefresh(bool reveal)
{
    // Recorded before the early return, so a request to reveal is kept even when a refresh is
    // already waiting, and a later request without it does not cancel it.
    if (reveal)
        revealPending_ = true;
    if (hostRefreshQueued_)
        return;
    hostRefreshQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        // Cleared before rebuild(), so that a request made during the work queues a new refresh
        // instead of being lost.
        hostRefreshQueued_ = false;
        const bool revealNow = std::exchange(revealPending_, false);
        rebuild();
        // Waits one more frame because rebuild() may have resized the child. The snapshot stores
        // field positions and the reveal scrolls by them, so both need the settled layout.
        FrameScheduler::instance().addPostFrameCallback([this, alive, revealNow] {
            if (alive.expired())
                return;
            publishSnapshot(false);
            if (revealNow)
                revealFocusedField();
        });
    });
}

// Reached through KeyboardNavigation::refreshAfterLayout() when a field boundary changes. The
// snapshot comes first here, and a full rebuild() follows only if needed.
void KeyboardAccessoryHost::queueBoundaryRefresh()
{
    if (boundaryRefreshQueued_)
        return;
    boundaryRefreshQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        boundaryRefreshQueued_ = false;
        publishSnapshot(false);
        revealFocusedField();
        // Uses the mode and inset of the last rebuild(), so a difference comes from focus,
        // blocking or the hardware keyboard. If publishSnapshot() has just rebuilt, shown_ is
        // already up to date.
        if (shouldShowAccessory(lastMode_, lastInset_) != shown_)
            rebuild();
    });
}

void KeyboardAccessoryHost::queueSnapshotRefresh()
{
    // Child changes matter only while the bar shows. The test is repeated in the callback because
    // the bar may have gone by then.
    if (!shown_ || snapshotRefreshQueued_)
        return;
    snapshotRefreshQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        snapshotRefreshQueued_ = false;
        if (shown_)
            publishSnapshot(true);
    });
}

bool KeyboardAccessoryHost::targetsChangedSince() const
{
    for (const auto& [field, target] : targets_) {
        // Looks at the guarded pointer, not the map key, because the key of a destroyed field
        // dangles.
        if (!target.field)
            return true;
        // The flags must match those in publishSnapshot(). Stricter ones would drop a read-only or
        // hidden field and report a change each time. New fields are not noticed here; the caller
        // compares the field lists for that.
        const auto again = KeyboardNavigation::resolveTarget(target.field, true, false, false);
        if (!again || !(*again == target))
            return true;
    }
    return false;
}

// Collects the editable widgets below the host, resolves each to a target, works out the order
// each one navigates in, and compares the result with the stored state. Listeners are told only of
// a real difference.
void KeyboardAccessoryHost::publishSnapshot(bool onlyIfTargetsChanged)
{
    KeyboardNavigation* nav = navigation();
    QList<QWidget*> fields;
    const auto all = findChildren<QWidget*>();
    for (QWidget* w : all)
        if (KeyboardNavigation::isEditable(w))
            fields.append(w);
    if (onlyIfTargetsChanged && fields == lastFieldList_ && !targetsChangedSince())
        return;

    std::map<QWidget*, EditableTarget> targets;
    // Read-only, hidden and disabled fields are kept as well, so that a later change of such a
    // state shows up as a difference between the maps.
    for (QWidget* w : fields)
        if (auto t = KeyboardNavigation::resolveTarget(w, true, false, false))
            targets.emplace(w, *t);
    const bool targetsChanged = targets != targets_;
    // The field list differs but the targets do not, as when the same widgets turn up in another
    // order. Remembering the new list lets the next check stop early.
    if (onlyIfTargetsChanged && !targetsChanged) {
        lastFieldList_ = fields;
        return;
    }

    std::map<QWidget*, QList<QPointer<QWidget>>> ordered;
    for (const auto& [field, target] : targets) {
        if (!target.navigable() || !target.route || !target.route->isCurrent())
            continue;
        QList<QPointer<QWidget>> list;
        for (QWidget* w : nav->orderedFields(field))
            list.append(w);
        ordered.emplace(field, list);
    }
    lastFieldList_ = fields;

    QWidget* focus = QApplication::focusWidget();
    QPointer<Route> route;
    const QObject* token = nullptr;
    QList<QPointer<QWidget>> list;
    // A focus that is null or outside the host is not a key of the map. Like a field that is not
    // navigable, it is published as no focus, with no route, token or order.
    auto it = targets.find(focus);
    if (it != targets.end() && it->second.navigable()) {
        route = it->second.route;
        token = it->second.groupToken;
        if (auto o = ordered.find(focus); o != ordered.end())
            list = o->second;
    } else {
        focus = nullptr;
    }
    if (focus == nav->focused_ && route == nav->route_ && token == nav->groupToken_ && list == nav->order_
        && !targetsChanged && ordered == ordered_)
        return;

    // All state is stored before changed() is emitted, so slots see one consistent snapshot.
    // rebuild() follows because different fields can turn Previous or Next on or off.
    targets_ = std::move(targets);
    ordered_ = std::move(ordered);
    nav->focused_ = focus;
    nav->route_ = route;
    nav->groupToken_ = token;
    nav->order_ = list;
    ++publications_;
    emit nav->changed();
    rebuild();
}

void KeyboardAccessoryHost::revealFocusedField()
{
    QWidget* field = QApplication::focusWidget();
    if (!KeyboardNavigation::isCurrentEditableField(field) || !isInside(field))
        return;
    // Goes from the innermost scroll area outwards, so each outer area scrolls to the position the
    // inner ones have already given the field.
    for (QWidget* p = field->parentWidget(); p && p != this; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(field, 0, 0);
    }
}

bool KeyboardAccessoryHost::hitsFieldOfRoute(QWidget* receiver, QWidget* field) const
{
    const Route* route = Route::of(field);
    // Climbs from the receiver because the widget hit may be a part of a field, such as the
    // viewport of a QTextEdit. Read-only fields count as hits too.
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        if (KeyboardNavigation::isEditable(w) && KeyboardNavigation::resolveTarget(w, true, false, false)
            && Route::of(w) == route)
            return true;
    }
    return false;
}

void KeyboardAccessoryHost::deferUnfocus(QWidget* field)
{
    if (isBlocked() || !KeyboardNavigation::isCurrentEditableField(field) || pendingUnfocus_.contains(field))
        return;
    pendingUnfocus_.insert(field);
    std::weak_ptr<bool> alive = alive_;
    QPointer<QWidget> guard = field;
    // Waits a frame so that handlers of the same input can move the focus first; if another field
    // has it by then, nothing is cleared. The raw pointer serves only as the key to remove, and
    // guard tells whether the field still exists.
    FrameScheduler::instance().addPostFrameCallback([this, alive, field, guard] {
        if (alive.expired())
            return;
        pendingUnfocus_.remove(field);
        if (guard && !isBlocked() && QApplication::focusWidget() == guard
            && KeyboardNavigation::isCurrentEditableField(guard))
            guard->clearFocus();
    });
}

void KeyboardAccessoryHost::handlePointer(QObject* watched, QEvent* event)
{
    auto* receiver = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Remembers the field focused at the press under key 0, the only key used. Without a
        // current field any older entry is erased, so a later release cannot pair with it.
        if (!isBlocked() && KeyboardNavigation::isCurrentEditableField(focus))
            pointers_[0] = PointerDown{focus, e->globalPosition().toPoint(), false};
        else
            pointers_.erase(0);
        break;
    }
    case QEvent::MouseMove: {
        auto it = pointers_.find(0);
        // Once set, moved stays set: dragging away and back is not a tap.
        if (it != pointers_.end() && !it->second.moved) {
            const QPointF d = static_cast<QMouseEvent*>(event)->globalPosition() - QPointF(it->second.position);
            if (std::hypot(d.x(), d.y()) > kTapSlop)
                it->second.moved = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto it = pointers_.find(0);
        if (it == pointers_.end())
            break;
        // Copied because erasing the entry invalidates the iterator.
        const PointerDown down = it->second;
        pointers_.erase(it);
        if (down.moved || isBlocked() || !down.field)
            break;
        if (!KeyboardNavigation::isCurrentEditableField(down.field) || QApplication::focusWidget() != down.field)
            break;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The release goes to the widget that took the press, so the one really under the pointer
        // is looked up. Outside the host or over nothing, the receiver stands in.
        QWidget* hit = QApplication::widgetAt(at);
        if (!hit || !isInside(hit))
            hit = receiver;
        if (!hitsFieldOfRoute(hit, down.field))
            deferUnfocus(down.field);
        break;
    }
    case QEvent::Wheel: {
        // A wheel turn over a field of the same route keeps the focus. Elsewhere it drops the
        // focus only if a scroll area lies between the receiver and the host.
        if (isBlocked() || !KeyboardNavigation::isCurrentEditableField(focus) || hitsFieldOfRoute(receiver, focus))
            break;
        for (QWidget* w = receiver; w && w != this; w = w->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea*>(w)) {
                deferUnfocus(focus);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

bool KeyboardAccessoryHost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        // Once per event: the first widget that sees it, and only inside this host, never the bar.
        if (watched->isWidgetType() && isInside(watched)
            && !(bar_ && (watched == bar_ || bar_->isAncestorOf(static_cast<QWidget*>(watched))))) {
            // A propagated event reaches the filter again for each parent; the innermost counts.
            auto* input = static_cast<QInputEvent*>(event);
            const QPointF at = event->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->globalPosition()
                                                              : static_cast<QMouseEvent*>(event)->globalPosition();
            // Type, timestamp and global position stay the same while an event climbs through the
            // parents, unlike the local position, so they identify it.
            const LastPointer key{int(event->type()), input->timestamp(), at};
            if (key == lastPointer_)
                break;
            lastPointer_ = key;
            handlePointer(watched, event);
        }
        break;
    // A ChildAdded event can arrive before the child is fully constructed, when its type cannot be
    // tested yet. The scan is therefore only queued.
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
        // Fields appearing or going away while the bar shows.
        if (shown_ && watched->isWidgetType() && isInside(watched))
            queueSnapshotRefresh();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
