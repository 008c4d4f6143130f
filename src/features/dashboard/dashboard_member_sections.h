#pragma once

// The member analytics of the dashboard: six report cards, one per member report kind, each with
// page 1 of its report in the sections the user may read, loaded one kind at a time through the
// request gate, and a View details action into the member report page.

#include "features/dashboard/dashboard_report_block.h"
#include "features/dashboard/member_report_data.h"

#include <QHash>
#include <exception>

class DashboardMemberSections : public DashboardReportBlock
{
    Q_OBJECT
public:
    explicit DashboardMemberSections(QWidget* parent = nullptr);
    ~DashboardMemberSections() override;

    // The kind's readable sections, and those without "details".
    static QStringList localSections(MemberReportKind kind);
    static QStringList chartSectionsOf(MemberReportKind kind);

    bool hasData(MemberReportKind kind) const { return data_.contains(int(kind)); }
    bool hasFailure(MemberReportKind kind) const { return bool(failures_.value(int(kind))); }
    void retry(MemberReportKind kind);
    void viewDetails(MemberReportKind kind);

protected:
    QStringList chartSections(int kind) const override;
    bool canLoadCurrentShop() const override;
    QCoro::Task<void> fetch(int kind, QStringList sections) override;
    void keep(int kind) override;
    void drop(int kind) override;
    void rebuild() override;
    void clearResults() override;

private:
    QSet<QString> currentPermissionSnapshot() const;
    void onAuthorizationChanged();
    QWidget* reportCard(MemberReportKind kind);
    ContentKey contentKey(MemberReportKind kind) const;

    QHash<int, MemberReportData> data_;
    QHash<int, std::exception_ptr> failures_;
    std::optional<MemberReportData> pendingData_;
    std::exception_ptr pendingFailure_;
    QSet<QString> snapshot_;
};
