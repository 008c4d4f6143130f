#pragma once

// The members behind one member report of the dashboard, twenty to a page, for the shop and range
// the dashboard showed. Its requests go through the dashboard's request gate like every other
// dashboard request, so they never overlap the sections still loading behind it.

#include "core/ui/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/completion.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/member_report_data.h"

#include <QDateTime>
#include <QSet>
#include <exception>
#include <memory>
#include <optional>

class DashboardRequestToken;
class NavAction;
class QVBoxLayout;

enum class MemberReportRange { today, sevenDays, thirtyDays };

class MemberReportPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    MemberReportPage(MemberReportKind kind, const MemberReportData& initialData, MemberReportRange range,
                     const QDateTime& beginDate, const QDateTime& endDate, QWidget* parent = nullptr);
    ~MemberReportPage() override;
    // The page the dashboard opens: the range follows the whole days between begin and end.
    static MemberReportPage* details(const MemberReportData& data, const QDateTime& beginDate,
                                     const QDateTime& endDate);
    static MemberReportRange rangeOf(const QDateTime& beginDate, const QDateTime& endDate);
    // The range ending today, in calendar days.
    static std::pair<QDateTime, QDateTime> freezeRange(MemberReportRange range, const QDateTime& now);

    QString routeName() const override { return QStringLiteral("MemberReportPage"); }
    void viewWillAppear() override;
    void viewWillDisappear() override;

    MemberReportRange range() const { return range_; }
    QDateTime beginDate() const { return begin_; }
    QDateTime endDate() const { return end_; }
    bool isLoading() const { return loading_; }
    qint64 page() const { return page_; }
    const std::optional<MemberReportData>& data() const { return data_; }
    bool hasPermission() const;
    void refresh();
    void retry();
    void changePage(qint64 page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSet<QString> localSections() const;
    void setupContent();
    void rebuild();
    QWidget* membersCard();
    bool tableFits() const;
    void clearForNewContext();
    void clearForPermissionLoss();
    void onSessionChanged();
    void syncPermissionSnapshot();
    void cancelRequest();
    bool rateLimitRuns() const;
    QCoro::Task<void> load(qint64 page, bool clearExisting);

    MemberReportKind kind_;
    MemberReportRange range_;
    QString shopId_;
    QDateTime begin_, end_;
    std::optional<MemberReportData> data_;
    std::exception_ptr failure_;
    std::exception_ptr rateLimit_;
    std::optional<QString> rateLimitedShop_;
    bool loading_ = false;
    bool started_ = false;
    bool contextChanged_ = false;
    bool visible_ = true;
    qint64 page_ = 1;
    int generation_ = 0;
    bool interrupted_ = false;
    QSet<QString> snapshot_;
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
