#pragma once

// The query every report sends: date tab, range, shops, segment and the values of a custom
// filter; the request record a report's builder makes of it; the result of a custom filter.

#include "core/model/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;
class S;

using namespace Qt::StringLiterals;

// An immutable value; presets read the clock once.
class ReportQuery
{
public:
    // Microseconds since the Unix epoch.
    using Clock = std::function<qint64()>;

    ReportQuery(int tab, const QDateTime& begin, const QDateTime& end, QString shops, int segment, JsonMap extra);
    // The same with the ends in microseconds since the epoch, which the presets keep.
    static ReportQuery fromMicros(int tab, qint64 beginUs, qint64 endUs, QString shops, int segment, JsonMap extra);

    // Tab 0 today, 1 yesterday, 2 seven days, 3 thirty days; any other tab is "now" to "now".
    // Days are 24 hours of elapsed time; neither end moves to a day boundary.
    static ReportQuery preset(int tab, int segment = 0, std::optional<QString> shopIds = std::nullopt);
    // The same range, shops and extra values as a custom-tab query with the given segment.
    ReportQuery copyWith(int segment) const;

    // The signed-in shop quoted ("'12'"); "''" when nobody is signed in or its id is not plain.
    static QString loginShopIds();
    // Whether an id may stand between quotes in a shop list: letters, digits, '_' and '-' only.
    static bool isPlainShopId(const QString& id);

    int tab() const { return tab_; }
    // Local date-times, to the millisecond.
    QDateTime begin() const;
    QDateTime end() const;
    qint64 beginUs() const { return beginUs_; }
    qint64 endUs() const { return endUs_; }
    const QString& shops() const { return shops_; }
    int segment() const { return segment_; }
    const JsonMap& extra() const { return extra_; }

    // Milliseconds since the epoch, rounded towards negative infinity.
    qint64 beginMs() const;
    qint64 endMs() const;
    QString beginStr() const; // "yyyy-MM-dd"
    QString endStr() const;
    // An extra value as text: "" when absent or null.
    QString str(const QString& key) const;
    // The extra value "isBack" as a truth value.
    bool flag() const;
    QString toString() const;

    // The clock of the presets; tests inject one, an empty function restores the system clock.
    static void setClock(Clock clock);
    static qint64 nowUs();

    // The shared empty extra map of the presets; nobody writes to it.
    static const JsonMap& emptyExtra();

private:
    ReportQuery() = default;
    int tab_ = 0;
    qint64 beginUs_ = 0;
    qint64 endUs_ = 0;
    QString shops_;
    int segment_ = 0;
    JsonMap extra_;
};

// Microseconds to milliseconds, rounded towards negative infinity.
qint64 reportMillisOf(qint64 micros);

// A chosen period that cannot hold a row: its end lies before its start. The message to show,
// or none when the period is sound.
std::optional<QString> reportRangeError(const S& s, const QDateTime& begin, const QDateTime& end);
// The period a custom tab shows above its rows: "统计期间：2026-12-01 至 2026-12-16".
QString reportPeriodText(const S& s, const ReportQuery& query);
// Shows that message when the period is not sound; whether it did (the caller then keeps its page).
bool reportRangeRefused(const QDateTime& begin, const QDateTime& end);

// The titles a page passes when it keeps the five standard tabs.
inline const QStringList defaultReportTabTitles = {u"今天"_s, u"昨天"_s, u"七天"_s, u"三十天"_s, u"其它"_s};
QStringList localizedReportTabTitles(const S& s);

// What a report's request builder returns: the interface code and the parameters. Pages copy the
// map before they add "PN", so a builder may hand out the same map twice.
struct ReportRequest
{
    QString code;
    JsonMap params;
};

// What a custom filter gives back.
struct ReportOtherResult
{
    QDateTime begin;
    QDateTime end;
    QString shops;
    JsonMap extra;
};

using ReportOtherOpener =
    std::function<QCoro::Task<std::optional<ReportOtherResult>>(QWidget* context, const ReportQuery& query)>;

class ReportOther
{
public:
    // The date-and-shop filter as a side sheet on the query's range; none when left unconfirmed.
    static QCoro::Task<std::optional<ReportOtherResult>> dateShop(QWidget* context, ReportQuery query);
    // The page behind dateShop lives with the shared filters; that feature installs it at load.
    static bool setDateShopOpener(ReportOtherOpener opener);
};
