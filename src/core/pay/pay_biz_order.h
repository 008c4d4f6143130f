#pragma once

#include "core/app/app_events.h"

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Payment business orders as the client reads them: texts of an order record, the request
// parameters of the order list and of a replayed business call, and the synchronised event.
class PayBizOrder
{
public:
    static inline const QString kDidSyncEvent = AppEvents::kPayBizOrderDidSync;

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

    // Posts the synchronised event on the application bus; nothing for an empty serial.
    static void notifyDidSync(const QString& clientSn);
    // Calls back with the serial of each later synchronised event while the subscription lives.
    [[nodiscard]] static AppSubscription onDidSync(std::function<void(const QString& clientSn)> callback);
};
