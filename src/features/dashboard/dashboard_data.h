#pragma once

// The dashboard overview of one shop and 1 to 31 days: the request, the strict reader of its
// answer and the immutable data, with the filter that keeps only what the user may read now.

#include "core/model/json.h"
#include "features/dashboard/dashboard_reader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

struct DashboardSummary
{
    std::optional<double> saleMoney;
    std::optional<double> addMoney;
    std::optional<double> outMoney;
    std::optional<qint64> regCount;
    std::optional<double> saleVipMoney;
    std::optional<double> saleGuestMoney;
};

struct DashboardTrendPoint
{
    QDate date;
    std::optional<double> saleMoney;
    std::optional<double> addMoney;
};

struct DashboardPayment
{
    QString name;
    double money = 0;
};

class DashboardData
{
public:
    // The eight overview sections in directory order.
    static const QStringList& sectionKeys();

    // Reads the answer's "data" map; raises DashboardFormatError.
    static DashboardData fromResponse(const JsonMap& data);
    // Only the sections also in `allowed`; the rest of the figures are dropped.
    DashboardData restrictToAllowedSections(const QStringList& allowed) const;

    int schemaVersion() const { return f_.schemaVersion; }
    const QString& shopId() const { return f_.shopId; }
    const QString& beginDate() const { return f_.beginDate; }
    const QString& endDate() const { return f_.endDate; }
    const QString& generatedAt() const { return f_.generatedAt; }
    const DashboardSummary& summary() const { return f_.summary; }
    const QStringList& allowedSections() const { return f_.allowedSections; }
    const QList<DashboardTrendPoint>& trend() const { return f_.trend; }
    const QList<DashboardPayment>& payments() const { return f_.payments; }
    bool hasSection(const QString& key) const { return f_.allowedSections.contains(key); }

private:
    struct Fields
    {
        int schemaVersion = 0;
        QString shopId, beginDate, endDate, generatedAt;
        DashboardSummary summary;
        QStringList allowedSections;
        QList<DashboardTrendPoint> trend;
        QList<DashboardPayment> payments;
    };
    explicit DashboardData(Fields fields) : f_(std::move(fields)) {}
    Fields f_;
};

class DashboardDataRepository
{
public:
    // The request's parameters in the server's order, after every check of the request.
    static JsonMap params(const QString& shopId, const QDateTime& beginDate, const QDateTime& endDate,
                          const QStringList& sections);
    // The checks of an answer against what `params` asked.
    static void checkEcho(const DashboardData& data, const JsonMap& params);
    // The arguments are copied before the first suspension.
    static QCoro::Task<DashboardData> load(const QString& shopId, const QDateTime& beginDate, const QDateTime& endDate,
                                           const QStringList& sections);
};
