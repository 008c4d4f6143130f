/*
 * Turns a member report into widgets: metric tiles, a daily trend, the distribution over groups,
 * the observation window and the rule texts. MemberReportVisuals builds the blocks in that order
 * from one MemberReportData and replaces the sections the viewer may not see with placeholders.
 * metricSpecs() decides which metrics a kind shows and how they are formatted, and both the normal
 * and the redacted view read it, so their tiles match. Codes from the report are translated
 * through lookup tables, and an unknown code is shown as it came instead of being dropped.
 */
#include "features/dashboard/member_report_visuals.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_metric_tile.h"
#include "features/reports/widgets/report_charts.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

// Maps the language of the texts to a number format for formatMetric(). A locale name other than
// the two Chinese ones gets the US English format.
QLocale localeOf(const S& set)
{
    if (set.localeName() == u"zh"_s)
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (set.localeName() == u"zh_Hant"_s)
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Skips null entries, so they leave no gap. The layout gives the added widgets to the returned
// host, which the caller must place or own.
QWidget* column(const QList<QWidget*>& blocks, int gap)
{
    auto* host = new QWidget;
    auto* c = new QVBoxLayout(host);
    c->setContentsMargins(QMargins());
    c->setSpacing(gap);
    for (QWidget* b : blocks)
        if (b)
            c->addWidget(b);
    return host;
}

QString trendTitle(const S& s)
{
    return s.pick(u"每日趋势"_s, u"每日趨勢"_s, u"Daily trend"_s);
}

QString groupsTitle(const S& s)
{
    return s.pick(u"会员分布"_s, u"會員分布"_s, u"Member distribution"_s);
}

// Visits and loyalty both plot purchasing members and share a label. Value and churn have no
// series name of their own here and fall back to the card's title.
QString seriesLabel(const S& s, MemberReportKind kind)
{
    switch (kind) {
    case MemberReportKind::registration:
        return s.pick(u"观察期注册会员"_s, u"觀察期註冊會員"_s, u"Members registered in period"_s);
    case MemberReportKind::visits:
    case MemberReportKind::loyalty:
        return s.pick(u"消费会员人数"_s, u"消費會員人數"_s, u"Purchasing members"_s);
    case MemberReportKind::spending:
        return s.pick(u"净消费金额"_s, u"淨消費金額"_s, u"Net purchase amount"_s);
    default:
        return trendTitle(s);
    }
}

// The chart's points take a moment rather than a date, so each day is placed at its start in local
// time. The last argument is true for spending alone, whose values are amounts and not head
// counts.
QWidget* trendCard(const MemberReportData& data, const S& s)
{
    QWidget* content = nullptr;
    if (data.trend().isEmpty()) {
        content = centredText(noDataText());
    } else {
        QList<ReportLinePoint> points;
        for (const MemberReportPoint& p : data.trend())
            points.append({p.date.startOfDay(), p.value});
        content = trendChart(points, seriesLabel(s, data.kind()), data.kind() == MemberReportKind::spending);
    }
    return sectionCard(trendTitle(s), content, u"member-report-trend"_s);
}

// The hidden case is tested before the empty one: a viewer without the section must see that it is
// hidden, not read that there is no data.
QWidget* groupsCard(const MemberReportData& data, bool visible, const S& s)
{
    QWidget* content = nullptr;
    if (!visible) {
        content = centredText(kHidden, kEmptyBlockHeight, false);
    } else if (data.groups().isEmpty()) {
        content = centredText(noDataText());
    } else {
        // One share per group in the same order, so shares and groups can be read with the same
        // index below.
        const QList<double> shares = MemberReportVisuals::groupShares(data.groups());
        QList<QWidget*> rows;
        for (qsizetype i = 0; i < data.groups().size(); ++i) {
            const MemberReportGroup& g = data.groups().at(i);
            const QString label = MemberReportVisuals::groupLabel(s, g.code);
            const QString count = Fmt::zi(Json(g.count));
            const AppTheme& t = AppTheme::of(nullptr);
            QLabel* name = UiText::label(label, t, t.textTheme.bodyMedium, t.scheme.onSurface);
            QLabel* value =
                UiText::label(count, t, UiText::withWeight(t.textTheme.bodyMedium, 600), t.scheme.onSurface);
            auto* bar = new DashboardShareBar(shares.at(i), false);
            QWidget* row =
                PageLayout::column({PageLayout::row({PageLayout::part(name, 1), value}, PageLayout::Gap::item), bar},
                                   PageLayout::Gap::tight);
            row->setObjectName(u"member-report-group-"_s + g.code);
            // Label and count are two separate text widgets; the row joins them for screen
            // readers, for example as "Zero net spend, 12".
            row->setAccessibleName(label + u", "_s + count);
            rows.append(row);
        }
        content = column(rows, PageLayout::spacingOf(PageLayout::Gap::item));
    }
    return sectionCard(groupsTitle(s), content, u"member-report-groups"_s);
}

// Keeps the order of the codes in the report. The code is part of the label's object name, which
// gives the lines distinct names as long as the codes differ.
QWidget* rulesCard(const MemberReportData& data, const S& s)
{
    QList<QWidget*> lines;
    for (const QString& code : data.ruleCodes()) {
        const AppTheme& t = AppTheme::of(nullptr);
        lines.append(UiText::label(u"ⓘ "_s + MemberReportVisuals::ruleText(s, code), t, t.textTheme.bodySmall,
                                   dashboardMuted(t), u"member-report-rule-"_s + code, {.wrap = true}));
    }
    return sectionCard(s.pick(u"统计口径"_s, u"統計口徑"_s, u"Metric definitions"_s),
                       column(lines, PageLayout::spacingOf(PageLayout::Gap::tight)), u"member-report-rules"_s);
}

} // namespace

QString memberReportTitle(const S& s, MemberReportKind kind)
{
    switch (kind) {
    case MemberReportKind::registration:
        return s.pick(u"新增会员分析"_s, u"新增會員分析"_s, u"New member analysis"_s);
    case MemberReportKind::visits:
        return s.pick(u"消费到店分析"_s, u"消費到店分析"_s, u"Visit activity analysis"_s);
    case MemberReportKind::spending:
        return s.pick(u"消费金额分析"_s, u"消費金額分析"_s, u"Member spending analysis"_s);
    case MemberReportKind::loyalty:
        return s.pick(u"期内复购分析"_s, u"期內回購分析"_s, u"Period repeat visits"_s);
    case MemberReportKind::value:
        return s.pick(u"高价值会员分析"_s, u"高價值會員分析"_s, u"High-value members"_s);
    case MemberReportKind::churn:
        return s.pick(u"90天未消费筛选"_s, u"90天未消費篩選"_s, u"No purchase in 90 days"_s);
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return {};
}

// The keys are passed to MemberReportData::metric() and must be spelled as the report spells them.
// The list order is the order of the tiles. The labels are resolved for the given language at the
// time of the call, so the result should not be kept across a language change.
QList<MemberMetricSpec> MemberReportVisuals::metricSpecs(const S& s, MemberReportKind kind)
{
    using F = MemberMetricFormat;
    // Shared first tile of five kinds. Registration leaves it out because it counts registered and
    // converted members instead.
    const MemberMetricSpec members{u"members"_s, s.pick(u"消费会员人数"_s, u"消費會員人數"_s, u"Purchasing members"_s),
                                   F::count};
    switch (kind) {
    case MemberReportKind::registration:
        return {
            {u"registered"_s, s.pick(u"观察期注册会员"_s, u"觀察期註冊會員"_s, u"Members registered in period"_s),
             F::count},
            {u"converted"_s,
             s.pick(u"截至观察日首消会员"_s, u"截至觀察日首次消費會員"_s, u"First-purchase members by end date"_s),
             F::count},
            {u"conversionRate"_s, s.pick(u"首消转化率"_s, u"首次消費轉化率"_s, u"First-purchase rate"_s), F::percent}};
    case MemberReportKind::visits:
        return {members,
                {u"visitDays"_s, s.pick(u"消费到店日数"_s, u"消費到店日數"_s, u"Purchase visit days"_s), F::count},
                {u"avgVisitDays"_s,
                 s.pick(u"人均消费到店日数"_s, u"人均消費到店日數"_s, u"Average purchase visit days"_s), F::decimal}};
    case MemberReportKind::spending:
        return {members,
                {u"amount"_s, s.pick(u"净消费金额"_s, u"淨消費金額"_s, u"Net purchase amount"_s), F::money},
                {u"avgAmount"_s, s.pick(u"人均净消费金额"_s, u"人均淨消費金額"_s, u"Average net purchase amount"_s),
                 F::money},
                {u"orders"_s, s.pick(u"消费单数"_s, u"消費單數"_s, u"Purchase orders"_s), F::count}};
    case MemberReportKind::loyalty:
        return {
            members,
            {u"repeatMembers"_s, s.pick(u"期内复购会员"_s, u"期內回購會員"_s, u"Repeat members in period"_s), F::count},
            {u"repeatRate"_s, s.pick(u"期内复购率"_s, u"期內回購率"_s, u"Repeat rate in period"_s), F::percent}};
    case MemberReportKind::value:
        return {members,
                {u"highValueMembers"_s, s.pick(u"高价值会员"_s, u"高價值會員"_s, u"High-value members"_s), F::count},
                {u"amount"_s, s.pick(u"净消费金额"_s, u"淨消費金額"_s, u"Net purchase amount"_s), F::money}};
    case MemberReportKind::churn:
        return {members,
                {u"atRiskMembers"_s,
                 s.pick(u"90天未消费会员"_s, u"90天未消費會員"_s, u"Members with no purchase in 90 days"_s), F::count},
                {u"atRiskRate"_s,
                 s.pick(u"90天未消费占比"_s, u"90天未消費佔比"_s, u"Share with no purchase in 90 days"_s), F::percent}};
    }
    return {};
}

// A null metric gives kMissing before any conversion, so it is not mistaken for zero. Count and
// money pass the original value to Fmt, while decimal and percent are rounded here and written in
// the number format of the language.
QString MemberReportVisuals::formatMetric(const Json& value, MemberMetricFormat format, const S& set)
{
    if (value.isNull())
        return kMissing;
    const double v = J::dbl(value);
    const QLocale locale = localeOf(set);
    switch (format) {
    case MemberMetricFormat::count:
        return Fmt::zi(value);
    case MemberMetricFormat::decimal:
        // Rounds to at most two places and drops trailing zeros: 2.346 becomes 234.6, then 235,
        // then 2.35, while 2.5 stays 2.5.
        return locale.toString(std::round(v * 100) / 100, 'f', QLocale::FloatingPointShortest);
    case MemberMetricFormat::money:
        return u"¥"_s + Fmt::money(value);
    case MemberMetricFormat::percent: {
        // The value is a ratio, and multiplying by 1000 and dividing by 10 gives a percentage with
        // at most one decimal: 0.1234 becomes 123.4, then 123, then 12.3.
        const QString number = locale.toString(std::round(v * 1000) / 10, 'f', QLocale::FloatingPointShortest);
        return number + locale.percent();
    }
    }
    return {};
}

// The table is built on the first call and kept, holding the three languages in the order pick()
// takes them: simplified Chinese, traditional Chinese, English. The choice between them is made on
// each call, so a language change takes effect without rebuilding the table.
QString MemberReportVisuals::groupLabel(const S& s, const QString& code)
{
    static const QHash<QString, std::array<const char16_t*, 3>> labels = {
        {u"converted"_s, {u"已首消", u"已首次消費", u"First purchase made"}},
        {u"unconverted"_s, {u"未首消", u"未首次消費", u"No first purchase"}},
        {u"once"_s, {u"消费1天", u"消費1天", u"1 purchase day"}},
        {u"twice"_s, {u"消费2天", u"消費2天", u"2 purchase days"}},
        {u"threeToFive"_s, {u"消费3–5天", u"消費3–5天", u"3–5 purchase days"}},
        {u"sixPlus"_s, {u"消费6天及以上", u"消費6天及以上", u"6 or more purchase days"}},
        {u"positive"_s, {u"净消费为正", u"淨消費為正", u"Positive net spend"}},
        {u"zero"_s, {u"净消费为零", u"淨消費為零", u"Zero net spend"}},
        {u"negative"_s, {u"净消费为负", u"淨消費為負", u"Negative net spend"}},
        {u"repeat"_s, {u"期内复购", u"期內回購", u"Repeat in period"}},
        {u"highValue"_s, {u"高价值", u"高價值", u"High value"}},
        {u"others"_s, {u"其他", u"其他", u"Other members"}},
        {u"within30"_s, {u"最近30天", u"最近30天", u"Within 30 days"}},
        {u"days31To60"_s, {u"31–60天未消费", u"31–60天未消費", u"31–60 days since purchase"}},
        {u"days61To89"_s, {u"61–89天未消费", u"61–89天未消費", u"61–89 days since purchase"}},
        {u"days90Plus"_s, {u"90天及以上未消费", u"90天及以上未消費", u"90+ days since purchase"}},
    };
    // An unknown code is shown behind a short notice, so its count stays visible and the code can
    // be recognised.
    const auto it = labels.find(code);
    if (it == labels.end())
        return s.pick(u"未识别的分组："_s, u"未識別的分組："_s, u"Unrecognized group: "_s) + code;
    return s.pick(QString::fromUtf16((*it)[0]), QString::fromUtf16((*it)[1]), QString::fromUtf16((*it)[2]));
}

// Works like groupLabel(), with whole sentences that explain how the figures are counted. The
// numbers in these texts are plain wording: changing one here changes no calculation, so text and
// calculation have to be kept in agreement.
QString MemberReportVisuals::ruleText(const S& s, const QString& code)
{
    static const QHash<QString, std::array<const char16_t*, 3>> rules = {
        {u"activeMemberProfiles"_s,
         {u"仅统计当前有效会员档案，金额可能与包含历史会员的经营总览不同。",
          u"僅統計目前有效會員檔案，金額可能與包含歷史會員的經營總覽不同。",
          u"Includes only active member profiles for this company; amounts may differ from overview reports that "
          u"include historical members."}},
        {u"currentShopOnly"_s,
         {u"仅统计当前门店的数据。", u"僅統計目前門市的資料。", u"Includes data from the current store only."}},
        {u"consumptionDays"_s,
         {u"按去重后的有效消费日期计数，不代表完整的物理到店次数。",
          u"按去重後的有效消費日期計數，不代表完整的實體到店次數。",
          u"Counts distinct dates with valid purchases; this does not represent every physical visit."}},
        {u"registrationAsOf"_s,
         {u"首消转化截至观察日统计，不同注册批次不可直接比较。",
          u"首次消費轉化統計截至觀察日，不同註冊批次不可直接比較。",
          u"First-purchase conversion is measured through the end date; registration cohorts should not be "
          u"compared directly."}},
        {u"netAmount"_s,
         {u"金额按非作废消费净额统计，保留负数调整。", u"金額按未作廢消費淨額統計，保留負數調整。",
          u"Net amounts include non-voided purchases and retain negative adjustments."}},
        {u"periodRepeat"_s,
         {u"期内至少有两个不同消费日才计为复购，不代表终身忠诚。",
          u"期內至少有兩個不同消費日才計為回購，不代表終身忠誠。",
          u"Repeat means purchases on at least two distinct days in this period; it is not a lifetime loyalty "
          u"label."}},
        {u"value180Top20"_s,
         {u"近180天正净消费会员按金额前20%划为高价值，同额同档。",
          u"近180天正淨消費會員按金額前20%劃為高價值，同額同級。",
          u"Among positive net spenders in the last 180 days, the top 20% by amount are high value; equal amounts "
          u"share a tier."}},
        {u"valueSampleInsufficient"_s,
         {u"近180天正净消费会员少于5人时不划分高价值。", u"近180天正淨消費會員少於5人時不劃分高價值。",
          u"No high-value tier is assigned when fewer than five members have positive net spend in the last 180 "
          u"days."}},
        {u"churn365Days90"_s,
         {u"只筛选近365天有消费且距最后消费至少90天的会员，此阈值不代表确定流失。",
          u"只篩選近365天有消費且距最後消費至少90天的會員，此門檻不代表確定流失。",
          u"Filters members with a purchase in the last 365 days and at least 90 days since their last purchase; "
          u"this threshold does not confirm churn."}},
    };
    const auto it = rules.find(code);
    if (it == rules.end())
        return s.pick(u"未识别的统计规则："_s, u"未識別的統計規則："_s, u"Unrecognized reporting rule: "_s) + code;
    return s.pick(QString::fromUtf16((*it)[0]), QString::fromUtf16((*it)[1]), QString::fromUtf16((*it)[2]));
}

// Measures bar lengths against the largest group, not against the sum: counts of 10, 5 and 0 give
// 1.0, 0.5 and 0.0. The results therefore need not add up to 1 and must not be shown as
// percentages of the members. If the largest count is 0, the result is 0.0 for each group, which
// avoids a division by zero; an empty list gives an empty list.
QList<double> MemberReportVisuals::groupShares(const QList<MemberReportGroup>& groups)
{
    qint64 largest = 0;
    for (const MemberReportGroup& g : groups)
        largest = std::max(largest, g.count);
    QList<double> out;
    for (const MemberReportGroup& g : groups)
        out.append(largest == 0 ? 0.0 : double(g.count) / double(largest));
    return out;
}

// Nested tiles touch each other, while free-standing ones are 12 apart in both directions. The
// minimum tile width also depends on nested, so the same flag must be used for both. The grid
// takes the tiles over in the order given.
QWidget* MemberReportVisuals::metricGrid(const QList<QWidget*>& tiles, bool nested)
{
    const double gap = nested ? 0 : 12;
    auto* grid =
        new AdaptiveGrid({.minTileWidth = metricColumnWidth(nullptr, nested), .spacing = gap, .runSpacing = gap});
    grid->setObjectName(u"member-report-metrics"_s);
    for (QWidget* t : tiles)
        grid->addTile(t);
    return grid;
}

// Used by the normal and the redacted view, so their vertical rhythm stays the same.
int MemberReportVisuals::blockGap(bool nested)
{
    return nested ? 0 : 16;
}

// Sections missing from o.visibleSections keep their place and title but show a placeholder. The
// data is read at construction and not kept, so a changed report or permission needs a new widget.
MemberReportVisuals::MemberReportVisuals(const MemberReportData& data, Options o, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"MemberReportVisuals"_s);
    const S& s = L10n::current();
    const bool summary = o.visibleSections.contains(u"summary"_s);
    QList<QWidget*> tiles;
    // Without the summary section the tiles are still built, with their labels and kHidden as the
    // value, and the metric itself is not read.
    for (const MemberMetricSpec& spec : metricSpecs(s, data.kind())) {
        DashboardMetricTile::Options t;
        t.label = spec.label;
        t.nested = true;
        t.tone = 0;
        if (summary) {
            const Json value = data.metric(spec.key);
            t.value = formatMetric(value, spec.format, s);
            // A missing amount is displayed as kMissing, which is not money, so the tile must not
            // treat it as an amount.
            t.isMoney = !value.isNull() && spec.format == MemberMetricFormat::money;
        } else {
            t.value = kHidden;
        }
        auto* tile = new DashboardMetricTile(t);
        tile->setObjectName(u"member-metric-"_s + spec.key);
        tiles.append(tile);
    }
    QList<QWidget*> blocks{metricGrid(tiles, o.nested)};
    // A kind without a trend gets no placeholder either, since a hidden card would suggest that
    // there is something to see.
    if (MemberReportKinds::hasTrend(data.kind()))
        blocks.append(o.visibleSections.contains(u"trend"_s) ? trendCard(data, s)
                                                             : hiddenCard(trendTitle(s), o.nested));
    blocks.append(groupsCard(data, o.visibleSections.contains(u"groups"_s), s));
    // A report without a generation time has no statistics to date, so the card with window and
    // time is left out.
    if (!data.generatedAt().isEmpty())
        blocks.append(new MemberReportMetadata(data, o.nested));
    if (o.showDetailsButton)
        blocks.append(detailsButton(u"member-report-view-details"_s, o.detailsButtonKey, o.onViewDetails));
    if (!data.ruleCodes().isEmpty())
        blocks.append(rulesCard(data, s));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(blockGap(o.nested));
    for (QWidget* b : blocks)
        layout->addWidget(b);
}

// Text that is not a valid day in this form is returned unchanged, so an unexpected value stays
// visible instead of turning blank. The member rows and the observation window both use this.
QString dashboardDayLabel(const QString& day, const S& set)
{
    const QDate d = QDate::fromString(day, u"yyyy-MM-dd"_s);
    return d.isValid() ? Fmt::displayDate(d.startOfDay(), set) : day;
}

// Converts to local time before taking both parts, because the day can change with the zone: 16:30
// UTC is 00:30 on the next day at UTC+8. Text that does not parse is returned as it came.
QString dashboardMomentLabel(const QString& timestamp, const S& set)
{
    const QDateTime moment = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    if (!moment.isValid())
        return timestamp;
    const QDateTime local = moment.toLocalTime();
    return Fmt::displayDate(local, set) + u' ' + Fmt::format(local, u"HH:mm"_s);
}

// Shows the observed window of the report, which is held apart from its begin and end dates and
// can differ from them.
QString MemberReportMetadata::windowText(const MemberReportData& data, const S& s)
{
    const QString from = dashboardDayLabel(data.observedFrom(), s), until = dashboardDayLabel(data.observedUntil(), s);
    return s.pick(u"观察区间："_s + from + u" 至 "_s + until, u"觀察區間："_s + from + u" 至 "_s + until,
                  u"Observation window: "_s + from + u" to "_s + until);
}

QString MemberReportMetadata::generatedText(const MemberReportData& data, const S& s)
{
    const QString time = dashboardMomentLabel(data.generatedAt(), s);
    return s.pick(u"统计生成时间："_s, u"統計產生時間："_s, u"Statistics generated: "_s) + time;
}

// The texts are fixed at construction in the current language. Both labels wrap, so a long
// translation grows the card in height instead of widening the page.
MemberReportMetadata::MemberReportMetadata(const MemberReportData& data, bool nested, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"MemberReportMetadata"_s);
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* window = UiText::label(windowText(data, s), t, t.textTheme.bodyLarge, t.scheme.onSurface,
                                   u"member-report-window"_s, {.wrap = true});
    QLabel* generated = UiText::label(generatedText(data, s), t, t.textTheme.bodySmall, dashboardMuted(t),
                                      u"member-report-generated"_s, {.wrap = true});
    auto* card = new DashboardCard({.nested = nested, .inset = 16, .headerGap = 16},
                                   PageLayout::column({window, generated}, PageLayout::Gap::tight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(card);
}

// Takes the kind alone and no report, so there are no figures it could show. Tiles, trend and
// groups follow the order of the normal view, with the same labels and titles, and the trend is
// again left out for kinds that have none.
MemberReportRedactedVisuals::MemberReportRedactedVisuals(MemberReportKind kind, bool nested, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"MemberReportRedactedVisuals"_s);
    const S& s = L10n::current();
    QList<QWidget*> tiles;
    for (const MemberMetricSpec& spec : MemberReportVisuals::metricSpecs(s, kind))
        tiles.append(new DashboardMetricTile({.label = spec.label, .value = kHidden, .nested = nested, .tone = 0}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(MemberReportVisuals::blockGap(nested));
    layout->addWidget(MemberReportVisuals::metricGrid(tiles, nested));
    if (MemberReportKinds::hasTrend(kind))
        layout->addWidget(hiddenCard(trendTitle(s), nested));
    layout->addWidget(hiddenCard(groupsTitle(s), nested));
}
