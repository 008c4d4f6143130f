/*
 * Builds what the report pages send: each request pairs an interface code with parameters taken
 * from a ReportQuery or from a clicked row. Most builders start from datesAnd(), which supplies
 * the two dates and the shops, and add their own keys before or after it. Nothing is sent from
 * here and no state is kept between calls. Key order and spelling belong to each interface, so
 * similar builders cannot be merged freely.
 */
#include "features/reports/reports_requests.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace ReportsRequests {

namespace {

// The shop key is a parameter because the interfaces name the same value differently: "Shops",
// "ShopID" or "ShipIDList".
JsonMap datesAnd(const ReportQuery& query, const QString& shopKey)
{
    return JsonMap{{u"BeginDate"_s, query.beginMs()}, {u"EndDate"_s, query.endMs()}, {shopKey, query.shops()}};
}

// Midnight is in the local time zone, so the same day gives different milliseconds on machines set
// to different zones.
qint64 msOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

} // namespace

// The switch travels as the text "true" or "false", not as a JSON boolean, and is sent even when
// it is off.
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

// The shared parameters are copied in after the pay type; starting from shopBalanceParams() and
// adding the id would put it last.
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

// The member filter is sent but left empty, so the recharges are not narrowed by anything in the
// query.
ReportRequest recharges(const ReportQuery& query)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    params.insert(u"VipCode"_s, u""_s);
    return {kRechargesCode, params};
}

// A shop id that fails the check is sent as an empty string; the "Shops" key itself stays in the
// request.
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
    // Length alone separates the two forms: the shortest day, such as "2024-3-5", has eight
    // characters, so seven can only be a month. "2024-3" has six, falls through to the day pattern
    // and gives no range.
    if (billDate.size() == 7) {
        const QRegularExpressionMatch m = month.match(billDate);
        if (!m.hasMatch())
            return std::nullopt;
        const int y = m.captured(1).toInt();
        const int mo = m.captured(2).toInt();
        // The pattern accepts any two digits, so "2024-13" gets this far and is refused here.
        if (mo < 1 || mo > 12)
            return std::nullopt;
        const QDate first(y, mo, 1);
        // Stepping to the next month and back one second handles month lengths and the turn of the
        // year: "2024-02" ends on 29 February at 23:59:59, "2023-12" on 31 December.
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
    // A date that cannot be read still yields a request, with empty parameters, so the caller gets
    // no sign of the failure.
    JsonMap params;
    if (const std::optional<DrillRange> range = registrationRange(billDate)) {
        params.insert(u"BeginDate"_s, range->begin);
        params.insert(u"EndDate"_s, range->end);
    }
    return {kRegistrationDetailCode, params};
}

ReportRequest salesAnalysis(const ReportQuery& query)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    params.insert(u"GoodCode"_s, query.str(u"code"_s));
    return {kSalesAnalysisCode, params};
}

// Only a missing id drops the key; an id that is present but empty is still sent as an empty
// "Goodsid".
ReportRequest itemSales(const ReportQuery& query, const std::optional<QString>& goodsId)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    if (goodsId)
        params.insert(u"Goodsid"_s, *goodsId);
    return {kItemSalesCode, params};
}

ReportRequest performance(const ReportQuery& query)
{
    return {kPerformanceCode, datesAnd(query, u"ShopID"_s)};
}

// The employee id has to go in before the dates, hence the copying loop instead of an insert into
// the result of datesAnd().
ReportRequest commissionDetail(const ReportQuery& query, const std::optional<QString>& empId)
{
    JsonMap params;
    if (empId)
        params.insert(u"SaleEmpID"_s, *empId);
    for (const auto& [key, value] : datesAnd(query, u"ShopID"_s))
        params.insert(key, value);
    return {kCommissionDetailCode, params};
}

ReportRequest memberAnalysis(const ReportQuery& query)
{
    return {kMemberAnalysisCode, datesAnd(query, u"Shops"_s)};
}

// "vipid" sits between the shops and "AppType" when there is an id; without one "AppType" follows
// the shops directly.
ReportRequest customerBills(const ReportQuery& query, const std::optional<QString>& vipId)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    if (vipId)
        params.insert(u"vipid"_s, *vipId);
    params.insert(u"AppType"_s, qint64(0));
    return {kCustomerBillsCode, params};
}

// The range check keeps at() within the list: segment 2 gives "21002071103", while -1 or 4 falls
// back to the first code.
QString adjustmentCode(int segment)
{
    return segment >= 0 && segment < kAdjustmentCodes.size() ? kAdjustmentCodes.at(segment) : kAdjustmentCodes.at(0);
}

ReportRequest adjustments(const ReportQuery& query)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    params.insert(u"VipCode"_s, u""_s);
    return {adjustmentCode(query.segment()), params};
}

// Goods go out here as "GoodsCode" from the query's "goodsCode", whereas salesAnalysis() sends
// "GoodCode" from "code"; the two spellings are not interchangeable.
ReportRequest serviceUsage(const ReportQuery& query)
{
    JsonMap params{{u"BillType"_s, u""_s}};
    for (const auto& [key, value] : datesAnd(query, u"Shops"_s))
        params.insert(key, value);
    params.insert(u"VipCode"_s, query.str(u"vipCode"_s));
    params.insert(u"GoodsCode"_s, query.str(u"goodsCode"_s));
    return {kServiceUsageCode, params};
}

// Index 0 and anything below it give the empty text, 1 gives "0" and 3 gives "2". The shift makes
// room for the selector's first choice, so reordering the selector changes what is sent.
QString pointsBillType(int index)
{
    return index <= 0 ? QString(u""_s) : QString::number(index - 1);
}

ReportRequest pointsChanges(const ReportQuery& query)
{
    JsonMap params{{u"BillType"_s, pointsBillType(query.segment())}};
    for (const auto& [key, value] : datesAnd(query, u"Shops"_s))
        params.insert(key, value);
    params.insert(u"VipCode"_s, u""_s);
    return {kPointsChangesCode, params};
}

// Unlike pointsChanges(), this ignores the query's segment, so switching segments would not change
// the request.
ReportRequest giftRedemptions(const ReportQuery& query)
{
    JsonMap params = datesAnd(query, u"Shops"_s);
    params.insert(u"VipCode"_s, u""_s);
    return {kGiftRedemptionsCode, params};
}

} // namespace ReportsRequests
