#pragma once

// The goods and services analytics of the dashboard: two report cards, goods first, each with
// page 1 of its report in the sections the user may read, loaded one after the other through the
// request gate, and a View details action into the details page.

#include "features/dashboard/dashboard_report_block.h"
#include "features/dashboard/goods_service_data.h"

#include <QHash>
#include <exception>

class DashboardGoodsServiceSections : public DashboardReportBlock
{
    Q_OBJECT
public:
    explicit DashboardGoodsServiceSections(QWidget* parent = nullptr);
    ~DashboardGoodsServiceSections() override;

    // Empty while the permissions are not loaded.
    static QStringList localSections(GoodsServiceKind kind);
    static QStringList chartSectionsOf(GoodsServiceKind kind);
    static bool canReadDetails(GoodsServiceKind kind);

    bool hasData(GoodsServiceKind kind) const { return data_.contains(int(kind)); }
    std::optional<GoodsServiceData> dataOf(GoodsServiceKind kind) const;
    void retry(GoodsServiceKind kind);
    void viewDetails(GoodsServiceKind kind);

protected:
    QStringList chartSections(int kind) const override;
    bool canLoadCurrentShop() const override;
    QCoro::Task<void> fetch(int kind, QStringList sections) override;
    void keep(int kind) override;
    void drop(int kind) override;
    void rebuild() override;
    void clearResults() override;

private:
    void onPurviewChanged();
    QWidget* reportCard(GoodsServiceKind kind);
    QWidget* withDetailsAction(QWidget* content, GoodsServiceKind kind, bool pad);
    ContentKey contentKey(GoodsServiceKind kind) const;

    QHash<int, GoodsServiceData> data_;
    QHash<int, std::exception_ptr> failures_;
    std::optional<GoodsServiceData> pendingData_;
    std::exception_ptr pendingFailure_;
    QList<QStringList> snapshot_;
};
