#pragma once

#include "core/model/json.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One event of the application bus.
struct AppEvent
{
    QString name;
    std::optional<QString> clientSn; // client serial number of a payment business order
    std::optional<JsonMap> map; // a payload posted as a map instead of a text
};

// A listener's hold on the bus. Cancelled by cancel() or when the handle is destroyed.
class AppSubscription
{
public:
    AppSubscription() = default;
    AppSubscription(AppSubscription&& other) noexcept;
    AppSubscription& operator=(AppSubscription&& other) noexcept;
    AppSubscription(const AppSubscription&) = delete;
    AppSubscription& operator=(const AppSubscription&) = delete;
    ~AppSubscription();

    void cancel();
    bool isActive() const;

    struct Listener;

private:
    friend class AppEvents;
    explicit AppSubscription(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
    std::shared_ptr<Listener> listener_;
};

// Application-wide named events. Delivery is always in a later turn of the UI event loop,
// never inside post; an event reaches the listeners subscribed when it was posted, in
// subscription order. Nothing is kept for later listeners.
class AppEvents
{
public:
    static inline const QString kLogOut = QStringLiteral("LogOut");
    static inline const QString kPayBizOrderDidSync = QStringLiteral("PayBizOrderDidSyncNotification");

    using Callback = std::function<void(const std::optional<QString>& clientSn)>;
    using EventCallback = std::function<void(const AppEvent& event)>;

    static void post(const QString& name, std::optional<QString> clientSn = std::nullopt);
    static void post(const QString& name, JsonMap payload);
    // Runs the callback for every later event of exactly this name (letter case counts).
    [[nodiscard]] static AppSubscription on(const QString& name, Callback callback);
    // The same, with the whole event (a map payload too).
    [[nodiscard]] static AppSubscription onEvent(const QString& name, EventCallback callback);
};
