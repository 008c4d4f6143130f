// The overview's reader follows the answer top to bottom; the first deviation ends it.
#include "features/dashboard/dashboard_data.h"

#include "core/net/api.h"
#include "core/pay/pay_biz_order.h"
#include "features/dashboard/dashboard_chart_permissions.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The sections that draw on the Summary object. When none of them is held, fromResponse does not
// look at Summary.
const QStringList kSummarySections = {u"sale"_s, u"recharge"_s, u"expense"_s, u"registration"_s, u"customerMix"_s};

bool holdsAny(const QStringList& held, const QStringList& keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return held.contains(k); });
}

// Version 1 is taken to hold the whole catalog. Version 2 must name its sections, without repeats
// and in the order of sectionKeys().
QStringList readSections(const DashboardReader& read, const JsonMap& result, int version)
{
    if (version == 1)
        return DashboardData::sectionKeys();
    const QString path = u"Result.AllowedSections"_s;
    const JsonList list = read.array(result.value(u"AllowedSections"_s), path);
    if (list.isEmpty())
        DashboardReader::fail(path + u" must not be empty."_s);
    QStringList keys;
    int lastIndex = -1;
    bool ordered = true;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Json& v = list.at(i);
        // A value that is not a string gets -1 as well and fails like an unknown name.
        const int index = v.isString() ? int(DashboardData::sectionKeys().indexOf(v.stringValue())) : -1;
        if (index < 0)
            DashboardReader::fail(DashboardReader::element(path, i) + u" is not a known section."_s);
        if (keys.contains(v.stringValue()))
            DashboardReader::fail(path + u" contains duplicate section: "_s + v.stringValue() + u'.');
        // Once false it stays false: indexes 0, 3, 2 break the order at the third entry. The
        // failure waits until after the loop, so an unknown or repeated key further on is reported
        // first.
        ordered = ordered && index > lastIndex;
        lastIndex = index;
        keys.append(v.stringValue());
    }
    if (!ordered)
        DashboardReader::fail(path + u" must follow directory order."_s);
    return keys;
}

} // namespace

// Built from the catalog on the first call and kept. Both the reader and the request take their
// section order from this list.
const QStringList& DashboardData::sectionKeys()
{
    static const QStringList keys = dashboardCatalogSections(DashboardCodes::kOverview);
    return keys;
}

// The held sections are read before the figures because they decide which parts of the answer are
// required. A figure whose section is not held stays unset, even if the answer carries it.
DashboardData DashboardData::fromResponse(const JsonMap& data)
{
    const DashboardReader read(DashboardReader::Numbers::textsAllowed);
    const JsonMap result = read.object(data.value(u"Result"_s), u"Result"_s);
    Fields f;

    const qint64 version = read.integer(result.value(u"SchemaVersion"_s), u"Result.SchemaVersion"_s);
    if (version != 1 && version != 2)
        DashboardReader::fail(u"Unsupported dashboard schema version: "_s + QString::number(version) + u'.');
    f.schemaVersion = int(version);
    f.allowedSections = readSections(read, result, f.schemaVersion);
    const QStringList& held = f.allowedSections;

    const DashboardReader::Scope scope = read.scope(result);
    // These days bound the trend points below.
    const QDate begin = scope.begin, end = scope.end;
    f.shopId = scope.shopId;
    f.generatedAt = DashboardReader::timestamp(result.value(u"GeneratedAt"_s), u"Result.GeneratedAt"_s,
                                               DashboardReader::Timestamp::loose);

    if (holdsAny(held, kSummarySections)) {
        const JsonMap summary = read.object(result.value(u"Summary"_s), u"Result.Summary"_s);
        const auto money = [&](const char16_t* key) {
            const QString k = QString::fromUtf16(key);
            return read.number(summary.value(k), u"Result.Summary."_s + k);
        };
        if (held.contains(u"sale"_s))
            f.summary.saleMoney = money(u"SaleMoney");
        if (held.contains(u"recharge"_s))
            f.summary.addMoney = money(u"AddMoney");
        if (held.contains(u"expense"_s))
            f.summary.outMoney = money(u"OutMoney");
        if (held.contains(u"registration"_s))
            f.summary.regCount = read.integer(summary.value(u"RegCount"_s), u"Result.Summary.RegCount"_s);
        // One section brings two figures here, which restrictToAllowedSections has to drop
        // together.
        if (held.contains(u"customerMix"_s)) {
            f.summary.saleVipMoney = money(u"SaleVipMoney");
            f.summary.saleGuestMoney = money(u"SaleGuestMoney");
        }
    }

    const bool sales = held.contains(u"salesTrend"_s), recharges = held.contains(u"rechargeTrend"_s);
    // A Trend that is not a list is passed over and leaves the trend empty, without a failure.
    if ((sales || recharges) && result.value(u"Trend"_s).isList()) {
        const JsonList trend = result.value(u"Trend"_s).listValue();
        QSet<QString> seen;
        for (qsizetype i = 0; i < trend.size(); ++i) {
            const QString path = DashboardReader::element(u"Result.Trend"_s, i);
            const JsonMap point = read.object(trend.at(i), path);
            DashboardTrendPoint p;
            p.date = read.date(point.value(u"Date"_s), path + u".Date"_s);
            // Both ends of the range are included.
            if (p.date < begin || p.date > end)
                DashboardReader::fail(path + u".Date must be within the requested date range."_s);
            const QString day = PayBizOrder::dateText(p.date);
            // Version 1 points may come in any order, so comparing neighbours would miss a repeat;
            // the set finds it wherever it stands.
            if (seen.contains(day))
                DashboardReader::fail(u"Duplicate dashboard trend date: "_s + day + u'.');
            seen.insert(day);
            // For version 2 the days 3, 5, 4 fail at the third point, while version 1 accepts them
            // and sorts them after the loop.
            if (f.schemaVersion == 2 && !f.trend.isEmpty() && p.date <= f.trend.last().date)
                DashboardReader::fail(path + u".Date must be unique and in ascending order."_s);
            // A held trend section requires its figure in every point; the other figure stays
            // unset.
            if (sales)
                p.saleMoney = read.number(point.value(u"SaleMoney"_s), path + u".SaleMoney"_s);
            if (recharges)
                p.addMoney = read.number(point.value(u"AddMoney"_s), path + u".AddMoney"_s);
            f.trend.append(p);
        }
        if (f.schemaVersion == 1) {
            std::sort(f.trend.begin(), f.trend.end(),
                      [](const DashboardTrendPoint& a, const DashboardTrendPoint& b) { return a.date < b.date; });
        }
    }

    // The rows keep the order of the answer, and repeated names are not merged.
    if (held.contains(u"payments"_s)) {
        const JsonList list = read.array(result.value(u"PaymentMethods"_s), u"Result.PaymentMethods"_s);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = DashboardReader::element(u"Result.PaymentMethods"_s, i);
            const JsonMap row = read.object(list.at(i), path);
            DashboardPayment p;
            p.name = read.text(row.value(u"Name"_s), path + u".Name"_s);
            p.money = read.number(row.value(u"Money"_s), path + u".Money"_s);
            f.payments.append(p);
        }
    }

    // Written with the same dateText that params uses, so checkEcho can compare the days as plain
    // strings.
    f.beginDate = PayBizOrder::dateText(begin);
    f.endDate = PayBizOrder::dateText(end);
    return DashboardData(std::move(f));
}

// Works on a copy and leaves this object as it was. Dropped figures become unset, not 0, so a
// hidden amount cannot be taken for a real zero.
DashboardData DashboardData::restrictToAllowedSections(const QStringList& allowed) const
{
    Fields f = f_;
    // Must come first, since keep tests this narrowed list and not the one that was read.
    f.allowedSections = DashboardReader::keptSections(f_.allowedSections, allowed);
    const auto keep = [&](const char16_t* key) { return f.allowedSections.contains(QString::fromUtf16(key)); };
    if (!keep(u"sale"))
        f.summary.saleMoney.reset();
    if (!keep(u"recharge"))
        f.summary.addMoney.reset();
    if (!keep(u"expense"))
        f.summary.outMoney.reset();
    if (!keep(u"registration"))
        f.summary.regCount.reset();
    if (!keep(u"customerMix")) {
        f.summary.saleVipMoney.reset();
        f.summary.saleGuestMoney.reset();
    }
    // Points keep their dates even when both trend sections are gone.
    for (DashboardTrendPoint& p : f.trend) {
        if (!keep(u"salesTrend"))
            p.saleMoney.reset();
        if (!keep(u"rechargeTrend"))
            p.addMoney.reset();
    }
    if (!keep(u"payments"))
        f.payments.clear();
    return DashboardData(std::move(f));
}

// Every check runs before the map is built, so a bad request raises an error here and yields no
// parameters.
JsonMap DashboardDataRepository::params(const QString& shopId, const QDateTime& beginDate, const QDateTime& endDate,
                                        const QStringList& sections)
{
    const auto [begin, end] = DashboardReader::requestDays(beginDate, endDate, shopId);
    if (sections.isEmpty())
        DashboardReader::fail(u"Sections must not be empty."_s);
    // Unknown keys are refused by name before the list is put in order, so a mistyped key gives an
    // error that shows it.
    for (const QString& key : sections) {
        if (!DashboardData::sectionKeys().contains(key))
            DashboardReader::fail(u"Unknown dashboard section: "_s + key + u'.');
    }
    QStringList ordered;
    DashboardReader::inCatalogOrder(sections, DashboardData::sectionKeys(), &ordered);
    return JsonMap{{u"ShopID"_s, shopId},
                   {u"BeginDate"_s, PayBizOrder::dateText(begin)},
                   {u"EndDate"_s, PayBizOrder::dateText(end)},
                   {u"Sections"_s, ordered.join(u',')}};
}

// Compares the answer with the very map that was sent. Fewer sections than requested are accepted,
// as the answer may hold back some; extra ones are not.
void DashboardDataRepository::checkEcho(const DashboardData& data, const JsonMap& params)
{
    // fromResponse still reads version 1, but such an answer names no sections, and params always
    // sends Sections.
    if (data.schemaVersion() != 2)
        DashboardReader::fail(u"Dashboard responses with Sections must use SchemaVersion 2."_s);
    // Undoes the comma join of params, so a section key must not contain a comma.
    const QStringList requested = params.value(u"Sections"_s).stringValue().split(u',');
    for (const QString& key : data.allowedSections()) {
        if (!requested.contains(key))
            DashboardReader::fail(u"Dashboard response includes sections that were not requested."_s);
    }
    // A mismatch in any one of the three rejects the answer, so figures of another shop or period
    // are not shown as the requested ones.
    if (data.shopId() != params.value(u"ShopID"_s).stringValue()
        || data.beginDate() != params.value(u"BeginDate"_s).stringValue()
        || data.endDate() != params.value(u"EndDate"_s).stringValue())
        DashboardReader::fail(u"Dashboard response does not match the requested shop and dates."_s);
}

// The parameters are references that may be gone once the coroutine resumes. After the co_await
// only locals such as sent are used, and a change here has to keep it so.
QCoro::Task<DashboardData> DashboardDataRepository::load(const QString& shopId, const QDateTime& beginDate,
                                                         const QDateTime& endDate, const QStringList& sections)
{
    const JsonMap sent = params(shopId, beginDate, endDate, sections);
    const JsonMap answer = co_await Api::callMap(DashboardCodes::kOverview, sent);
    const DashboardData data = DashboardData::fromResponse(answer);
    // The data is handed on only after it has passed both the reader and this comparison; a
    // failure in either reaches the awaiting caller as an exception.
    checkEcho(data, sent);
    co_return data;
}
