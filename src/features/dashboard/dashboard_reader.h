#pragma once

// The strict reading rules of the dashboard's answers. Every value is checked for presence, type
// and range; the first deviation ends the reading with a DashboardFormatError whose English
// sentence names the field's path ("Result.Trend[3].Date must use YYYY-MM-DD format.").

#include "core/model/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

// The one error of every dashboard request check and answer reader. The message is a
// diagnostic: users see the failure card's general text instead.
class DashboardFormatError : public std::exception
{
public:
    explicit DashboardFormatError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class DashboardReader
{
public:
    // The overview's number and integer readers also take numbers written as texts ("12.50").
    enum class Numbers { strict, textsAllowed };
    // The overview checks the zone at the end only; the reports check every part of the time.
    enum class Timestamp { loose, strict };

    explicit DashboardReader(Numbers numbers = Numbers::strict) : numbers_(numbers) {}

    [[noreturn]] static void fail(const QString& message);

    JsonMap object(const Json& value, const QString& path) const;
    JsonList array(const Json& value, const QString& path) const;
    QString text(const Json& value, const QString& path) const;
    qint64 integer(const Json& value, const QString& path, qint64 minimum = 0) const;
    double number(const Json& value, const QString& path) const;
    // A "yyyy-MM-dd" text naming a real calendar day.
    QDate date(const Json& value, const QString& path) const;
    static QDate dateOfText(const QString& text, const QString& path);
    // A text stored as it came, after the timestamp checks of its kind.
    static QString timestamp(const Json& value, const QString& path, Timestamp kind);

    // 1 to 31 calendar days, both ends included; `label` is "Request" or "Result".
    static void checkRange(const QDate& begin, const QDate& end, const QString& label);
    // The calendar day of a requested date; years outside 1 to 9999 are refused.
    static QDate requestDay(const QDateTime& dateTime);
    // Whether the text is blank after trimming.
    static bool blank(const QString& text) { return text.trimmed().isEmpty(); }
    // The first and last day of a request for one shop: the shop named, both days read, 1 to 31 days.
    static std::pair<QDate, QDate> requestDays(const QDateTime& beginDate, const QDateTime& endDate,
                                               const QString& shopId);
    // The shop and the days an answer's "Result" is for: a shop named, 1 to 31 days.
    struct Scope
    {
        QString shopId;
        QDate begin, end;
    };
    Scope scope(const JsonMap& result) const;
    // A report answer's page (from 1) and page size (1 to 100).
    std::pair<qint64, qint64> paging(const JsonMap& result) const;
    // The report points of "Result.Trend": each a "Date" from `from` to `until` (`window` names that
    // span in the failure), one a day in ascending order; `rest` reads the point's other fields.
    template <class P>
    QList<P> dailyPoints(const JsonMap& result, const QDate& from, const QDate& until, const QString& window,
                         const std::function<void(const JsonMap& point, const QString& path, P& p)>& rest) const
    {
        QList<P> out;
        const JsonList trend = array(result.value(QStringLiteral("Trend")), QStringLiteral("Result.Trend"));
        for (qsizetype i = 0; i < trend.size(); ++i) {
            const QString path = element(QStringLiteral("Result.Trend"), i);
            const JsonMap point = object(trend.at(i), path);
            P p;
            p.date = date(point.value(QStringLiteral("Date")), path + QStringLiteral(".Date"));
            if (p.date < from || p.date > until)
                fail(path + QStringLiteral(".Date must be within the ") + window + u'.');
            if (!out.isEmpty() && p.date <= out.last().date)
                fail(path + QStringLiteral(".Date must be unique and in ascending order."));
            rest(point, path, p);
            out.append(p);
        }
        return out;
    }
    // The sections of `have` that `allowed` names, in the order of `have`.
    static QStringList keptSections(const QStringList& have, const QStringList& allowed);

    static QString field(const QString& path, const QString& key) { return path + u'.' + key; }
    static QString element(const QString& path, qsizetype index) { return path + u'[' + QString::number(index) + u']'; }
    // The requested keys in catalog order; false when one is not in the catalog.
    static bool inCatalogOrder(const QStringList& requested, const QStringList& catalog, QStringList* ordered);

private:
    std::optional<double> numericValue(const Json& value) const;
    Numbers numbers_;
};
