/*
 * Checks the parameter maps that the booking requests are built from: their keys, their order,
 * their values and the JSON type of each value. shown() flattens a map into a list of texts, so
 * one comparison covers all of that at once. The first test runs the request builders over shared
 * sample data; the second covers how typed form texts and a server page are turned into numbers.
 */
#include "features/service/service_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// "key=value" of each parameter in order, the value with its JSON type.
QStringList shown(const JsonMap& params)
{
    // The tag tells 2 from "2", which matters because some requests send a status as a number and
    // others as text. Only integers and reals have tags of their own; whatever else a value may
    // be, null included, shows as "s".
    QStringList out;
    for (const auto& [key, value] : params) {
        const QString type = value.isInt() ? u"i"_s : value.type() == Json::Type::Real ? u"r"_s : u"s"_s;
        out << key + u'=' + type + u':' + J::str(value);
    }
    return out;
}

// Seconds and milliseconds are set on purpose: a builder that cut the time to the minute or to the
// day would give another number and fail.
const QDateTime kAt(QDate(2025, 1, 31), QTime(9, 41, 7, 250));

} // namespace

TEST(ServiceRequests, EachRequestSendsItsParametersInTheServersOrder)
{
    const QString ms = QString::number(kAt.toMSecsSinceEpoch());
    const QString later = QString::number(kAt.addDays(28).toMSecsSinceEpoch());
    // Both quantities are empty, so the expected maps show them as the integer 0, while the price
    // text "48.00" becomes the real 48.
    const R::BookServiceFields service{u"9002S001"_s, u"含洗护"_s, u""_s, u"48.00"_s, u""_s, kAt, kAt.addDays(28)};
    R::NewBooking booking;
    booking.billId = u"BK0001"_s;
    booking.vipId = Json(qint64(77));
    booking.remark = u"早到"_s;
    // The blanks around the name are expected in the request as well: the builder passes the name
    // on untrimmed.
    booking.name = u" 吴敏 "_s;
    booking.phone = u"139"_s;
    booking.quantityText = u"2"_s;
    booking.goodsMode = 1;
    booking.employeeId = u"E01"_s;
    booking.time = kAt;
    // Each variant copies the full booking and changes one field, so a difference in its expected
    // list comes from that field alone.
    R::NewBooking goods = booking;
    goods.goodsMode = 0; // an employee chosen for an earlier service item stays home
    R::NewBooking walkIn = booking;
    // Without a member the key is still sent, with an empty value, so the parameter list keeps its
    // length and order.
    walkIn.vipId = Json();

    const struct
    {
        const char* name;
        JsonMap params;
        QStringList expected;
    } cases[] = {
        {"bookable items", R::bookServicesParams(u"900201"_s, 2), {u"ShopId=s:900201"_s, u"PN=i:2"_s}},
        {"publish: a service sends its quantities as 0 and 0",
         R::publishBookServiceParams(service, u"900201"_s),
         {u"GoodsID=s:9002S001"_s, u"Remark=s:含洗护"_s, u"ServiceQty=i:0"_s, u"Price=r:48"_s, u"LimitQty=i:0"_s,
          u"BeginTime=i:"_s + ms, u"EndTime=i:"_s + later, u"ShopId=s:900201"_s}},
        {"change",
         R::changeBookServiceParams(service, u"BK0001"_s),
         {u"GoodsID=s:9002S001"_s, u"Remark=s:含洗护"_s, u"ServiceQty=i:0"_s, u"Price=r:48"_s, u"LimitQty=i:0"_s,
          u"BeginTime=i:"_s + ms, u"EndTime=i:"_s + later, u"BillID=s:BK0001"_s}},
        {"delete", R::deleteBookServiceParams(u"BK0001"_s), {u"ID=s:BK0001"_s}},
        {"a new booking of a service",
         R::addBookParams(booking, u"900201"_s),
         {u"BillId=s:BK0001"_s, u"ShopId=s:900201"_s, u"VipId=i:77"_s, u"Remark=s:早到"_s, u"Name=s: 吴敏 "_s,
          u"PhoneNo=s:139"_s, u"Qty=i:2"_s, u"Serviceempid=s:E01"_s, u"Servicetime=i:"_s + ms}},
        {"a goods item sends no employee",
         R::addBookParams(goods, u"900201"_s),
         {u"BillId=s:BK0001"_s, u"ShopId=s:900201"_s, u"VipId=i:77"_s, u"Remark=s:早到"_s, u"Name=s: 吴敏 "_s,
          u"PhoneNo=s:139"_s, u"Qty=i:2"_s, u"Serviceempid=s:"_s, u"Servicetime=i:"_s + ms}},
        {"a walk-in customer",
         R::addBookParams(walkIn, u""_s),
         {u"BillId=s:BK0001"_s, u"ShopId=s:"_s, u"VipId=s:"_s, u"Remark=s:早到"_s, u"Name=s: 吴敏 "_s,
          u"PhoneNo=s:139"_s, u"Qty=i:2"_s, u"Serviceempid=s:E01"_s, u"Servicetime=i:"_s + ms}},
        {"employees: the full date-time, not the day's start",
         R::serviceEmployeesParams(kAt, 1),
         {u"Servicetime=i:"_s + ms, u"PN=i:1"_s}},
        {"an employee's bookings",
         R::employeeBooksParams(3, kAt, u"E01"_s),
         {u"PN=i:3"_s, u"ServiceTime=i:"_s + ms, u"EmpID=s:E01"_s}},
        {"bookings by state",
         R::bookingsParams(u"900201"_s, u"烫"_s, 1, R::BookingStatus::arrived),
         {u"ShopID=s:900201"_s, u"Filter=s:烫"_s, u"PN=i:1"_s, u"Status=i:1"_s}},
        {"arrival travels as text",
         R::bookingStatusParams(u"BO1"_s, R::BookingStatus::arrived),
         {u"ID=s:BO1"_s, u"Status=s:1"_s}},
        {"cancel travels as text",
         R::bookingStatusParams(u"BO1"_s, R::BookingStatus::cancelled),
         {u"ID=s:BO1"_s, u"Status=s:2"_s}},
        {"the member chooser: Status before PN",
         R::bookMembersParams(u"吴"_s, u"900201"_s, 1),
         {u"Name=s:吴"_s, u"ShopId=s:900201"_s, u"VipFlag=s:"_s, u"DiscountTypeName=s:"_s, u"birthday=i:-1"_s,
          u"PayCount=i:-1"_s, u"LossVip=i:-1"_s, u"wxVip=i:-1"_s, u"Status=i:-1"_s, u"PN=i:1"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole lists also catches a parameter that is extra, missing or out of place,
        // not just a wrong value.
        EXPECT_EQ(shown(c.params), c.expected);
    }
}

// Numbers are accepted as text in both directions: the form's "12" and "0.5" become an integer and
// a real, and a price the server sends as "19.9" reads as 19.9. A record without a price is kept
// in the page, so both items count.
TEST(ServiceRequests, FormTextsAreReadLeniently)
{
    const R::BookServiceFields typed{u"G1"_s, u""_s, u"12"_s, u"0.5"_s, u"3"_s, kAt, kAt};
    const JsonMap p = R::bookServiceCommonParams(typed);
    EXPECT_EQ(p.value(u"ServiceQty"_s).intValue(), 12);
    EXPECT_EQ(p.value(u"LimitQty"_s).intValue(), 3);
    EXPECT_DOUBLE_EQ(p.value(u"Price"_s).realValue(), 0.5);
    const PageResult<BookServiceModel> page = PageResult<BookServiceModel>::fromData(*Json::parse(QByteArrayView(
        R"({"PageData":{"PN":1,"PageNumber":1,"DataArr":[{"BILLID":"B1","PRICE":"19.9"},{"BILLID":"B2"}]}})")));
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_DOUBLE_EQ(page.items.at(0).PRICE(), 19.9);
}
