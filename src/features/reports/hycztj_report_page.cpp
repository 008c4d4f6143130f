#include "features/reports/hycztj_report_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/bill_info_navigation.h"
#include "core/ui/page_layout.h"
#include "core/ui/report_image.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

bool opens(const HYCZTJReportModel& row)
{
    return !J::str(row.raw(u"BILLID"_s)).trimmed().isEmpty();
}

void openRecharge(QWidget* context, const ReportRowCtx& ctx)
{
    const HYCZTJReportModel row = ctx.rowAs<HYCZTJReportModel>();
    if (!opens(row))
        return;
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

QWidget* chartCard(ReportTab* tab, bool brand)
{
    std::optional<QList<ReportLinePoint>> points;
    if (tab->response())
        points = ReportLinePoint::fromSumList(tab->response()->value(u"SumList"_s));
    auto* chart = new ReportLineChart({.points = points,
                                       .height = brand ? 240.0 : 200.0,
                                       .zoomable = true,
                                       .money = true,
                                       .insideTitles = true,
                                       .modern = brand});
    chart->setObjectName(u"hycztj-trend"_s);
    auto* card =
        new ReportsBChartCard(L10n::text(u"充值金额走势"_s, u"儲值金額趨勢"_s, u"Recharge amount trend"_s), chart);
    card->setObjectName(u"hycztj-trend-card"_s);
    return card;
}

QWidget* chartHeader(ReportTab* tab)
{
    QWidget* page = ReportPageKit::pageOf(tab);
    return PageLayout::column({chartCard(tab, HYCZTJReportPage::usesBrandLayout(page))}, PageLayout::Gap::none,
                              PageLayout::Inset::row);
}

QWidget* rechargeCell(const ReportRowCtx& ctx)
{
    const HYCZTJReportModel r = ctx.rowAs<HYCZTJReportModel>();
    const S& s = L10n::current();
    const auto dark = ReportToneStyle::of(14, ReportTone::dark);
    const auto bold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    auto value = [&](const QString& label, const QString& v) {
        return new ReportsHiText({.text = label + v, .highlight = v, .style = dark, .tone = ReportTone::money});
    };
    auto* name = new ReportsHiText({.text = r.VIPNAME() + u"["_s + r.VIPCODE() + u"]"_s,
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
    auto* cell = PageLayout::column({block, new ReportsBMultiline(r.SM(), light), op, new RemarkLine(r.REMARK())},
                                    PageLayout::Gap::none, PageLayout::Inset::card);
    cell->setObjectName(u"hycztj-row"_s);
    return cell;
}

QWidget* wideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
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
    static const QList<int> numeric{1, 3, 5};
    ReportPageKit::WideTable spec;
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return HYCZTJReportPage::tableCells(r).value(c); },
            numeric.contains(c)};
    spec.tappable = [](const JsonMap& r) { return opens(HYCZTJReportModel(r)); };
    spec.onRow = tap;
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    const bool brand = HYCZTJReportPage::usesBrandLayout(ReportPageKit::pageOf(tab));
    auto* details = new ReportsBChartCard(s.pick(u"充值明细"_s, u"儲值明細"_s, u"Recharge details"_s), table);
    details->setObjectName(u"hycztj-details-card"_s);
    QWidget* chart = chartCard(tab, brand);
    QWidget* row = PageLayout::row({PageLayout::part(chart, 2, Qt::AlignTop), PageLayout::part(details, 3)},
                                   PageLayout::Gap::loose);
    return PageLayout::column({PageLayout::part(row, 1)}, PageLayout::Gap::none, PageLayout::Inset::page);
}

} // namespace

HYCZTJReportPage::HYCZTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"HYCZTJReportPage"_s);
}

bool HYCZTJReportPage::usesBrandLayout(const QWidget* context)
{
    if (UiStyleProbe::isClassic(context))
        return false;
    const AppTheme& t = context ? AppTheme::of(context) : AppTheme::of(nullptr);
    return ambientOf(t).artworkOpacity != 0;
}

QStringList HYCZTJReportPage::tableCells(const JsonMap& row)
{
    const HYCZTJReportModel r(row);
    const Json remark = r.REMARK();
    return {r.VIPNAME() + u"["_s + r.VIPCODE() + u"]"_s,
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
    o.showDisclosure = [](const ReportRowCtx& ctx) { return opens(ctx.rowAs<HYCZTJReportModel>()); };
    o.onRowTap = &openRecharge;
    o.reloadOnAppear = false;
    o.wideBuilder = &wideBody;
    o.brandHeader = brand;
    if (brand)
        o.brandHeaderHeight = 56; // the wide height; the page's own rule picks 80 below 840
    o.cardRows = brand;
    return o;
}
