#include "features/marketing/discount_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image_view.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/tap_area.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_text.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QLabel* text(const QString& value, const QString& name, const TextStyle& style, const QColor& color)
{
    auto* label = new QLabel(value);
    label->setObjectName(name);
    UiText::apply(label, AppTheme::of(nullptr), style, color);
    return label;
}

// The trailing amount of a price text, or the whole text.
QString amountOf(const QString& priced)
{
    static const QRegularExpression suffix(u"[\\d,.]+$"_s);
    const QRegularExpressionMatch m = suffix.match(priced);
    return m.hasMatch() ? m.captured(0) : priced;
}

} // namespace

DiscountGoodsPage::DiscountGoodsPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"DiscountGoodsPage"_s);
    QPointer<DiscountGoodsPage> self = this;
    list_ = new PagedListController<DiscountGoodsModel>(
        [self](int page) { return MarketingRequests::discountGoodsList(page, self ? self->tab_ : 0); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

DiscountGoodsPage::~DiscountGoodsPage()
{
    list_->dispose();
    // The layout forgets the controller on its way out: it goes while the controller still stands.
    delete layout_;
}

QString DiscountGoodsPage::spansHtml(const QList<TextSpan>& spans)
{
    QString html;
    for (const TextSpan& span : spans) {
        const QString escaped = span.text.toHtmlEscaped();
        html += span.color ? u"<span style=\"color:%1\">%2</span>"_s.arg(UiColors::css(*span.color), escaped) : escaped;
    }
    return html;
}

QString DiscountGoodsPage::placeholderOf(const DiscountGoodsModel& entry)
{
    return J::integer(entry.raw(u"GOODSMODE"_s)) == 0 ? u"g商品"_s : u"g服务"_s;
}

void DiscountGoodsPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<DiscountGoodsModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditDiscountGoodsPage(item.value<DiscountGoodsModel>());
    };
    o.onDetailSubpageReturn = [this] { reload(); };
    o.emptyDetail = [] {
        const AppTheme& t = AppTheme::of(nullptr);
        QLabel* empty = text(L10n::text(u"请选择优惠商品"_s, u"請選擇優惠商品"_s, u"Select a discounted product"_s),
                             u"discountGoods.noDetail"_s, t.textTheme.bodyLarge, t.scheme.onSurfaceVariant);
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        return static_cast<QWidget*>(empty);
    };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
        view->setObjectName(u"discountGoods.list"_s);
        bindPagedListRefresh(this, list_);
        const QScreen* screen = this->screen();
        const double screenWidth = std::clamp((screen ? screen->size().width() : 512) - 32.0, 0.0, 480.0);
        // Beside a detail the list side is at most 400 wide.
        const double width = std::min(screenWidth, 368.0);
        auto* segments = new ReportSegmentBar({.titles = {L10n::text(u"进行中"_s, u"進行中"_s, u"Active"_s),
                                                          L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
                                               .index = tab_,
                                               .onChanged = [this](int i) { changeSegment(i); },
                                               .width = width});
        segments->setObjectName(u"discountGoods.segments"_s);
        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, header));
        headerColumn->addWidget(segments, 0, Qt::AlignHCenter);
        QPointer<DiscountGoodsPage> self = this;
        auto* publish = BottomButtonBar::single(
            L10n::text(u"发布优惠商品"_s, u"發布優惠商品"_s, u"Publish a discounted product"_s),
            [self]() -> QCoro::Task<void> {
                // Not waited for: the list reloads when it shows again.
                if (self)
                    AppNavigator::pushAdaptive(new AddDiscountGoodsPage, PresentKind::dialog, true, self.data());
                co_return;
            },
            QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
        publish->setObjectName(u"discountGoods.publish"_s);
        NavScaffoldOptions s;
        s.title = L10n::text(u"优惠商品"_s, u"優惠商品"_s, u"Discounted products"_s);
        s.header = header;
        s.body = view;
        s.bottomBar = publish;
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    bindListDetailItems(layout_, list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
}

QWidget* DiscountGoodsPage::cell(int index)
{
    const DiscountGoodsModel e = list_->items.at(index);
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<DiscountGoodsModel>().BILLID() == e.BILLID();
    QPointer<DiscountGoodsPage> self = this;
    auto* row = new TapArea(
        [self, e] {
            if (self)
                self->layout_->select(QVariant::fromValue(e));
        },
        {.keys = true});
    row->setObjectName(u"discount-goods-row-"_s + e.BILLID());
    row->setProperty("selected", selected);
    row->setFocusPolicy(Qt::TabFocus);
    row->setCursor(Qt::PointingHandCursor);
    const AppTheme& t = AppTheme::of(nullptr);
    const QColor red = semanticColorsOf(t).negative;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, row));

    const QString goodsId = e.GOODSID();
    const int count = int(J::integer(e.raw(u"IMAGECOUNT"_s)));
    auto* picture = new TapArea([self, goodsId, count] {
        if (self)
            PhotoBrowser::show(self, MarketingA::goodsImageUrls(goodsId, count));
    });
    picture->setObjectName(u"discountGoods.picture"_s);
    picture->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + e.GOODSNAME());
    auto* pictureBox = new QVBoxLayout(picture);
    pictureBox->setContentsMargins(0, 0, 0, 0);
    auto* image = new ServerImageView({.folder = MarketingA::kGoodsImageFolder,
                                       .name = goodsId,
                                       .placeholder = placeholderOf(e),
                                       .width = 56,
                                       .height = 56,
                                       .cornerRadius = 12});
    image->setObjectName(u"discountGoods.image"_s);
    pictureBox->addWidget(image);
    h->addWidget(picture, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->addWidget(text(e.GOODSNAME(), u"discountGoods.name"_s, t.textTheme.titleMedium, t.scheme.onSurface));
    auto* price = text(L10n::text(u"原价￥"_s, u"原價￥"_s, u"Original price ¥"_s)
                           + amountOf(MarketingA::originalPriceText(e.PRICE())),
                       u"discountGoods.price"_s, t.textTheme.bodyMedium, red);
    QFont struck = price->font();
    struck.setStrikeOut(true);
    price->setFont(struck);
    column->addWidget(price);
    const QString dis = u"¥"_s + Fmt::fixed(e.raw(u"DISPRICE"_s), 2);
    auto* disPrice = text(QString(), u"discountGoods.disPrice"_s, t.textTheme.bodyMedium, t.scheme.onSurface);
    disPrice->setTextFormat(Qt::RichText);
    disPrice->setText(DiscountGoodsPage::spansHtml(
        highlightFirst(L10n::text(u"优惠价:¥"_s, u"優惠價:¥"_s, u"Discounted price: ¥"_s) + amountOf(dis), dis, red)));
    column->addWidget(disPrice);
    column->addWidget(text(e.DATENAME(), u"discountGoods.period"_s, t.textTheme.bodySmall, t.scheme.onSurfaceVariant));
    h->addLayout(column, 1);
    h->addWidget(text(u"›"_s, u"discountGoods.chevron"_s, t.textTheme.titleMedium, t.scheme.onSurfaceVariant));
    const S& s = L10n::current();
    row->setAccessibleName(
        L10n::text(u"优惠商品"_s, u"優惠商品"_s, u"Discounted product "_s) + e.GOODSNAME()
        + L10n::text(u"，原价"_s, u"，原價"_s, u", original price "_s) + A11yFormat::money(e.raw(u"PRICE"_s), s)
        + L10n::text(u"，优惠价"_s, u"，優惠價"_s, u", discounted price "_s)
        + A11yFormat::money(e.raw(u"DISPRICE"_s), s) + L10n::text(u"，"_s, u"，"_s, u", "_s) + e.DATENAME());
    return row;
}

void DiscountGoodsPage::viewWillAppear()
{
    reload();
}

void DiscountGoodsPage::reload()
{
    list_->reload();
}

void DiscountGoodsPage::changeSegment(int index)
{
    if (index == tab_)
        return;
    tab_ = index;
    reload();
}
