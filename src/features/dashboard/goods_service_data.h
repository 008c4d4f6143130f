#pragma once

// The goods and the services analytics of the dashboard: the two reports' constants, the
// request, the strict reader of the answer and the immutable result with its permission filter.

#include "core/model/json.h"
#include "features/dashboard/dashboard_reader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

enum class GoodsServiceKind { goods, services };

struct GoodsServiceMetrics
{
    std::optional<double> amount;
    std::optional<double> quantity;
    std::optional<qint64> orders;
    std::optional<qint64> items;
    std::optional<double> countQuantity;
    std::optional<double> countValue;
    std::optional<double> periodQuantity;
};

struct GoodsServiceTrendPoint
{
    QDate date;
    double amount = 0;
};

struct GoodsServiceRow
{
    QString goodsId;
    QString code;
    QString name;
    double amount = 0;
    double quantity = 0;
    qint64 orders = 0;

    bool operator==(const GoodsServiceRow&) const = default;
};

class GoodsServiceKinds
{
public:
    static QString name(GoodsServiceKind kind);
    static QString interfaceCode(GoodsServiceKind kind);
    // The kind's sections in directory order, and those without "details".
    static QStringList sections(GoodsServiceKind kind);
    static QStringList chartSections(GoodsServiceKind kind);
    // The seven metric keys in reading order.
    static const QStringList& metricKeys();
};

class GoodsServiceData
{
public:
    static constexpr int kPageSize = 20;
    static constexpr int kRankingSize = 10;

    // Reads the answer's "data" map; raises DashboardFormatError.
    static GoodsServiceData fromResponse(const JsonMap& data);
    // An empty report for a kind, shop and range, before any answer exists.
    static GoodsServiceData queryContext(const QDateTime& beginDate, const QDateTime& endDate, GoodsServiceKind kind,
                                         const QString& shopId);
    // Only what the sections also in `allowed` cover.
    GoodsServiceData projectForSections(const QStringList& allowed) const;
    // The rows page `page` carries when there are `total` items, `pageSize` a page.
    static qint64 expectedRows(qint64 total, qint64 pageSize, qint64 page);

    const QStringList& allowedSections() const { return f_.allowedSections; }
    bool hasSection(const QString& key) const { return f_.allowedSections.contains(key); }
    GoodsServiceKind kind() const { return f_.kind; }
    const QString& shopId() const { return f_.shopId; }
    const QString& beginDate() const { return f_.beginDate; }
    const QString& endDate() const { return f_.endDate; }
    const QString& generatedAt() const { return f_.generatedAt; }
    const GoodsServiceMetrics& metrics() const { return f_.metrics; }
    const QList<GoodsServiceTrendPoint>& trend() const { return f_.trend; }
    const QList<GoodsServiceRow>& ranking() const { return f_.ranking; }
    const QList<GoodsServiceRow>& rows() const { return f_.rows; }
    std::optional<qint64> total() const { return f_.total; }
    qint64 page() const { return f_.page; }
    qint64 pageSize() const { return f_.pageSize; }

private:
    struct Fields
    {
        QStringList allowedSections;
        GoodsServiceKind kind = GoodsServiceKind::goods;
        QString shopId, beginDate, endDate, generatedAt;
        GoodsServiceMetrics metrics;
        QList<GoodsServiceTrendPoint> trend;
        QList<GoodsServiceRow> ranking, rows;
        std::optional<qint64> total;
        qint64 page = 1, pageSize = kPageSize;
    };
    explicit GoodsServiceData(Fields fields) : f_(std::move(fields)) {}
    Fields f_;
};

class GoodsServiceRepository
{
public:
    static JsonMap params(const QDateTime& beginDate, const QDateTime& endDate, GoodsServiceKind kind, qint64 page,
                          const QStringList& sections, const QString& shopId);
    // The version check that comes before reading.
    static void checkVersion(const JsonMap& data);
    static void checkEcho(const GoodsServiceData& data, GoodsServiceKind kind, const JsonMap& params);
    // The arguments are copied before the first suspension.
    static QCoro::Task<GoodsServiceData> load(const QDateTime& beginDate, const QDateTime& endDate,
                                              GoodsServiceKind kind, qint64 page, const QStringList& sections,
                                              const QString& shopId);
};
