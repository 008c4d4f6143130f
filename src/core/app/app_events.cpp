/*
 * Runs the in-process event bus: a listener belongs to the AppSubscription that onEvent returns,
 * and the registry holds only weak references. post() collects the active listeners of the name
 * and queues one call on the application object, which runs them in a later turn of the event
 * loop. That queued call owns its listeners strongly, so the active flag is what silences one
 * cancelled in between. The registry has no lock, so posting, subscribing and cancelling belong on
 * one thread.
 */
#include "core/app/app_events.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <vector>

struct AppSubscription::Listener
{
    QString name;
    AppEvents::EventCallback callback;
    bool active = true;
};

namespace {

std::vector<std::weak_ptr<AppSubscription::Listener>>& listeners()
{
    static std::vector<std::weak_ptr<AppSubscription::Listener>> v;
    return v;
}

void deliver(const AppEvent& event, const std::vector<std::shared_ptr<AppSubscription::Listener>>& targets)
{
    for (const auto& l : targets) {
        // A listener cancelled after the post no longer hears it.
        if (!l->active)
            continue;
        // Caught per listener, so a std::exception from one does not keep the event from those
        // after it.
        try {
            l->callback(event);
        } catch (const std::exception& e) {
            qDebug().noquote() << "AppEvents listener error: " << e.what();
        }
    }
}

} // namespace

AppSubscription::AppSubscription(AppSubscription&& other) noexcept : listener_(std::move(other.listener_)) {}

AppSubscription& AppSubscription::operator=(AppSubscription&& other) noexcept
{
    if (this != &other) {
        // Without this the replaced listener would stay active, and a delivery already queued
        // would still reach it.
        cancel();
        listener_ = std::move(other.listener_);
    }
    return *this;
}

AppSubscription::~AppSubscription()
{
    cancel();
}

void AppSubscription::cancel()
{
    if (!listener_)
        return;
    listener_->active = false;
    auto& all = listeners();
    std::erase_if(all, [&](const auto& w) {
        const auto l = w.lock();
        // Entries whose listener is already gone are swept out too.
        return !l || l == listener_;
    });
    listener_.reset();
}

bool AppSubscription::isActive() const
{
    return listener_ && listener_->active;
}

namespace {

void postEvent(AppEvent event)
{
    // The audience is fixed now: who subscribes after the post does not receive it.
    std::vector<std::shared_ptr<AppSubscription::Listener>> targets;
    for (const auto& w : listeners())
        if (const auto l = w.lock(); l && l->active && l->name == event.name)
            targets.push_back(l);
    if (targets.empty())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [event = std::move(event), targets = std::move(targets)] { deliver(event, targets); }, Qt::QueuedConnection);
}

} // namespace

void AppEvents::post(const QString& name, std::optional<QString> clientSn)
{
    postEvent(AppEvent{name, std::move(clientSn), std::nullopt});
}

void AppEvents::post(const QString& name, JsonMap payload)
{
    postEvent(AppEvent{name, std::nullopt, std::move(payload)});
}

AppSubscription AppEvents::on(const QString& name, Callback callback)
{
    // An event posted with a map arrives here with an empty clientSn; only onEvent sees the map.
    return onEvent(name, [callback = std::move(callback)](const AppEvent& event) { callback(event.clientSn); });
}

AppSubscription AppEvents::onEvent(const QString& name, EventCallback callback)
{
    auto l = std::make_shared<AppSubscription::Listener>();
    l->name = name;
    l->callback = std::move(callback);
    listeners().push_back(l);
    return AppSubscription(std::move(l));
}
