#pragma once

// Every goods or service item a shop sold in the dashboard's range, twenty to a page, loaded
// through the dashboard's request gate. The page belongs to one shop for its life: after a shop
// change it asks the user to open it again from the dashboard.

#include "core/ui/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/completion.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/goods_service_data.h"

#include <exception>
#include <memory>
#include <optional>

class DashboardRequestToken;
class NavAction;
class QVBoxLayout;

class GoodsServiceDetailsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    GoodsServiceDetailsPage(const GoodsServiceData& seed, const QDateTime& beginDate, const QDateTime& endDate,
                            QWidget* parent = nullptr);
    ~GoodsServiceDetailsPage() override;
    QString routeName() const override { return QStringLiteral("GoodsServiceDetailsPage"); }
    void viewWillAppear() override;

    bool hasPermission() const;
    bool isCurrentShop() const;
    bool isLoading() const { return loading_; }
    qint64 page() const { return page_; }
    const std::optional<GoodsServiceData>& data() const { return data_; }
    void refresh();
    void retry();
    void changePage(qint64 page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void rebuild();
    bool tableFits() const;
    QWidget* rowsContent();
    void refreshAccessState();
    void scheduleInitialLoad();
    void clearForShopChange();
    void clearForPermissionLoss();
    void cancelScheduledRequest();
    bool requestContextIsValid(int generation, const QString& shop, const std::shared_ptr<Completion>& cancel);
    QCoro::Task<void> load(qint64 page);

    GoodsServiceData seed_;
    QDateTime beginDate_, endDate_;
    std::optional<GoodsServiceData> data_;
    std::exception_ptr failure_;
    std::exception_ptr rateLimit_;
    std::optional<QString> rateLimitedShop_;
    bool loading_ = false;
    bool shopIsCurrent_ = false;
    bool firstLoadScheduled_ = false;
    qint64 page_ = 1;
    int generation_ = 0;
    std::shared_ptr<DashboardRequestToken> token_;
    std::shared_ptr<Completion> cancel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    NavAction* refreshAction_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    DashboardBlocks::PagingFocus pagingFocus_;
    // The form the shown rows were built in (a table or cards), to rebuild them when the width crosses.
    std::optional<bool> builtAsTable_;
};
