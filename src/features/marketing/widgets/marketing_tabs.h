#pragma once

// The tabs above a marketing list (in force, expired), as wide as the list side beside a detail
// leaves them.

#include <QStringList>
#include <functional>

class QWidget;
class ReportSegmentBar;

struct MarketingTabs
{
    // The bar: the screen less its margins (480 at most), and no wider than `besideDetail`, what
    // the list side holds beside a detail.
    static ReportSegmentBar* bar(const QWidget* page, const QStringList& titles, int index,
                                 std::function<void(int)> onChanged, double besideDetail, const QString& name);
    // The bar centred in a header, the item gap above it.
    static QWidget* header(QWidget* bar);
};
