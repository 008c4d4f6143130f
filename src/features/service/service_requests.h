#pragma once

// The server requests of the booking pages: interface codes, parameters in the server's order and
// what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/commission_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace ServiceRequests {

// The signed-in shop as text; "" when nobody is signed in.
QString shopId();
// Sends a request whose answer is not read: success is the call returning.
QCoro::Task<void> send(QString code, JsonMap params);

// ---- Bookable items ------------------------------------------------------------------------------

inline const QString kBookServicesCode = QStringLiteral("210020405_v1");
inline const QString kPublishBookServiceCode = QStringLiteral("210020400");
inline const QString kChangeBookServiceCode = QStringLiteral("210020403");
inline const QString kDeleteBookServiceCode = QStringLiteral("210020404");

JsonMap bookServicesParams(const QString& shopId, int page);
QCoro::Task<PageResult<BookServiceModel>> bookServices(int page);

// What a bookable-item form sends, as typed.
struct BookServiceFields
{
    QString goodsId;
    QString remark;
    QString serviceQtyText;
    QString priceText;
    QString limitQtyText;
    QDateTime begin;
    QDateTime end;
};
// The parameters publish and change share; the quantities are always sent, also for a service.
JsonMap bookServiceCommonParams(const BookServiceFields& fields);
JsonMap publishBookServiceParams(const BookServiceFields& fields, const QString& shopId);
JsonMap changeBookServiceParams(const BookServiceFields& fields, const QString& billId);
JsonMap deleteBookServiceParams(const QString& billId);

// ---- New booking ----------------------------------------------------------------------------------

inline const QString kAddBookCode = QStringLiteral("210020406");

struct NewBooking
{
    QString billId; // the bookable item
    Json vipId; // the member's ID as the record holds it; "" for a walk-in customer
    QString remark;
    QString name;
    QString phone;
    QString quantityText;
    int goodsMode = 0;
    QString employeeId; // sent only for a service
    QDateTime time;
};
JsonMap addBookParams(const NewBooking& booking, const QString& shopId);

// ---- Employees and their bookings ------------------------------------------------------------------

inline const QString kServiceEmployeesCode = QStringLiteral("210020408");
inline const QString kEmployeeBooksCode = QStringLiteral("210020409");

// The full date-time of the picker, not its day's start.
JsonMap serviceEmployeesParams(const QDateTime& serviceTime, int page);
QCoro::Task<PageResult<ServiceEmployeeModel>> serviceEmployees(QDateTime serviceTime, int page);
JsonMap employeeBooksParams(int page, const QDateTime& serviceTime, const QString& employeeId);
QCoro::Task<PageResult<BookManagerModel>> employeeBooks(int page, QDateTime serviceTime, QString employeeId);
// Every page of the employee's bookings of that day.
QCoro::Task<QList<BookManagerModel>> employeeDayBooks(QDateTime serviceTime, QString employeeId);

// ---- Booking management -----------------------------------------------------------------------------

inline const QString kBookingsCode = QStringLiteral("210020401");
inline const QString kBookingStatusCode = QStringLiteral("210020402");
inline const QString kBookMembersCode = QStringLiteral("210020104_1_2");

// Status codes of a booking: the list asks by the integer, a change sends its text.
enum class BookingStatus { pending = 0, arrived = 1, cancelled = 2 };

JsonMap bookingsParams(const QString& shopId, const QString& filter, int page, BookingStatus status);
QCoro::Task<PageResult<BookManagerModel>> bookings(QString filter, int page, BookingStatus status);
// "Status" travels as the text "1" (arrival) or "2" (cancel).
JsonMap bookingStatusParams(const QString& id, BookingStatus to);
// The member chooser: no filter but the name ("Status" before "PN").
JsonMap bookMembersParams(const QString& name, const QString& shopId, int page);
QCoro::Task<PageResult<VipInfoModel>> bookMembers(QString name, int page);

// ---- Service hub ---------------------------------------------------------------------------------

inline const QString kHubCountsCode = QStringLiteral("210021101");

// The plain shop identifier, unquoted.
JsonMap hubCountsParams(const QString& shopId);
// "ADDCOUNT", "DAYCOUNT", "INVCOUNT", "SERVICECOUNT" of the answer's data; missing ones are 0.
QHash<QString, qint64> hubCounts(const Json& data);
QCoro::Task<QHash<QString, qint64>> hubCounts(QString shopId);

// ---- Member care ----------------------------------------------------------------------------------

inline const QString kMonthAddVipsCode = QStringLiteral("210021110_v1");
inline const QString kBirthdayVipsCode = QStringLiteral("210021111_v1");
inline const QString kInvalidVipsCode = QStringLiteral("210021112_v1");

struct MemberCareQuery
{
    QString shopFilter; // "'12'" or the filter page's list
    int page = 1;
    qint64 begin = 0;
    qint64 end = 0;
    QString filter; // as typed
    std::optional<int> type; // sent only by the lists that take it
};
JsonMap memberCareParams(const MemberCareQuery& query);
QCoro::Task<PageResult<DynamicModel>> memberCare(QString code, MemberCareQuery query);

// ---- Return visits ----------------------------------------------------------------------------------

inline const QString kReturnVisitsCode = QStringLiteral("210021120");
inline const QString kReturnVisitRecordCode = QStringLiteral("210021121");
inline const QString kSaveReturnVisitCode = QStringLiteral("210021122");

struct ReturnVisitQuery
{
    QString shopId;
    int page = 1;
    qint64 begin = 0;
    qint64 end = 0;
    QString filter;
    int filterIndex = -1; // -1 all, 0 pending, 1 completed
};
JsonMap returnVisitsParams(const ReturnVisitQuery& query);
QCoro::Task<PageResult<DynamicModel>> returnVisits(ReturnVisitQuery query);
JsonMap returnVisitRecordParams(const QString& detailId);
QCoro::Task<JsonMap> returnVisitRecord(QString detailId);
// "IsReturnVisit" travels as the text "true" or "false".
JsonMap saveReturnVisitParams(const QString& detailId, const QString& remark, bool completed);

} // namespace ServiceRequests
