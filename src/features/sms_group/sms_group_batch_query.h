#pragma once

// The query behind the batch history: a range of creation dates (by default the last 7 days,
// never more than 93 in one query), a status filter and the page size. Dates are calendar
// dates, so a change to or from daylight saving time cannot move a range by a day.

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class SmsGroupBatchQuery
{
public:
    static constexpr int kMaxDays = 93;

    QDate start;
    QDate today;
    QString status;
    int pageSize = 20;

    // today = the date of now, start six days earlier, every status.
    static SmsGroupBatchQuery initial(const QDateTime& now);
    SmsGroupBatchQuery copyWith(std::optional<QDate> start = std::nullopt, std::optional<QDate> today = std::nullopt,
                                std::optional<QString> status = std::nullopt) const;
    // The days of the range, both ends counted.
    qint64 days() const;
    bool rangeTooLarge() const { return days() > kMaxDays; }
    bool rangeInvalid() const { return days() < 1; }
    // "000005K": PN, PageSize, BeginDate, EndDate and Status when one is set.
    JsonMap toParams(int page) const;

    // The earliest start of a 93-day range that ends on that day.
    static QDate widestBegin(const QDate& today) { return today.addDays(-(kMaxDays - 1)); }
    // The first date the range picker offers: two years back (28 February for a 29 February).
    static QDate firstSelectable(const QDate& today) { return today.addYears(-2); }

    // The clock the batch pages read; tests set their own.
    static QDateTime now();
    static void setClock(std::function<QDateTime()> clock);

    bool operator==(const SmsGroupBatchQuery&) const = default;
};
