/*
 * Builds the overview's widgets from an answer that may be missing. content() first has flagsOf()
 * sum up what is readable, empty or negative, then uses those flags to place notes around the
 * metric tiles, the trend card and the two lower cards. Sections are gated by canDisplay(), and
 * one that fails it is drawn as hidden instead of being left out, so the layout keeps its shape.
 * No state is kept between calls: the trend metric comes in as an argument, and a click on a chip
 * goes out through selectTrend.
 */
#include "features/dashboard/dashboard_overview.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/json.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_metric_tile.h"
#include "features/dashboard/member_report_visuals.h"
#include "features/reports/widgets/report_charts.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

QWidget* note(const QString& text, const QString& key, bool classic)
{
    const AppTheme& t = AppTheme::of(nullptr);
    // The modern look puts a sign before the text; the accessible name below uses the bare text,
    // so the sign is not read out.
    QLabel* label = UiText::label((classic ? QString() : u"ⓘ "_s) + text, t, t.textTheme.bodySmall, dashboardMuted(t),
                                  key, {.wrap = true});
    QWidget* box = PageLayout::column({label}, PageLayout::Gap::none, PageLayout::Inset::card);
    fillLow(box, t);
    box->setAccessibleName(text);
    return box;
}

QWidget* hiddenRow(const QString& label)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* name = UiText::label(label, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    QLabel* value = UiText::label(kHidden, t, UiText::withWeight(t.textTheme.bodyMedium, 600), t.scheme.onSurface);
    QWidget* row = PageLayout::row({PageLayout::part(name, 1), value}, PageLayout::Gap::item);
    row->setObjectName(u"dashboard-hidden-row"_s);
    row->setAccessibleName(label + u": "_s + kHidden);
    return row;
}

QWidget* amountRow(const QString& name, double amount, std::optional<double> share, const S& s)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* label = UiText::label(name, t, t.textTheme.bodyMedium, t.scheme.onSurface, {}, {.wrap = true});
    QLabel* value = UiText::label(DashboardOverview::money(amount), t, UiText::withWeight(t.textTheme.bodyMedium, 600),
                                  t.scheme.onSurface, u"dashboard-amount-value"_s);
    QWidget* line = PageLayout::row({PageLayout::part(label, 1), value}, PageLayout::Gap::item);
    QWidget* row = line;
    // Without a share the row is the plain line; with one, a bar is added beneath. The bar is told
    // separately that the amount is negative, because paymentShares() works with magnitudes and
    // loses the sign. Name and accessible text go on whichever widget ends up outermost.
    if (share)
        row = PageLayout::column({line, new DashboardShareBar(*share, amount < 0)}, PageLayout::Gap::tight);
    row->setObjectName(u"dashboard-amount-row"_s);
    row->setAccessibleName(name + u", "_s + A11yFormat::money(Json(amount), s));
    return row;
}

QWidget* stack(const QList<QWidget*>& rows)
{
    auto* host = new QWidget;
    auto* c = new QVBoxLayout(host);
    c->setContentsMargins(QMargins());
    c->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item));
    // Adding a row to the layout makes host its parent, so the rows are deleted together with it.
    for (QWidget* r : rows)
        c->addWidget(r);
    return host;
}

DashboardCard* card(const QString& title, QWidget* content, const QString& key, QWidget* trailing = nullptr,
                    int inset = 16, int gap = 16)
{
    auto* c = new DashboardCard(
        {.title = title, .trailing = trailing, .nested = false, .inset = inset, .headerGap = gap}, content);
    c->setObjectName(key);
    return c;
}

QWidget* hidden(const QString& title, const QString& key)
{
    QWidget* c = hiddenCard(title, false);
    c->setObjectName(key);
    return c;
}

} // namespace

bool DashboardOverview::canDisplay(const std::optional<DashboardData>& data, const QString& section)
{
    // Both halves are needed: the answer must contain the section, and the user must be allowed to
    // read it now. An answer loaded before a right was withdrawn thus stops showing that section.
    // A missing answer makes this false for any section.
    return data && data->hasSection(section) && canReadDashboardSection(DashboardCodes::kOverview, section);
}

QString DashboardOverview::money(double amount)
{
    return u"¥"_s + Fmt::money(Json(amount));
}

DashboardOverview::Flags DashboardOverview::flagsOf(const std::optional<DashboardData>& data)
{
    Flags f;
    if (!data)
        return f;
    const auto can = [&](const char16_t* s) { return canDisplay(data, QString::fromUtf16(s)); };
    // One displayable section out of these five is enough for the note that recharges and sales
    // are counted separately.
    f.summaryShown = can(u"sale") || can(u"recharge") || can(u"expense") || can(u"registration") || can(u"customerMix");
    for (const QString& s : allowedDashboardSections(DashboardCodes::kOverview))
        f.anyShown = f.anyShown || canDisplay(data, s);
    const DashboardSummary& m = data->summary();
    bool shown = false, notEmpty = false;
    // A readable figure counts as shown even if it is missing or 0, but only a nonzero one makes
    // the overview not empty. A figure of -5 is therefore content.
    const auto value = [&](const char16_t* section, std::optional<double> v) {
        if (!can(section))
            return;
        shown = true;
        if (v && *v != 0)
            notEmpty = true;
    };
    value(u"sale", m.saleMoney);
    value(u"recharge", m.addMoney);
    value(u"expense", m.outMoney);
    value(u"registration", m.regCount ? std::optional<double>(double(*m.regCount)) : std::nullopt);
    value(u"customerMix", m.saleVipMoney);
    value(u"customerMix", m.saleGuestMoney);
    // For the trend a single point is enough to count as content, even if its amounts are 0.
    // Payments below are judged by their number in the same way.
    if (can(u"salesTrend") || can(u"rechargeTrend")) {
        shown = true;
        notEmpty = notEmpty || !data->trend().isEmpty();
    }
    if (can(u"payments")) {
        shown = true;
        notEmpty = notEmpty || !data->payments().isEmpty();
    }
    // Both parts matter: a user who can read none of these sections is not told that there is no
    // data.
    f.empty = shown && !notEmpty;
    // A missing amount is not negative. The checks below go through can() first, so that the note
    // on negative amounts does not give away a figure the user may not read.
    const auto below = [](std::optional<double> v) { return v && *v < 0; };
    f.negative = (can(u"sale") && below(m.saleMoney)) || (can(u"recharge") && below(m.addMoney))
        || (can(u"expense") && below(m.outMoney))
        || (can(u"customerMix") && (below(m.saleVipMoney) || below(m.saleGuestMoney)));
    for (const DashboardTrendPoint& p : data->trend())
        f.negative =
            f.negative || (can(u"salesTrend") && below(p.saleMoney)) || (can(u"rechargeTrend") && below(p.addMoney));
    if (can(u"payments"))
        for (const DashboardPayment& p : data->payments())
            f.negative = f.negative || p.money < 0;
    return f;
}

QList<double> DashboardOverview::paymentShares(const QList<DashboardPayment>& payments)
{
    // Shares are relative to the largest magnitude, not to the total, so the biggest payment fills
    // its bar. Amounts of 200, -50 and 100 give 1, 0.25 and 0.5.
    double largest = 0;
    for (const DashboardPayment& p : payments)
        largest = std::max(largest, std::abs(p.money));
    QList<double> out;
    // One share is added per payment, in the same order, because paymentsCard() pairs them by
    // index. If the amounts are all 0, the shares are 0 as well and nothing is divided by zero.
    for (const DashboardPayment& p : payments)
        out.append(largest == 0 ? 0.0 : std::abs(p.money) / largest);
    return out;
}

std::optional<std::pair<double, double>> DashboardOverview::mixShares(double member, double guest)
{
    // Unlike the payment shares, these are parts of a whole: 300 and 100 give 0.75 and 0.25. A
    // negative side or a total of 0 has no sensible proportion, so the caller gets nothing and
    // shows the amounts without bars.
    if (member < 0 || guest < 0 || member + guest <= 0)
        return std::nullopt;
    return std::pair{member / (member + guest), guest / (member + guest)};
}

namespace {

// The four tiles, in one row from a width of 600.
QWidget* metricsGrid(const std::optional<DashboardData>& data, double scale, const S& s)
{
    // The 36 is the three gaps of 12 between four tiles: a width of 636 leaves exactly 150 for
    // each. Below 600 the minimum grows with the text scale, for example to 225 at a scale of 1.5,
    // so that larger text still fits.
    auto* grid = new AdaptiveGrid({.spacing = 12, .runSpacing = 12, .minTileWidthOf = [scale](double w) {
                                       return w >= 600 ? (w - 36) / 4 : 150 * scale;
                                   }});
    grid->setObjectName(u"dashboard-metrics"_s);
    struct Tile
    {
        QString label, section;
        int tone;
        std::optional<double> value;
        bool money;
    };
    // Without an answer an empty summary stands in, so the table below can be filled without a
    // check. canDisplay() then fails and the four tiles show the hidden text.
    const DashboardSummary sum = data ? data->summary() : DashboardSummary{};
    const QList<Tile> tiles{
        {s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales"_s), u"sale"_s, 1, sum.saleMoney, true},
        {s.pick(u"会员充值"_s, u"會員充值"_s, u"Member recharges"_s), u"recharge"_s, 3, sum.addMoney, true},
        {s.pick(u"店铺支出"_s, u"店舖支出"_s, u"Shop expenses"_s), u"expense"_s, 2, sum.outMoney, true},
        {s.pick(u"新增会员"_s, u"新增會員"_s, u"New members"_s), u"registration"_s, 0,
         sum.regCount ? std::optional<double>(double(*sum.regCount)) : std::nullopt, false}};
    for (const Tile& t : tiles) {
        // A figure the answer lacks is shown like one the user may not read. Testing the value
        // here also makes reading *t.value below valid.
        const bool shown = DashboardOverview::canDisplay(data, t.section) && t.value;
        // The count was widened to double to share the table with the amounts, so it is turned
        // back into a whole number before formatting.
        const QString text = !shown ? kHidden
            : t.money               ? DashboardOverview::money(*t.value)
                                    : Fmt::zi(Json(qint64(*t.value)));
        auto* tile = new DashboardMetricTile(
            {.label = t.label, .value = text, .isMoney = shown && t.money, .nested = false, .tone = t.tone});
        tile->setObjectName(u"dashboard-metric-"_s + t.section);
        grid->addTile(tile);
    }
    return grid;
}

// Takes the answer itself, not an optional: content() calls it only with anyShown set, and
// flagsOf() sets that only after finding an answer.
QWidget* updatedLabel(const DashboardData& data, const S& s)
{
    const AppTheme& t = AppTheme::of(nullptr);
    QLabel* label = UiText::label(s.pick(u"数据更新时间"_s, u"資料更新時間"_s, u"Last updated"_s) + u": "_s
                                      + dashboardMomentLabel(data.generatedAt(), s),
                                  t, t.textTheme.bodySmall, dashboardMuted(t), u"dashboard-updated"_s);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The two chips that pick the trend's metric.
QWidget* trendSelector(DashboardTrendMetric shown, const std::function<void(DashboardTrendMetric)>& selectTrend,
                       const QString& salesLabel, const QString& rechargeLabel)
{
    auto* salesChip = new FilterChip(salesLabel);
    auto* rechargeChip = new FilterChip(rechargeLabel);
    salesChip->setObjectName(u"dashboard-trend-sales"_s);
    rechargeChip->setObjectName(u"dashboard-trend-recharge"_s);
    // The two metrics are one choice: radio buttons of one stop, walked by the arrows.
    A11y::setRole(salesChip, QAccessible::RadioButton);
    A11y::setRole(rechargeChip, QAccessible::RadioButton);
    salesChip->setChecked(shown == DashboardTrendMetric::sales);
    rechargeChip->setChecked(shown == DashboardTrendMetric::recharge);
    // A click on a checked button unchecks it before clicked is emitted. Checking it again keeps a
    // second click on the current metric from leaving no choice. The callback comes last, so the
    // handler touches no chip after the caller has reacted.
    QObject::connect(salesChip, &QAbstractButton::clicked, salesChip, [selectTrend, salesChip] {
        salesChip->setChecked(true);
        selectTrend(DashboardTrendMetric::sales);
    });
    QObject::connect(rechargeChip, &QAbstractButton::clicked, rechargeChip, [selectTrend, rechargeChip] {
        rechargeChip->setChecked(true);
        selectTrend(DashboardTrendMetric::recharge);
    });
    QWidget* row = PageLayout::row({salesChip, rechargeChip}, PageLayout::Gap::tight);
    A11y::setRole(row, QAccessible::Grouping);
    return row;
}

QWidget* overviewTrendChart(const DashboardData& data, DashboardTrendMetric shown, const QString& seriesLabel,
                            bool classic, int width, double scale)
{
    // A day without the amount is plotted as 0 instead of being skipped, so 10, missing, 20
    // becomes 10, 0, 20 and the dates stay complete as delivered.
    QList<ReportLinePoint> points;
    for (const DashboardTrendPoint& p : data.trend())
        points.append(
            {p.date.startOfDay(), (shown == DashboardTrendMetric::sales ? p.saleMoney : p.addMoney).value_or(0)});
    ReportLineChart::Options o;
    o.points = points;
    o.seriesLabel = seriesLabel;
    o.showCaption = false;
    o.emptyText = noDataText();
    o.money = true;
    o.modern = !classic;
    // The modern chart is lower in a narrow view, and the result grows with the text: at width 400
    // and scale 1.5 it is 120 * 1.5 = 180.
    o.height = (classic ? 240 : (width >= 600 ? 220 : 120)) * scale;
    auto* chart = new ReportLineChart(o);
    chart->setObjectName(u"dashboard-trend-chart"_s);
    return chart;
}

// The daily trend of the metric asked for, else of the one the user may read.
QWidget* overviewTrendCard(const std::optional<DashboardData>& data, DashboardTrendMetric trend,
                           const std::function<void(DashboardTrendMetric)>& selectTrend, bool classic, int width,
                           double scale, const S& s)
{
    const QString salesLabel = s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales"_s);
    const QString rechargeLabel = s.pick(u"会员充值"_s, u"會員充值"_s, u"Member recharges"_s);
    const bool sales = DashboardOverview::canDisplay(data, u"salesTrend"_s);
    const bool recharges = DashboardOverview::canDisplay(data, u"rechargeTrend"_s);
    const QString trendTitle = s.pick(u"每日趋势"_s, u"每日趨勢"_s, u"Daily trend"_s);
    // This return also covers a missing answer, since canDisplay() is then false for both. Past it
    // the answer exists and may be dereferenced, and at least one metric is readable.
    if (!sales && !recharges)
        return card(trendTitle, stack({hiddenRow(salesLabel), hiddenRow(rechargeLabel)}), u"dashboard-trend"_s);
    // The other metric is the fallback: if sales are asked for but only recharges are readable,
    // recharges are drawn. Chart and series label follow this value, not the request.
    const DashboardTrendMetric shown = trend == DashboardTrendMetric::sales
        ? (sales ? DashboardTrendMetric::sales : DashboardTrendMetric::recharge)
        : (recharges ? DashboardTrendMetric::recharge : DashboardTrendMetric::sales);
    // With one readable metric there is nothing to choose, so the card gets no chips; the
    // unreadable one is listed as a hidden row above the chart.
    QWidget* selector = sales && recharges ? trendSelector(shown, selectTrend, salesLabel, rechargeLabel) : nullptr;
    QList<QWidget*> rows;
    if (!sales)
        rows.append(hiddenRow(salesLabel));
    if (!recharges)
        rows.append(hiddenRow(rechargeLabel));
    if (!data->trend().isEmpty())
        rows.append(overviewTrendChart(*data, shown, shown == DashboardTrendMetric::sales ? salesLabel : rechargeLabel,
                                       classic, width, scale));
    else
        rows.append(centredText(noDataText()));
    return card(trendTitle, stack(rows), u"dashboard-trend"_s, selector, classic ? 16 : 12, classic ? 16 : 4);
}

QWidget* mixCard(const std::optional<DashboardData>& data, const S& s)
{
    const QString mixTitle = s.pick(u"消费构成"_s, u"消費構成"_s, u"Sales mix"_s);
    if (!DashboardOverview::canDisplay(data, u"customerMix"_s))
        return hidden(mixTitle, u"dashboard-mix"_s);
    const DashboardSummary sum = data->summary();
    // A missing side counts as 0: with no member amount and 80 from guests the shares are 0 and 1.
    const double member = sum.saleVipMoney.value_or(0), guest = sum.saleGuestMoney.value_or(0);
    const auto shares = DashboardOverview::mixShares(member, guest);
    const QString memberLabel = s.pick(u"会员消费"_s, u"會員消費"_s, u"Member sales"_s);
    const QString guestLabel = s.pick(u"散客消费"_s, u"散客消費"_s, u"Guest sales"_s);
    QWidget* c = card(mixTitle,
                      stack({amountRow(memberLabel, member, shares ? std::optional(shares->first) : std::nullopt, s),
                             amountRow(guestLabel, guest, shares ? std::optional(shares->second) : std::nullopt, s)}),
                      u"dashboard-mix"_s);
    c->setAccessibleName(mixTitle + u". "_s + memberLabel + u": "_s + A11yFormat::money(Json(member), s) + u". "_s
                         + guestLabel + u": "_s + A11yFormat::money(Json(guest), s) + u"."_s);
    return c;
}

QWidget* paymentsCard(const std::optional<DashboardData>& data, const S& s)
{
    const QString payTitle = s.pick(u"收款方式"_s, u"收款方式"_s, u"Payment methods"_s);
    if (!DashboardOverview::canDisplay(data, u"payments"_s))
        return hidden(payTitle, u"dashboard-payments"_s);
    // An empty list in a readable section says there is no data, which differs from the hidden
    // card above for a section that cannot be displayed.
    if (data->payments().isEmpty())
        return card(payTitle, centredText(noDataText()), u"dashboard-payments"_s);
    const QList<double> shares = DashboardOverview::paymentShares(data->payments());
    QList<QWidget*> rows;
    QStringList spoken;
    for (qsizetype i = 0; i < data->payments().size(); ++i) {
        const DashboardPayment& p = data->payments().at(i);
        // A name of nothing but spaces counts as missing too, so both the row and the spoken text
        // have something to call the payment.
        const QString name = p.name.trimmed().isEmpty()
            ? s.pick(u"未知支付方式"_s, u"未知付款方式"_s, u"Unknown payment method"_s)
            : p.name;
        rows.append(amountRow(name, p.money, shares.at(i), s));
        spoken.append(name + u": "_s + A11yFormat::money(Json(p.money), s));
    }
    QWidget* c = card(payTitle, stack(rows), u"dashboard-payments"_s);
    c->setAccessibleName(spoken.join(u". "_s));
    return c;
}

} // namespace

QList<QWidget*> DashboardOverview::content(const std::optional<DashboardData>& data, DashboardTrendMetric trend,
                                           std::function<void(DashboardTrendMetric)> selectTrend, bool classic,
                                           int width)
{
    const S& s = L10n::current();
    const Flags f = flagsOf(data);
    // The scale has a floor of 1: small text does not shrink the tiles or the chart below their
    // base sizes, while large text enlarges them.
    const double scale = std::max(1.0, double(UiText::scale()));
    QList<QWidget*> out;
    // The notes on empty data and on mixed totals stand on either side of the tiles, so their
    // order in this list is the order the caller receives.
    if (data && f.empty)
        out.append(note(noDataText(), u"dashboard-note-empty"_s, classic));
    out.append(metricsGrid(data, scale, s));
    if (f.summaryShown)
        out.append(note(s.pick(u"充值与消费分开统计，金额不代表利润"_s, u"充值與消費分開統計，金額不代表利潤"_s,
                               u"Recharges and sales are separate. These amounts are not profit."_s),
                        u"dashboard-note-gross"_s, classic));
    if (f.negative)
        out.append(note(s.pick(u"包含负数金额，以明细记录为准"_s, u"包含負數金額，以明細記錄為準"_s,
                               u"Includes negative amounts; refer to the underlying records."_s),
                        u"dashboard-note-negative"_s, classic));
    // The classic look says when the figures were made above the trend, the modern one under it.
    if (classic && f.anyShown)
        out.append(updatedLabel(*data, s));
    out.append(overviewTrendCard(data, trend, selectTrend, classic, width, scale, s));
    if (!classic && f.anyShown)
        out.append(updatedLabel(*data, s));
    // Sales mix and payment methods.
    auto* lower = new AdaptiveGrid({.minTileWidth = 560, .spacing = 16, .runSpacing = 16});
    lower->setObjectName(u"dashboard-lower-grid"_s);
    // Both cards are added whatever the rights are; each one checks its own section and turns into
    // a hidden card if it fails.
    lower->addTile(mixCard(data, s));
    lower->addTile(paymentsCard(data, s));
    out.append(lower);
    return out;
}
