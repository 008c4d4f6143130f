/*
 * Fills the generic kind-by-kind sections with the member reports: the constructor hands over the
 * callbacks for names, titles and loading, and the overrides decide what may load and which card
 * stands for a kind. Kinds travel as integers, which are positions in MemberReportKinds::all().
 * contentKey() and reportCard() test the same cases in the same order, so a change to one needs
 * the same change in the other. Changes of rights or session meet in onAuthorizationChanged(),
 * which uses the stored snapshot to tell whether a restart is due.
 */
#include "features/dashboard/dashboard_member_sections.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/layout_settle.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/member_report_page.h"
#include "features/dashboard/member_report_visuals.h"
#include "shared/models/login_model.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Other methods go the opposite way with int(kind), so the enum values have to equal the positions
// in all(). The index must be in range, as at() does not check it in release builds.
MemberReportKind kindAt(int index)
{
    return MemberReportKinds::all().at(index);
}

// viewDetails() compares this form with the begin and end dates of a loaded report, so the two
// formats must agree.
QString payDate(const QDateTime& d)
{
    return d.date().toString(u"yyyy-MM-dd"_s);
}

} // namespace

DashboardMemberSections::DashboardMemberSections(QWidget* parent)
    : DashboardKindSections({.kinds = int(MemberReportKinds::all().size()),
                             .gridKey = u"dashboard-member-grid"_s,
                             .cardKeyPrefix = u"dashboard-member-section-"_s,
                             .name = [](int kind) { return MemberReportKinds::name(kindAt(kind)); },
                             .title = [](const S& set, int kind) { return memberReportTitle(set, kindAt(kind)); },
                             .load =
                                 [](const DashboardBlockInputs& in, int kind, const QStringList& sections) {
                                     return MemberReportRepository::load(in.beginDate, in.endDate, kindAt(kind), 1,
                                                                         sections, in.shopId);
                                 }},
                            parent)
{
    setObjectName(u"DashboardMemberSections"_s);
    // Taken before the signals are connected, so the first change is compared with the rights the
    // cards were built from.
    snapshot_ = currentPermissionSnapshot();
    connect(&Purview::instance(), &Purview::changed, this, &DashboardMemberSections::onAuthorizationChanged);
    connect(&Session::instance(), &Session::changed, this, &DashboardMemberSections::onAuthorizationChanged);
    rebuild();
    startQueueIfNeeded();
}

DashboardMemberSections::~DashboardMemberSections() = default;

QStringList DashboardMemberSections::localSections(MemberReportKind kind)
{
    return allowedDashboardSections(MemberReportKinds::interfaceCode(kind));
}

QStringList DashboardMemberSections::chartSectionsOf(MemberReportKind kind)
{
    // Details are reached through the button and need no chart data. A user who may read nothing
    // but details therefore gets an empty list here, and reportCard() builds the card without a
    // loaded report.
    QStringList out = localSections(kind);
    out.removeAll(u"details"_s);
    return out;
}

QStringList DashboardMemberSections::chartSections(int kind) const
{
    return chartSectionsOf(kindAt(kind));
}

bool DashboardMemberSections::canLoadCurrentShop() const
{
    return sessionShopIsInput() && anyChartSections();
}

QSet<QString> DashboardMemberSections::currentPermissionSnapshot() const
{
    // The interface code in front keeps a section of one report apart from the section of the same
    // name in another. As a set, the result compares equal whatever the order.
    QSet<QString> out;
    for (MemberReportKind k : MemberReportKinds::all())
        for (const QString& s : localSections(k))
            out.insert(MemberReportKinds::interfaceCode(k) + u':' + s);
    return out;
}

void DashboardMemberSections::onAuthorizationChanged()
{
    // For the shop in the inputs, a signal that leaves the readable sections as they were is
    // ignored, so loaded reports stay. With another shop the restart is unconditional, because
    // equal rights say nothing about whose figures are held.
    if (sessionShopIsInput()) {
        const QSet<QString> now = currentPermissionSnapshot();
        if (now == snapshot_)
            return;
        snapshot_ = now;
        restart();
        return;
    }
    // Another shop: loading resumes once the dashboard hands it over.
    snapshot_ = currentPermissionSnapshot();
    restart(false);
}

void DashboardMemberSections::viewDetails(MemberReportKind kind)
{
    QString code;
    for (const auto& [key, permission] : dashboardSectionPermissions(MemberReportKinds::interfaceCode(kind)))
        if (key == u"details"_s)
            code = permission;
    // Without a permission entry for details the code stays empty and nothing opens. The shop is
    // checked too, since the inputs may still belong to the previous one.
    if (code.isEmpty() || !Purview::guard(code) || !sessionShopIsInput())
        return;
    const QDateTime begin = Fmt::startOfDay(inputs_.beginDate), end = Fmt::startOfDay(inputs_.endDate);
    std::optional<MemberReportData> given;
    if (const auto it = data_.find(int(kind)); it != data_.end())
        given = *it;
    const QString shop = Session::instance().loginModelOrEmpty().ShopID();
    // A loaded report is reused only if it has the details section and matches the session's shop
    // and both dates. If the end date has since moved by one day, a bare query context for the
    // current range takes its place.
    if (!given || !given->hasSection(u"details"_s) || given->shopId() != shop || given->beginDate() != payDate(begin)
        || given->endDate() != payDate(end))
        given = MemberReportData::queryContext(begin, end, kind, inputs_.shopId);
    MemberReportPage* page = MemberReportPage::details(*given, begin, end);
    [[maybe_unused]] auto pushed = AppNavigator::push(page, this);
}

DashboardReportBlock::ContentKey DashboardMemberSections::contentKey(int k) const
{
    const MemberReportKind kind = kindAt(k);
    const QStringList readable = localSections(kind);
    const QStringList charts = chartSectionsOf(kind);
    if (readable.isEmpty() || (charts.isEmpty() && inputs_.shopId.trimmed().isEmpty()))
        return {u"redacted"_s};
    if (charts.isEmpty())
        return {contextKey(readable)};
    const std::exception_ptr failure = failures_.value(k);
    // Loading comes before any older data or failure, so a retry replaces the failure card. A kind
    // with neither data nor failure is still waiting and counts as loading too.
    if (loading_.contains(k) || (!data_.contains(k) && !failure))
        return {.view = u"loading"_s, .standsBy = true};
    if (!failure)
        return {answerKey(k, readable)};
    // The exception pointer is part of the key, so a second, different failure gives a different
    // key.
    return {u"failure"_s, failure};
}

QWidget* DashboardMemberSections::reportCard(int k)
{
    const MemberReportKind kind = kindAt(k);
    const QStringList readable = localSections(kind);
    const QStringList charts = chartSectionsOf(kind);
    const QString name = MemberReportKinds::name(kind);
    if (readable.isEmpty())
        return new MemberReportRedactedVisuals(kind, true);
    if (charts.isEmpty() && inputs_.shopId.trimmed().isEmpty())
        return new MemberReportRedactedVisuals(kind, true); // no shop yet: nothing to open
    // Only details are readable: the card carries the query context, no visible sections, and the
    // button.
    if (charts.isEmpty())
        return new MemberReportVisuals(
            MemberReportData::queryContext(inputs_.beginDate, inputs_.endDate, kind, inputs_.shopId),
            {.onViewDetails = [this, kind] { viewDetails(kind); },
             .nested = true,
             .visibleSections = {},
             .showDetailsButton = true,
             .detailsButtonKey = u"dashboard-report-"_s + name});
    const std::exception_ptr failure = failures_.value(k);
    if (loading_.contains(k) || (!data_.contains(k) && !failure))
        return DashboardBlocks::loadingRow();
    if (!failure) {
        // The entry must exist here: without data and without a failure the loading row has
        // already been returned.
        const MemberReportData& d = *data_.constFind(k);
        // The report may hold sections whose right has since gone, so it is cut down to what is
        // readable now, in the report's own order.
        QStringList visible;
        for (const QString& s : d.sections())
            if (readable.contains(s))
                visible.append(s);
        return new MemberReportVisuals(d,
                                       {.onViewDetails = [this, kind] { viewDetails(kind); },
                                        .nested = true,
                                        .visibleSections = visible,
                                        .showDetailsButton = readable.contains(u"details"_s),
                                        .detailsButtonKey = u"dashboard-report-"_s + name});
    }
    // No loading flag is passed, because a kind in loading_ gets the loading row above instead of
    // this card.
    return new DashboardLoadFailure({.failure = failure, .onRetry = [this, kind] { retry(kind); }, .nested = true});
}
