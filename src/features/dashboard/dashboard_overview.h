#pragma once

// The overview of the dashboard drawn from its data: four metric tiles, the notes about empty,
// gross and negative figures, the update time, the daily trend with its choice of series, the
// sales mix and the payment methods. A figure the user may not read keeps its place as "***".

#include "features/dashboard/dashboard_data.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

enum class DashboardTrendMetric { sales, recharge };

class DashboardOverview
{
public:
    struct Flags
    {
        bool summaryShown = false, anyShown = false, empty = false, negative = false;
    };
    static bool canDisplay(const std::optional<DashboardData>& data, const QString& section);
    static Flags flagsOf(const std::optional<DashboardData>& data);
    // "¥-12.30".
    static QString money(double amount);
    // Each payment's bar: its absolute amount over the largest absolute amount.
    static QList<double> paymentShares(const QList<DashboardPayment>& payments);
    // The member and guest shares, or none unless both are at least 0 and their sum above 0.
    static std::optional<std::pair<double, double>> mixShares(double member, double guest);

    // The views in order, for a layout `width` wide.
    static QList<QWidget*> content(const std::optional<DashboardData>& data, DashboardTrendMetric trend,
                                   std::function<void(DashboardTrendMetric)> selectTrend, bool classic, int width);
};
