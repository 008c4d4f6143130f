// The goods/service reader follows the answer top to bottom; the first deviation ends it.
#include "features/dashboard/goods_service_data.h"

#include "core/net/api.h"
#include "core/pay/pay_biz_order.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_page_request.h"

#include <QSet>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Reads the rows of both Ranking and Rows, keeping the order of the answer. `path` only names the
// place in failure messages. Order is checked separately by checkOrder.
QList<GoodsServiceRow> parseRows(const DashboardReader& read, const JsonList& list, const QString& path)
{
    QList<GoodsServiceRow> rows;
    QSet<QString> ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = DashboardReader::element(path, i);
        const JsonMap item = read.object(list.at(i), at);
        GoodsServiceRow r;
        r.goodsId = read.text(item.value(u"GoodsID"_s), at + u".GoodsID"_s);
        if (DashboardReader::blank(r.goodsId))
            DashboardReader::fail(at + u".GoodsID must not be empty."_s);
        // Uniqueness holds within one list; the same goods may appear in both the ranking and the
        // detail rows. It also lets checkOrder ask for a strict order, as no two rows can tie on
        // both amount and ID.
        if (ids.contains(r.goodsId))
            DashboardReader::fail(at + u".GoodsID must be unique."_s);
        ids.insert(r.goodsId);
        r.code = read.text(item.value(u"Code"_s), at + u".Code"_s);
        r.name = read.text(item.value(u"Name"_s), at + u".Name"_s);
        r.amount = read.number(item.value(u"Amount"_s), at + u".Amount"_s);
        r.quantity = read.number(item.value(u"Quantity"_s), at + u".Quantity"_s);
        r.orders = read.integer(item.value(u"Orders"_s), at + u".Orders"_s);
        rows.append(r);
    }
    return rows;
}

// Comparing neighbours is enough, because the order is transitive. Amounts 50, 50 with IDs "A",
// "B" pass; "B", "A" fail. A list of no rows or one row passes.
void checkOrder(const QList<GoodsServiceRow>& rows, const QString& path)
{
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const GoodsServiceRow& a = rows.at(i - 1);
        const GoodsServiceRow& b = rows.at(i);
        // QString compares by UTF-16 code units.
        const bool follows = a.amount > b.amount || (a.amount == b.amount && a.goodsId < b.goodsId);
        if (!follows)
            DashboardReader::fail(path + u" must be sorted by amount descending and GoodsID ascending."_s);
    }
}

// The sections an answer holds: directory keys, each once, in directory order.
QStringList readGoodsSections(const DashboardReader& read, const JsonMap& result, const QStringList& directory)
{
    QStringList sections;
    const QString sectionsPath = u"Result.AllowedSections"_s;
    const JsonList list = read.array(result.value(u"AllowedSections"_s), sectionsPath);
    if (list.isEmpty())
        DashboardReader::fail(sectionsPath + u" must not be empty."_s);
    // A wrong order is only noted in the loop and reported after it, so an unknown or repeated key
    // further down gets its own, more exact message first.
    bool ordered = true;
    int last = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = DashboardReader::element(sectionsPath, i);
        if (!list.at(i).isString())
            DashboardReader::fail(at + u" must be a string."_s);
        const QString key = list.at(i).stringValue();
        const int index = int(directory.indexOf(key));
        if (index < 0)
            DashboardReader::fail(at + u" is not a directory section."_s);
        if (sections.contains(key))
            DashboardReader::fail(at + u" must be unique."_s);
        // Directory positions must rise: 0, 2, 5 passes, while 0, 2, 1 fails at the third key
        // because 1 is not above 2. Once false, the flag stays false.
        ordered = ordered && index > last;
        last = index;
        sections.append(key);
    }
    if (!ordered)
        DashboardReader::fail(sectionsPath + u" must follow directory order."_s);
    return sections;
}

// The metrics the sections authorize, and no others.
GoodsServiceMetrics readGoodsMetrics(const DashboardReader& read, const JsonMap& result, const QStringList& allowed)
{
    GoodsServiceMetrics m;
    // Metric keys are also section keys, so the allowed sections decide directly which metrics may
    // appear. Trend, ranking and details authorize none.
    QStringList authorized;
    for (const QString& key : GoodsServiceKinds::metricKeys()) {
        if (allowed.contains(key))
            authorized.append(key);
    }
    if (authorized.isEmpty()) {
        // Presence alone is the failure here: even an empty Metrics object is refused when no
        // metric is allowed.
        if (result.contains(u"Metrics"_s))
            DashboardReader::fail(u"Result.Metrics must be omitted without metric permissions."_s);
    } else {
        const JsonMap metrics = read.object(result.value(u"Metrics"_s), u"Result.Metrics"_s);
        // Surplus keys are refused before any value is read, so a metric without permission ends
        // the answer instead of being ignored.
        for (const QString& key : metrics.keys()) {
            if (!authorized.contains(key))
                DashboardReader::fail(u"Result.Metrics."_s + key + u" is not an authorized metric."_s);
        }
        // An unauthorized metric stays nullopt, which callers can tell from a real zero. An
        // authorized one goes through the reader even when its key is absent.
        const auto real = [&](const QString& key) -> std::optional<double> {
            if (!authorized.contains(key))
                return std::nullopt;
            return read.number(metrics.value(key), u"Result.Metrics."_s + key);
        };
        // Counts of orders and items are read as whole numbers; the amounts, quantities and values
        // go through `real`.
        const auto whole = [&](const QString& key) -> std::optional<qint64> {
            if (!authorized.contains(key))
                return std::nullopt;
            return read.integer(metrics.value(key), u"Result.Metrics."_s + key);
        };
        m.amount = real(u"amount"_s);
        m.quantity = real(u"quantity"_s);
        m.orders = whole(u"orders"_s);
        m.items = whole(u"items"_s);
        m.countQuantity = real(u"countQuantity"_s);
        m.countValue = real(u"countValue"_s);
        m.periodQuantity = real(u"periodQuantity"_s);
    }
    return m;
}

// The daily points inside the range, one a day in ascending order.
QList<GoodsServiceTrendPoint> readGoodsTrend(const DashboardReader& read, const JsonMap& result, const QDate& begin,
                                             const QDate& end)
{
    return read.dailyPoints<GoodsServiceTrendPoint>(
        result, begin, end, u"requested range"_s,
        [&read](const JsonMap& point, const QString& at, GoodsServiceTrendPoint& p) {
            p.amount = read.number(point.value(u"Amount"_s), at + u".Amount"_s);
            // Quantity and Orders are read for their checks only and the results dropped; a point
            // keeps just its amount. Removing these calls would loosen what counts as a valid
            // answer.
            read.number(point.value(u"Quantity"_s), at + u".Quantity"_s);
            read.integer(point.value(u"Orders"_s), at + u".Orders"_s);
        });
}

} // namespace

// These names are also the values Result.Report is compared with in fromResponse, so changing one
// changes which answers are accepted.
QString GoodsServiceKinds::name(GoodsServiceKind kind)
{
    return kind == GoodsServiceKind::goods ? u"goods"_s : u"services"_s;
}

// The code has two uses: load() sends the request to it, and sections() looks up the section
// directory by it.
QString GoodsServiceKinds::interfaceCode(GoodsServiceKind kind)
{
    return kind == GoodsServiceKind::goods ? u"210020730_10"_s : u"210020730_11"_s;
}

QStringList GoodsServiceKinds::sections(GoodsServiceKind kind)
{
    return dashboardCatalogSections(interfaceCode(kind));
}

// All sections of the kind but "details", which stands for the paged rows and their total. The
// catalog order of the rest is kept.
QStringList GoodsServiceKinds::chartSections(GoodsServiceKind kind)
{
    QStringList keys = sections(kind);
    keys.removeAll(u"details"_s);
    return keys;
}

const QStringList& GoodsServiceKinds::metricKeys()
{
    static const QStringList keys = {u"amount"_s,        u"quantity"_s,   u"orders"_s,        u"items"_s,
                                     u"countQuantity"_s, u"countValue"_s, u"periodQuantity"_s};
    return keys;
}

// How many rows a page must hold. With 23 rows and a page size of 10 there are (23 + 9) / 10 = 3
// pages: page 2 holds 10, page 3 holds min(10, 23 - 20) = 3, and page 4 holds none. The page size
// must be above zero and pages count from 1.
qint64 GoodsServiceData::expectedRows(qint64 total, qint64 pageSize, qint64 page)
{
    if (total == 0)
        return 0;
    const qint64 pages = (total + pageSize - 1) / pageSize;
    if (page > pages)
        return 0;
    return std::min(pageSize, total - pageSize * (page - 1));
}

// Builds the data in the order its checks depend on: the kind picks the section directory, the
// sections decide which blocks must or must not be there, and paging and metrics are needed by the
// row checks. A granted section is read, and a block that was not granted must be missing
// altogether.
GoodsServiceData GoodsServiceData::fromResponse(const JsonMap& data)
{
    const DashboardReader read;
    const JsonMap result = read.object(data.value(u"Result"_s), u"Result"_s);
    Fields f;

    // Only checked to be an integer here; which version is required is decided in
    // GoodsServiceRepository::checkVersion.
    read.integer(result.value(u"SchemaVersion"_s), u"Result.SchemaVersion"_s);
    const QString report = read.text(result.value(u"Report"_s), u"Result.Report"_s);
    if (report == GoodsServiceKinds::name(GoodsServiceKind::goods))
        f.kind = GoodsServiceKind::goods;
    else if (report == GoodsServiceKinds::name(GoodsServiceKind::services))
        f.kind = GoodsServiceKind::services;
    else
        DashboardReader::fail(u"Result.Report is not supported: "_s + report + u'.');

    const DashboardReader::Scope scope = read.scope(result);
    const QDate begin = scope.begin, end = scope.end;
    f.shopId = scope.shopId;
    f.generatedAt = DashboardReader::timestamp(result.value(u"GeneratedAt"_s), u"Result.GeneratedAt"_s,
                                               DashboardReader::Timestamp::strict);

    f.allowedSections = readGoodsSections(read, result, GoodsServiceKinds::sections(f.kind));
    const auto holds = [&](const QString& key) { return f.allowedSections.contains(key); };

    // Read whether or not details are granted, since checkEcho compares the page and its size for
    // every answer.
    std::tie(f.page, f.pageSize) = read.paging(result);

    f.metrics = readGoodsMetrics(read, result, f.allowedSections);

    if (holds(u"trend"_s)) {
        f.trend = readGoodsTrend(read, result, begin, end);
    } else if (result.contains(u"Trend"_s)) {
        DashboardReader::fail(u"Result.Trend must be omitted without access."_s);
    }

    if (holds(u"ranking"_s)) {
        f.ranking = parseRows(read, read.array(result.value(u"Ranking"_s), u"Result.Ranking"_s), u"Result.Ranking"_s);
        // This upper limit holds without details too, when no total is known to compare with. The
        // exact length is checked further down once the total has been read.
        if (f.ranking.size() > kRankingSize)
            DashboardReader::fail(u"Result.Ranking must contain at most 10 rows."_s);
        checkOrder(f.ranking, u"Result.Ranking"_s);
    } else if (result.contains(u"Ranking"_s)) {
        DashboardReader::fail(u"Result.Ranking must be omitted without access."_s);
    }

    if (holds(u"details"_s)) {
        const qint64 total = read.integer(result.value(u"Total"_s), u"Result.Total"_s);
        f.total = total;
        f.rows = parseRows(read, read.array(result.value(u"Rows"_s), u"Result.Rows"_s), u"Result.Rows"_s);
        // The row count must fit the total exactly, so a short page is refused as well as an
        // overfull one. A page past the end must come with no rows.
        const qint64 expected = expectedRows(total, f.pageSize, f.page);
        if (f.rows.size() != expected)
            DashboardReader::fail(u"Result.Rows must contain "_s + QString::number(expected)
                                  + u" rows for the requested page."_s);
        checkOrder(f.rows, u"Result.Rows"_s);
        // `items` is set only when its own section is allowed, so the comparison is skipped for an
        // answer that has details without that metric.
        if (f.metrics.items && *f.metrics.items != total)
            DashboardReader::fail(u"Result.Metrics.items must match Result.Total when both are authorized."_s);
        if (holds(u"ranking"_s)) {
            // With both blocks granted the ranking length is known: a total of 7 needs 7 rows, a
            // total of 23 needs 10.
            if (f.ranking.size() != std::min<qint64>(kRankingSize, total))
                DashboardReader::fail(u"Result.Ranking must contain the top 10 rows or all rows when fewer exist."_s);
            // Both lists follow the same order, so page 1 must begin with the ranking's rows.
            // Later pages start further down and cannot be compared. The shorter length bounds the
            // loop, as the page size need not equal the ranking size.
            if (f.page == 1) {
                const qsizetype n = std::min(f.ranking.size(), f.rows.size());
                for (qsizetype i = 0; i < n; ++i) {
                    if (!(f.ranking.at(i) == f.rows.at(i)))
                        DashboardReader::fail(u"Result.Ranking must match the first rows on page 1."_s);
                }
            }
        }
    } else if (result.contains(u"Rows"_s) || result.contains(u"Total"_s)) {
        DashboardReader::fail(u"Result.Rows and Result.Total must be omitted without details access."_s);
    }

    // The days are kept as text, the form in which checkEcho hands them on to be compared with the
    // request.
    f.beginDate = PayBizOrder::dateText(begin);
    f.endDate = PayBizOrder::dateText(end);
    return GoodsServiceData(std::move(f));
}

// Makes data that describes only a query: kind, shop and days, with no answer behind it. The other
// fields keep their defaults. The dates and shop go through requestDays first.
GoodsServiceData GoodsServiceData::queryContext(const QDateTime& beginDate, const QDateTime& endDate,
                                                GoodsServiceKind kind, const QString& shopId)
{
    const auto [begin, end] = DashboardReader::requestDays(beginDate, endDate, shopId);
    Fields f;
    f.kind = kind;
    f.shopId = shopId;
    f.beginDate = PayBizOrder::dateText(begin);
    f.endDate = PayBizOrder::dateText(end);
    return GoodsServiceData(std::move(f));
}

// Narrows an answer to the sections allowed now. It works on a copy, so the full answer stays as
// it was and can be projected again for another permission set. Each value goes when its key is
// not among the kept sections; kind, shop, dates and paging stay.
GoodsServiceData GoodsServiceData::projectForSections(const QStringList& allowed) const
{
    Fields f = f_;
    f.allowedSections = DashboardReader::keptSections(f_.allowedSections, allowed);
    const auto keep = [&](const char16_t* key) { return f.allowedSections.contains(QString::fromUtf16(key)); };
    GoodsServiceMetrics& m = f.metrics;
    if (!keep(u"amount"))
        m.amount.reset();
    if (!keep(u"quantity"))
        m.quantity.reset();
    if (!keep(u"orders"))
        m.orders.reset();
    if (!keep(u"items"))
        m.items.reset();
    if (!keep(u"countQuantity"))
        m.countQuantity.reset();
    if (!keep(u"countValue"))
        m.countValue.reset();
    if (!keep(u"periodQuantity"))
        m.periodQuantity.reset();
    if (!keep(u"trend"))
        f.trend.clear();
    if (!keep(u"ranking"))
        f.ranking.clear();
    if (!keep(u"details")) {
        // Rows and total both belong to "details" and go together. The `items` metric may hold the
        // same number but has its own key, so it can remain.
        f.rows.clear();
        f.total.reset();
    }
    return GoodsServiceData(std::move(f));
}

// Checks everything about the request before it is built: shop and page, days, then sections. An
// empty section list is refused and not read as "all".
JsonMap GoodsServiceRepository::params(const QDateTime& beginDate, const QDateTime& endDate, GoodsServiceKind kind,
                                       qint64 page, const QStringList& sections, const QString& shopId)
{
    DashboardPageRequest::checkShopAndPage(shopId, page);
    const std::pair<QDate, QDate> days = DashboardPageRequest::days(beginDate, endDate);
    if (sections.isEmpty())
        DashboardReader::fail(u"Sections must not be empty."_s);
    // Filled by inCatalogOrder, so the request carries the sections in catalog order, whatever
    // order the caller gave them in.
    QStringList ordered;
    if (!DashboardReader::inCatalogOrder(sections, GoodsServiceKinds::sections(kind), &ordered))
        DashboardReader::fail(u"Sections contains unknown keys."_s);
    return DashboardPageRequest::params(shopId, days, page, GoodsServiceData::kPageSize, ordered);
}

// Runs before the full parse, so an answer of another version is reported as such and not as some
// missing or surplus field. Only exactly 2 passes.
void GoodsServiceRepository::checkVersion(const JsonMap& data)
{
    const DashboardReader read;
    const JsonMap result = read.object(data.value(u"Result"_s), u"Result"_s);
    if (read.integer(result.value(u"SchemaVersion"_s), u"Result.SchemaVersion"_s) != 2)
        DashboardReader::fail(u"Section-scoped requests require a SchemaVersion 2 response."_s);
}

void GoodsServiceRepository::checkEcho(const GoodsServiceData& data, GoodsServiceKind kind, const JsonMap& params)
{
    // The sections are taken back out of the sent parameters, so the comparison is with what was
    // really asked. This relies on their being one comma-separated string.
    const QStringList requested = params.value(u"Sections"_s).stringValue().split(u',');
    // The answer may grant fewer sections than requested but no others: for "amount,trend" an
    // answer with only "amount" passes, one with "amount" and "orders" does not.
    bool granted = true;
    for (const QString& key : data.allowedSections())
        granted = granted && requested.contains(key);
    if (!granted || data.kind() != kind
        || !DashboardPageRequest::echoes(data.shopId(), data.beginDate(), data.endDate(), data.page(), data.pageSize(),
                                         params, GoodsServiceData::kPageSize))
        DashboardReader::fail(u"Goods/service response does not match the requested report, shop, dates, or page."_s);
}

// One page from request to checked data. The parameters taken by reference are used up before the
// co_await; after it only the local `sent`, the answer and the by-value `kind` are read. Keep it
// so, since the caller's objects may be gone when the coroutine resumes.
QCoro::Task<GoodsServiceData> GoodsServiceRepository::load(const QDateTime& beginDate, const QDateTime& endDate,
                                                           GoodsServiceKind kind, qint64 page,
                                                           const QStringList& sections, const QString& shopId)
{
    const JsonMap sent = params(beginDate, endDate, kind, page, sections, shopId);
    const QString code = GoodsServiceKinds::interfaceCode(kind);
    const JsonMap answer = co_await Api::callMap(code, sent);
    // Version, then content, then echo: the parse expects the right version, and the echo check
    // needs the parsed shop, days, page and sections. A failure in any of them leaves the caller
    // without data.
    checkVersion(answer);
    const GoodsServiceData data = GoodsServiceData::fromResponse(answer);
    checkEcho(data, kind, sent);
    co_return data;
}
