#pragma once

// The member analytics of the dashboard: six report cards, one per member report kind, each with
// page 1 of its report in the sections the user may read, loaded one kind at a time through the
// request gate, and a View details action into the member report page.

#include "features/dashboard/dashboard_kind_sections.h"
#include "features/dashboard/member_report_data.h"

#include <QSet>

class DashboardMemberSections : public DashboardKindSections<MemberReportData>
{
    Q_OBJECT
public:
    explicit DashboardMemberSections(QWidget* parent = nullptr);
    ~DashboardMemberSections() override;

    // The kind's readable sections, and those without "details".
    static QStringList localSections(MemberReportKind kind);
    static QStringList chartSectionsOf(MemberReportKind kind);

    bool hasData(MemberReportKind kind) const { return DashboardKindSections::hasData(int(kind)); }
    bool hasFailure(MemberReportKind kind) const { return DashboardKindSections::hasFailure(int(kind)); }
    void retry(MemberReportKind kind) { retryKind(int(kind)); }
    void viewDetails(MemberReportKind kind);

protected:
    QStringList chartSections(int kind) const override;
    bool canLoadCurrentShop() const override;
    ContentKey contentKey(int kind) const override;
    QWidget* reportCard(int kind) override;

private:
    QSet<QString> currentPermissionSnapshot() const;
    void onAuthorizationChanged();

    QSet<QString> snapshot_;
};
