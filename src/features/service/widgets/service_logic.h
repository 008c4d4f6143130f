#pragma once

// The number, date and occupancy rules of the booking pages, without widgets.

#include "core/model/json.h"
#include "shared/models/commission_models.h"
#include "shared/models/shop_model.h"

#include <QDateTime>
#include <QString>
#include <array>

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
    // "name[card]": a walk-in booking, without a card, reads "name[]".
    static QString bookVipName(const BookManagerModel& booking);
    // "yyyy-MM-dd HH:mm" of a server time; empty when there is none.
    static QString bookServiceTime(const Json& serviceTime);
    // The same wall-clock time one calendar month later, on the month's last day when it is shorter.
    static QDateTime addMonth(const QDateTime& t);
    // Milliseconds since the epoch, as the booking requests send a local date-time.
    static qint64 epochMs(const QDateTime& t) { return t.toMSecsSinceEpoch(); }
};
