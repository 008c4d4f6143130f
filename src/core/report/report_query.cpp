/*
 * Builds the date range, shop list and segment that a report sends, and turns them back into dates
 * and text. Presets take their range from a replaceable clock and, unless given shops, the
 * signed-in one; they and copyWith build through fromMicros, so microseconds survive, while the
 * public constructor starts from whole milliseconds. Reading a range as dates goes through
 * reportMillisOf. The remaining functions check and word a chosen period and pass a custom filter
 * to an installed opener. Clock and opener are process-wide, so replacing either affects every
 * later call.
 */
#include "core/report/report_query.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/fmt.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr qint64 kDayUs = 86'400'000'000;

ReportQuery::Clock& clockSlot()
{
    static ReportQuery::Clock clock;
    return clock;
}

} // namespace

ReportQuery::ReportQuery(int tab, const QDateTime& begin, const QDateTime& end, QString shops, int segment,
                         JsonMap extra)
    : tab_(tab), beginUs_(begin.toMSecsSinceEpoch() * 1000), endUs_(end.toMSecsSinceEpoch() * 1000),
      shops_(std::move(shops)), segment_(segment), extra_(std::move(extra))
{}

ReportQuery ReportQuery::fromMicros(int tab, qint64 beginUs, qint64 endUs, QString shops, int segment, JsonMap extra)
{
    ReportQuery q;
    q.tab_ = tab;
    q.beginUs_ = beginUs;
    q.endUs_ = endUs;
    q.shops_ = std::move(shops);
    q.segment_ = segment;
    q.extra_ = std::move(extra);
    return q;
}

QDateTime ReportQuery::begin() const
{
    return QDateTime::fromMSecsSinceEpoch(reportMillisOf(beginUs_));
}

QDateTime ReportQuery::end() const
{
    return QDateTime::fromMSecsSinceEpoch(reportMillisOf(endUs_));
}

void ReportQuery::setClock(Clock clock)
{
    clockSlot() = std::move(clock);
}

qint64 ReportQuery::nowUs()
{
    // An empty std::function tests false, which selects the system clock; that one has whole
    // milliseconds, so its last three digits are zero.
    return clockSlot() ? clockSlot()() : QDateTime::currentMSecsSinceEpoch() * 1000;
}

const JsonMap& ReportQuery::emptyExtra()
{
    static const JsonMap empty;
    return empty;
}

ReportQuery ReportQuery::preset(int tab, int segment, std::optional<QString> shopIds)
{
    // One reading serves both ends, so tab 2 spans exactly 604,800,000,000 microseconds; a second
    // reading would add the time between the two.
    const qint64 now = nowUs();
    // Elapsed time, not calendar steps: a day across a clock change is still 24 hours.
    qint64 begin = now;
    qint64 end = now;
    switch (tab) {
    case 1:
        // Both ends are the same instant 24 hours back: at 15:00 on the 10th, with no clock
        // change, each is 15:00 on the 9th.
        begin = end = now - kDayUs;
        break;
    case 2:
        begin = now - 7 * kDayUs;
        break;
    case 3:
        begin = now - 30 * kDayUs;
        break;
    default:
        break;
    }
    // Only an absent value falls back to the login shop; an empty string that was passed in is
    // kept.
    return fromMicros(tab, begin, end, shopIds ? *shopIds : loginShopIds(), segment, emptyExtra());
}

ReportQuery ReportQuery::copyWith(int segment) const
{
    // The result is tab 4 whatever tab it came from, and the stored range is reused without
    // reading the clock again.
    return fromMicros(4, beginUs_, endUs_, shops_, segment, extra_);
}

bool ReportQuery::isPlainShopId(const QString& id)
{
    // The plus sign needs at least one character, so an empty id is refused as well.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(id).hasMatch();
}

QString ReportQuery::loginShopIds()
{
    const QString id = Session::instance().loginModelOrEmpty().ShopID();
    // A quote inside an id would break the list apart on the server.
    if (!isPlainShopId(id))
        return u"''"_s;
    return u'\'' + id + u'\'';
}

qint64 reportMillisOf(qint64 micros)
{
    // Integer division truncates towards zero; before the epoch that is one millisecond late.
    qint64 ms = micros / 1000;
    // -1500 divides to -1 with remainder -500 and becomes -2; -2000 leaves no remainder and stays
    // -2.
    if (micros % 1000 < 0)
        --ms;
    return ms;
}

qint64 ReportQuery::beginMs() const
{
    return reportMillisOf(beginUs_);
}

qint64 ReportQuery::endMs() const
{
    return reportMillisOf(endUs_);
}

QString ReportQuery::beginStr() const
{
    return Fmt::dateToDateStr(begin());
}

QString ReportQuery::endStr() const
{
    return Fmt::dateToDateStr(end());
}

QString ReportQuery::str(const QString& key) const
{
    return J::str(extra_.value(key));
}

bool ReportQuery::flag() const
{
    return J::boolean(extra_.value(u"isBack"_s));
}

QString ReportQuery::toString() const
{
    return u"ReportQuery(tab: "_s + QString::number(tab_) + u", begin: "_s + begin().toString(Qt::ISODateWithMs)
        + u", end: "_s + end().toString(Qt::ISODateWithMs) + u", shops: "_s + shops_ + u", segment: "_s
        + QString::number(segment_) + u", extra: "_s + Json(extra_).encodeText() + u')';
}

std::optional<QString> reportRangeError(const S& s, const QDateTime& begin, const QDateTime& end)
{
    // Equal ends pass, so a period of a single instant is accepted.
    if (!(end < begin))
        return std::nullopt;
    return s.pick(u"截止日期不能早于起始日期"_s, u"截止日期不能早於起始日期"_s,
                  u"The end date cannot be before the start date"_s);
}

bool reportRangeRefused(const QDateTime& begin, const QDateTime& end)
{
    const std::optional<QString> wrong = reportRangeError(L10n::current(), begin, end);
    if (wrong)
        Hud::message(*wrong);
    return wrong.has_value();
}

QString reportPeriodText(const S& s, const ReportQuery& query)
{
    return s.pick(u"统计期间："_s, u"統計期間："_s, u"Period: "_s) + query.beginStr()
        + s.pick(u" 至 "_s, u" 至 "_s, u" to "_s) + query.endStr();
}

QStringList localizedReportTabTitles(const S& s)
{
    switch (s.kind()) {
    case S::Kind::Zh:
        return defaultReportTabTitles;
    case S::Kind::ZhHant:
        return {u"今天"_s, u"昨天"_s, u"七天"_s, u"三十天"_s, u"其他"_s};
    case S::Kind::En:
        break;
    }
    return {u"Today"_s, u"Yesterday"_s, u"7 days"_s, u"30 days"_s, u"Custom"_s};
}

namespace {

// The function-local static is built on first use, so an installer that runs during static
// initialisation finds it ready.
ReportOtherOpener& dateShopOpener()
{
    static ReportOtherOpener opener;
    return opener;
}

} // namespace

bool ReportOther::setDateShopOpener(ReportOtherOpener opener)
{
    dateShopOpener() = std::move(opener);
    // The constant result lets the call initialise a static variable, and so run at load.
    return true;
}

QCoro::Task<std::optional<ReportOtherResult>> ReportOther::dateShop(QWidget* context, ReportQuery query)
{
    // The copy lives in the coroutine frame, as does the by-value query, so both outlast the
    // suspension even if another opener is installed meanwhile.
    const ReportOtherOpener opener = dateShopOpener();
    if (!opener)
        co_return std::nullopt;
    std::optional<ReportOtherResult> result = co_await opener(context, query);
    co_return result;
}
