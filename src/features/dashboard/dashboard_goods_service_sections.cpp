/*
 * Shows the goods and the services report side by side as two cards, each cut to the sections the
 * permissions allow. Those sections without "details" are what a kind requests, while "details"
 * decides whether the button to the details page appears. The base class runs the requests and
 * calls back here for the sections to ask for, whether to keep an answer and what to draw. A
 * permission change goes through onPurviewChanged, which trims stored answers, corrects the
 * request marks, rebuilds and restarts the queue.
 */
#include "features/dashboard/dashboard_goods_service_sections.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/layout_settle.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/goods_service_details_page.h"
#include "features/dashboard/goods_service_visuals.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The index is the kind number used in data_, failures_ and the queue. The header gets that number
// with int(kind), so the order here must match the enum's values.
constexpr GoodsServiceKind kKinds[] = {GoodsServiceKind::goods, GoodsServiceKind::services};

QStringList withoutDetails(QStringList sections)
{
    sections.removeAll(u"details"_s);
    return sections;
}

} // namespace

// The family is handed to the base before this object's own members exist, so the lambdas capture
// nothing and work only from their arguments and kKinds.
DashboardGoodsServiceSections::DashboardGoodsServiceSections(QWidget* parent)
    : DashboardKindSections({.kinds = 2,
                             .gridKey = u"dashboard-goods-service-grid"_s,
                             .cardKeyPrefix = u"dashboard-goods-service-section-"_s,
                             .name = [](int kind) { return GoodsServiceKinds::name(kKinds[kind]); },
                             .title = [](const S& set, int kind) { return goodsServiceTitle(set, kKinds[kind]); },
                             .load =
                                 [](const DashboardBlockInputs& in, int kind, const QStringList& sections) {
                                     return GoodsServiceRepository::load(in.beginDate, in.endDate, kKinds[kind], 1,
                                                                         sections, in.shopId);
                                 },
                             .missingAnswer = "Goods/service response missing."},
                            parent)
{
    setObjectName(u"DashboardGoodsServiceSections"_s);
    // Filled before the signal is connected, because onPurviewChanged reads entries 0 and 1
    // without checking the length.
    snapshot_ = {localSections(GoodsServiceKind::goods), localSections(GoodsServiceKind::services)};
    connect(&Purview::instance(), &Purview::changed, this, &DashboardGoodsServiceSections::onPurviewChanged);
    rebuild();
    startQueueIfNeeded();
}

DashboardGoodsServiceSections::~DashboardGoodsServiceSections() = default;

QStringList DashboardGoodsServiceSections::localSections(GoodsServiceKind kind)
{
    // Until the permissions are complete the list is empty, so there are no chart sections and no
    // details button either.
    if (!Purview::instance().completed())
        return {};
    return allowedDashboardSections(GoodsServiceKinds::interfaceCode(kind));
}

QStringList DashboardGoodsServiceSections::chartSectionsOf(GoodsServiceKind kind)
{
    return withoutDetails(localSections(kind));
}

bool DashboardGoodsServiceSections::canReadDetails(GoodsServiceKind kind)
{
    // Both the section list and the separate section check must grant the details; one alone is
    // not enough.
    return localSections(kind).contains(u"details"_s)
        && canReadDashboardSection(GoodsServiceKinds::interfaceCode(kind), u"details"_s);
}

QStringList DashboardGoodsServiceSections::chartSections(int kind) const
{
    return chartSectionsOf(kKinds[kind]);
}

bool DashboardGoodsServiceSections::canLoadCurrentShop() const
{
    return Purview::instance().completed() && sessionShopIsInput();
}

bool DashboardGoodsServiceSections::keepsAnswer(int kind) const
{
    // Checked when an answer arrives: if the block is inactive by then or the kind has lost its
    // last chart section, keep() drops the answer or failure.
    return inputs_.active && !chartSections(kind).isEmpty();
}

GoodsServiceData DashboardGoodsServiceSections::kept(int kind, const GoodsServiceData& answer) const
{
    // Cuts the answer to what is readable when it is stored, not to the sections it was requested
    // with.
    return answer.projectForSections(localSections(kKinds[kind]));
}

void DashboardGoodsServiceSections::onPurviewChanged()
{
    const QList<QStringList> now = {localSections(GoodsServiceKind::goods), localSections(GoodsServiceKind::services)};
    // Compared as sets, so a different order or a duplicate is no change and leaves running work
    // alone.
    const auto asSet = [](const QStringList& l) { return QSet<QString>(l.begin(), l.end()); };
    if (asSet(now[0]) == asSet(snapshot_[0]) && asSet(now[1]) == asSet(snapshot_[1]))
        return;
    const std::optional<int> interrupted = activeKind_;
    ++generation_;
    cancelPendingWork();
    const QList<QStringList> old = snapshot_;
    snapshot_ = now;
    // The cancelled request will bring no answer, so its marks go; otherwise the kind would still
    // count as requested and loading.
    if (interrupted) {
        requested_.remove(*interrupted);
        loading_.remove(*interrupted);
    }
    for (int k = 0; k < 2; ++k) {
        // Stored answers are trimmed at once, so a withdrawn section does not stay in the data.
        if (const auto it = data_.find(k); it != data_.end())
            *it = it->projectForSections(now[k]);
        queue_.removeAll(k);
        const QStringList oldCharts = withoutDetails(old[k]), newCharts = withoutDetails(now[k]);
        // With no chart section left there is nothing to ask for, so the kind counts as requested.
        // The continue also keeps the interrupted check below from undoing that.
        if (newCharts.isEmpty()) {
            requested_.insert(k);
            failures_.remove(k);
            loading_.remove(k);
            continue;
        }
        // Gaining or losing only "details" leaves requests and failures as they are. When the
        // charts go from a and b to a alone, a stored answer with a still covers them. When they
        // go from a to a and b, an answer without b does not, and the kind becomes open for a new
        // request.
        if (asSet(oldCharts) != asSet(newCharts)) {
            failures_.remove(k);
            const auto it = data_.find(k);
            const bool covered = it != data_.end()
                && std::all_of(newCharts.begin(), newCharts.end(), [&](const QString& s) { return it->hasSection(s); });
            if (covered)
                requested_.insert(k);
            else
                requested_.remove(k);
        }
        // Comes after the coverage check and overrides it: the interrupted kind is asked for again
        // even when its older answer covers the charts.
        if (interrupted == k) {
            failures_.remove(k);
            requested_.remove(k);
        }
    }
    activeKind_.reset();
    rebuild();
    startQueueIfNeeded();
}

void DashboardGoodsServiceSections::viewDetails(GoodsServiceKind kind)
{
    // Checked again at the click, since permissions or the shop may have changed after the button
    // was built.
    if (!canReadDetails(kind) || !sessionShopIsInput())
        return;
    // The seed carries only the dates, the kind and the shop; the answer stored in this block is
    // not passed on.
    const GoodsServiceData seed =
        GoodsServiceData::queryContext(inputs_.beginDate, inputs_.endDate, kind, inputs_.shopId);
    [[maybe_unused]] auto pushed =
        AppNavigator::push(new GoodsServiceDetailsPage(seed, inputs_.beginDate, inputs_.endDate), this);
}

QWidget* DashboardGoodsServiceSections::withDetailsAction(QWidget* content, GoodsServiceKind kind, bool pad)
{
    const QString key = u"dashboard-goods-service-details-"_s + GoodsServiceKinds::name(kind);
    // Without the right to details there is no button, and unpadded content is returned as it
    // came, with no wrapper.
    if (!canReadDetails(kind)) {
        if (!pad)
            return content;
        return PageLayout::column({content}, PageLayout::Gap::none, PageLayout::Inset::card);
    }
    QWidget* button =
        DashboardBlocks::detailsButton(u"goods-service-view-details"_s, key, [this, kind] { viewDetails(kind); });
    return PageLayout::column({content, button}, PageLayout::Gap::section,
                              pad ? PageLayout::Inset::card : PageLayout::Inset::none);
}

QWidget* DashboardGoodsServiceSections::reportCard(int k)
{
    const GoodsServiceKind kind = kKinds[k];
    const QStringList readable = localSections(kind);
    const QString key = u"dashboard-goods-service-details-"_s + GoodsServiceKinds::name(kind);
    const std::optional<GoodsServiceData> stored = dataOf(kind);
    // The visuals get their own details button through the options, so their results are not
    // wrapped in withDetailsAction.
    const auto visuals = [&](const GoodsServiceData& d) {
        GoodsServiceVisuals::Options o;
        if (canReadDetails(kind))
            o.onViewDetails = [this, kind] { viewDetails(kind); };
        o.nested = true;
        o.visibleSections = readable;
        o.detailsButtonKey = key;
        return new GoodsServiceVisuals(d.projectForSections(readable), o);
    };
    if (chartSectionsOf(kind).isEmpty() && !stored && inputs_.shopId.trimmed().isEmpty())
        return withDetailsAction(DashboardBlocks::centredText(DashboardBlocks::kHidden), kind, true);
    if (chartSectionsOf(kind).isEmpty())
        return visuals(
            stored.value_or(GoodsServiceData::queryContext(inputs_.beginDate, inputs_.endDate, kind, inputs_.shopId)));
    const std::exception_ptr failure = failures_.value(k);
    // A kind still waiting for its turn has neither answer nor failure and shows the loading row
    // too. Loading also takes precedence over an older answer, and below a failure takes
    // precedence over a stored one.
    if (loading_.contains(k) || (!stored && !failure))
        return withDetailsAction(DashboardBlocks::loadingRow(), kind, true);
    if (!failure)
        return visuals(*stored);
    return withDetailsAction(
        new DashboardLoadFailure({.failure = failure, .onRetry = [this, kind] { retry(kind); }, .nested = true}), kind,
        false);
}

// Tests the same conditions in the same order as reportCard. A new case must go into both, or the
// key would no longer describe the card that is drawn.
DashboardReportBlock::ContentKey DashboardGoodsServiceSections::contentKey(int k) const
{
    const GoodsServiceKind kind = kKinds[k];
    const QStringList readable = localSections(kind);
    // Part of each key, so gaining or losing the details button changes the key even when the
    // report stays the same.
    const QString details = canReadDetails(kind) ? u"details "_s : u"none "_s;
    const bool stored = data_.contains(k);
    const QString answer = answerKey(k, readable);
    if (chartSectionsOf(kind).isEmpty() && !stored && inputs_.shopId.trimmed().isEmpty())
        return {details + u"hidden"_s};
    if (chartSectionsOf(kind).isEmpty())
        return {details + (stored ? answer : contextKey(readable))};
    const std::exception_ptr failure = failures_.value(k);
    if (loading_.contains(k) || (!stored && !failure))
        return {.view = details + u"loading"_s, .standsBy = true};
    if (!failure)
        return {details + answer};
    // The text is the same for every failure, so the exception goes along to tell one from
    // another.
    return {details + u"failure"_s, failure};
}
