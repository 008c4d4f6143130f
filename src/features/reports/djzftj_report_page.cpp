/*
 * Builds the list of voided bills in two kinds, checkouts as segment 0 and member recharges as
 * segment 1. The options connect the base page to free functions: kindHeader and narrowRow make
 * the narrow list, djzftjWideBody makes the table. Both layouts read the kind from the tab's
 * segment and pass it on to the cells, the titles and openBill, so the segment number doubles as
 * the bill kind. The titles, the cells and the numeric column indexes of a kind are matched by
 * position only and have to change together.
 */
#include "features/reports/djzftj_report_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// An id made only of blanks counts as missing, so such a row is shown but cannot be tapped. The
// kind is tested too, because it is handed on to the bill page as it is.
bool opens(int kind, const DJZFTJReportModel& bill)
{
    return (kind == 0 || kind == 1) && !bill.BILLID().trimmed().isEmpty();
}

// Callers pass the id as the row holds it; it is trimmed here, in the same way opens() tests it.
// The work runs as a detached coroutine because a tap handler cannot wait, and the guarded pointer
// turns null if the widget is destroyed before the coroutine uses it.
void openBill(QWidget* context, int kind, const QString& id)
{
    // Voiding or printing there does not change this list: it already lists voided bills.
    launchDetached([context = QPointer<QWidget>(context), kind, id = id.trimmed()]() -> QCoro::Task<void> {
        // A named local lives in the coroutine's frame until the await ends, so the awaited call
        // builds no function object inside its own expression.
        const std::function<void()> none;
        co_await openBillInfo(context, id, kind, none);
    });
}

QWidget* djzftjKindBar(ReportTab* tab)
{
    // The bar keeps its callback for as long as it lives. The guarded pointer lets a choice that
    // arrives after the tab is gone do nothing.
    QPointer<ReportTab> guard = tab;
    QWidget* page = ReportPageKit::pageOf(tab);
    const double window = page && page->window() ? page->window()->width() : 0;
    // The width grows with the text scale but not below 280, and stays 32 short of the window.
    // With a window of 360 and a scale of 1.5 it is min(328, 420) = 328. Without a window the
    // first term is -32, and the floor of 120 below takes over.
    const double width = std::min(window - 32, 280 * std::max(1.0, UiText::scale()));
    auto* bar = new ReportSegmentBar({.titles = DJZFTJReportPage::kindTitles(),
                                      .index = tab->segment(),
                                      .onChanged =
                                          [guard](int i) {
                                              if (guard)
                                                  guard->selectSegment(i);
                                          },
                                      .width = std::max(width, 120.0)});
    bar->setObjectName(u"djzftj-kinds"_s);
    return bar;
}

// In the narrow list the page label normally hangs under the last row, added by narrowRow. With no
// rows there is nothing to carry it, so the header shows it instead; the two cases exclude each
// other, and before an answer with page data only the bar appears.
QWidget* kindHeader(ReportTab* tab)
{
    // An answer without rows still says how many pages there were.
    if (tab->rows().isEmpty() && tab->pageData())
        return PageLayout::column({djzftjKindBar(tab), ReportPageKit::pageLabel(tab)});
    return djzftjKindBar(tab);
}

// The full text is lead, value and tail joined, while the value is also passed alone as the part
// to pick out. Lead "Ann[", value "88" and tail "]" give "Ann[88]" with 88 as the highlight.
ReportsHiText* hi(const QString& lead, const QString& value, ReportTextStyle style, const QString& tail = QString())
{
    return new ReportsHiText(
        {.text = lead + value + tail, .highlight = value, .style = style, .tone = ReportTone::money});
}

ReportsAText* text(const QString& t, ReportTextStyle style)
{
    return new ReportsAText(t, style);
}

// Builds the checkout card from top to bottom. Total, coupon, points offset and commission note
// appear only when the bill has them, so the card's height differs from row to row.
QWidget* billCard(const DJZFTJReportModel& b)
{
    const S& s = L10n::current();
    const auto dark = ReportToneStyle::of(14, ReportTone::dark);
    const auto bold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    auto* card = new QWidget;
    card->setObjectName(u"djzftj-bill-card"_s);
    auto* col = PageLayout::columnLayout({}, PageLayout::Gap::none, PageLayout::Inset::card);
    card->setLayout(col);
    // The gap above a line depends on what the column already holds: 0 for the first, 5 for later
    // ones. A skipped optional line therefore leaves no hole. The layout is already set on the
    // card, so each line added becomes the card's child and is deleted with it.
    auto line = [col](QWidget* start, QWidget* end, const QString& name) {
        auto* l = new CardLine({.start = start, .end = end, .top = col->count() == 0 ? 0 : 5});
        l->setObjectName(name);
        col->addWidget(l);
    };
    line(text(s.pick(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(b.raw(u"RN"_s)), light),
         text(s.pick(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + b.DATESTR(), light), u"djzftj-head"_s);
    line(text(b.BILLTYPENAME(), bold),
         hi(s.pick(u"获得积分 "_s, u"獲得積分 "_s, u"Points earned "_s), Fmt::zi(b.raw(u"GETINTEGRAL"_s)), dark),
         u"djzftj-type"_s);
    line(hi(s.pick(u"消费金额:"_s, u"消費金額:"_s, u"Payment amount: "_s), money(b.PAYMONEY()), dark),
         text(s.pick(u"支付方式:"_s, u"付款方式:"_s, u"Payment method: "_s) + b.PAYTYPENAME(), dark), u"djzftj-pay"_s);
    // The discount shares this line with the total, so a bill whose total is 0 shows neither.
    if (b.TOTALMONEY() != 0)
        line(hi(s.pick(u"合计金额:"_s, u"合計金額:"_s, u"Total amount: "_s), money(b.raw(u"TOTALMONEY"_s)), bold),
             hi(s.pick(u"优惠金额:"_s, u"優惠金額:"_s, u"Discount: "_s), money(b.FAVORMONEY()), dark),
             u"djzftj-total"_s);
    if (reportsBHas(b, u"COUPONNO"_s))
        line(hi(s.pick(u"优惠卡券:"_s, u"優惠券:"_s, u"Coupon: "_s), b.COUPONNO(), dark),
             hi(s.pick(u"卡券金额:"_s, u"優惠券金額:"_s, u"Coupon amount: "_s), money(b.COUPONMONEY()), dark),
             u"djzftj-coupon"_s);
    // The points used and the money they stood for appear together or not at all; a count that
    // reads as 0 hides both.
    if (J::integer(b.PAYINTEGRAL()) != 0)
        line(hi(s.pick(u"抵现积分:"_s, u"抵現積分:"_s, u"Points offset: "_s), Fmt::zi(b.PAYINTEGRAL()), dark),
             hi(s.pick(u"抵现金额:"_s, u"抵現金額:"_s, u"Offset amount: "_s), money(b.INTEGRALMONEY()), dark),
             u"djzftj-points"_s);
    const QString customer = s.pick(u"客户:"_s, u"客戶:"_s, u"Customer: "_s);
    // With a member code the name is followed by the code in brackets, and only the code is
    // highlighted. Without one the name stands alone, larger and bold. The cast is needed because
    // the two branches create different widget types, which have no common pointer type of their
    // own.
    QWidget* who = reportsBHas(b, u"VIPCODE"_s)
        ? static_cast<QWidget*>(hi(customer + b.VIPNAME() + u"["_s, b.VIPCODE(), dark, u"]"_s))
        : text(customer + b.VIPNAME(), ReportToneStyle::of(16, ReportTone::dark, 700));
    line(who, text(s.pick(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + b.WRITERNAME(), dark), u"djzftj-customer"_s);
    // Unlike the lines tested above, this one is added without a condition; an empty time or name
    // leaves just its label.
    line(text(s.pick(u"作废时间 "_s, u"作廢時間 "_s, u"Voided at "_s) + b.CANCELDATESTR(), dark),
         text(s.pick(u"作废人:"_s, u"作廢人:"_s, u"Voided by: "_s) + b.CANCELERNAME(), dark), u"djzftj-void"_s);
    if (reportsBHas(b, u"SALEREMARK"_s))
        col->addWidget(new ReportsBMultiline(
            s.pick(u"提成说明:"_s, u"提成說明:"_s, u"Commission note: "_s) + b.SALEREMARK(), dark));
    // The remark's widget is added even without a remark, then with a null text and no label. The
    // commission note above is left out altogether in that case.
    col->addWidget(new ReportsBMultiline(
        reportsBHas(b, u"REMARK"_s) ? s.pick(u"备注说明:"_s, u"備註說明:"_s, u"Remarks:"_s) + b.REMARK() : QString(),
        light));
    // The count decides whether there is a thumbnail and is spoken in its accessible name. It does
    // not set how many addresses the viewer gets.
    const qint64 images = J::integer(b.raw(u"IMAGECOUNT"_s));
    if (images > 0) {
        // The bill is a reference to a local of narrowRow, which is gone once the row is built.
        // The tap handler runs later, so it keeps its own copy of the id and a guarded pointer to
        // the card.
        const QString id = b.BILLID();
        QPointer<QWidget> self = card;
        // The viewer's address is built at the tap, from the bill id alone, and passed as a list
        // of one entry even if the count is 3.
        QWidget* thumb = ReportImage::bill(id, [self, id] {
            launchDetached([self, urls = QStringList{ServerImage::url(u"billimage"_s, id)}]() -> QCoro::Task<void> {
                co_await PhotoBrowser::show(self, urls);
            });
        });
        thumb->setObjectName(u"djzftj-photo"_s);
        thumb->setAccessibleName(s.pick(u"单据照片，"_s, u"單據照片，"_s, u"Bill photos, "_s) + Fmt::zi(images)
                                 + s.pick(u"张"_s, u"張"_s, u""_s));
        // The column itself has no gap between its parts, so the space above the thumbnail is
        // added by hand.
        col->addSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, card));
        col->addWidget(thumb, 0, Qt::AlignLeft);
    }
    return card;
}

// Builds the recharge card: a picture with three lines beside it, then the description, the
// operation line and the void line. The remark is added only when there is one, where billCard
// keeps a widget for it in either case.
QWidget* rechargeBillCard(const DJZFTJReportModel& b)
{
    const S& s = L10n::current();
    const auto dark = ReportToneStyle::of(14, ReportTone::dark);
    const auto bold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    const auto payName = ReportToneStyle::of(14, ReportTone::money, 700);
    auto* top = new CardLine(
        {.start = hi(b.VIPNAME() + u"["_s, b.VIPCODE(), bold, u"]"_s),
         .end = hi(s.pick(u"充值金额:"_s, u"儲值金額:"_s, u"Recharge amount: "_s), money(b.ADDMONEY()), dark)});
    auto* middle = new CardLine(
        {.start = text(b.ADDMONEYTYPE(), bold),
         .end = hi(s.pick(u"赠送金额:"_s, u"贈送金額:"_s, u"Gift amount: "_s), money(b.GIFTMONEY()), dark)});
    auto* bottom = new CardLine({.start = text(b.PAYTYPENAME(), payName),
                                 .end = hi(s.pick(u"获得积分:"_s, u"獲得積分:"_s, u"Points earned: "_s),
                                           Fmt::zi(b.raw(u"GETINTEGRAL"_s)), dark)});
    // The three lines go into the image block and no longer belong to the column, so only the two
    // lines placed below it ask for their own top gap of 5.
    auto* block = new ReportsAImageLines({.image = ReportImage::url(b.IMAGEURL(), u"g头像"_s, 60),
                                          .imageSize = 60,
                                          .top = top,
                                          .middle = middle,
                                          .bottom = bottom});
    auto* card = new QWidget;
    card->setObjectName(u"djzftj-recharge-cell"_s);
    auto* col = PageLayout::columnLayout({block}, PageLayout::Gap::none, PageLayout::Inset::card);
    card->setLayout(col);
    col->addWidget(new ReportsBMultiline(b.SM(), light));
    auto* op =
        new CardLine({.start = text(s.pick(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + b.DATESTR(), light),
                      .end = text(s.pick(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + b.WRITERNAME(), light),
                      .top = 5});
    auto* voided =
        new CardLine({.start = text(s.pick(u"作废时间 "_s, u"作廢時間 "_s, u"Voided at "_s) + b.CANCELDATESTR(), dark),
                      .end = text(s.pick(u"作废人:"_s, u"作廢人:"_s, u"Voided by: "_s) + b.CANCELERNAME(), dark),
                      .top = 5});
    col->addWidget(op);
    col->addWidget(voided);
    if (reportsBHas(b, u"REMARK"_s))
        col->addWidget(
            new ReportsBMultiline(s.pick(u"备注说明:"_s, u"備註說明:"_s, u"Remarks:"_s) + b.REMARK(), light));
    return card;
}

// Turns one row into a widget in three steps: the card for the kind, a tap area around it when the
// bill can be opened, and the page label below when it is the last row.
QWidget* narrowRow(const ReportRowCtx& ctx)
{
    const int kind = ctx.segment();
    const DJZFTJReportModel bill = ctx.rowAs<DJZFTJReportModel>();
    const bool tappable = opens(kind, bill);
    // Kind 0 gets the checkout card and any other value the recharge card, the same split that
    // tableTitles, tableCells and rowDescription make.
    QWidget* content = kind == 0 ? billCard(bill) : rechargeBillCard(bill);
    QWidget* row = nullptr;
    // The arrow is shown only for a checkout that can be opened. A recharge that can be opened is
    // tappable without an arrow, and its card keeps the full width.
    if (kind == 0 && tappable)
        row = PageLayout::row({PageLayout::part(content, 1), new ReportDisclosure});
    else
        row = PageLayout::row({PageLayout::part(content, 1)});
    QWidget* shown = row;
    if (tappable) {
        // The handler keeps the row, not the tap area, because the tap area does not exist yet
        // while its own handler is being built. The row becomes a child of the tap area below, so
        // both go away together.
        QPointer<QWidget> context = row;
        const QString id = bill.BILLID();
        auto* tap = new TapArea([context, kind, id] { openBill(context, kind, id); }, {.keys = true});
        // Strong focus lets the row be reached with the Tab key as well as by a click, which the
        // key handling switched on above depends on.
        tap->setFocusPolicy(Qt::StrongFocus);
        auto* l = new QVBoxLayout(tap);
        // A fresh box layout takes its margins from the style. Without the zeros a tappable row
        // would be inset against one that cannot be tapped.
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(row);
        tap->setAccessibleName(DJZFTJReportPage::rowDescription(kind, bill.values()));
        tap->setObjectName(u"djzftj-row-tap"_s);
        shown = tap;
    } else {
        // Without a tap area the row itself carries the spoken description, so both forms are
        // announced with the same text.
        row->setAccessibleName(DJZFTJReportPage::rowDescription(kind, bill.values()));
    }
    // The last row of a paged answer carries the page label.
    if (ctx.tab && ctx.tab->pageData() && ctx.index == ctx.tab->rows().size() - 1)
        return PageLayout::column({shown, ReportPageKit::pageLabel(ctx.tab)});
    return shown;
}

// Builds the table for the tab's current kind. The row tap passed in is left unnamed: rows open
// through openBill, which needs the kind as well.
QWidget* djzftjWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const int kind = tab->segment();
    QList<ReportPageKit::WideColumn> columns;
    const QStringList titles = DJZFTJReportPage::tableTitles(kind);
    // These are positions in tableTitles(kind). For checkouts they are the row number, points, the
    // amounts, the points offset and the photo count; for recharges the two amounts, points and
    // photos. A column inserted in the titles shifts those after it, and this list has to follow.
    const QList<int> numeric = kind == 0 ? QList<int>{0, 4, 5, 7, 8, 10, 11, 12, 18} : QList<int>{2, 3, 5, 12};
    // Each column keeps its own copies of the kind and index, because the cells are asked for
    // after this loop has ended. A cell builds the row's whole list and takes one entry; an index
    // past its end would give an empty text.
    for (int c = 0; c < titles.size(); ++c)
        columns << ReportPageKit::WideColumn{
            titles.at(c), [kind, c](const JsonMap& row) { return DJZFTJReportPage::tableCells(kind, row).value(c); },
            numeric.contains(c)};
    ReportPageKit::WideTable spec{.columns = columns};
    // Only the id is tested here. The kind needs no test, as kindTitles offers just the two
    // segments that opens() accepts.
    spec.tappable = [](const JsonMap& row) { return !DJZFTJReportModel(row).BILLID().trimmed().isEmpty(); };
    spec.onRow = [kind](const ReportRowCtx& ctx) {
        openBill(ReportPageKit::pageOf(ctx.tab), kind, ctx.rowAs<DJZFTJReportModel>().BILLID());
    };
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    table->setObjectName(u"djzftj-table"_s);
    QWidget* header = PageLayout::column({djzftjKindBar(tab), PageLayout::space(PageLayout::Gap::item)});
    return new ReportsBAdaptiveBody(header, QString(), nullptr, {}, table, ReportPageKit::pageLabel(tab));
}

} // namespace

// The options are needed before this object exists, which works because options() is static and
// reads no member.
DJZFTJReportPage::DJZFTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"DJZFTJReportPage"_s);
}

// The order is the kind number: position 0 is the checkout, position 1 the recharge. Swapping the
// entries would send each label to the other kind's rows.
QStringList DJZFTJReportPage::kindTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"收银结账"_s, u"收銀結帳"_s, u"Checkout"_s),
            s.pick(u"会员充值"_s, u"會員儲值"_s, u"Member recharge"_s)};
}

QStringList DJZFTJReportPage::tableTitles(int kind)
{
    const S& s = L10n::current();
    const QString customer = s.pick(u"客户"_s, u"客戶"_s, u"Customer"_s);
    const QString points = s.pick(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s);
    const QString payType = s.pick(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s);
    const QString operation = s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s);
    const QString writer = s.pick(u"操作员"_s, u"操作員"_s, u"Operator"_s);
    const QString voidedAt = s.pick(u"作废时间"_s, u"作廢時間"_s, u"Voided at"_s);
    const QString voidedBy = s.pick(u"作废人"_s, u"作廢人"_s, u"Voided by"_s);
    const QString remark = s.pick(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s);
    const QString photos = s.pick(u"图片数"_s, u"圖片數"_s, u"Photos"_s);
    // Kind 0 gets the checkout columns and any other value the recharge columns. The titles named
    // above occur in both lists, at different positions.
    if (kind == 0)
        return {s.pick(u"行号"_s, u"行號"_s, u"Row"_s),
                operation,
                s.pick(u"单据类型"_s, u"單據類型"_s, u"Bill type"_s),
                customer,
                points,
                s.pick(u"消费金额"_s, u"消費金額"_s, u"Payment amount"_s),
                payType,
                s.pick(u"合计金额"_s, u"合計金額"_s, u"Total amount"_s),
                s.pick(u"优惠金额"_s, u"優惠金額"_s, u"Discount"_s),
                s.pick(u"优惠卡券"_s, u"優惠券"_s, u"Coupon"_s),
                s.pick(u"卡券金额"_s, u"優惠券金額"_s, u"Coupon amount"_s),
                s.pick(u"抵现积分"_s, u"抵現積分"_s, u"Points offset"_s),
                s.pick(u"抵现金额"_s, u"抵現金額"_s, u"Offset amount"_s),
                writer,
                voidedAt,
                voidedBy,
                s.pick(u"提成说明"_s, u"提成說明"_s, u"Commission note"_s),
                remark,
                photos};
    return {customer,
            s.pick(u"充值类型"_s, u"儲值類型"_s, u"Recharge type"_s),
            s.pick(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s),
            s.pick(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s),
            payType,
            points,
            s.pick(u"说明"_s, u"說明"_s, u"Description"_s),
            operation,
            writer,
            voidedAt,
            voidedBy,
            remark,
            photos};
}

// Gives the cells in the order of tableTitles for the same kind. The wide table looks them up by
// index, so a value that is missing must still take its place in the list.
QStringList DJZFTJReportPage::tableCells(int kind, const JsonMap& row)
{
    const DJZFTJReportModel b(row);
    // The brackets appear only with a member code: "Ann[88]" with one, plain "Ann" without.
    const QString customer = b.VIPNAME() + (reportsBHas(b, u"VIPCODE"_s) ? u"["_s + b.VIPCODE() + u"]"_s : QString());
    const QString points = Fmt::zi(b.raw(u"GETINTEGRAL"_s));
    const QString images = Fmt::zi(b.raw(u"IMAGECOUNT"_s));
    if (kind == 0)
        return {Fmt::zi(b.raw(u"RN"_s)),
                b.DATESTR(),
                b.BILLTYPENAME(),
                customer,
                points,
                money(b.PAYMONEY()),
                b.PAYTYPENAME(),
                money(b.raw(u"TOTALMONEY"_s)),
                money(b.FAVORMONEY()),
                b.COUPONNO(),
                money(b.COUPONMONEY()),
                Fmt::zi(b.PAYINTEGRAL()),
                money(b.INTEGRALMONEY()),
                b.WRITERNAME(),
                b.CANCELDATESTR(),
                b.CANCELERNAME(),
                b.SALEREMARK(),
                b.REMARK(),
                images};
    return {customer,    b.ADDMONEYTYPE(), money(b.ADDMONEY()), money(b.GIFTMONEY()), b.PAYTYPENAME(), points, b.SM(),
            b.DATESTR(), b.WRITERNAME(),   b.CANCELDATESTR(),   b.CANCELERNAME(),     b.REMARK(),      images};
}

QString DJZFTJReportPage::rowDescription(int kind, const JsonMap& row)
{
    const S& s = L10n::current();
    const DJZFTJReportModel b(row);
    // This ending starts with its own comma, so it can be joined directly to either sentence
    // below.
    const QString voided = s.pick(u"，作废时间"_s, u"，作廢時間"_s, u", voided at "_s) + b.CANCELDATESTR()
        + s.pick(u"，作废人"_s, u"，作廢人"_s, u", voided by "_s) + b.CANCELERNAME();
    if (kind == 0)
        return s.pick(u"第"_s, u"第"_s, u"Row "_s) + Fmt::zi(b.raw(u"RN"_s)) + s.pick(u"行，"_s, u"行，"_s, u", "_s)
            + b.BILLTYPENAME() + s.pick(u"，客户"_s, u"，客戶"_s, u", customer "_s) + b.VIPNAME()
            + s.pick(u"，消费金额"_s, u"，消費金額"_s, u", payment amount "_s) + Fmt::money(b.PAYMONEY()) + voided;
    return s.pick(u"会员"_s, u"會員"_s, u"Member "_s) + b.VIPNAME() + s.pick(u"，"_s, u"，"_s, u", "_s)
        + b.ADDMONEYTYPE() + s.pick(u"，充值金额"_s, u"，儲值金額"_s, u", recharge amount "_s)
        + Fmt::money(b.ADDMONEY()) + voided;
}

// Collects what the base page needs: the request, the row model and the builders for narrow and
// wide.
ReportChartOptions DJZFTJReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"单据作废统计"_s, u"單據作廢統計"_s, u"Voided bill statistics"_s);
    o.request = &ReportsRequests::voidedBills;
    o.parseRow = ReportChartOptions::rowsAs<DJZFTJReportModel>();
    o.rowBuilder = &narrowRow;
    // Page data is what kindHeader and narrowRow test before they add the page label.
    o.paged = true;
    // The same two titles and base width of 280 that djzftjKindBar uses for its own bar.
    o.segments = ReportSegments{kindTitles(), 280, std::nullopt};
    o.headerBuilder = &kindHeader;
    o.headerInList = false;
    o.topGap = 5;
    o.summaryBuilder = &ReportPageKit::billSummary;
    // Goes with the empty callback in openBill: looking at a bill leaves this list as it was.
    o.reloadOnAppear = false;
    o.wideBuilder = &djzftjWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
