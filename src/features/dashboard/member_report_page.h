#pragma once

// The members behind one member report of the dashboard, twenty to a page, for the shop and range
// the dashboard showed. Its requests go through the dashboard's request gate like every other
// dashboard request, so they never overlap the sections still loading behind it.

#include "features/dashboard/dashboard_details_page.h"
#include "features/dashboard/member_report_data.h"

#include <QDateTime>
#include <QSet>
#include <exception>
#include <memory>
#include <optional>

enum class MemberReportRange { today, sevenDays, thirtyDays };

class MemberReportPage : public DashboardDetailsPage
{
    Q_OBJECT
public:
    MemberReportPage(MemberReportKind kind, const MemberReportData& initialData, MemberReportRange range,
                     const QDateTime& beginDate, const QDateTime& endDate, QWidget* parent = nullptr);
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
    const std::optional<MemberReportData>& data() const { return data_; }
    bool hasPermission() const;
    void refresh() override;
    void retry() override;
    void changePage(qint64 page) override;

private:
    QSet<QString> localSections() const;
    void rebuild() override;
    QWidget* membersCard();
    bool tableFits() const override;
    void clearForNewContext();
    void clearForPermissionLoss();
    void onSessionChanged();
    void syncPermissionSnapshot();
    QCoro::Task<void> load(qint64 page, bool clearExisting);

    MemberReportKind kind_;
    MemberReportRange range_;
    QString shopId_;
    QDateTime begin_, end_;
    std::optional<MemberReportData> data_;
    bool started_ = false;
    bool contextChanged_ = false;
    bool visible_ = true;
    bool interrupted_ = false;
    QSet<QString> snapshot_;
};
