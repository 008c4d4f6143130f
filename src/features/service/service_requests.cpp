/*
 * Builds the service pages' requests, sends them and turns the answers into typed results. Reads
 * mostly come in pairs: a plain function fills the parameter map, and a coroutine awaits the API
 * with a fixed code and decodes the data. The builders touch neither session nor network, so the
 * same arguments give the same map. Several writes, such as publishing or deleting, have only a
 * builder here, and send() takes any code with a ready map. Nothing is caught here, so a failed
 * call surfaces in the caller that awaits it.
 */
#include "features/service/service_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "features/service/widgets/service_logic.h"

using namespace Qt::StringLiterals;

namespace ServiceRequests {

// Looks the shop up at each call, so a request built after a change of login carries the new shop.
QString shopId()
{
    return Session::instance().loginModelOrEmpty().str(u"ShopID"_s);
}

// The arguments are taken by value because a coroutine can outlive the statement that started it,
// and a reference might dangle after the suspension. The answer is dropped: a caller learns of
// success only by the absence of an exception.
QCoro::Task<void> send(QString code, JsonMap params)
{
    co_await Api::call(code, params);
}

// Key spelling belongs to each request and must not be unified: the shop is "ShopId" here and
// "ShopID" in bookingsParams().
JsonMap bookServicesParams(const QString& shopId, int page)
{
    JsonMap p;
    p.insert(u"ShopId"_s, shopId);
    p.insert(u"PN"_s, qint64(page));
    return p;
}

QCoro::Task<PageResult<BookServiceModel>> bookServices(int page)
{
    const JsonMap params = bookServicesParams(shopId(), page);
    const Json data = co_await Api::call(kBookServicesCode, params);
    co_return PageResult<BookServiceModel>::fromData(data);
}

// The part shared by publishing and changing, so a field added here reaches both requests. The
// quantity, price and limit arrive as text and pass through the J converters, so the map carries
// numbers.
JsonMap bookServiceCommonParams(const BookServiceFields& f)
{
    JsonMap p;
    p.insert(u"GoodsID"_s, f.goodsId);
    p.insert(u"Remark"_s, f.remark);
    p.insert(u"ServiceQty"_s, J::integer(Json(f.serviceQtyText)));
    p.insert(u"Price"_s, J::dbl(Json(f.priceText)));
    p.insert(u"LimitQty"_s, J::integer(Json(f.limitQtyText)));
    p.insert(u"BeginTime"_s, ServiceLogic::epochMs(f.begin));
    p.insert(u"EndTime"_s, ServiceLogic::epochMs(f.end));
    return p;
}

JsonMap publishBookServiceParams(const BookServiceFields& fields, const QString& shopId)
{
    JsonMap p = bookServiceCommonParams(fields);
    p.insert(u"ShopId"_s, shopId);
    return p;
}

// Names the bill where publishing names the shop; the other fields are the same.
JsonMap changeBookServiceParams(const BookServiceFields& fields, const QString& billId)
{
    JsonMap p = bookServiceCommonParams(fields);
    p.insert(u"BillID"_s, billId);
    return p;
}

// The same bill id goes under "ID" here but under "BillID" in changeBookServiceParams().
JsonMap deleteBookServiceParams(const QString& billId)
{
    JsonMap p;
    p.insert(u"ID"_s, billId);
    return p;
}

JsonMap addBookParams(const NewBooking& b, const QString& shopId)
{
    JsonMap p;
    p.insert(u"BillId"_s, b.billId);
    p.insert(u"ShopId"_s, shopId);
    // A null member id is sent as an empty string, so the key is present with a string value for a
    // guest without one.
    p.insert(u"VipId"_s, b.vipId.isNull() ? Json(QString()) : b.vipId);
    p.insert(u"Remark"_s, b.remark);
    p.insert(u"Name"_s, b.name);
    p.insert(u"PhoneNo"_s, b.phone);
    p.insert(u"Qty"_s, J::integer(Json(b.quantityText)));
    // An employee chosen for an earlier service item does not travel with a goods item.
    p.insert(u"Serviceempid"_s, b.goodsMode != 0 ? b.employeeId : QString());
    p.insert(u"Servicetime"_s, ServiceLogic::epochMs(b.time));
    return p;
}

JsonMap serviceEmployeesParams(const QDateTime& serviceTime, int page)
{
    JsonMap p;
    p.insert(u"Servicetime"_s, ServiceLogic::epochMs(serviceTime));
    p.insert(u"PN"_s, qint64(page));
    return p;
}

QCoro::Task<PageResult<ServiceEmployeeModel>> serviceEmployees(QDateTime serviceTime, int page)
{
    const JsonMap params = serviceEmployeesParams(serviceTime, page);
    const Json data = co_await Api::call(kServiceEmployeesCode, params);
    co_return PageResult<ServiceEmployeeModel>::fromData(data);
}

// The time key is "ServiceTime" here and "Servicetime" in serviceEmployeesParams(), though both
// carry the same kind of value.
JsonMap employeeBooksParams(int page, const QDateTime& serviceTime, const QString& employeeId)
{
    JsonMap p;
    p.insert(u"PN"_s, qint64(page));
    p.insert(u"ServiceTime"_s, ServiceLogic::epochMs(serviceTime));
    p.insert(u"EmpID"_s, employeeId);
    return p;
}

QCoro::Task<PageResult<BookManagerModel>> employeeBooks(int page, QDateTime serviceTime, QString employeeId)
{
    const JsonMap params = employeeBooksParams(page, serviceTime, employeeId);
    const Json data = co_await Api::call(kEmployeeBooksCode, params);
    co_return PageResult<BookManagerModel>::fromData(data);
}

// Gathers all pages into one list, one request after another, because only the last answer tells
// whether to go on: PN 1 of PageNumber 3 continues, and 3 >= 3 stops. An answer without page data
// ends the walk after its rows are added, and that test must come before pageData is read. If a
// later page fails, the exception leaves the coroutine and the rows gathered so far are lost.
QCoro::Task<QList<BookManagerModel>> employeeDayBooks(QDateTime serviceTime, QString employeeId)
{
    QList<BookManagerModel> all;
    for (int page = 1;; ++page) {
        QCoro::Task<PageResult<BookManagerModel>> fetching = employeeBooks(page, serviceTime, employeeId);
        const PageResult<BookManagerModel> result = co_await std::move(fetching);
        all.append(result.items);
        // An empty page ends the walk too, so a server that miscounts its pages cannot loop it.
        if (result.items.isEmpty() || !result.pageData || result.pageData->PN() >= result.pageData->PageNumber())
            break;
    }
    co_return all;
}

JsonMap bookingsParams(const QString& shopId, const QString& filter, int page, BookingStatus status)
{
    JsonMap p;
    p.insert(u"ShopID"_s, shopId);
    p.insert(u"Filter"_s, filter);
    p.insert(u"PN"_s, qint64(page));
    p.insert(u"Status"_s, qint64(status));
    return p;
}

QCoro::Task<PageResult<BookManagerModel>> bookings(QString filter, int page, BookingStatus status)
{
    const JsonMap params = bookingsParams(shopId(), filter, page, status);
    const Json data = co_await Api::call(kBookingsCode, params);
    co_return PageResult<BookManagerModel>::fromData(data);
}

// The status goes out as text here, while bookingsParams() sends the same enum as a number.
JsonMap bookingStatusParams(const QString& id, BookingStatus to)
{
    JsonMap p;
    p.insert(u"ID"_s, id);
    p.insert(u"Status"_s, QString::number(int(to)));
    return p;
}

JsonMap bookMembersParams(const QString& name, const QString& shopId, int page)
{
    JsonMap p;
    p.insert(u"Name"_s, name);
    p.insert(u"ShopId"_s, shopId);
    p.insert(u"VipFlag"_s, QString());
    p.insert(u"DiscountTypeName"_s, QString());
    // These keys and the two empty strings above are fixed, so only the name, the shop and the
    // page vary between searches.
    for (const QString& key : {u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s, u"Status"_s})
        p.insert(key, qint64(-1));
    p.insert(u"PN"_s, qint64(page));
    return p;
}

QCoro::Task<PageResult<VipInfoModel>> bookMembers(QString name, int page)
{
    const JsonMap params = bookMembersParams(name, shopId(), page);
    const Json data = co_await Api::call(kBookMembersCode, params);
    co_return PageResult<VipInfoModel>::fromData(data);
}

} // namespace ServiceRequests

namespace ServiceRequests {

JsonMap hubCountsParams(const QString& shopId)
{
    JsonMap p;
    p.insert(u"ShopID"_s, shopId);
    return p;
}

// Reads an answer, while the overload below asks for one. The four keys are inserted whatever the
// answer holds and other fields are dropped; the service hub looks its badges up by these same
// names.
QHash<QString, qint64> hubCounts(const Json& data)
{
    const JsonMap obj = J::map(data);
    QHash<QString, qint64> counts;
    for (const QString& key : {u"ADDCOUNT"_s, u"DAYCOUNT"_s, u"INVCOUNT"_s, u"SERVICECOUNT"_s})
        counts.insert(key, J::integer(obj.value(key)));
    return counts;
}

QCoro::Task<QHash<QString, qint64>> hubCounts(QString shopId)
{
    const JsonMap params = hubCountsParams(shopId);
    // The counts lie under "obj" in the answer, so the map is fetched first and only that field is
    // passed on to the reading overload.
    const JsonMap answer = co_await Api::callMap(kHubCountsCode, params);
    co_return hubCounts(answer.value(u"obj"_s));
}

JsonMap memberCareParams(const MemberCareQuery& q)
{
    JsonMap p;
    p.insert(u"ShopID"_s, q.shopFilter);
    p.insert(u"PN"_s, qint64(q.page));
    p.insert(u"BeginDate"_s, q.begin);
    p.insert(u"EndDate"_s, q.end);
    p.insert(u"filter"_s, q.filter);
    // Tests whether a type was given, not its value: a type of 0 is still sent, and without one
    // the key is left out altogether.
    if (q.type)
        p.insert(u"type"_s, qint64(*q.type));
    return p;
}

// The code comes from the caller, so member lists that take the same parameters and differ only in
// code can share this request.
QCoro::Task<PageResult<DynamicModel>> memberCare(QString code, MemberCareQuery query)
{
    const JsonMap params = memberCareParams(query);
    const Json data = co_await Api::call(code, params);
    co_return PageResult<DynamicModel>::fromData(data);
}

// Unlike the optional type in memberCareParams(), filterIndex is sent in every case, a negative
// one included.
JsonMap returnVisitsParams(const ReturnVisitQuery& q)
{
    JsonMap p;
    p.insert(u"ShopID"_s, q.shopId);
    p.insert(u"PN"_s, qint64(q.page));
    p.insert(u"BeginDate"_s, q.begin);
    p.insert(u"EndDate"_s, q.end);
    p.insert(u"filter"_s, q.filter);
    p.insert(u"filterIndex"_s, qint64(q.filterIndex));
    return p;
}

QCoro::Task<PageResult<DynamicModel>> returnVisits(ReturnVisitQuery query)
{
    const JsonMap params = returnVisitsParams(query);
    const Json data = co_await Api::call(kReturnVisitsCode, params);
    co_return PageResult<DynamicModel>::fromData(data);
}

JsonMap returnVisitRecordParams(const QString& detailId)
{
    JsonMap p;
    p.insert(u"DetailID"_s, detailId);
    return p;
}

// Hands the answer back as a plain map, so picking out and checking its fields is left to the
// caller.
QCoro::Task<JsonMap> returnVisitRecord(QString detailId)
{
    const JsonMap params = returnVisitRecordParams(detailId);
    co_return co_await Api::callMap(kReturnVisitRecordCode, params);
}

JsonMap saveReturnVisitParams(const QString& detailId, const QString& remark, bool completed)
{
    JsonMap p;
    p.insert(u"DetailID"_s, detailId);
    p.insert(u"Remark"_s, remark);
    // The flag travels as the text "true" or "false", not as a JSON boolean.
    p.insert(u"IsReturnVisit"_s, completed ? u"true"_s : u"false"_s);
    return p;
}

} // namespace ServiceRequests
