#pragma once

// The number, date and occupancy rules of the booking, member-care and return-visit pages,
// without widgets.

#include "core/model/json.h"
#include "shared/models/commission_models.h"
#include "shared/models/shop_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

class ServiceLogic
{
public:
    // A price as the booking pages show it: through single precision, then two decimals ("19.90").
    static QString floatFixed(double value);
    // The total of a booking: the price through single precision (as it is shown) times the whole
    // quantity, exact to the cent however large; a price of 0 totals "0.00" whatever the quantity.
    static QString addBookTotal(const QString& quantityText, const QString& priceText);
    // The 24 booked hours of an employee's day: each hour's booked minutes, counted from the full
    // hour, mark that hour and as many following ones as they fill, never past hour 23.
    static std::array<bool, 24> hourOccupancy(const ServiceEmployeeModel& employee);
    // The first of an employee's bookings whose time [start, start + minutes) shares a minute with a
    // new booking of `minutes` from `start`; a booking without a length holds its first minute, a
    // cancelled one holds no time. Bookings of the day before that run past midnight count too.
    static std::optional<BookManagerModel> overlappingBooking(const QList<BookManagerModel>& bookings,
                                                              const QDateTime& start, qint64 minutes);
    // A bookable item carries no length: a new booking takes the length the server gave a booking
    // of the same service among those given, else one hour, the unit of the employee's hour grid.
    static constexpr qint64 kUnknownBookingMinutes = 60;
    static qint64 newBookingMinutes(const QList<BookManagerModel>& bookings, const QString& goodsId);
    // "name[card]": a walk-in booking, without a card, reads "name[]".
    static QString bookVipName(const BookManagerModel& booking);
    // "yyyy-MM-dd HH:mm" of a server time; empty when there is none.
    static QString bookServiceTime(const Json& serviceTime);
    // The same wall-clock time one calendar month later, on the month's last day when it is shorter.
    static QDateTime addMonth(const QDateTime& t);
    // Milliseconds since the epoch, as the booking requests send a local date-time.
    static qint64 epochMs(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

    // ---- member care ----
    // Milliseconds since the epoch of whole seconds: the member-care lists send times so.
    static qint64 secMs(const QDateTime& t);
    // "'12'": the shop filter of one shop.
    static QString quotedShopId(const QString& shopId);
    // The looking-back presets 0 to 3 (today, 7 days, this month so far, 30 days); any other
    // index throws std::invalid_argument.
    static std::pair<qint64, qint64> monthAddRange(int index, const QDateTime& now);
    // The looking-ahead presets 0 to 3 (today, 7 days, the whole month, 30 days).
    static std::pair<qint64, qint64> futureRange(int index, const QDateTime& now);

    // ---- return visits ----
    // "yyyy-MM-dd 星期X" of a "y-M-d" text (calendar roll-over), "" for anything else.
    static QString visitGroupKey(const Json& value);
    // Local midnight of the day's calendar date: a chosen range goes as the days the user saw.
    static qint64 localDayMs(const QDate& day);
    static constexpr int kRemarkLimit = 200;
    // The remark field's rule: at most 200 characters. Deleting always works; an insertion that
    // would pass the limit keeps only what fits at its place (a paste is cut at 200).
    static QString visitRemark(const QString& oldText, int selectionStart, int selectionEnd, const QString& newText);
};
