#pragma once

// Every goods or service item a shop sold in the dashboard's range, twenty to a page, loaded
// through the dashboard's request gate. The page belongs to one shop for its life: after a shop
// change it asks the user to open it again from the dashboard.

#include "features/dashboard/dashboard_details_page.h"
#include "features/dashboard/goods_service_data.h"

#include <memory>
#include <optional>

class GoodsServiceDetailsPage : public DashboardDetailsPage
{
    Q_OBJECT
public:
    GoodsServiceDetailsPage(const GoodsServiceData& seed, const QDateTime& beginDate, const QDateTime& endDate,
                            QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("GoodsServiceDetailsPage"); }
    void viewWillAppear() override;

    bool hasPermission() const;
    bool isCurrentShop() const;
    const std::optional<GoodsServiceData>& data() const { return data_; }
    void refresh() override;
    void retry() override;
    void changePage(qint64 page) override;

private:
    void rebuild() override;
    bool tableFits() const override;
    QWidget* rowsContent();
    void refreshAccessState();
    void scheduleInitialLoad();
    void clearForShopChange();
    void clearForPermissionLoss();
    bool requestContextIsValid(int generation, const QString& shop, const std::shared_ptr<Completion>& cancel);
    QCoro::Task<void> load(qint64 page);

    GoodsServiceData seed_;
    QDateTime beginDate_, endDate_;
    std::optional<GoodsServiceData> data_;
    bool shopIsCurrent_ = false;
    bool firstLoadScheduled_ = false;
};
