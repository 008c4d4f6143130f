#pragma once

// The dashboard area holds the dashboard tab (this page) and what it is built of: the readers of
// its answers, the one request gate, the overview cards, the goods/services and member blocks
// with their details pages, and its cards and tiles.
//
// The tab itself: who is signed in where, a range of today, 7 or 30 days, the overview of the
// shop, then the goods/services and member analytics, each part shown only with its permission.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/dashboard/dashboard_data.h"
#include "features/dashboard/dashboard_overview.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class QLabel;
class DashboardGoodsServiceSections;
class DashboardIdentityCard;
class DashboardLoadFailure;
class FilterChip;
class SegmentedControl;
class DashboardMemberSections;
class MyDrawerHost;
class NavAction;
class QScrollArea;
class QVBoxLayout;

enum class DashboardRange { today, sevenDays, thirtyDays };

class DashboardPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit DashboardPage(QWidget* parent = nullptr);
    ~DashboardPage() override;
    QString routeName() const override { return QStringLiteral("DashboardPage"); }
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // The range's first day for a last day, in calendar days.
    static QDateTime beginFor(DashboardRange range, const QDateTime& end);

    DashboardRange range() const { return range_; }
    bool isLoading() const { return loading_; }
    const std::optional<DashboardData>& data() const { return data_; }
    bool reportPanelsActive() const;
    int reportRefreshCount() const { return reportRefreshCount_; }
    DashboardGoodsServiceSections* goodsServiceSections() const { return goods_; }
    DashboardMemberSections* memberSections() const { return members_; }
    MyDrawerHost* drawerHost() const { return drawer_; }

    void selectRange(DashboardRange range);
    void selectTrend(DashboardTrendMetric metric);
    void refresh();
    void retry();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Snapshot
    {
        QStringList overview;
        bool any = false, completed = false;
        bool operator==(const Snapshot&) const = default;
    };
    // What the overview was drawn from.
    struct OverviewKey
    {
        int dataSerial = 0;
        int trend = 0;
        QStringList sections;
        bool wide = false;
        double textScale = 1;
        bool operator==(const OverviewKey&) const = default;
    };
    static Snapshot takeSnapshot();
    static QDateTime today();
    void setupContent();
    void remakeScaffold();
    void rebuild();
    // The two report blocks in the column, once; they keep their state and place across rebuilds.
    void mountBlocks();
    void showRange();
    // The parts of a rebuild, each made again only when what it shows changed; a part replaced
    // joins `leaving`.
    QWidget* permissionPart(QList<QWidget*>& leaving);
    void refreshFailureCard(bool allowed, QList<QWidget*>& leaving);
    QWidget* refreshingPart(bool allowed, QList<QWidget*>& leaving);
    QList<QWidget*> overviewPart(bool allowed, bool classic, QList<QWidget*>& leaving);
    void makeHead(bool classic);
    void placeParts(const QList<QWidget*>& parts);
    void dropData();
    // Drops the figures and any failure but `keep` (a rate limit whose countdown runs on).
    void dropDataKeeping(std::exception_ptr keep);
    void followDrawerMode();
    void pushInputs();
    void updateVisibility();
    QCoro::Task<void> load(bool clearExisting);
    void clearOverviewForPermissionLoss();
    void clearForNewContext();
    void onSessionChanged();
    void syncPermissionSnapshot();
    QCoro::Task<void> contactCustomerService();
    bool rateLimitRuns() const;

    DashboardRange range_ = DashboardRange::sevenDays;
    DashboardTrendMetric trendMetric_ = DashboardTrendMetric::sales;
    QString shopId_;
    QDateTime contextEnd_;
    std::optional<DashboardData> data_;
    // Raised whenever data_ changes.
    int dataSerial_ = 0;
    std::exception_ptr failure_;
    std::exception_ptr rateLimit_;
    std::optional<QString> rateLimitShopId_;
    bool loading_ = false;
    bool appeared_ = false;
    bool contextChanged_ = false;
    bool visible_ = true;
    int loadGeneration_ = 0;
    int reportRefreshCount_ = 0;
    Snapshot snapshot_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    MyDrawerHost* drawer_ = nullptr;
    QPointer<QWidget> menuButton_;
    NavAction* refreshAction_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* head_ = nullptr;
    bool remakeHead_ = true;
    bool rebuildOwed_ = false;
    DashboardIdentityCard* identity_ = nullptr;
    QWidget* selector_ = nullptr;
    SegmentedControl* rangeSegments_ = nullptr;
    QList<FilterChip*> rangeChips_;
    QWidget* progress_ = nullptr;
    QWidget* permissionCard_ = nullptr;
    DashboardLoadFailure* failureCard_ = nullptr;
    std::exception_ptr failureShown_;
    bool failureLoading_ = false;
    QWidget* refreshing_ = nullptr;
    QList<QWidget*> overview_;
    std::optional<OverviewKey> overviewKey_;
    QLabel* memberHeading_ = nullptr;
    DashboardGoodsServiceSections* goods_ = nullptr;
    DashboardMemberSections* members_ = nullptr;
    bool largeModern_ = false;
    bool scaffoldClassic_ = false;
};
