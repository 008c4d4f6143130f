#pragma once

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The application event bus as payment orders use it. The application installs its bus here;
// tests install a fake.
class PayEventBus
{
public:
    using Handler = std::function<void(const Json& payload)>;
    // Cancels the subscription it was returned for.
    using Cancel = std::function<void()>;

    virtual ~PayEventBus() = default;
    virtual void post(const QString& name, const Json& payload) = 0;
    virtual Cancel on(const QString& name, Handler handler) = 0;
};

// Payment business orders as the client reads them: texts of an order record, the request
// parameters of the order list and of a replayed business call, and the synchronised event.
class PayBizOrder
{
public:
    static inline const QString kDidSyncEvent = QStringLiteral("PayBizOrderDidSyncNotification");

    static void setEventBus(std::shared_ptr<PayEventBus> bus);
    static std::shared_ptr<PayEventBus> eventBus();

    static QString payStatusText(const Json& value);
    static QString syncStatusText(const Json& value);
    static QString channelText(const Json& value);
    static QString bizName(const Json& value);
    static QString amountText(const Json& value);
    static QString displayTime(const JsonMap& record);
    static QString titleText(const JsonMap& record);
    static QString detailText(const JsonMap& record);
    static QString detailAlertText(const JsonMap& record, const Json& answer);
    static QStringList payStatusLabels();
    static QStringList syncStatusLabels();

    static QString clientSnOf(const JsonMap& record);
    static bool canSync(const JsonMap& record);
    static bool needsQuery(const JsonMap& record);

    static JsonMap listParams(const QString& search, const QString& fromDate, int page, int payStatusIndex,
                              const QString& shop, int syncStatusIndex, const QString& toDate);
    static std::optional<qint64> fromTimeMs(const QString& date);
    static std::optional<qint64> toTimeMs(const QString& date);
    static QString dateText(const QDate& date);
    static QString dateText(const QDateTime& dateTime) { return dateText(dateTime.date()); }
    static JsonMap replayParams(const JsonMap& recorded, const QString& clientSn);

    // Posts the synchronised event; nothing for an empty serial or while no bus is installed.
    static void notifyDidSync(const QString& clientSn);
    // Calls back with the serial of each synchronised event; the returned function cancels.
    // Without a bus there is nothing to hear and the cancel does nothing.
    static PayEventBus::Cancel onDidSync(std::function<void(const QString& clientSn)> callback);
};
