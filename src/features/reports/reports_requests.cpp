#include "features/reports/reports_requests.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace ReportsRequests {

namespace {

JsonMap datesAnd(const ReportQuery& query, const QString& shopKey)
{
    return JsonMap{{u"BeginDate"_s, query.beginMs()}, {u"EndDate"_s, query.endMs()}, {shopKey, query.shops()}};
}

qint64 msOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

} // namespace

ReportRequest checkout(const ReportQuery& query)
{
    return {kCheckoutCode,
            JsonMap{{u"SaleTypes"_s, qint64(query.segment())},
                    {u"BeginDate"_s, query.beginMs()},
                    {u"EndDate"_s, query.endMs()},
                    {u"ShopID"_s, query.shops()},
                    {u"isBack"_s, query.flag() ? u"true"_s : u"false"_s}}};
}

ReportRequest voidedBills(const ReportQuery& query)
{
    return {kVoidedBillsCode,
            JsonMap{{u"BillType"_s, qint64(query.segment())},
                    {u"BeginDate"_s, query.beginMs()},
                    {u"EndDate"_s, query.endMs()},
                    {u"Shops"_s, query.shops()}}};
}

JsonMap shopBalanceParams(const ReportQuery& query)
{
    return datesAnd(query, u"ShipIDList"_s);
}

ReportRequest shopBalance(const ReportQuery& query)
{
    return {kShopBalanceCode, shopBalanceParams(query)};
}

ReportRequest payTypeDetail(const ReportQuery& query, const QString& payTypeId)
{
    JsonMap params{{u"PayTypeId"_s, payTypeId}};
    for (const auto& [key, value] : shopBalanceParams(query))
        params.insert(key, value);
    return {kPayTypeDetailCode, params};
}

ReportRequest businessOverview(const ReportQuery& query)
{
    return {kBusinessOverviewCode, datesAnd(query, u"ShipIDList"_s)};
}

ReportRequest recharges(const ReportQuery& query)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    params.insert(u"VipCode"_s, u""_s);
    return {kRechargesCode, params};
}

JsonMap balanceInquiryParams(const BalanceInquiry& request)
{
    // Only a plain id goes out: the server splits shop lists on quotes and commas.
    const QString shop = ReportQuery::isPlainShopId(request.shopId) ? request.shopId : QString();
    return JsonMap{{u"PN"_s, qint64(request.page)},
                   {u"Shops"_s, shop},
                   {u"VipCode"_s, request.vipCode},
                   {u"VipFlag"_s, u""_s},
                   {u"SortType"_s, qint64(request.sortType)}};
}

JsonMap registrationsParams(int page, int type)
{
    return JsonMap{{u"PN"_s, qint64(page)}, {u"Type"_s, qint64(type)}};
}

std::optional<DrillRange> registrationRange(const QString& billDate)
{
    static const QRegularExpression month(u"^([0-9]{4})-([0-9]{2})$"_s);
    static const QRegularExpression day(u"^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"_s);
    if (billDate.size() == 7) {
        const QRegularExpressionMatch m = month.match(billDate);
        if (!m.hasMatch())
            return std::nullopt;
        const int y = m.captured(1).toInt();
        const int mo = m.captured(2).toInt();
        if (mo < 1 || mo > 12)
            return std::nullopt;
        const QDate first(y, mo, 1);
        return DrillRange{msOf(first), msOf(first.addMonths(1)) - 1000};
    }
    const QRegularExpressionMatch m = day.match(billDate);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate refuses 30 February rather than rolling it into March.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return DrillRange{msOf(d), msOf(d)};
}

ReportRequest registrationDetail(const QString& billDate)
{
    JsonMap params;
    if (const std::optional<DrillRange> range = registrationRange(billDate)) {
        params.insert(u"BeginDate"_s, range->begin);
        params.insert(u"EndDate"_s, range->end);
    }
    return {kRegistrationDetailCode, params};
}

} // namespace ReportsRequests
