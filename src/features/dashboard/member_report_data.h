#pragma once

// The six member reports of the dashboard: their constants, the request, the strict reader of the
// answer and the immutable result.

#include "core/model/json.h"
#include "features/dashboard/dashboard_reader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

enum class MemberReportKind { registration, visits, spending, loyalty, value, churn };

// How a metric's value is read and kept.
enum class MemberMetricShape { count, number, nullableNumber, nullableRatio, nullableCount };

struct MemberReportPoint
{
    QDate date;
    double value = 0;
};

struct MemberReportGroup
{
    QString code;
    qint64 count = 0;
};

struct MemberReportRow
{
    QString memberName;
    std::optional<QString> registeredDate;
    std::optional<QString> lastVisitDate;
    qint64 visitDays = 0;
    qint64 orderCount = 0;
    double amount = 0;
    std::optional<qint64> daysSinceLastVisit;
};

// The fixed constants of each kind.
class MemberReportKinds
{
public:
    static const QList<MemberReportKind>& all();
    static QString name(MemberReportKind kind);
    static std::optional<MemberReportKind> byName(const QString& name);
    static QString interfaceCode(MemberReportKind kind);
    // The kind's catalog sections, and those without "details".
    static QStringList sections(MemberReportKind kind);
    static QStringList chartSections(MemberReportKind kind);
    static const QList<std::pair<QString, MemberMetricShape>>& metricSchema(MemberReportKind kind);
    static const QStringList& groupCodes(MemberReportKind kind);
    // "currentShopOnly", "activeMemberProfiles" and the kind's own codes, in that order.
    static QStringList ruleCodes(MemberReportKind kind);
    static QDate expectedObservedFrom(MemberReportKind kind, const QDate& begin, const QDate& end);
    static bool hasTrend(MemberReportKind kind);
    // The requested keys in catalog order; raises for an empty set or an unknown key.
    static QStringList orderedSections(MemberReportKind kind, const QStringList& sections);
};

class MemberReportData
{
public:
    static constexpr int kPageSize = 20;

    // Reads the answer's "data" map; raises DashboardFormatError.
    static MemberReportData fromResponse(const JsonMap& data);
    // A report that holds no section yet, for a kind, shop and range.
    static MemberReportData queryContext(const QDateTime& beginDate, const QDateTime& endDate, MemberReportKind kind,
                                         const QString& shopId);

    MemberReportKind kind() const { return f_.kind; }
    int schemaVersion() const { return f_.schemaVersion; }
    const QStringList& sections() const { return f_.sections; }
    bool hasSection(const QString& key) const { return f_.sections.contains(key); }
    const QString& shopId() const { return f_.shopId; }
    const QString& beginDate() const { return f_.beginDate; }
    const QString& endDate() const { return f_.endDate; }
    const QString& observedFrom() const { return f_.observedFrom; }
    const QString& observedUntil() const { return f_.observedUntil; }
    const QString& generatedAt() const { return f_.generatedAt; }
    qint64 page() const { return f_.page; }
    qint64 pageSize() const { return f_.pageSize; }
    std::optional<qint64> total() const { return f_.total; }
    // The kind's metrics in schema order: an integer, a real or null.
    const QList<std::pair<QString, Json>>& metrics() const { return f_.metrics; }
    Json metric(const QString& key) const;
    const QList<MemberReportPoint>& trend() const { return f_.trend; }
    const QList<MemberReportGroup>& groups() const { return f_.groups; }
    const QList<MemberReportRow>& rows() const { return f_.rows; }
    const QStringList& ruleCodes() const { return f_.ruleCodes; }

private:
    struct Fields
    {
        MemberReportKind kind = MemberReportKind::registration;
        int schemaVersion = 0;
        QStringList sections;
        QString shopId, beginDate, endDate, observedFrom, observedUntil, generatedAt;
        qint64 page = 1, pageSize = kPageSize;
        std::optional<qint64> total;
        QList<std::pair<QString, Json>> metrics;
        QList<MemberReportPoint> trend;
        QList<MemberReportGroup> groups;
        QList<MemberReportRow> rows;
        QStringList ruleCodes;
    };
    explicit MemberReportData(Fields fields) : f_(std::move(fields)) {}
    Fields f_;
};

class MemberReportRepository
{
public:
    static JsonMap params(const QDateTime& beginDate, const QDateTime& endDate, MemberReportKind kind, qint64 page,
                          const QStringList& sections, const QString& shopId);
    static void checkEcho(const MemberReportData& data, MemberReportKind kind, const JsonMap& params);
    // The arguments are copied before the first suspension.
    static QCoro::Task<MemberReportData> load(const QDateTime& beginDate, const QDateTime& endDate,
                                              MemberReportKind kind, qint64 page, const QStringList& sections,
                                              const QString& shopId);
};
