/*
 * Turns a loaded goods or services report into the dashboard's cards: a metric grid, a daily
 * trend, a ranking with bars and a note on what is counted. Metrics, trend and ranking show their
 * figures only when the data carries the section and the caller lists it as visible; otherwise a
 * placeholder keeps their place. The widgets are built once in the constructor from static helpers
 * that format the figures, and they keep no link to the data. DivergingBar draws one ranked amount
 * on a scale shared by the whole list, with a mark at zero.
 */
#include "features/dashboard/goods_service_visuals.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/json.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_metric_tile.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

// An empty trend is caught before the days are filled in, since filling would otherwise draw a
// flat line of zeros that looks like real data.
QWidget* trendCard(const GoodsServiceData& data, bool shown, const S& s)
{
    QWidget* content = nullptr;
    if (!shown) {
        content = centredText(kHidden, kEmptyBlockHeight, false);
    } else if (data.trend().isEmpty()) {
        content = centredText(noDataText());
    } else {
        content = trendChart(GoodsServiceVisuals::fillTrendDays(data), s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales"_s),
                             true);
    }
    return sectionCard(s.pick(u"销售金额趋势"_s, u"銷售金額趨勢"_s, u"Daily sales amount"_s), content,
                       u"goods-service-trend"_s);
}

// Shows one of four contents: the hidden mark, the no-data text, a note that every amount is zero,
// or the bars. The rows keep the order of the data, and the rank is simply the position plus one.
QWidget* rankingCard(const GoodsServiceData& data, bool shown, const S& s)
{
    QWidget* content = nullptr;
    const QList<GoodsServiceRow>& rows = data.ranking();
    const bool anyNonZero = std::any_of(rows.begin(), rows.end(), [](const GoodsServiceRow& r) {
        return !(r.amount == 0); // a value that is not a number counts as non-zero
    });
    if (!shown) {
        content = centredText(kHidden, kEmptyBlockHeight, false);
    } else if (rows.isEmpty()) {
        content = centredText(noDataText());
    } else if (!anyNonZero) {
        content = centredText(s.pick(u"没有非零销售金额的项目。"_s, u"沒有非零銷售金額的項目。"_s,
                                     u"No items have a non-zero sales amount."_s));
    } else {
        // Both ends start at zero, so the scale always includes it. Amounts 300, 100 and -100 give
        // a scale from -100 to 300. An amount that is not a number changes neither end, because
        // its comparisons are false.
        double lo = 0, hi = 0;
        for (const GoodsServiceRow& r : rows) {
            lo = std::min(lo, r.amount);
            hi = std::max(hi, r.amount);
        }
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(QMargins());
        column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const GoodsServiceRow& r = rows.at(i);
            const QString label = QString::number(i + 1) + u". "_s + GoodsServiceVisuals::rankingLabel(r);
            const AppTheme& t = AppTheme::of(nullptr);
            QLabel* name = UiText::label(label, t, t.textTheme.bodyMedium, t.scheme.onSurface, {}, {.wrap = true});
            // A long name may wrap, but its height is capped at two lines.
            name->setMaximumHeight(QFontMetrics(UiText::font(t, t.textTheme.bodyMedium)).lineSpacing() * 2);
            QLabel* amount =
                UiText::label(goodsServiceMoney(r.amount), t, UiText::withWeight(t.textTheme.bodyMedium, 600),
                              t.scheme.onSurface, u"goods-service-rank-amount"_s);
            // Every bar gets the same lo and hi, which makes the lengths comparable between rows.
            auto* bar = new DivergingBar(lo, hi, r.amount);
            bar->setObjectName(u"goods-service-bar-"_s + r.goodsId);
            QWidget* row =
                PageLayout::column({PageLayout::row({PageLayout::part(name, 1), amount}, PageLayout::Gap::item), bar},
                                   PageLayout::Gap::tight);
            row->setObjectName(u"goods-service-rank-row"_s);
            // Gives the row one spoken text of rank, name and amount, so the reader does not
            // depend on the bar.
            row->setAccessibleName(label + u", "_s + A11yFormat::money(Json(r.amount), s));
            column->addWidget(row);
        }
        content = list;
    }
    return sectionCard(s.pick(u"项目销售金额排行"_s, u"項目銷售金額排行"_s, u"Items ranked by sales amount"_s), content,
                       u"goods-service-ranking"_s);
}

QWidget* scopeCard(GoodsServiceKind kind, const S& s)
{
    QList<QString> notes{s.pick(u"快速消费不归属于商品或服务，因此不计入本分析。"_s,
                                u"快速消費不歸屬於商品或服務，因此不計入本分析。"_s,
                                u"Quick consumption is not attributed to products or services, so it is excluded "
                                u"from this analysis."_s)};
    // Only services have the count-based and time-based metrics, so only they need the note that
    // these are not income.
    if (kind == GoodsServiceKind::services)
        notes.append(s.pick(u"计次核销价值和时段使用次数是卡扣使用统计，不是当期现金收入，也不计入销售金额。"_s,
                            u"計次核銷價值和時段使用次數是卡扣使用統計，不是當期現金收入，也不計入銷售金額。"_s,
                            u"Count-based redemption value and time-based uses describe card usage, not cash revenue "
                            u"for the period, and are not added to sales amount."_s));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::tight));
    for (const QString& n : notes) {
        const AppTheme& t = AppTheme::of(nullptr);
        column->addWidget(UiText::label(u"ⓘ "_s + n, t, t.textTheme.bodySmall, dashboardMuted(t), {}, {.wrap = true}));
    }
    return sectionCard(s.pick(u"统计口径"_s, u"統計口徑"_s, u"Metric scope"_s), list, u"goods-service-scope"_s);
}

} // namespace

QString goodsServiceTitle(const S& s, GoodsServiceKind kind)
{
    if (kind == GoodsServiceKind::goods)
        return s.pick(u"商品分析"_s, u"商品分析"_s, u"Product analysis"_s);
    return s.pick(u"服务分析"_s, u"服務分析"_s, u"Service analysis"_s);
}

// The sign goes before the currency symbol, so the number is made positive before formatting: -20
// becomes "-¥20.00". Zero and a value that is not a number take the unsigned path.
QString goodsServiceMoney(double amount)
{
    if (amount < 0)
        return u"-¥"_s + Fmt::money(Json(-amount));
    return u"¥"_s + Fmt::money(Json(amount));
}

// Falls back from name to code to id, where a text of spaces counts as empty. The id is returned
// untrimmed and may itself be empty.
QString GoodsServiceVisuals::rankingLabel(const GoodsServiceRow& row)
{
    if (!row.name.trimmed().isEmpty())
        return row.name.trimmed();
    if (!row.code.trimmed().isEmpty())
        return row.code.trimmed();
    return row.goodsId;
}

// Gives one point per day of the report's range, with zero for days the data lacks. For 1 to 3
// March with amounts on the 1st and 3rd, the result has three points and the middle one is 0. Of
// two points on one day the later wins, and points outside the range are dropped. An unreadable
// date or a begin after the end gives an empty list.
QList<ReportLinePoint> GoodsServiceVisuals::fillTrendDays(const GoodsServiceData& data)
{
    QHash<QDate, double> byDay;
    for (const GoodsServiceTrendPoint& p : data.trend())
        byDay.insert(p.date, p.amount);
    const QDate begin = QDate::fromString(data.beginDate(), u"yyyy-MM-dd"_s);
    const QDate end = QDate::fromString(data.endDate(), u"yyyy-MM-dd"_s);
    QList<ReportLinePoint> out;
    if (!begin.isValid() || !end.isValid())
        return out;
    // Calendar days, not 24-hour steps: a daylight-saving change neither skips nor repeats one.
    for (QDate d = begin; d <= end; d = d.addDays(1))
        out.append({d.startOfDay(), byDay.value(d, 0)});
    return out;
}

// Returns an entry for every metric of the kind even when it is hidden, so the grid keeps its
// shape: four for goods, seven for services.
QList<GoodsServiceVisuals::Metric> GoodsServiceVisuals::metrics(const GoodsServiceData& data,
                                                                const QStringList& visible, const S& s)
{
    const GoodsServiceMetrics& m = data.metrics();
    // The three formatters pass an absent value on as absent, which keeps "not supplied" distinct
    // from a real zero.
    const auto trim = [](std::optional<double> v) { return v ? std::optional(Fmt::trimZero(Json(*v))) : std::nullopt; };
    const auto money = [](std::optional<double> v) { return v ? std::optional(goodsServiceMoney(*v)) : std::nullopt; };
    const auto whole = [](std::optional<qint64> v) { return v ? std::optional(Fmt::zi(Json(*v))) : std::nullopt; };
    struct Spec
    {
        QString key, label;
        std::optional<QString> text;
        bool money;
    };
    QList<Spec> specs{{u"amount"_s, s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales"_s), money(m.amount), true},
                      {u"quantity"_s, s.pick(u"销售数量"_s, u"銷售數量"_s, u"Units sold"_s), trim(m.quantity), false},
                      {u"orders"_s, s.pick(u"订单数"_s, u"訂單數"_s, u"Orders"_s), whole(m.orders), false},
                      {u"items"_s,
                       data.kind() == GoodsServiceKind::goods
                           ? s.pick(u"商品种类"_s, u"商品種類"_s, u"Product types"_s)
                           : s.pick(u"服务项目"_s, u"服務項目"_s, u"Service items"_s),
                       whole(m.items), false}};
    if (data.kind() == GoodsServiceKind::services) {
        specs.append({u"countQuantity"_s, s.pick(u"计次核销次数"_s, u"計次核銷次數"_s, u"Count-based redemptions"_s),
                      trim(m.countQuantity), false});
        specs.append({u"countValue"_s, s.pick(u"计次核销价值"_s, u"計次核銷價值"_s, u"Count-based redemption value"_s),
                      money(m.countValue), true});
        specs.append({u"periodQuantity"_s, s.pick(u"时段使用次数"_s, u"時段使用次數"_s, u"Time-based uses"_s),
                      trim(m.periodQuantity), false});
    }
    QList<Metric> out;
    for (const Spec& spec : specs) {
        // A figure needs three things: the section in the data, the key among the visible ones,
        // and a value. If one is missing the placeholder is shown, and the money flag is dropped
        // with it so that the placeholder is not treated as an amount.
        const bool shown = data.hasSection(spec.key) && visible.contains(spec.key) && spec.text;
        out.append({spec.key, spec.label, shown ? *spec.text : kHidden, shown && spec.money});
    }
    return out;
}

// The options are read only while building; a change of data or visible sections needs a new
// widget.
GoodsServiceVisuals::GoodsServiceVisuals(const GoodsServiceData& data, Options o, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"GoodsServiceVisuals"_s);
    const S& s = L10n::current();
    const auto shown = [&](const QString& key) { return data.hasSection(key) && o.visibleSections.contains(key); };
    auto* grid = new AdaptiveGrid({.minTileWidth = metricColumnWidth(nullptr, true), .spacing = 0, .runSpacing = 0});
    grid->setObjectName(u"goods-service-metrics"_s);
    for (const Metric& m : metrics(data, o.visibleSections, s)) {
        // The tile shows the sign itself: the text already carries it ("-¥20.00").
        auto* tile = new DashboardMetricTile(
            {.label = m.label, .value = m.text, .isMoney = m.isMoney, .nested = true, .tone = 0});
        tile->setObjectName(u"goods-service-metric-"_s + m.key);
        grid->addTile(tile);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(0);
    layout->addWidget(grid);
    layout->addWidget(trendCard(data, shown(u"trend"_s), s));
    layout->addWidget(rankingCard(data, shown(u"ranking"_s), s));
    layout->addWidget(scopeCard(data.kind(), s));
    // The button depends on the visible list and the callback, not on data.hasSection(), so a
    // report loaded without its detail rows can still offer the way to them.
    if (o.onViewDetails && o.visibleSections.contains(u"details"_s))
        layout->addWidget(detailsButton(u"goods-service-view-details"_s, o.detailsButtonKey, o.onViewDetails));
}

// The range may be given without zero in it, as geometry() widens it when painting.
DivergingBar::DivergingBar(double minValue, double maxValue, double value, QWidget* parent)
    : QWidget(parent), min_(minValue), max_(maxValue), value_(value)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(12);
}

QSize DivergingBar::sizeHint() const
{
    return QSize(120, 12);
}

// Maps zero and the value to x positions across the width. With a range of -100 to 300 and a width
// of 200, the span is 400, so zero lies at 50 and a value of 100 at 100. When no amount is
// negative, zero sits at the left edge; when none is positive, at the right.
std::optional<DivergingBar::Geometry> DivergingBar::geometry(double minValue, double maxValue, double value,
                                                             double width)
{
    const double lo = std::min(minValue, 0.0), hi = std::max(maxValue, 0.0);
    const double span = hi - lo;
    // Without a finite, positive span there is nothing to divide by, so a range of 0 to 0, an
    // infinite end or a widget without width gives no geometry.
    if (!std::isfinite(span) || span <= 0 || width <= 0)
        return std::nullopt;
    // Values beyond the range stop at the edges, and a value that is not finite lands at the left
    // edge.
    const auto clamp = [width](double x) { return std::isfinite(x) ? std::clamp(x, 0.0, width) : 0.0; };
    return Geometry{clamp(-lo / span * width), clamp((value - lo) / span * width)};
}

// Read from the theme on each call instead of being stored, so a paint uses the colours of the
// current theme.
DivergingBar::Colors DivergingBar::colors() const
{
    const ColorScheme& c = AppTheme::of(this).scheme;
    return {ColorOps::orElse(c.surfaceContainerHighest, c.surfaceVariant),
            ColorOps::orElse(c.outlineVariant, c.outline), c.primary, c.error};
}

// Compares a bar with proposed inputs, colours included. A value that is not a number differs even
// from itself, so it always asks for a repaint.
bool DivergingBar::shouldRepaint(const DivergingBar& a, double minValue, double maxValue, double value,
                                 const Colors& colors)
{
    return a.min_ != minValue || a.max_ != maxValue || a.value_ != value || !(a.colors() == colors);
}

// Paints in layers: the track, then the value, then the zero line, which must come last to stay
// visible over both.
void DivergingBar::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const std::optional<Geometry> g = geometry(min_, max_, value_, width());
    if (!g)
        return;
    const Colors c = colors();
    ShapePainter p(this);
    // At the fixed height of 12 the track is 8 thick, starts 2 from the top and has ends rounded
    // by 4, which leaves the zero line standing out above and below it.
    const double thickness = std::min(8.0, double(height()));
    const double top = (height() - thickness) / 2, radius = thickness / 2;
    p.setBrush(c.track);
    p.drawRoundedRect(QRectF(0, top, width(), thickness), radius, radius);
    // A value at zero has no length, so only the track and the zero line are drawn.
    if (g->valueX != g->zeroX) {
        p.setBrush(value_ >= 0 || std::isnan(value_) ? c.positive : c.negative);
        // A negative value lies left of zero, so the ends are sorted to give the rectangle a
        // positive width.
        const double left = std::min(g->zeroX, g->valueX), right = std::max(g->zeroX, g->valueX);
        p.drawRoundedRect(QRectF(left, top, right - left, thickness), radius, radius);
    }
    p.setPen(QPen(c.zeroLine, 1.5));
    p.drawLine(QPointF(g->zeroX, 0), QPointF(g->zeroX, height()));
}
