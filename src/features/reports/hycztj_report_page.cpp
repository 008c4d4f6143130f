/*
 * Lists member recharges together with a trend of the amounts, and opens a recharge from its row.
 * usesBrandLayout decides between a plain and a brand look; the header, the cells, the wide body
 * and the options each ask it. The trend's points are prepared from the answer by digestOf and
 * picked up by chartCard, which serves both the narrow header and the wide body. If an opened
 * recharge changes, openRecharge loads the tab again.
 */
#include "features/reports/hycztj_report_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_brand_heading.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// This one test decides whether a row shows the arrow, whether a table row is tappable and whether
// openRecharge goes on, so the three agree. An id of blanks counts as none.
bool opens(const HYCZTJReportModel& row)
{
    return !J::str(row.raw(u"BILLID"_s)).trimmed().isEmpty();
}

// Does nothing for a row without a bill, so a tap on such a row is harmless. The id is copied out
// before the coroutine starts, because the row context is only a reference owned by the caller.
void openRecharge(QWidget* context, const ReportRowCtx& ctx)
{
    const HYCZTJReportModel row = ctx.rowAs<HYCZTJReportModel>();
    if (!opens(row))
        return;
    // The bill may stay open longer than this tab lives. The guarded pointer makes the reload
    // below a no-op once the tab is gone.
    QPointer<ReportTab> tab = ctx.tab;
    launchDetached(
        [context = QPointer<QWidget>(context), id = J::str(row.raw(u"BILLID"_s)), tab]() -> QCoro::Task<void> {
            // Named first: an awaited call must build no closure of its own.
            std::function<void()> onChanged = [tab] {
                if (tab)
                    tab->loadData();
            };
            co_await openBillInfo(context, id, BillEntry::recharge, onChanged);
        });
}

// The brand look's card: the lowest surface container on a light theme, else the low one.
class BrandCard : public QFrame
{
public:
    // Puts the heading and the content in a column on the card itself, which takes ownership of
    // both. The stretch of 1 gives the content the height the heading leaves.
    BrandCard(const QString& title, ReportBrandHeading::Icon icon, QWidget* content)
    {
        auto* heading = new ReportBrandHeading(title, icon);
        heading->setObjectName(u"hycztj-card-heading"_s);
        PageLayout::column({heading, PageLayout::space(PageLayout::Gap::card), PageLayout::part(content, 1)},
                           PageLayout::Gap::none, PageLayout::Inset::none, this);
        // The inset is set as the widget's contents margins. That moves the heading and content
        // inwards, while paintEvent still fills the full rectangle.
        setContentsMargins(PageLayout::inset(PageLayout::Gap::section, PageLayout::Gap::section, this));
    }

protected:
    // The colour is worked out on each paint and not stored, so a theme change only needs a
    // repaint. The event still goes on to QFrame.
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            update();
        return QFrame::event(e);
    }
    // Replaces the frame's own painting, so no border is drawn. On a light theme the colour falls
    // back from the lowest container to the low one and then to the surface; on a dark theme the
    // search starts at the low one.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const QColor low = ColorOps::orElse(s.surfaceContainerLow, s.surface);
        const QColor colour =
            t.brightness() == Brightness::light ? ColorOps::orElse(s.surfaceContainerLowest, low) : low;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    }
};

// The wide body's parts: the trend beside the details.
constexpr int kTrendPart = 2;
// Together with the trend's 2 this splits the row into fifths: two for the trend, three for the
// details.
constexpr int kDetailsPart = 3;

// `share`: the part of the page's width the card stands in.
QWidget* chartCard(ReportTab* tab, bool brand, double share)
{
    const QWidget* page = ReportPageKit::pageOf(tab);
    // There are three cases: points already prepared as the tab's digest, points read here from
    // the response, or no value at all while there is no answer. The chart is handed the optional,
    // so it can tell an unanswered range from one without days.
    std::optional<QList<ReportLinePoint>> points;
    // The pointer form of any_cast gives null and does not throw when the digest is empty or holds
    // another type. The type must match what digestOf stores exactly; otherwise the list is read
    // again here.
    if (const auto* read = std::any_cast<QList<ReportLinePoint>>(&tab->digest()))
        points = *read;
    else if (tab->response())
        points = ReportLinePoint::fromSumList(tab->response()->value(u"SumList"_s));
    // The width hint is the page's width times the share: a page of 1000 and a share of 0.4 give
    // 400. Without a page it is 0.
    auto* chart = new ReportLineChart({.points = points,
                                       .height = brand ? 240.0 : 200.0,
                                       .zoomable = true,
                                       .money = true,
                                       .insideTitles = true,
                                       .modern = brand,
                                       .widthHint = page ? int(page->width() * share) : 0});
    chart->setObjectName(u"hycztj-trend"_s);
    const QString title = L10n::text(u"充值金额走势"_s, u"儲值金額趨勢"_s, u"Recharge amount trend"_s);
    // The cast to QFrame gives the two card types a common pointer type, which the conditional
    // needs.
    QFrame* card = brand ? static_cast<QFrame*>(new BrandCard(title, ReportBrandHeading::Icon::barChart, chart))
                         : new ReportsBChartCard(title, chart);
    card->setObjectName(u"hycztj-trend-card"_s);
    return card;
}

// On a narrow page the chart card has the row to itself, hence the share of 1.0.
QWidget* chartHeader(ReportTab* tab)
{
    QWidget* page = ReportPageKit::pageOf(tab);
    return PageLayout::column({chartCard(tab, HYCZTJReportPage::usesBrandLayout(page), 1.0)}, PageLayout::Gap::none,
                              PageLayout::Inset::row);
}

// Declared ahead because rechargeCell hands over to it, while its body stands after the photo
// helper it uses.
QWidget* brandRechargeCell(const HYCZTJReportModel& r);

// Chooses the look for each cell as it is built. The plain cell is a picture with three lines,
// then the note, the operator line and the remark.
QWidget* rechargeCell(const ReportRowCtx& ctx)
{
    const HYCZTJReportModel r = ctx.rowAs<HYCZTJReportModel>();
    if (HYCZTJReportPage::usesBrandLayout(ReportPageKit::pageOf(ctx.tab)))
        return brandRechargeCell(r);
    const S& s = L10n::current();
    const auto dark = ReportToneStyle::of(14, ReportTone::dark);
    const auto bold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    auto value = [&](const QString& label, const QString& v) {
        return new ReportsHiText({.text = label + v, .highlight = v, .style = dark, .tone = ReportTone::money});
    };
    auto* name = new ReportsHiText({.text = ShownText::cut(r.VIPNAME()) + u"["_s + ShownText::cut(r.VIPCODE()) + u"]"_s,
                                    .highlight = r.VIPCODE(),
                                    .style = bold,
                                    .tone = ReportTone::money});
    auto* l1 = new CardLine(
        {.start = name,
         .end = value(s.pick(u"充值金额:"_s, u"儲值金額:"_s, u"Recharge amount:"_s), money(r.raw(u"ADDMONEY"_s)))});
    auto* l2 = new CardLine(
        {.start = new ReportsAText(r.ADDMONEYTYPE(), bold),
         .end = value(s.pick(u"赠送金额:"_s, u"贈送金額:"_s, u"Gift amount:"_s), money(r.raw(u"GIFTMONEY"_s)))});
    auto* l3 = new CardLine(
        {.start = new ReportsAText(r.PAYTYPENAME(), ReportToneStyle::of(14, ReportTone::money, 700)),
         .end = value(s.pick(u"获得积分:"_s, u"獲得積分:"_s, u"Points earned:"_s), Fmt::zi(r.raw(u"GETINTEGRAL"_s)))});
    auto* block = new ReportsAImageLines({.image = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 60),
                                          .imageSize = 60,
                                          .top = l1,
                                          .middle = l2,
                                          .bottom = l3});
    auto* op = new CardLine(
        {.start = new ReportsAText(s.pick(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + r.WRITERNAME(), light),
         .end = new ReportsAText(r.DATESTR(), light),
         .top = 5});
    // The remark line is added in each case and receives the value as it is; the brand cell below
    // leaves its label out when the remark is null.
    auto* cell = PageLayout::column({block, new ReportsBMultiline(r.SM(), light), op, new RemarkLine(r.REMARK())},
                                    PageLayout::Gap::none, PageLayout::Inset::card);
    cell->setObjectName(u"hycztj-row"_s);
    return cell;
}

// The brand look's photo: the member's picture on a rounded tile, a person outline without one.
QWidget* brandPhoto(const QString& address, const AppTheme& t)
{
    constexpr int kTile = 48;
    QWidget* photo = nullptr;
    // A blank address counts as no picture, so the member gets the outline and no image is
    // requested.
    if (!address.trimmed().isEmpty()) {
        photo = ReportImage::url(address, u"g头像"_s, kTile);
    } else {
        auto* outline = new QLabel;
        outline->setPixmap(UiGlyphs::pixmap(Glyph::account, t.scheme.primary, 32));
        outline->setAlignment(Qt::AlignCenter);
        outline->setFixedSize(kTile, kTile);
        // A label does not fill its background by default. Without this the container colour set
        // in the palette below would not show behind the outline.
        outline->setAutoFillBackground(true);
        QPalette palette = outline->palette();
        palette.setColor(QPalette::Window, ColorOps::orElse(t.scheme.primaryContainer, t.scheme.primary));
        outline->setPalette(palette);
        photo = outline;
    }
    photo->setObjectName(u"hycztj-photo"_s);
    // The mask cuts the corners of the picture and of the outline alike, with a radius of 12 on
    // the tile of 48. It works on the finished widget, so neither branch needs to know about the
    // rounding.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kTile, kTile), 12, 12);
    photo->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    return photo;
}

// The brand look's card of one recharge: photo, the member and pay lines, the amounts at the end
// (under the row when compact), then the note, the operator and time, and the remark.
QWidget* brandRechargeCell(const HYCZTJReportModel& r)
{
    const S& s = L10n::current();
    // The cell has no parent at this point, so the theme is asked for without a widget.
    const AppTheme& t = AppTheme::of(nullptr);
    // Compact begins above a text scale of 1.4, so 1.4 itself still has the amounts beside the
    // name. Larger text would leave two columns too little room.
    const bool compact = UiText::scale() > 1.4;
    // Makes a wrapping label in the given style and colour. The name is a plain literal that
    // becomes the object name, so each part can be found by it.
    auto text = [&t](const QString& value, const TextStyle& style, const QColor& colour, const char* name) {
        auto* l = new QLabel(value);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        UiText::apply(l, t, style, colour);
        return l;
    };
    auto* main = new QWidget;
    auto* mainCol = PageLayout::columnLayout({}, PageLayout::Gap::none);
    main->setLayout(mainCol);
    mainCol->addWidget(text(ShownText::cut(r.VIPNAME()) + u"["_s + ShownText::cut(r.VIPCODE()) + u"]"_s,
                            t.textTheme.titleMedium, t.scheme.onSurface, "hycztj-name"));
    // The gap is added together with the label, so a recharge without a type leaves no empty space
    // above the payment method.
    if (!r.ADDMONEYTYPE().isEmpty()) {
        mainCol->addSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, main));
        mainCol->addWidget(text(r.ADDMONEYTYPE(), t.textTheme.bodySmall, t.scheme.onSurface, "hycztj-type"));
    }
    mainCol->addSpacing(PageLayout::spacingOf(PageLayout::Gap::item, main));
    mainCol->addWidget(text(r.PAYTYPENAME(), t.textTheme.labelLarge, t.scheme.primary, "hycztj-paytype"));

    const Qt::Alignment side = compact ? Qt::AlignLeft : Qt::AlignRight;
    // The stretch sits on the free side of the figure: after it when compact, so it starts at the
    // left, and before it otherwise, so it ends at the right.
    auto figure = [&](const QString& label, const QString& value) -> QWidget* {
        auto* line = new ReportsHiText({.text = label + u":"_s + value,
                                        .highlight = value,
                                        .style = t.textTheme.bodyMedium,
                                        .tone = ReportTone::money});
        return compact ? PageLayout::row({line, PageLayout::stretch()})
                       : PageLayout::row({PageLayout::stretch(), line});
    };
    auto* values = new QWidget;
    values->setObjectName(u"hycztj-values"_s);
    auto* valuesCol = PageLayout::columnLayout({}, PageLayout::Gap::tight);
    values->setLayout(valuesCol);
    valuesCol->addWidget(
        figure(s.pick(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s), money(r.raw(u"ADDMONEY"_s))));
    valuesCol->addWidget(figure(s.pick(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s), money(r.raw(u"GIFTMONEY"_s))));
    valuesCol->addWidget(
        figure(s.pick(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s), Fmt::zi(r.raw(u"GETINTEGRAL"_s))));
    valuesCol->setAlignment(side);

    // The photo and the member lines are in both forms. Only the wider one takes the values into
    // this row, with the same stretch as the member lines; the compact one places them below, so
    // they are put into a layout exactly once.
    QWidget* top = compact
        ? PageLayout::row({brandPhoto(r.IMAGEURL(), t), PageLayout::part(main, 1)}, PageLayout::Gap::card)
        : PageLayout::row({PageLayout::part(brandPhoto(r.IMAGEURL(), t), 0, Qt::AlignTop), PageLayout::part(main, 1),
                           PageLayout::space(PageLayout::Gap::item), PageLayout::part(values, 1)},
                          PageLayout::Gap::card);
    auto* cell = new QWidget;
    auto* col = PageLayout::columnLayout({}, PageLayout::Gap::none, PageLayout::Inset::card);
    cell->setLayout(col);
    col->addWidget(top);
    // Here the compact form places the values, under the photo row and over the full width of the
    // cell.
    if (compact) {
        col->addSpacing(PageLayout::spacingOf(PageLayout::Gap::card, cell));
        col->addWidget(values);
    }
    if (!r.SM().isEmpty()) {
        col->addSpacing(PageLayout::spacingOf(PageLayout::Gap::card, cell));
        col->addWidget(text(r.SM(), t.textTheme.bodyMedium, t.scheme.onSurface, "hycztj-note"));
    }
    col->addSpacing(PageLayout::spacingOf(PageLayout::Gap::item, cell));
    const QColor small = ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    QLabel* op = text(s.pick(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + r.WRITERNAME(), t.textTheme.bodySmall,
                      small, "hycztj-operator");
    QLabel* when = text(r.DATESTR(), t.textTheme.bodySmall, small, "hycztj-time");
    when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(PageLayout::row({PageLayout::part(op, 1), PageLayout::part(when, 1)}, PageLayout::Gap::card));
    // The test is for null and not for empty text, so a remark that is present but empty still
    // takes its line.
    if (!r.REMARK().isNull()) {
        col->addSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, cell));
        col->addWidget(text(RemarkLine::textOf(r.REMARK()), t.textTheme.bodySmall, small, "hycztj-remark"));
    }
    cell->setObjectName(u"hycztj-row"_s);
    return cell;
}

// The brand look's table: a heading row tinted with the primary container, label-large headings in
// the secondary text colour, body-medium cells.
void brandGrid(QTableWidget* grid)
{
    const AppTheme& t = AppTheme::of(grid);
    const ColorScheme& s = t.scheme;
    QHeaderView* head = grid->horizontalHeader();
    QPalette headPalette = head->palette();
    const QColor base = ColorOps::orElse(s.surfaceContainerLowest, ColorOps::orElse(s.surfaceContainerLow, s.surface));
    // The heading colour lies 24 percent of the way from the card's own colour to the primary
    // container. A channel of 255 in the base and 155 in the container gives about 231.
    headPalette.setColor(QPalette::Button, lerpColor(base, ColorOps::orElse(s.primaryContainer, s.primary), 0.24));
    headPalette.setColor(QPalette::ButtonText, ColorOps::orElse(s.onSurfaceVariant, s.onSurface));
    head->setPalette(headPalette);
    head->setFont(UiText::font(t, t.textTheme.labelLarge));
    grid->setFont(UiText::font(t, t.textTheme.bodyMedium));
    // The heading's roles and font were set on the heading itself, so the grid's own settings do
    // not replace them.
    QPalette cells = grid->palette();
    cells.setColor(QPalette::Text, s.onSurface);
    grid->setPalette(cells);
}

// Places the trend card beside a card with the table. The ten titles here are in the order of
// tableCells, which finds its cells by position.
QWidget* hycztjWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    const S& s = L10n::current();
    const QStringList titles{s.pick(u"会员"_s, u"會員"_s, u"Member"_s),
                             s.pick(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s),
                             s.pick(u"充值类型"_s, u"儲值類型"_s, u"Recharge type"_s),
                             s.pick(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s),
                             s.pick(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
                             s.pick(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                             s.pick(u"充值说明"_s, u"儲值說明"_s, u"Recharge note"_s),
                             s.pick(u"操作员"_s, u"操作員"_s, u"Operator"_s),
                             s.pick(u"充值时间"_s, u"儲值時間"_s, u"Recharge time"_s),
                             s.pick(u"备注"_s, u"備註"_s, u"Remark"_s)};
    // Positions in the titles above: recharge amount, gift amount and points earned. They must
    // move along if a column is inserted before them.
    static const QList<int> numeric{1, 3, 5};
    ReportPageKit::WideTable spec;
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return HYCZTJReportPage::tableCells(r).value(c); },
            numeric.contains(c)};
    // The function for a whole row is handed over beside the column functions. Both go through
    // tableCells, so a cell has the same text whichever is used.
    spec.cells = &HYCZTJReportPage::tableCells;
    spec.tappable = [](const JsonMap& r) { return opens(HYCZTJReportModel(r)); };
    spec.onRow = tap;
    const bool brand = HYCZTJReportPage::usesBrandLayout(ReportPageKit::pageOf(tab));
    spec.keepsSideScroll = brand;
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    // The grid is looked up only in the brand look. If none is found, the table keeps its usual
    // style.
    if (QTableWidget* grid = brand ? ReportPageKit::gridOf(table) : nullptr)
        brandGrid(grid);
    const QString title = s.pick(u"充值明细"_s, u"儲值明細"_s, u"Recharge details"_s);
    QFrame* details = brand ? static_cast<QFrame*>(new BrandCard(title, ReportBrandHeading::Icon::receipt, table))
                            : new ReportsBChartCard(title, table);
    details->setObjectName(u"hycztj-details-card"_s);
    // The cast makes this a division of doubles, 2 / 5 = 0.4; with whole numbers it would be 0 and
    // the chart would get no width hint.
    QWidget* chart = chartCard(tab, brand, double(kTrendPart) / (kTrendPart + kDetailsPart));
    // The trend card stays at the top at its own height, while the details card fills the height
    // of the row for its table.
    QWidget* row =
        PageLayout::row({PageLayout::part(chart, kTrendPart, Qt::AlignTop), PageLayout::part(details, kDetailsPart)},
                        PageLayout::Gap::loose);
    return PageLayout::column({PageLayout::part(row, 1)}, PageLayout::Gap::none, PageLayout::Inset::page);
}

} // namespace

HYCZTJReportPage::HYCZTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"HYCZTJReportPage"_s);
}

// The classic style rules the brand look out first. Otherwise the theme decides: an ambient
// artwork opacity other than 0 means brand. The context may be null, as it is when options() asks
// before the page exists.
bool HYCZTJReportPage::usesBrandLayout(const QWidget* context)
{
    if (UiStyleProbe::isClassic(context))
        return false;
    const AppTheme& t = context ? AppTheme::of(context) : AppTheme::of(nullptr);
    return ambientOf(t).artworkOpacity != 0;
}

// Gives ten cells in the order of the wide body's titles. The amounts are written with the
// currency sign and two decimals, so 50 becomes "¥50.00", and the member's name and code share the
// first cell.
QStringList HYCZTJReportPage::tableCells(const JsonMap& row)
{
    const HYCZTJReportModel r(row);
    const Json remark = r.REMARK();
    return {ShownText::cut(r.VIPNAME()) + u"["_s + ShownText::cut(r.VIPCODE()) + u"]"_s,
            u"¥"_s + Fmt::fixed(r.raw(u"ADDMONEY"_s), 2),
            r.ADDMONEYTYPE(),
            u"¥"_s + Fmt::fixed(r.raw(u"GIFTMONEY"_s), 2),
            r.PAYTYPENAME(),
            Fmt::zi(r.raw(u"GETINTEGRAL"_s)),
            r.SM(),
            r.WRITERNAME(),
            r.DATESTR(),
            RemarkLine::textOf(remark)};
}

ReportChartOptions HYCZTJReportPage::options()
{
    // Asked once, without a widget, because the base class is not built yet. The header's place,
    // the brand header with its height and the card rows follow this one answer.
    const bool brand = usesBrandLayout(nullptr);
    ReportChartOptions o;
    o.title = L10n::text(u"充值统计"_s, u"儲值統計"_s, u"Recharge statistics"_s);
    o.request = &ReportsRequests::recharges;
    o.parseRow = ReportChartOptions::rowsAs<HYCZTJReportModel>();
    o.rowBuilder = &rechargeCell;
    o.paged = true;
    o.headerBuilder = &chartHeader;
    o.headerInList = brand;
    o.topGap = 0;
    // Uses the same test as openRecharge, so an arrow appears only on a row that leads to a bill.
    o.showDisclosure = [](const ReportRowCtx& ctx) { return opens(ctx.rowAs<HYCZTJReportModel>()); };
    o.onRowTap = &openRecharge;
    // Coming back needs no reload of its own, as openRecharge passes a callback that loads the tab
    // when the bill reports a change.
    o.reloadOnAppear = false;
    o.wideBuilder = &hycztjWideBody;
    // The trend is the range's, the table follows the rows: a further page only adds rows.
    o.viewsPerAnswer = true;
    // A long trend's days are read with the rows, off the window's thread.
    o.digestOf = [](const JsonMap& data) { return std::any(ReportLinePoint::fromSumList(data.value(u"SumList"_s))); };
    o.brandHeader = brand;
    if (brand)
        o.brandHeaderHeight = 56; // the wide height; the page's own rule picks 80 below 840
    // In the brand look the rows are shown as cards, to go with brandRechargeCell; the plain cell
    // does without.
    o.cardRows = brand;
    return o;
}
