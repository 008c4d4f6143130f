/*
 * Keeps track of whether the last pointer event inside a scope came from a touch screen or from
 * another device. The scope listens to the whole application, narrows the events to its own
 * subtree and stores the mode, signalling only real changes. Widgets below read it by climbing
 * their parents to the nearest scope.
 */
#include "core/ui/a11y/input_mode.h"

#include <QApplication>
#include <QInputDevice>
#include <QPointerEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

InputMode InputMode::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<const InputModeScope*>(w))
            return scope->mode();
    throw std::logic_error("InputMode.of(context) called without an InputModeScope ancestor.");
}

InputModeScope::InputModeScope(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InputModeScope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // A filter on the application also sees events of descendants added later, so none of them
    // needs a filter of its own.
    qApp->installEventFilter(this);
}

InputModeScope::~InputModeScope()
{
    qApp->removeEventFilter(this);
}

void InputModeScope::setChild(QWidget* child)
{
    layout()->addWidget(child);
}

bool InputModeScope::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::NativeGesture:
        break;
    // This filter runs for the application's events in general, so other types leave before any
    // cast or ancestor walk.
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    const auto* pointerEvent = dynamic_cast<const QPointerEvent*>(event);
    if (!pointerEvent)
        return false;
    // A hover without buttons of a touch device does not exist; mouse events synthesised from
    // touch carry the touch screen as their device.
    const QInputDevice* device = pointerEvent->device();
    // A missing device counts as a pointer, and so does a tablet pen.
    const bool isTouch = device && device->type() == QInputDevice::DeviceType::TouchScreen;
    updateMode(isTouch ? InputMode::touch : InputMode::pointer);
    return false; // never take the event from its target
}

void InputModeScope::updateMode(InputMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged(mode_);
}
