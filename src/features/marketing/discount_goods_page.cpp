/*
 * Lists discounted goods in two tabs, with the editor of the chosen entry beside the list. The
 * constructor hands ManagedListPage a set of callbacks: one fetches a page for the current tab,
 * one builds a row, one keys it by BILLID, and side puts the tab bar and the publish button around
 * the finished list. tab_ is the state they share, so changeSegment must write it before it
 * reloads. The price texts of a row pass through amountOf, highlightFirst and spansHtml, which
 * settle where the currency sign stands and which part is red.
 */
#include "features/marketing/discount_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image_view.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/marketing/widgets/marketing_tabs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The trailing amount of a price text, or the whole text.
QString amountOf(const QString& priced)
{
    // Matches a run of digits, commas and points that reaches the end of the text: "¥1,234.50"
    // gives "1,234.50". A text that ends in something else, such as "12元", has no match and comes
    // back whole.
    static const QRegularExpression suffix(u"[\\d,.]+$"_s);
    const QRegularExpressionMatch m = suffix.match(priced);
    return m.hasMatch() ? m.captured(0) : priced;
}

} // namespace

DiscountGoodsPage::DiscountGoodsPage(QWidget* parent) : ManagedListPage(parent)
{
    // The fetch callback reads tab_ when it is called instead of holding a copy, so a reload after
    // a tab change asks for the new tab. If the page is gone by then, it asks for tab 0.
    QPointer<DiscountGoodsPage> self = this;
    setup({.route = u"DiscountGoodsPage"_s,
           .title = L10n::text(u"优惠商品"_s, u"優惠商品"_s, u"Discounted products"_s),
           .keyPrefix = u"discountGoods"_s,
           .fetch = [self](int page) { return MarketingRequests::discountGoodsList(page, self ? self->tab_ : 0); },
           .row = [this](const DiscountGoodsModel& entry, int, bool chosen,
                         std::function<void()> tap) { return row(entry, chosen, std::move(tap)); },
           .identity = [](const DiscountGoodsModel& entry) { return QVariant(entry.BILLID()); },
           .edit = [](const DiscountGoodsModel& entry) -> AppPage* { return new EditDiscountGoodsPage(entry); },
           .add = []() -> AppPage* { return new AddDiscountGoodsPage; },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::inPlace,
           .addInPane = false,
           .listName = u"discountGoods.list"_s,
           .emptyDetail =
               [] {
                   QLabel* empty = UiText::label(
                       L10n::text(u"请选择优惠商品"_s, u"請選擇優惠商品"_s, u"Select a discounted product"_s),
                       UiText::Role{&TextTheme::bodyLarge, UiText::Ink::muted}, u"discountGoods.noDetail"_s,
                       {.wrap = true});
                   empty->setAlignment(Qt::AlignCenter);
                   return static_cast<QWidget*>(empty);
               },
           .editorReload = EditorReload::onSubpageReturn});
}

QString DiscountGoodsPage::spansHtml(const QList<TextSpan>& spans)
{
    QString html;
    for (const TextSpan& span : spans) {
        // The text is escaped before the colour is put around it, so a goods name or label holding
        // an angle bracket or an ampersand shows as typed and is not read as markup.
        const QString escaped = span.text.toHtmlEscaped();
        // Both values go into a single arg call, which fills the two places in one pass. With
        // chained calls, a "%2" inside the first value would be taken for a place to fill.
        html += span.color ? u"<span style=\"color:%1\">%2</span>"_s.arg(UiColors::css(*span.color), escaped) : escaped;
    }
    return html;
}

QString DiscountGoodsPage::placeholderOf(const DiscountGoodsModel& entry)
{
    // Mode 0 picks the product picture; every other number picks the service one.
    return J::integer(entry.raw(u"GOODSMODE"_s)) == 0 ? u"g商品"_s : u"g服务"_s;
}

// Receives the list and the add action from ManagedListPage and returns the whole left side:
// title, tabs, list and publish button.
QWidget* DiscountGoodsPage::side(ManagedListSide side)
{
    // Beside a detail the list side is at most 400 wide.
    auto* tabs = MarketingTabs::bar(
        this, {L10n::text(u"进行中"_s, u"進行中"_s, u"Active"_s), L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
        tab_, [this](int i) { changeSegment(i); }, 368, u"discountGoods.segments"_s);
    // The add action is copied into the lambda because the button is pressed long after side has
    // returned. The co_return makes the lambda the coroutine the button expects, though add itself
    // is a plain call.
    auto* publish = BottomButtonBar::single(
        L10n::text(u"发布优惠商品"_s, u"發布優惠商品"_s, u"Publish a discounted product"_s),
        [add = side.onAdd]() -> QCoro::Task<void> {
            add();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    publish->setObjectName(u"discountGoods.publish"_s);
    NavScaffoldOptions s;
    s.title = side.title;
    s.header = MarketingTabs::header(tabs);
    s.body = side.list;
    s.bottomBar = publish;
    return new NavScaffold(s);
}

// Builds two nested tap areas: the picture opens the photo browser, while the row around it runs
// the tap that chooses the entry.
QWidget* DiscountGoodsPage::row(const DiscountGoodsModel& e, bool chosen, std::function<void()> tap)
{
    QPointer<DiscountGoodsPage> self = this;
    auto* row = new TapArea(std::move(tap), {.keys = true});
    row->setObjectName(u"discount-goods-row-"_s + e.BILLID());
    row->setProperty("selected", chosen);
    row->setFocusPolicy(Qt::TabFocus);
    row->setCursor(Qt::PointingHandCursor);
    const AppTheme& t = AppTheme::of(nullptr);
    const QColor red = semanticColorsOf(t).negative;
    // The identifier and the picture count are copied out, since the lambda below runs later and
    // must not refer to e, which belongs to the caller.
    const QString goodsId = e.GOODSID();
    const int count = int(J::integer(e.raw(u"IMAGECOUNT"_s)));
    auto* picture = new TapArea([self, goodsId, count] {
        if (self)
            PhotoBrowser::show(self, MarketingA::goodsImageUrls(goodsId, count));
    });
    picture->setObjectName(u"discountGoods.picture"_s);
    picture->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + e.GOODSNAME());
    auto* image = new ServerImageView({.folder = MarketingA::kGoodsImageFolder,
                                       .name = goodsId,
                                       .placeholder = placeholderOf(e),
                                       .width = 56,
                                       .height = 56,
                                       .cornerRadius = 12});
    image->setObjectName(u"discountGoods.image"_s);
    PageLayout::column({image}, Gap::none, PageLayout::Inset::none, picture);

    auto* name = UiText::label(e.GOODSNAME(), t.textTheme.titleMedium, t.scheme.onSurface, u"discountGoods.name"_s);
    // amountOf drops what stands before the number in the original price text, so a currency sign
    // there does not follow the one in this label.
    auto* price = UiText::label(L10n::text(u"原价￥"_s, u"原價￥"_s, u"Original price ¥"_s)
                                    + amountOf(MarketingA::originalPriceText(e.PRICE())),
                                t.textTheme.bodyMedium, red, u"discountGoods.price"_s);
    // The font is copied, changed and set again, which adds the strike-through and keeps the size
    // and weight of the text style.
    QFont struck = price->font();
    struck.setStrikeOut(true);
    price->setFont(struck);
    // For a price of 12.5, dis is "¥12.50" and amountOf(dis) is "12.50". The label becomes
    // "Discounted price: ¥12.50", and the part equal to dis is the one to turn red. The label must
    // end in the same sign character as dis, or the two no longer match.
    const QString dis = u"¥"_s + Fmt::fixed(e.raw(u"DISPRICE"_s), 2);
    auto* disPrice = UiText::label(QString(), t.textTheme.bodyMedium, t.scheme.onSurface, u"discountGoods.disPrice"_s);
    // Rich text is set outright, because spansHtml returns escaped HTML even when no span has a
    // colour, and QLabel's own guess could then show the escapes literally.
    disPrice->setTextFormat(Qt::RichText);
    disPrice->setText(DiscountGoodsPage::spansHtml(
        highlightFirst(L10n::text(u"优惠价:¥"_s, u"優惠價:¥"_s, u"Discounted price: ¥"_s) + amountOf(dis), dis, red)));
    auto* period =
        UiText::label(e.DATENAME(), t.textTheme.bodySmall, t.scheme.onSurfaceVariant, u"discountGoods.period"_s);
    auto* chevron =
        UiText::label(u"›"_s, t.textTheme.titleMedium, t.scheme.onSurfaceVariant, u"discountGoods.chevron"_s);
    // The picture, the names and prices, and the chevron in the row's inset.
    PageLayout::row({PageLayout::part(picture, 0, Qt::AlignTop),
                     PageLayout::part(PageLayout::columnLayout({name, price, disPrice, period}, Gap::snug), 1),
                     chevron},
                    Gap::snug, PageLayout::Inset::row, row);
    const S& s = L10n::current();
    // The spoken prices come from the raw values and not from the labels, whose texts carry signs
    // and markup.
    row->setAccessibleName(
        L10n::text(u"优惠商品"_s, u"優惠商品"_s, u"Discounted product "_s) + e.GOODSNAME()
        + L10n::text(u"，原价"_s, u"，原價"_s, u", original price "_s) + A11yFormat::money(e.raw(u"PRICE"_s), s)
        + L10n::text(u"，优惠价"_s, u"，優惠價"_s, u", discounted price "_s)
        + A11yFormat::money(e.raw(u"DISPRICE"_s), s) + L10n::text(u"，"_s, u"，"_s, u", "_s) + e.DATENAME());
    return row;
}

void DiscountGoodsPage::changeSegment(int index)
{
    // A tap on the tab already shown starts no new request.
    if (index == tab_)
        return;
    tab_ = index;
    reload();
}
