/*
 * Shows one member's card above four ways to consume and opens the sale page that belongs to the
 * one tapped. The page is built once; afterwards buildMethods alone runs again, when the window
 * changes between wide and narrow, to swap a grid of cards for a list of rows. The index 0 to 3 is
 * what ties an entry's picture, title and target page together, so methodImage, methodTitle and
 * open must keep the same order. Each appearance reloads the member into model_, which feeds the
 * card and is copied into the next page opened.
 */
#include "features/pos/pos_vip_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/pos/card_sale_pages.h"
#include "features/pos/pos_requests.h"
#include "features/pos/vip_exchange_goods_page.h"
#include "features/pos/vip_goods_sale_page.h"
#include "features/vip/vip_info_view.h"
#include "features/vip/vip_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

constexpr int kMinTileWidth = 240;
constexpr int kTileSpacing = 16;
constexpr int kRowImage = 30;
// The rows' dividers start under their titles.
constexpr int kDividerIndent = 61;

// The index must be 0 to 3, as the array is read without a check.
QString methodImage(int index)
{
    static const QString images[] = {u"jz商品消费"_s, u"jz计次卡消费"_s, u"jz时段卡消费"_s, u"jz积分兑换礼品"_s};
    return images[index];
}

// An entry: a row with a divider indented past its picture, or a card.
class MethodTile : public TapArea
{
public:
    // The base class gets a wrapper that passes the tile itself to onTap, so the handler knows
    // which widget the new page is opened from.
    MethodTile(bool card, std::function<void(QWidget*)> onTap)
        : TapArea([this, onTap = std::move(onTap)] { onTap(this); }, {.keys = true}), card_(card)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        if (card)
            setMinimumHeight(88);
    }

    // The grid sizes its tiles by their hints, so the card's floor is part of the hint.
    QSize sizeHint() const override
    {
        const QSize hint = QWidget::sizeHint();
        // A card whose content asks for a height of 60 reports 88; one that asks for 104 keeps
        // 104.
        return card_ ? QSize(hint.width(), qMax(88, hint.height())) : hint;
    }
    // The wrapping title would otherwise make the layout ask for a height per width; false leaves
    // sizeHint in charge.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (card_) {
            // The classic look has square corners whatever radius the theme gives.
            const double r = isClassicUi(t) ? 0 : t.components.cardRadius;
            p.setPen(Qt::NoPen);
            // A theme without a card colour of its own falls back to the scheme's surface.
            p.setBrush(t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surface);
            p.drawRoundedRect(QRectF(rect()), r, r);
        } else {
            // One pixel high along the bottom edge: a row 400 wide gets a line from x 61 that is
            // 339 long.
            p.fillRect(QRect(kDividerIndent, height() - 1, width() - kDividerIndent, 1), t.components.dividerColor);
        }
    }

private:
    bool card_;
};

} // namespace

PosVipPage::PosVipPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), model_(std::move(member))
{
    setObjectName(u"PosVipPage"_s);
    setupContent();
}

QString PosVipPage::methodTitle(int index)
{
    switch (index) {
    case 0:
        return L10n::text(u"商品消费"_s, u"商品消費"_s, u"Product consumption"_s);
    case 1:
        return L10n::text(u"计次卡消费"_s, u"計次卡消費"_s, u"Count-based card consumption"_s);
    case 2:
        return L10n::text(u"时段卡消费"_s, u"時段卡消費"_s, u"Time-based card consumption"_s);
    // Stands for index 3, and catches numbers out of range as well.
    default:
        return L10n::text(u"积分兑换礼品"_s, u"積分兌換禮品"_s, u"Redeem gifts with points"_s);
    }
}

void PosVipPage::setupContent()
{
    auto* home = new NavAction({.icon = Glyph::shop,
                                .tooltip = L10n::text(u"返回首页"_s, u"返回首頁"_s, u"Back to home"_s),
                                .onPressed = [] { AppNavigator::popToRoot(); }});
    home->setObjectName(u"PosVipPage.home"_s);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::section));
    card_ = new VipInfoView(model_, {.detailed = true});
    column->addWidget(card_);
    // The entries have a container of their own, so a rebuild empties this box and leaves the
    // member card alone.
    methods_ = new QWidget;
    methods_->setObjectName(u"PosVipPage.methods"_s);
    methodsBox_ = new QVBoxLayout(methods_);
    methodsBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(methods_);
    column->addStretch(1);
    // Must be set before buildMethods reads it; resizeEvent later compares against this value.
    wide_ = WindowClass::of(this).isWide();
    buildMethods();

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择消费方式"_s, u"選擇消費方式"_s, u"Choose a consumption method"_s);
    o.body = PageBody::scrolling(content, 1200);
    o.actions = {home};
    NavScaffold::mount(this, o);
}

void PosVipPage::buildMethods()
{
    // takeAt hands the layout item over, so it is deleted here. Deleting the item does not delete
    // its widget; that goes with deleteLater, once control is back in the event loop.
    while (QLayoutItem* item = methodsBox_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (wide_) {
        // Four tiles at their minimum width with three gaps between them take 4 * 240 + 3 * 16 =
        // 1008.
        auto* grid = new AdaptiveGrid({.minTileWidth = double(kMinTileWidth),
                                       .spacing = double(kTileSpacing),
                                       .runSpacing = double(kTileSpacing),
                                       .equalHeight = true});
        grid->setObjectName(u"PosVipPage.grid"_s);
        for (int i = 0; i < 4; ++i)
            grid->addTile(methodCard(i));
        methodsBox_->addWidget(grid);
    } else {
        auto* list = new QWidget;
        list->setObjectName(u"PosVipPage.list"_s);
        list->setProperty("tessaroCard", true);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < 4; ++i)
            rows->addWidget(methodRow(i));
        methodsBox_->addWidget(list);
    }
}

QWidget* PosVipPage::methodRow(int index)
{
    const AppTheme& t = AppTheme::of(this);
    auto* row = new MethodTile(false, [this, index](QWidget* from) { open(index, from); });
    row->setObjectName(u"pos-vip-method-list-"_s + QString::number(index));
    row->setAccessibleName(methodTitle(index));
    auto* box = new QHBoxLayout(row);
    const QMargins inset = PageLayout::inset(Gap::section, Gap::card, Gap::card, Gap::card);
    box->setContentsMargins(inset);
    // Puts the title's left edge exactly at the divider's start. With a left inset of 16 the gap
    // is 61 - 16 - 30 = 15, and 16 + 30 + 15 gives 61 again. A change to the picture size or inset
    // is evened out here, but must not exceed 61 in total.
    box->setSpacing(kDividerIndent - inset.left() - kRowImage);
    box->addWidget(AppImages::image(methodImage(index), {.width = double(kRowImage), .height = double(kRowImage)}));

    auto* title = new QLabel(methodTitle(index));
    UiText::apply(title, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    box->addWidget(title, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
    box->addWidget(arrow);
    return row;
}

QWidget* PosVipPage::methodCard(int index)
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new MethodTile(true, [this, index](QWidget* from) { open(index, from); });
    card->setObjectName(u"pos-vip-method-card-"_s + QString::number(index));
    card->setAccessibleName(methodTitle(index));
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(PageLayout::inset(Gap::section, Gap::section, Gap::card, Gap::section));
    box->setSpacing(PageLayout::spacingOf(Gap::card));
    box->addWidget(AppImages::image(methodImage(index), {.width = 36.0, .height = 36.0}));
    auto* title = new QLabel(methodTitle(index));
    // A tile can be much narrower than a list row, so a long title, such as the English ones, may
    // need a second line.
    title->setWordWrap(true);
    UiText::apply(title, t, t.textTheme.titleMedium, t.scheme.onSurface);
    box->addWidget(title, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
    box->addWidget(arrow);
    return card;
}

void PosVipPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    const bool wide = WindowClass::of(this).isWide();
    // Resizing within the same width class keeps the existing entries, and with them the keyboard
    // focus.
    if (wide != wide_) {
        wide_ = wide;
        buildMethods();
    }
}

void PosVipPage::open(int index, QWidget* context)
{
    // The page opened gets the member of this moment; later reloads do not reach it.
    QPointer<QWidget> from(context);
    const VipInfoModel member = model_;
    launchDetached([index, member, from]() -> QCoro::Task<void> {
        // The tapped tile may have been deleted by a rebuild before this body runs; then nothing
        // is opened.
        if (!from)
            co_return;
        if (index == 0) {
            co_await AppNavigator::push(new VipGoodsSalePage(member), from.data());
            co_return;
        }
        // Index 3 and anything else ends at the gift exchange, in line with the default of
        // methodTitle.
        AppPage* page = nullptr;
        if (index == 1)
            page = new CalcSalePage(member);
        else if (index == 2)
            page = new TimeSalePage(member);
        else
            page = new VipExchangeGoodsPage(member);
        co_await AppNavigator::pushFrom(page, from.data());
    });
}

// Coming back from a sale page also passes here, so the card catches up with what was spent there.
void PosVipPage::viewWillAppear()
{
    launchDetached([this] { return loadData(); });
}

QCoro::Task<void> PosVipPage::loadData()
{
    // The page may be destroyed while the answer is awaited, so members are touched after the
    // await only through this pointer.
    QPointer<PosVipPage> self = this;
    // Each load takes the next number. If load 2 starts while load 1 is waiting, the answer to 1
    // finds reloadSerial_ at 2 and is dropped, even when it arrives last.
    const int serial = ++reloadSerial_;
    std::optional<VipInfoModel> fresh;
    try {
        // The task is named before the await for the same reason as in TempSalePage::open.
        QCoro::Task<std::optional<VipInfoModel>> reloading = VipRequests::reloadVip(model_.raw(u"ID"_s));
        fresh = co_await std::move(reloading);
    } catch (const ApiException& e) {
        // The failure of an outdated load stays silent too. The pointer is tested first, since the
        // serial lives in the page.
        if (self && serial == self->reloadSerial_)
            Hud::message(e.message());
        co_return;
    }
    // An answer without a member leaves the old one on display.
    if (!self || serial != self->reloadSerial_ || !fresh)
        co_return;
    // Both copies must change together: open reads model_, while the screen shows what the card
    // was given.
    model_ = *fresh;
    card_->setModel(model_);
}
