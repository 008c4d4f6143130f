#pragma once

// One page of a dashboard report as the goods/services and member requests send it: the shop,
// the days of a range that ends by today, the page and its size, and the check that an answer
// echoes them.

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

class DashboardPageRequest
{
public:
    // Raises for a blank shop or a page below 1.
    static void checkShopAndPage(const QString& shopId, qint64 page);
    // The request's days: a range of at most 31 days, four-digit years, ending by today.
    static std::pair<QDate, QDate> days(const QDateTime& beginDate, const QDateTime& endDate);
    // The parameters in the server's order; `sections` already in catalog order.
    static JsonMap params(const QString& shopId, const std::pair<QDate, QDate>& days, qint64 page, qint64 pageSize,
                          const QStringList& sections);
    // Whether an answer of that shop, those days, page and page size is the one `params` asked for.
    static bool echoes(const QString& shopId, const QString& beginDate, const QString& endDate, qint64 page,
                       qint64 pageSize, const JsonMap& params, qint64 requestedPageSize);
};
