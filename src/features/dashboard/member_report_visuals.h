#pragma once

// How one member report is drawn: its title, its metric tiles, its daily trend, its member
// distribution with share bars, its observation window and its counting rules; and the shape of a
// report with every number hidden, for a user who may not read it.

#include "core/model/json.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/member_report_data.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class S;

QString memberReportTitle(const S& set, MemberReportKind kind);

enum class MemberMetricFormat { count, decimal, money, percent };

struct MemberMetricSpec
{
    QString key;
    QString label;
    MemberMetricFormat format = MemberMetricFormat::count;
};

class MemberReportVisuals : public QWidget
{
    Q_OBJECT
public:
    using Options = DashboardReportVisualsOptions;
    MemberReportVisuals(const MemberReportData& data, Options options, QWidget* parent = nullptr);

    static QList<MemberMetricSpec> metricSpecs(const S& set, MemberReportKind kind);
    // A metric's text: "—" for null or missing, else by its format in the set's locale.
    static QString formatMetric(const Json& value, MemberMetricFormat format, const S& set);
    static QString groupLabel(const S& set, const QString& code);
    static QString ruleText(const S& set, const QString& code);
    // Each group's bar share: its count over the largest (0 when the largest is 0).
    static QList<double> groupShares(const QList<MemberReportGroup>& groups);

    // Shared with the hidden form: the tile grid and the gap between blocks.
    static QWidget* metricGrid(const QList<QWidget*>& tiles, bool nested);
    static int blockGap(bool nested);
};

// The observation window and the time the figures were produced.
class MemberReportMetadata : public QWidget
{
    Q_OBJECT
public:
    MemberReportMetadata(const MemberReportData& data, bool nested, QWidget* parent = nullptr);
    static QString windowText(const MemberReportData& data, const S& set);
    static QString generatedText(const MemberReportData& data, const S& set);
};

// A report's layout with every value hidden.
class MemberReportRedactedVisuals : public QWidget
{
    Q_OBJECT
public:
    MemberReportRedactedVisuals(MemberReportKind kind, bool nested, QWidget* parent = nullptr);
};

// A day text as the locale shows dates; unparsable text unchanged.
QString dashboardDayLabel(const QString& day, const S& set);
// An ISO timestamp in local time as the locale's date and "HH:mm"; unparsable text unchanged.
QString dashboardMomentLabel(const QString& timestamp, const S& set);
