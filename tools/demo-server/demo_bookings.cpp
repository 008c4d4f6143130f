// The demo's bookings: the service shop's bookable items, its employees with the hours booked on a
// day, and the bookings in their three states. Items, new bookings and status changes live in
// memory, so a booking made shows in the manager and in its employee's hours.
#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// State behind the booking handlers, held in one shared object. seed fills it once, then the
// handlers read and change it. The maps in the lists are handles on shared data, so writing to a
// found item or booking changes the stored one, while a list taken from the hash is a copy and
// must be put back after adding or dropping a row.
struct Bookings
{
    StatePtr st;
    // Placeholder values until seed reads the run's own. The page size must stay at least 1, since
    // page divides by it.
    qint64 pageSize = 20;
    qint64 nextItem = 1;
    qint64 nextBooking = 1;
    QHash<QString, JsonList> items; // company → bookable items
    QHash<QString, JsonList> bookings; // company → bookings, with the demo's own EMPID, ITEM and VIPID
};

// Yields an empty string when the request's shop belongs to no company. QHash::value gives an
// empty list for an unknown key, so callers need no check of their own.
QString companyId(const Bookings& b, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(b.st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// Milliseconds of a local time, counted in days from today: -1 with "14:30" is yesterday at half
// past two. A time that does not parse falls back to midnight.
qint64 atDay(int day, const QString& time)
{
    const QTime t = QTime::fromString(time, u"HH:mm"_s);
    return QDateTime(QDate::currentDate().addDays(day), t.isValid() ? t : QTime(0, 0)).toMSecsSinceEpoch();
}

QString statusName(qint64 status)
{
    // Anything but 1 and 2 reads as still pending, the state a new booking starts in.
    switch (status) {
    case 1:
        return u"已到店"_s;
    case 2:
        return u"已取消"_s;
    default:
        return u"预约中"_s;
    }
}

// Cuts one page out of the full row list. The page count rounds up: 41 rows at size 20 give (41 +
// 19) / 20 = 3 pages, and page 3 holds just row 40. A page past the end has no rows but still
// carries the true totals.
JsonMap page(const JsonList& rows, qint64 pn, qint64 size)
{
    const qint64 total = rows.size();
    const qint64 pages = (total + size - 1) / size;
    JsonList slice;
    // The lower bound is tested as well, so a page number below 1 cannot index before the list.
    for (qint64 i = (pn - 1) * size; i >= 0 && i < std::min(total, pn * size); ++i)
        slice.append(rows.at(i));
    JsonMap data;
    data.insert(u"PageData"_s,
                JsonMap{{u"PN"_s, pn},
                        {u"PageNumber"_s, pages},
                        {u"PageSize"_s, size},
                        {u"TotalNumber"_s, total},
                        {u"DataArr"_s, slice}});
    return data;
}

qint64 pageOf(const LoopbackRequest& r)
{
    // Page numbers start at 1, and anything lower is answered as the first page.
    return std::max<qint64>(1, J::integer(Json(r.param(u"PN"_s))));
}

// The first row whose key matches, with ids compared as text. The result shares its data with the
// stored row: the edit and status handlers rely on this to write through it, and anyone wanting a
// private version must call deepCopy.
std::optional<JsonMap> find(const JsonList& rows, const QString& key, const QString& id)
{
    for (const Json& row : rows)
        if (J::str(row.mapValue().value(key)) == id)
            return row.mapValue();
    return std::nullopt;
}

// An item as the list answers it: its period as dates and as the server's text.
JsonMap itemRow(const JsonMap& item)
{
    // Copied deeply because the period text belongs to the answer alone and must not end up in the
    // stored item.
    JsonMap row = item.deepCopy();
    row.insert(u"DATESTR"_s,
               Fmt::longToDateStr(item.value(u"BEGINTIME"_s)) + u"至"_s + Fmt::longToDateStr(item.value(u"ENDTIME"_s)));
    return row;
}

// Joins a stored booking with its item and employee into the row the client gets. The goods fields
// are looked up at answer time, so once an item is deleted its bookings still list, just without
// them.
JsonMap bookingRow(const Bookings& b, const QString& company, const JsonMap& booking)
{
    JsonMap row = booking.deepCopy();
    const std::optional<JsonMap> item = find(b.items.value(company), u"BILLID"_s, J::str(booking.value(u"ITEM"_s)));
    if (item) {
        row.insert(u"GOODSID"_s, item->value(u"GOODSID"_s));
        row.insert(u"GOODSNAME"_s, item->value(u"GOODSNAME"_s));
        row.insert(u"GOODSMODE"_s, item->value(u"GOODSMODE"_s));
        row.insert(u"IMAGECOUNT"_s, item->value(u"IMAGECOUNT"_s));
    }
    const std::optional<JsonMap> emp = find(employeesOf(*b.st, company), u"ID"_s, J::str(booking.value(u"EMPID"_s)));
    // The name is set even when no employee matches, so the key is present in each row.
    row.insert(u"EMPNAME"_s, emp ? emp->value(u"NAME"_s) : Json(QString()));
    row.insert(u"STATUSNAME"_s, statusName(J::integer(booking.value(u"STATUS"_s))));
    // Taken out last, as the lookups above need them. Callers that filter by status or employee
    // must therefore read the stored booking, not this row.
    for (const QString& own : {u"ITEM"_s, u"EMPID"_s, u"VIPID"_s, u"STATUS"_s})
        row.remove(own);
    return row;
}

bool sameDay(qint64 a, qint64 b)
{
    return QDateTime::fromMSecsSinceEpoch(a).date() == QDateTime::fromMSecsSinceEpoch(b).date();
}

// The minutes booked from each hour of the day, for the bookings not cancelled. The client counts
// them from the full hour, so an hour's value runs to the latest end of the bookings starting in it
// (14:30 for 120 minutes is 150 from 14:00); a booking from an earlier day that runs past midnight
// counts from hour 0.
JsonMap employeeRow(const Bookings& b, const QString& company, const JsonMap& employee, qint64 day)
{
    JsonMap row = employee.deepCopy();
    const QDateTime midnight(QDateTime::fromMSecsSinceEpoch(day).date(), QTime(0, 0));
    // The day is the half-open span from midnight to the next midnight, so a booking ending
    // exactly at 00:00 does not count for the day that begins then.
    const QDateTime nextMidnight = midnight.addDays(1);
    QHash<int, qint64> minutes;
    for (const Json& j : b.bookings.value(company)) {
        const JsonMap booking = j.mapValue();
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(J::integer(booking.value(u"SERVICETIME"_s)));
        const QDateTime end = start.addSecs(60 * J::integer(booking.value(u"SERVICEMINUTE"_s)));
        if (J::str(booking.value(u"EMPID"_s)) != J::str(employee.value(u"ID"_s))
            || J::integer(booking.value(u"STATUS"_s)) == 2 || start >= nextMidnight || end <= midnight)
            continue;
        // A booking carried over from the day before is cut to start at midnight: yesterday 23:00
        // for 120 minutes ends at 01:00 and gives hour 0 a value of 60. The end is not cut, so on
        // yesterday's row hour 23 holds the full 120.
        const QDateTime from = std::max(start, midnight);
        const int hour = from.time().hour();
        const QDateTime fullHour(from.date(), QTime(hour, 0));
        // Bookings starting in the same hour share one value, the furthest end: 14:00 for 30
        // minutes and 14:30 for 30 minutes give 60. Adding 59 before dividing rounds a part minute
        // up.
        minutes[hour] = std::max(minutes.value(hour), (end.toSecsSinceEpoch() - fullHour.toSecsSinceEpoch() + 59) / 60);
    }
    // Keys are padded to two digits, such as HH09. An hour in which no booking starts gets no key
    // here.
    for (auto it = minutes.cbegin(); it != minutes.cend(); ++it)
        row.insert(u"HH"_s + QString::number(it.key()).rightJustified(2, u'0'), it.value());
    return row;
}

// Length of a new booking in minutes. Goods of mode 0 take no time; others use the catalogue's
// figure but at least 30, so 20 becomes 30. Goods no longer found in the company's catalogue count
// as 60.
qint64 serviceMinutes(const StatePtr& st, const QString& company, const JsonMap& item)
{
    if (J::integer(item.value(u"GOODSMODE"_s)) == 0)
        return 0;
    for (const Json& c : st->companies)
        if (J::str(c.mapValue().value(u"CompanyID"_s)) == company)
            for (const Json& g : c.mapValue().value(u"goods"_s).listValue())
                if (J::str(g.mapValue().value(u"ID"_s)) == J::str(item.value(u"GOODSID"_s)))
                    return std::max<qint64>(J::integer(g.mapValue().value(u"SERVICEMINUTE"_s)), 30);
    return 60;
}

std::optional<JsonMap> catalogueGoods(const StatePtr& st, const QString& company, const QString& goodsId)
{
    for (const Json& c : st->companies)
        if (J::str(c.mapValue().value(u"CompanyID"_s)) == company)
            return find(c.mapValue().value(u"goods"_s).listValue(), u"ID"_s, goodsId);
    return std::nullopt;
}

// Shared by publishing and editing. It overwrites all six fields on each call, changed or not, and
// leaves the item's id and goods alone.
void fillItem(JsonMap& item, const LoopbackRequest& r)
{
    item.insert(u"REMARK"_s, r.param(u"Remark"_s));
    item.insert(u"SERVICEQTY"_s, J::integer(Json(r.param(u"ServiceQty"_s))));
    item.insert(u"PRICE"_s, J::dbl(Json(r.param(u"Price"_s))));
    item.insert(u"LIMITQTY"_s, J::integer(Json(r.param(u"LimitQty"_s))));
    item.insert(u"BEGINTIME"_s, J::integer(Json(r.param(u"BeginTime"_s))));
    item.insert(u"ENDTIME"_s, J::integer(Json(r.param(u"EndTime"_s))));
}

// Turns the run's seed data into live state. Days are stored there as offsets from today, so the
// demo's bookings stay current whenever it starts. Must run before the first request is answered.
void seed(Bookings& b)
{
    const JsonMap area = b.st->data.value(u"bookings"_s).mapValue();
    b.pageSize = std::max<qint64>(1, J::integer(area.value(u"pageSize"_s)));
    // The counters have to start above the seeded numbers, because find stops at the first row
    // with a given id.
    b.nextItem = J::integer(area.value(u"nextItem"_s));
    b.nextBooking = J::integer(area.value(u"nextBooking"_s));
    const JsonMap items = area.value(u"items"_s).mapValue();
    for (const QString& company : items.keys()) {
        JsonList rows;
        for (const Json& j : items.value(company).listValue()) {
            // Deep copies keep the seed data as it was while the offsets are replaced by real
            // times.
            JsonMap item = j.mapValue().deepCopy();
            // With offsets 0 and 6 the period runs from today 00:00 to 23:59 six days on.
            item.insert(u"BEGINTIME"_s, atDay(int(J::integer(item.value(u"beginDay"_s))), u"00:00"_s));
            item.insert(u"ENDTIME"_s, atDay(int(J::integer(item.value(u"endDay"_s))), u"23:59"_s));
            item.remove(u"beginDay"_s);
            item.remove(u"endDay"_s);
            rows.append(item);
        }
        b.items.insert(company, rows);
    }
    const JsonMap bookings = area.value(u"bookings"_s).mapValue();
    for (const QString& company : bookings.keys()) {
        JsonList rows;
        for (const Json& j : bookings.value(company).listValue()) {
            JsonMap booking = j.mapValue().deepCopy();
            booking.insert(u"SERVICETIME"_s,
                           atDay(int(J::integer(booking.value(u"day"_s))), J::str(booking.value(u"time"_s))));
            booking.insert(u"SERVICEMINUTE"_s, booking.value(u"minutes"_s));
            // The offset keys are dropped once converted, as bookingRow would otherwise pass them
            // on to the client.
            for (const QString& k : {u"day"_s, u"time"_s, u"minutes"_s})
                booking.remove(k);
            rows.append(booking);
        }
        b.bookings.insert(company, rows);
    }
}

} // namespace

void installBookingHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Each handler captures this pointer, so the state lives as long as the handlers do and a
    // change made by one is seen by the others.
    auto b = std::make_shared<Bookings>();
    b->st = st;
    seed(*b);

    server.on(u"210020405_v1"_s, [b](const LoopbackRequest& r) {
        JsonList rows;
        for (const Json& item : b->items.value(companyId(*b, r)))
            rows.append(itemRow(item.mapValue()));
        return LoopbackReply::ok(page(rows, pageOf(r), b->pageSize));
    });
    server.on(u"210020400"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        const QString goodsId = r.param(u"GoodsID"_s);
        const std::optional<JsonMap> goods = catalogueGoods(b->st, company, goodsId);
        if (!goods)
            return LoopbackReply::fail(u"预约商品不存在"_s);
        // Goods can be published only once per company; this check and the catalogue check come
        // before a number is drawn, so a refused request uses none up.
        if (find(b->items.value(company), u"GOODSID"_s, goodsId))
            return LoopbackReply::fail(u"该商品已发布为预约项目"_s);
        JsonMap item;
        // Number 7 gives BK0007, and the counter moves on to 8.
        item.insert(u"BILLID"_s, u"BK"_s + QString::number(b->nextItem++).rightJustified(4, u'0'));
        item.insert(u"GOODSID"_s, goodsId);
        item.insert(u"GOODSNAME"_s, goods->value(u"NAME"_s));
        item.insert(u"GOODSMODE"_s, J::integer(goods->value(u"GOODSMODE"_s)));
        item.insert(u"IMAGECOUNT"_s, J::integer(goods->value(u"IMAGECOUNT"_s)));
        fillItem(item, r);
        // The new item goes to the front, and the changed copy is stored back, without which it
        // would be lost.
        JsonList rows = b->items.value(company);
        rows.insert(0, item);
        b->items.insert(company, rows);
        return LoopbackReply::ok();
    });
    server.on(u"210020403"_s, [b](const LoopbackRequest& r) {
        std::optional<JsonMap> item = find(b->items.value(companyId(*b, r)), u"BILLID"_s, r.param(u"BillID"_s));
        if (!item)
            return LoopbackReply::fail(u"预约项目不存在"_s);
        // No list is put back here: the found map shares the stored item's data.
        fillItem(*item, r);
        return LoopbackReply::ok();
    });
    server.on(u"210020404"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        // Rebuilds the list without the item and stores it only if the id was found. Bookings made
        // on the item are kept.
        JsonList kept;
        bool found = false;
        for (const Json& item : b->items.value(company)) {
            if (J::str(item.mapValue().value(u"BILLID"_s)) == r.param(u"ID"_s))
                found = true;
            else
                kept.append(item);
        }
        if (!found)
            return LoopbackReply::fail(u"预约项目不存在"_s);
        b->items.insert(company, kept);
        return LoopbackReply::ok();
    });
    server.on(u"210020406"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        const std::optional<JsonMap> item = find(b->items.value(company), u"BILLID"_s, r.param(u"BillId"_s));
        if (!item)
            return LoopbackReply::fail(u"预约项目不存在"_s);
        // All refusals come before the booking number is drawn below.
        if (J::integer(Json(r.param(u"Qty"_s))) < 1)
            return LoopbackReply::fail(u"预约数量不能为零"_s);
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"客户姓名不能为空"_s);
        JsonMap booking;
        booking.insert(u"ID"_s, u"BO"_s + QString::number(b->nextBooking++).rightJustified(4, u'0'));
        booking.insert(u"ITEM"_s, r.param(u"BillId"_s));
        const QString vipId = r.param(u"VipId"_s);
        booking.insert(u"VIPID"_s, vipId);
        // A booking may come from a walk-in customer: without a known member, the card code and
        // picture are stored as empty text.
        const std::optional<JsonMap> member = vipId.isEmpty() ? std::nullopt : memberOf(*b->st, vipId);
        booking.insert(u"VIPCODE"_s, member ? J::str(member->value(u"CODE"_s)) : QString());
        booking.insert(u"IMAGEURL"_s, member ? J::str(member->value(u"IMAGEURL"_s)) : QString());
        booking.insert(u"NAME"_s, r.param(u"Name"_s));
        booking.insert(u"PHONENO"_s, r.param(u"PhoneNo"_s));
        booking.insert(u"QTY"_s, J::integer(Json(r.param(u"Qty"_s))));
        booking.insert(u"EMPID"_s, r.param(u"Serviceempid"_s));
        booking.insert(u"SERVICETIME"_s, J::integer(Json(r.param(u"Servicetime"_s))));
        // The length is fixed when booking, so a later change in the catalogue does not move hours
        // already booked.
        booking.insert(u"SERVICEMINUTE"_s, serviceMinutes(b->st, company, *item));
        booking.insert(u"STATUS"_s, qint64(0));
        booking.insert(u"REMARK"_s, r.param(u"Remark"_s));
        JsonList rows = b->bookings.value(company);
        rows.append(booking);
        b->bookings.insert(company, rows);
        return LoopbackReply::ok();
    });
    server.on(u"210020408"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        const qint64 day = J::integer(Json(r.param(u"Servicetime"_s)));
        JsonList rows;
        // Employees without bookings are listed too, so the client can offer them as free.
        for (const Json& e : employeesOf(*b->st, company))
            rows.append(employeeRow(*b, company, e.mapValue(), day));
        return LoopbackReply::ok(page(rows, pageOf(r), b->pageSize));
    });
    server.on(u"210020409"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        const qint64 day = J::integer(Json(r.param(u"ServiceTime"_s)));
        QList<JsonMap> picked;
        for (const Json& j : b->bookings.value(company)) {
            const JsonMap booking = j.mapValue();
            // Goes by the day the booking starts and keeps cancelled ones, whereas the hours in
            // employeeRow leave those out.
            if (J::str(booking.value(u"EMPID"_s)) == r.param(u"EmpID"_s)
                && sameDay(J::integer(booking.value(u"SERVICETIME"_s)), day))
                picked.append(booking);
        }
        std::sort(picked.begin(), picked.end(), [](const JsonMap& x, const JsonMap& y) {
            return J::integer(x.value(u"SERVICETIME"_s)) < J::integer(y.value(u"SERVICETIME"_s));
        });
        JsonList rows;
        for (const JsonMap& booking : picked)
            rows.append(bookingRow(*b, company, booking));
        return LoopbackReply::ok(page(rows, pageOf(r), b->pageSize));
    });
    server.on(u"210020401"_s, [b](const LoopbackRequest& r) {
        const QString company = companyId(*b, r);
        const qint64 status = J::integer(Json(r.param(u"Status"_s)));
        const QString filter = r.param(u"Filter"_s).trimmed();
        QList<JsonMap> picked;
        for (const Json& j : b->bookings.value(company)) {
            const JsonMap row = bookingRow(*b, company, j.mapValue());
            // Status comes from the stored booking, since the row no longer has it.
            if (J::integer(j.mapValue().value(u"STATUS"_s)) != status)
                continue;
            // The search runs on the joined row because the goods name and id exist only there. An
            // empty filter matches all bookings of the status.
            static const QStringList searched{u"GOODSNAME"_s, u"GOODSID"_s, u"NAME"_s, u"VIPCODE"_s, u"PHONENO"_s};
            const bool matches =
                filter.isEmpty() || std::any_of(searched.begin(), searched.end(), [&](const QString& k) {
                    return J::str(row.value(k)).contains(filter, Qt::CaseInsensitive);
                });
            if (matches)
                picked.append(row);
        }
        std::sort(picked.begin(), picked.end(), [](const JsonMap& x, const JsonMap& y) {
            return J::integer(x.value(u"SERVICETIME"_s)) < J::integer(y.value(u"SERVICETIME"_s));
        });
        JsonList rows;
        for (const JsonMap& row : picked)
            rows.append(row);
        return LoopbackReply::ok(page(rows, pageOf(r), b->pageSize));
    });
    server.on(u"210020402"_s, [b](const LoopbackRequest& r) {
        const QString to = r.param(u"Status"_s);
        if (to != u"1"_s && to != u"2"_s)
            return LoopbackReply::fail(u"预约状态不正确"_s);
        std::optional<JsonMap> booking = find(b->bookings.value(companyId(*b, r)), u"ID"_s, r.param(u"ID"_s));
        if (!booking)
            return LoopbackReply::fail(u"预约不存在"_s);
        // Only a pending booking can change, so arrived and cancelled are both final.
        if (J::integer(booking->value(u"STATUS"_s)) != 0)
            return LoopbackReply::fail(u"该预约已处理"_s);
        // Written through the shared map, so the lists and the employee's hours show it from the
        // next request on; a cancelled booking frees its hours.
        booking->insert(u"STATUS"_s, J::integer(Json(to)));
        return LoopbackReply::ok();
    });
}

} // namespace demo
