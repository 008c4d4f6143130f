/*
 * Fills in the options of a chart report page so that it lists points changes by change type, in a
 * narrow layout and a wide one. options() hands the base page the request, the row model and the
 * builders as plain functions, and the page itself keeps no state. The narrow layout draws each
 * row with changeCell; the wide one puts the same type selector over a table whose texts come from
 * tableCells. The chosen type lives in the tab as its segment. The summary is made from the tab's
 * last answer and takes the form of a bar or a card by width and text scale.
 */
#include "features/reports/hyjfbd_report_page.h"

#include "core/l10n/l10n.h"
#include "core/report/report_figure.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/horizontal_scroller.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "shared/models/report_models.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The change types, centred, scrolling sideways when wider than the screen.
QWidget* typeSelector(ReportTab* tab)
{
    // The callback outlives this call, so it holds the tab through a guard that turns null when
    // the tab is destroyed. A negative index is dropped before it reaches the tab.
    QPointer<ReportTab> guard = tab;
    const QStringList titles = HYJFBDReportPage::typeTitles();
    // The 5 in the width is the number of entries in typeTitles(); a type added there needs it
    // changed here too.
    auto* bar = new ReportSegmentBar(
        {.titles = titles,
         .index = tab->segment(),
         .onChanged =
             [guard](int i) {
                 if (guard && i >= 0)
                     guard->selectSegment(i);
             },
         .width = ReportPageKit::segmentWidth(titles, ReportSegmentBar::controlWidth(5 * 64, UiText::scale()),
                                              ReportPageKit::pageOf(tab))});
    bar->setObjectName(u"hyjfbd-types"_s);
    return new HorizontalScroller(bar, PageLayout::spacingOf(PageLayout::Gap::item, bar));
}

// The two summary texts one under the other on a filled card.
class SummaryCard : public ThemeFollower<QFrame>
{
public:
    // Expects the count at index 0 and the points at index 1; a missing text becomes an empty
    // label. labels_ must be filled before the column and applyTheme() use it.
    explicit SummaryCard(const QStringList& texts)
    {
        setObjectName(u"hyjfbd-summary-card"_s);
        for (int i = 0; i < 2; ++i) {
            auto* l = new QLabel(texts.value(i));
            l->setObjectName(i == 0 ? u"hyjfbd-summary-count"_s : u"hyjfbd-summary-points"_s);
            l->setAlignment(i == 0 ? Qt::AlignLeft : Qt::AlignRight);
            labels_ << l;
        }
        PageLayout::column({labels_.at(0), labels_.at(1)}, PageLayout::Gap::tight, PageLayout::Inset::card, this);
        applyTheme();
    }

protected:
    // The theme is read at each paint and no colour is stored, so a repaint is enough to show a
    // new theme.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        p.setBrush(ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        for (QLabel* l : labels_)
            UiText::apply(l, t, UiText::withWeight(t.textTheme.titleMedium, 700), t.scheme.onSurface);
        // The labels restyle themselves, but the background exists only in paintEvent(), so it has
        // to be asked for.
        update();
    }
    QList<QLabel*> labels_;
};

// The bar when there is room for it, the card otherwise; each is built at the width it is shown in.
class PointsSummary : public QWidget
{
public:
    explicit PointsSummary(QStringList texts) : texts_(std::move(texts))
    {
        setObjectName(u"hyjfbd-summary"_s);
        box_ = new QVBoxLayout(this);
        box_->setContentsMargins(QMargins());
        // With no parent and no layout yet, width() is Qt's default of 640, so this first choice
        // depends in effect on the text scale alone. The first real resize corrects it.
        place(HYJFBDReportPage::summaryAsCard(width(), UiText::scale()));
    }

protected:
    // Rebuilds only when the choice flips: going from 400 to 380 keeps the bar, going on to 350
    // replaces it with the card.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        const bool card = HYJFBDReportPage::summaryAsCard(e->size().width(), UiText::scale());
        if (card != card_)
            place(card);
    }

private:
    // Sets card_ first, then swaps the shown widget. The old one is hidden at once, so the layout
    // gives it no room, and deleted later, because this can run inside a resize event.
    void place(bool card)
    {
        card_ = card;
        if (shown_) {
            shown_->hide();
            shown_->deleteLater();
        }
        if (card) {
            shown_ = new SummaryCard(texts_);
        } else {
            auto* bar = new ReportSummaryBar({.title = texts_.value(0), .value = texts_.value(1)});
            bar->setObjectName(u"hyjfbd-summary-bar"_s);
            shown_ = bar;
        }
        box_->addWidget(shown_);
    }
    // Kept for the widget's whole life, since each swap builds the new form from them again.
    QStringList texts_;
    QBoxLayout* box_ = nullptr;
    QPointer<QWidget> shown_;
    // The form now on screen, which resizeEvent() compares with the form the new width asks for.
    bool card_ = false;
};

// One change in the narrow list: the photo with two lines beside it, then the type and time, then
// the remark. Both points figures are formatted from the raw field, as in tableCells(), so the two
// layouts show the same numbers.
QWidget* changeCell(const ReportRowCtx& ctx)
{
    const HYJFBDReportModel r = ctx.rowAs<HYJFBDReportModel>();
    const S& s = L10n::current();
    using ReportPageKit::pair;
    auto* member = new ReportsHiText({.text = reportsANameCode(r.VIPNAME(), r.VIPCODE()),
                                      .highlight = r.VIPCODE(),
                                      .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                                      .tone = ReportTone::money});
    auto* l1 = new CardLine(
        {.start = member,
         .end = pair(s.pick(u"变动积分:"_s, u"變動積分:"_s, u"Points changed: "_s), Fmt::zi(r.raw(u"GETINTEGRAL"_s)))});
    auto* l2 =
        new CardLine({.start = new ReportsAText(r.EXCHANGEMEMO(), ReportToneStyle::of(14, ReportTone::money, 700)),
                      .end = pair(s.pick(u"原有积分:"_s, u"原有積分:"_s, u"Previous points: "_s),
                                  Fmt::zi(r.raw(u"CURRINTEGRAL"_s)))});
    auto* lines = new ReportsAImageLines(
        {.image = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 50), .imageSize = 50, .top = l1, .bottom = l2});
    // Top alignment keeps the type level with the start of the time when the two sides differ in
    // height.
    auto* l3 = new CardLine(
        {.start = new ReportsAText(r.EXCHANGETYPENAME(), ReportToneStyle::of(14, ReportTone::dark, 700)),
         .end = new ReportsAText(s.pick(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + r.DATESTR(),
                                 ReportToneStyle::of(14, ReportTone::light)),
         .crossAxisAlignment = Qt::AlignTop});
    QWidget* cell = PageLayout::column({lines, l3, new RemarkLine(r.raw(u"REMARK"_s))}, PageLayout::Gap::tight,
                                       PageLayout::Inset::card);
    cell->setObjectName(u"hyjfbd-row"_s);
    return cell;
}

// The tap handler is left unnamed because rows here open nothing; tappable answers false for each
// row to match. The titles must stay in the order of tableCells(), as column c shows cell c.
QWidget* hyjfbdWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const S& s = L10n::current();
    const QStringList titles{s.pick(u"会员"_s, u"會員"_s, u"Member"_s),
                             s.pick(u"变动积分"_s, u"變動積分"_s, u"Points changed"_s),
                             s.pick(u"积分说明"_s, u"積分說明"_s, u"Point change note"_s),
                             s.pick(u"原有积分"_s, u"原有積分"_s, u"Previous points"_s),
                             s.pick(u"变动类型"_s, u"變動類型"_s, u"Change type"_s),
                             s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
                             s.pick(u"备注"_s, u"備註"_s, u"Remark"_s)};
    ReportPageKit::WideTable spec;
    // Each column computes the row's whole cell list and takes its own entry; value(c) gives an
    // empty text if the list is too short. The flag is set for the two points columns, 1 and 3.
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return HYJFBDReportPage::tableCells(r).value(c); }, c == 1 || c == 3};
    spec.tappable = [](const JsonMap&) { return false; };
    // Only the member column gets a widget. The other columns return nullptr and have just their
    // text.
    spec.cellWidget = [](const JsonMap& row, int column) -> QWidget* {
        if (column != 0)
            return nullptr;
        const HYJFBDReportModel r(row);
        QWidget* photo = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 32);
        // The circle has the size asked of the photo, 32; change both together or the picture is
        // cut off or left square at the edges.
        QRegion round(0, 0, 32, 32, QRegion::Ellipse);
        photo->setMask(round);
        auto* name =
            new ReportsAText(reportsANameCode(r.VIPNAME(), r.VIPCODE()), ReportToneStyle::of(14, ReportTone::dark));
        QWidget* cell = PageLayout::row({photo, PageLayout::part(name, 1, Qt::AlignVCenter)}, PageLayout::Gap::item);
        // Lets mouse events pass through to the table beneath, which the cell would otherwise
        // cover.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        return cell;
    };
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    return PageLayout::column({typeSelector(tab), PageLayout::part(table, 1)}, PageLayout::Gap::card,
                              PageLayout::Inset::page);
}

} // namespace

HYJFBDReportPage::HYJFBDReportPage() : ReportChartPage(options())
{
    setObjectName(u"HYJFBDReportPage"_s);
}

// The position in this list is the index that selectSegment() receives, so a new order changes
// which type a tap selects.
QStringList HYJFBDReportPage::typeTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"全部类型"_s, u"全部類型"_s, u"All types"_s), s.pick(u"消费结帐"_s, u"消費結帳"_s, u"Purchase"_s),
            s.pick(u"兑换礼品"_s, u"兌換禮品"_s, u"Gift redemption"_s),
            s.pick(u"计次充值"_s, u"計次儲值"_s, u"Count-based card recharge"_s),
            s.pick(u"时段充值"_s, u"時段儲值"_s, u"Time-based card recharge"_s)};
}

// Seven texts in the order of the wide table's titles. A cell inserted here moves the points
// columns, which are marked there by number.
QStringList HYJFBDReportPage::tableCells(const JsonMap& row)
{
    const HYJFBDReportModel r(row);
    return {reportsANameCode(r.VIPNAME(), r.VIPCODE()),
            Fmt::zi(r.raw(u"GETINTEGRAL"_s)),
            r.EXCHANGEMEMO(),
            Fmt::zi(r.raw(u"CURRINTEGRAL"_s)),
            r.EXCHANGETYPENAME(),
            r.DATESTR(),
            J::str(r.raw(u"REMARK"_s))};
}

// The bills come first and the points second; both summary forms pick them by position. With a
// billcount of 12 the first reads "合计单据数:12笔", or "Total bills: 12" in English, where the unit is
// empty.
QStringList HYJFBDReportPage::summaryTexts(const std::optional<JsonMap>& data)
{
    const S& s = L10n::current();
    return {s.pick(u"合计单据数:"_s, u"合計單據數:"_s, u"Total bills: "_s)
                + ReportFigure::of(data, u"billcount"_s, &Fmt::zi) + s.pick(u"笔"_s, u"筆"_s, u""_s),
            s.pick(u"合计积分:"_s, u"合計積分:"_s, u"Total points: "_s)
                + ReportFigure::of(data, u"totalintegral"_s, &Fmt::zi)};
}

// Both limits are exclusive: 360 wide at scale 1.25 still gets the bar, while 359 wide or scale
// 1.3 gets the card.
bool HYJFBDReportPage::summaryAsCard(int width, double textScale)
{
    return width < 360 || textScale > 1.25;
}

// Runs as the argument of the base constructor, before the page is built, so it is static and its
// builders work from the tab they are given.
ReportChartOptions HYJFBDReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"积分变动"_s, u"積分變動"_s, u"Points changes"_s);
    o.request = &ReportsRequests::pointsChanges;
    o.parseRow = ReportChartOptions::rowsAs<HYJFBDReportModel>();
    o.rowBuilder = &changeCell;
    o.paged = true;
    o.headerBuilder = &typeSelector;
    o.headerInList = false;
    o.topGap = 5;
    // The texts are read from the tab when the builder runs and PointsSummary has no way to change
    // them, so a new answer shows only when this runs again.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        auto* box = PageLayout::column(
            {ReportPageKit::pageLabel(tab), new PointsSummary(summaryTexts(tab->response()))}, PageLayout::Gap::item);
        box->setObjectName(u"hyjfbd-bottom"_s);
        return box;
    };
    o.reloadOnAppear = false;
    o.wideBuilder = &hyjfbdWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
