/*
 * Checks and builds the parameters of one paged report request, and later tells whether an answer
 * belongs to it. The checks raise through DashboardReader::fail. params checks nothing itself, so
 * the shop, page and days must have passed the checks before they reach it, and echoes compares an
 * answer with the map it built.
 */
#include "features/dashboard/dashboard_page_request.h"

#include "core/pay/pay_biz_order.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_reader.h"

using namespace Qt::StringLiterals;

void DashboardPageRequest::checkShopAndPage(const QString& shopId, qint64 page)
{
    if (DashboardReader::blank(shopId))
        DashboardReader::fail(u"ShopID must not be empty."_s);
    if (page < 1)
        DashboardReader::fail(u"Page must be at least 1."_s);
}

std::pair<QDate, QDate> DashboardPageRequest::days(const QDateTime& beginDate, const QDateTime& endDate)
{
    const QDate begin = DashboardReader::requestDay(beginDate);
    const QDate end = DashboardReader::requestDay(endDate);
    DashboardReader::checkRange(begin, end, u"Request"_s);
    // The range may end today but not later: when the clock reads 10 May, an end of 10 May passes
    // and 11 May is refused.
    if (end > DashboardClock::debugNow().date())
        DashboardReader::fail(u"Request EndDate must not be in the future."_s);
    return {begin, end};
}

JsonMap DashboardPageRequest::params(const QString& shopId, const std::pair<QDate, QDate>& days, qint64 page,
                                     qint64 pageSize, const QStringList& sections)
{
    return JsonMap{{u"ShopID"_s, shopId},
                   {u"BeginDate"_s, PayBizOrder::dateText(days.first)},
                   {u"EndDate"_s, PayBizOrder::dateText(days.second)},
                   {u"Page"_s, page},
                   {u"PageSize"_s, pageSize},
                   {u"Sections"_s, sections.join(u',')}};
}

bool DashboardPageRequest::echoes(const QString& shopId, const QString& beginDate, const QString& endDate, qint64 page,
                                  qint64 pageSize, const JsonMap& params, qint64 requestedPageSize)
{
    // Dates are compared as texts, so an answer matches only in the form PayBizOrder::dateText
    // gave the request.
    return shopId == params.value(u"ShopID"_s).stringValue() && beginDate == params.value(u"BeginDate"_s).stringValue()
        && endDate == params.value(u"EndDate"_s).stringValue() && page == params.value(u"Page"_s).intValue()
        && pageSize == requestedPageSize;
}
