/*
 * Lists settled bills one sale type at a time, as narrow bill cards or as a wide table of eighteen
 * columns. The segment bar from saleTypeHeader heads both layouts and switches the tab's segment.
 * A row tap opens the bill and reloads the tab if the bill page reports a change, while a click on
 * a filled image cell opens the photo browser instead. The wide table depends on three things
 * agreeing by position: the titles in syjztjWideBody, the texts in tableCells and the constant
 * kImageColumn.
 */
#include "features/reports/syjztj_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_filter_pages.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// Zero-based, so this is the last of the eighteen columns. A column inserted before it shifts this
// value and the numeric positions listed in syjztjWideBody.
constexpr int kImageColumn = 17;

// Serves the narrow header and the wide body alike. The selected index is read from the tab each
// time, so a rebuilt bar shows the current sale type.
QWidget* saleTypeHeader(ReportTab* tab)
{
    QPointer<ReportTab> guard = tab;
    auto* bar =
        new ReportSegmentBar({.titles = SYJZTJReportPage::saleTypeTitles(),
                              .index = tab->segment(),
                              .onChanged =
                                  [guard](int i) {
                                      if (guard)
                                          guard->selectSegment(i);
                                  },
                              .width = ReportPageKit::segmentWidth(SYJZTJReportPage::saleTypeTitles(),
                                                                   ReportSegmentBar::controlWidth(280, UiText::scale()),
                                                                   ReportPageKit::pageOf(tab))});
    bar->setObjectName(u"syjztj-sale-types"_s);
    return bar;
}

// The id and a guarded tab are copied out of ctx, since the bill page stays open after this
// function has returned.
void openBill(QWidget* context, const ReportRowCtx& ctx)
{
    const QString id = ctx.rowAs<SYJZTJReportModel>().BILLID();
    QPointer<ReportTab> tab = ctx.tab;
    // Handed to the bill page as its change callback. If the tab was closed in the meantime there
    // is nothing to reload.
    std::function<void()> reload = [tab] {
        if (tab)
            tab->loadData();
    };
    launchDetached([context = QPointer<QWidget>(context), id, reload]() -> QCoro::Task<void> {
        co_await openBillInfo(context, id, BillEntry::sale, reload);
    });
}

// The browser takes a list, and here it holds one address built from the bill id.
void openPhotos(QWidget* context, const QString& billId)
{
    QStringList urls{ServerImage::url(u"billimage"_s, billId)};
    launchDetached([context = QPointer<QWidget>(context), urls]() -> QCoro::Task<void> {
        co_await PhotoBrowser::show(context, urls);
    });
}

QCoro::Task<std::optional<ReportOtherResult>> openSyjztjFilter(QWidget* context, const ReportQuery& query)
{
    auto* page = new SYJZTJFilterPage(query.begin(), query.end());
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::side);
    // Leaving the panel without a filter result gives nullopt rather than an empty filter.
    if (!picked.canConvert<SYJZTJFilterResult>())
        co_return std::nullopt;
    const SYJZTJFilterResult r = picked.value<SYJZTJFilterResult>();
    // The isBack choice has no field of its own in the shared result, so it travels in the extra
    // map.
    ReportOtherResult result{r.begin, r.end, r.shops, JsonMap{{u"isBack"_s, r.isBack}}};
    co_return result;
}

QWidget* syjztjWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    const S& s = L10n::current();
    QList<ReportPageKit::WideColumn> columns;
    // The position in this list is the column number used by the cell texts, the numeric list,
    // onCell and cellWidget.
    const QStringList titles{s.pick(u"行号"_s, u"行號"_s, u"Row"_s),
                             s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
                             s.pick(u"单据类型"_s, u"單據類型"_s, u"Bill type"_s),
                             s.pick(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                             s.pick(u"消费金额"_s, u"消費金額"_s, u"Paid amount"_s),
                             s.pick(u"支付方式"_s, u"支付方式"_s, u"Payment type"_s),
                             s.pick(u"合计金额"_s, u"合計金額"_s, u"Total amount"_s),
                             s.pick(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s),
                             s.pick(u"优惠卡券"_s, u"優惠卡券"_s, u"Coupon number"_s),
                             s.pick(u"卡券金额"_s, u"卡券金額"_s, u"Coupon amount"_s),
                             s.pick(u"抵现积分"_s, u"抵現積分"_s, u"Points used"_s),
                             s.pick(u"抵现金额"_s, u"抵現金額"_s, u"Points value"_s),
                             s.pick(u"客户姓名"_s, u"客戶姓名"_s, u"Customer"_s),
                             s.pick(u"会员编码"_s, u"會員編碼"_s, u"Member code"_s),
                             s.pick(u"操作员"_s, u"操作員"_s, u"Operator"_s),
                             s.pick(u"提成说明"_s, u"提成說明"_s, u"Commission notes"_s),
                             s.pick(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s),
                             s.pick(u"单据图数量"_s, u"單據圖數量"_s, u"Bill image count"_s)};
    // Positions of the points, amounts and image count in titles. The row number in column 0 is
    // left out and counts as plain text.
    static const QList<int> numeric{3, 4, 6, 7, 9, 10, 11, 17};
    // Each column keeps its own c and picks that entry from the full list of row texts. value(c)
    // returns an empty string past the end, so a shorter list would leave blanks instead of
    // failing.
    for (int c = 0; c < titles.size(); ++c)
        columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& row) { return SYJZTJReportPage::tableCells(row).value(c); },
            numeric.contains(c)};
    ReportPageKit::WideTable spec{.columns = columns};
    spec.onRow = tap;
    const QString imageTitle = titles.at(kImageColumn);
    // Returns true only when the click was used up here. Column 17 of a bill with 3 images opens
    // the photos; column 4, or column 17 with a count of 0, returns false.
    spec.onCell = [](const ReportRowCtx& ctx, int column) {
        const SYJZTJReportModel bill = ctx.rowAs<SYJZTJReportModel>();
        if (column != kImageColumn || J::integer(bill.raw(u"IMAGECOUNT"_s)) <= 0)
            return false;
        openPhotos(ReportPageKit::pageOf(ctx.tab), bill.BILLID());
        return true;
    };
    // Applies the same test as onCell, so the cells that show a picture are the ones that open
    // photos. nullptr means the cell has no widget.
    spec.cellWidget = [imageTitle](const JsonMap& row, int column) -> QWidget* {
        const SYJZTJReportModel bill(row);
        const qint64 count = J::integer(bill.raw(u"IMAGECOUNT"_s));
        if (column != kImageColumn || count <= 0)
            return nullptr;
        auto* count_ = new QLabel(Fmt::zi(count));
        QWidget* cell = PageLayout::row({ReportImage::bill(bill.BILLID(), {}, 40), count_, PageLayout::stretch()},
                                        PageLayout::Gap::item, PageLayout::Inset::none);
        cell->setObjectName(u"syjztj-image-cell"_s);
        // The picture and the bare number say little on their own, so the column title and count
        // are joined for screen readers.
        cell->setAccessibleName(imageTitle + u": "_s + Fmt::zi(count));
        // Clicks reach the table, which opens the photos.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        return cell;
    };
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    // In the classic style the table keeps the name it came with, so a lookup by this name finds
    // nothing there.
    if (!UiStyleProbe::isClassic(table))
        table->setObjectName(u"syjztj-ledger-table-card"_s);
    auto* label = ReportPageKit::pageLabel(tab);
    return new ReportsBAdaptiveBody(saleTypeHeader(tab), QString(), nullptr, {}, table, label);
}

} // namespace

SYJZTJReportPage::SYJZTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"SYJZTJReportPage"_s);
}

// A title's position is the index passed to selectSegment, so reordering the titles changes which
// segment each one selects.
QStringList SYJZTJReportPage::saleTypeTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"快速消费"_s, u"快速消費"_s, u"Quick sale"_s),
            s.pick(u"普通消费"_s, u"普通消費"_s, u"Regular consumption"_s),
            s.pick(u"计次消费"_s, u"計次消費"_s, u"Count-based consumption"_s),
            s.pick(u"时段消费"_s, u"時段消費"_s, u"Time-based consumption"_s)};
}

// Returns one text for each of the eighteen columns. Fields that mean nothing for a bill become
// empty strings, which keeps the later columns in their places.
QStringList SYJZTJReportPage::tableCells(const JsonMap& row)
{
    const SYJZTJReportModel b(row);
    // Governs two cells: with a total of 0 both the total and the discount stay blank, whatever
    // the discount field holds.
    const bool hasTotal = b.TOTALMONEY() != 0;
    // Without a coupon number the coupon amount is blank too, so no amount stands without its
    // coupon.
    const bool hasCoupon = reportsBHas(b, u"COUPONNO"_s);
    // Points used and their money value appear together: 200 points show both cells, 0 points show
    // neither.
    const bool hasPoints = b.PAYINTEGRAL() != 0;
    const qint64 images = J::integer(b.raw(u"IMAGECOUNT"_s));
    // For optional texts: an absent field gives an empty cell.
    auto present = [&b](const QString& key) { return reportsBHas(b, key) ? b.str(key) : QString(); };
    return {Fmt::zi(b.raw(u"RN"_s)),
            b.DATESTR(),
            b.BILLTYPENAME(),
            Fmt::zi(b.raw(u"GETINTEGRAL"_s)),
            money(b.PAYMONEY()),
            b.PAYTYPENAME(),
            hasTotal ? money(b.raw(u"TOTALMONEY"_s)) : QString(),
            hasTotal ? money(b.FAVORMONEY()) : QString(),
            hasCoupon ? b.COUPONNO() : QString(),
            hasCoupon ? money(b.COUPONMONEY()) : QString(),
            hasPoints ? Fmt::zi(b.raw(u"PAYINTEGRAL"_s)) : QString(),
            hasPoints ? money(b.INTEGRALMONEY()) : QString(),
            b.VIPNAME(),
            present(u"VIPCODE"_s),
            b.WRITERNAME(),
            present(u"SALEREMARK"_s),
            present(u"REMARK"_s),
            images > 0 ? Fmt::zi(images) : QString()};
}

ReportChartOptions SYJZTJReportPage::options()
{
    // Read once while the options are built, so the header and card settings below all follow the
    // same style.
    const bool classic = UiStyleProbe::isClassic(nullptr);
    ReportChartOptions o;
    o.title = L10n::text(u"收银结账统计"_s, u"收銀結帳統計"_s, u"Checkout statistics"_s);
    o.request = &ReportsRequests::checkout;
    o.parseRow = ReportChartOptions::rowsAs<SYJZTJReportModel>();
    o.rowBuilder = [](const ReportRowCtx& ctx) -> QWidget* {
        return new ReportsBBillCard(ctx.rowAs<SYJZTJReportModel>());
    };
    o.openOther = &openSyjztjFilter;
    o.paged = true;
    o.headerBuilder = &saleTypeHeader;
    o.headerInList = false;
    o.topGap = 5;
    // The height is set only for the classic style; otherwise the option keeps its default.
    if (classic)
        o.headerHeight = 40;
    // The width is checked each time the summary is built, not once with the options, so the page
    // label can move between this bar and the table.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        QWidget* bar = ReportPageKit::billSummary(tab);
        // The wide body shows the label under its table.
        if (ReportPageKit::isWide(tab))
            return bar;
        return PageLayout::column({ReportPageKit::pageLabel(tab), bar});
    };
    o.showDisclosure = [](const ReportRowCtx&) { return true; };
    o.onRowTap = &openBill;
    o.reloadOnAppear = false;
    o.wideBuilder = &syjztjWideBody;
    o.brandHeader = !classic;
    if (!classic)
        o.brandHeaderHeight = 88;
    o.cardRows = !classic;
    return o;
}
