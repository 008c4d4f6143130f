/*
 * Fetches the mall's items each time the page is about to appear and shows them as cards.
 * viewWillAppear() starts loadData() detached; the answer goes into items_, and fillGrid() builds
 * a whole new grid from it and swaps it for the old one. requests_ numbers the loads, so an answer
 * overtaken by a later load is dropped. The rules for prices and picture addresses are static
 * functions that need just an item or its ID, and mallCard() puts their results together.
 */
#include "features/me/online_mall_page.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/me/me_requests.h"
#include "features/me/me_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPicture = 72;
constexpr double kPictureRadius = 12; // the rounded corners of an item's picture
constexpr int kMinTile = 320;
constexpr int kSegmentWidth = 520;

QString currency()
{
    return u"￥"_s;
}

// Narrows an amount to single precision, so that values differing beyond a float's roughly seven
// digits count as equal. For example, 16777217 becomes 16777216.
float single(double v)
{
    return float(v);
}

// Builds one card without a parent; fillGrid() hands it to the grid. The remark and the struck
// price appear when the item has them, and the texts are collected along the way for the card's
// accessible name.
QWidget* mallCard(const JsonMap& item)
{
    const QString id = J::str(item.value(u"ID"_s));
    auto* card = new SectionCard({});
    card->setObjectName(u"online-mall-card-"_s + id);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, inner));
    row->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, inner));
    QWidget* picture = ReportImage::url(OnlineMallPage::pictureUrl(id), u"ol充值"_s, kPicture, kPictureRadius);
    picture->setObjectName(u"online-mall-picture"_s);
    row->addWidget(picture, 0, Qt::AlignTop);

    const AppTheme& t = AppTheme::of(inner);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::hair, texts));
    const QString name = J::str(item.value(u"NAME"_s));
    auto* nameLabel = new QLabel(name);
    nameLabel->setObjectName(u"online-mall-name"_s);
    nameLabel->setWordWrap(true);
    UiText::apply(nameLabel, t, t.textTheme.titleMedium, t.scheme.onSurface);
    column->addWidget(nameLabel);

    auto* prices = new QWidget;
    auto* priceRow = new QHBoxLayout(prices);
    priceRow->setContentsMargins(QMargins());
    priceRow->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, prices));
    // Gathers the texts in the order they are seen. Name A, REMARKPRICE 120 and PRICE 99 are read
    // as "A, ￥120, ￥99.00".
    QStringList spoken{name};
    if (OnlineMallPage::showsRemarkPrice(item)) {
        // The struck price is printed as the item gives it, without the two-decimal rounding that
        // priceText() applies to the current price.
        const QString struck = currency() + J::str(item.value(u"REMARKPRICE"_s));
        auto* was = new QLabel(struck);
        was->setObjectName(u"online-mall-remark-price"_s);
        UiText::apply(was, t, t.textTheme.bodyMedium, t.scheme.error);
        // The strike-out goes onto a copy of the label's font after the theme style has been
        // applied, so the style's face and size are kept and the line is not overwritten.
        QFont f = was->font();
        f.setStrikeOut(true);
        was->setFont(f);
        priceRow->addWidget(was);
        spoken << struck;
    }
    const QString price = OnlineMallPage::priceText(item);
    auto* now = new QLabel(price);
    now->setObjectName(u"online-mall-price"_s);
    UiText::apply(now, t, UiText::withWeight(t.textTheme.bodyLarge, 600), t.scheme.error);
    priceRow->addWidget(now);
    priceRow->addStretch(1);
    spoken << price;
    column->addWidget(prices);
    const QString remark = J::str(item.value(u"REMARK"_s));
    if (!remark.isEmpty()) {
        auto* remarkLabel = new QLabel(remark);
        remarkLabel->setObjectName(u"online-mall-remark"_s);
        remarkLabel->setWordWrap(true);
        UiText::apply(remarkLabel, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        column->addWidget(remarkLabel);
        spoken << remark;
    }
    column->addStretch(1);
    row->addWidget(texts, 1);
    card->addChild(inner);
    // An empty name would otherwise leave a bare comma at the start of the spoken text. QString()
    // compares equal to any empty string.
    spoken.removeAll(QString());
    card->setAccessibleName(spoken.join(u", "_s));
    return card;
}

} // namespace

// Builds the page with an empty grid; loading waits for viewWillAppear().
OnlineMallPage::OnlineMallPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"OnlineMallPage"_s);
    setupContent();
}

JsonMap OnlineMallPage::listParams()
{
    return MeRequests::onlineMallParams();
}

// The value passes through a float before it is formatted, so the text matches the comparison in
// showsRemarkPrice(). A PRICE of 19.9 becomes about 19.8999996 and is printed as ￥19.90.
QString OnlineMallPage::priceText(const JsonMap& item)
{
    return currency() + Fmt::fixed(Json(double(single(J::dbl(item.value(u"PRICE"_s))))), 2);
}

// A missing or null REMARKPRICE shows nothing. Otherwise any difference counts, in either
// direction: beside a PRICE of 99, both 120 and 80 are shown, while 99.0 is not.
bool OnlineMallPage::showsRemarkPrice(const JsonMap& item)
{
    if (!item.contains(u"REMARKPRICE"_s) || item.value(u"REMARKPRICE"_s).isNull())
        return false;
    return single(J::dbl(item.value(u"REMARKPRICE"_s))) != single(J::dbl(item.value(u"PRICE"_s)));
}

QString OnlineMallPage::pictureUrl(const QString& id)
{
    const QString base = DeploySettings::value(MeSettings::kMallImageBase).trimmed();
    // QUrl reports the scheme in lower case, so a base written in capitals passes the test below
    // as well.
    const QUrl url(base);
    // Only a web base is used, and the ID stays one path segment whatever it holds.
    if (id.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
        return {};
    QString folder = base;
    // Trailing slashes are dropped so that exactly one stands before the ID. A base ending in
    // "/img//" with the ID "a/b" gives "/img/a%2Fb.png". The encoded form is plain ASCII, so
    // reading it as Latin-1 loses nothing.
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u".png"_s;
}

void OnlineMallPage::setupContent()
{
    auto* segments = new SegmentedControl({.labels = {L10n::text(u"硬件设备"_s, u"硬體設備"_s, u"Hardware"_s)}});
    segments->setObjectName(u"online-mall-segments"_s);
    segments->setMaximumWidth(kSegmentWidth);
    auto* header = new QWidget;
    auto* centred = new QHBoxLayout(header);
    centred->setContentsMargins(QMargins());
    centred->addStretch(1);
    // The stretch of 100 against 1 on each side gives the control nearly the whole width until it
    // reaches its maximum of 520. Beyond that the rest is shared equally: 220 on each side in a
    // header 960 wide.
    centred->addWidget(segments, 100);
    centred->addStretch(1);

    // An empty grid holds the place in the column until the first answer. fillGrid() finds the
    // column through this grid's parent, so the grid must sit directly in a widget with a
    // QVBoxLayout.
    grid_ = new AdaptiveGrid({.minTileWidth = kMinTile, .spacing = 16, .runSpacing = 16});
    grid_->setObjectName(u"online-mall-grid"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::card, content));
    column->addWidget(header);
    column->addWidget(grid_);
    column->addStretch(1);
    auto* body = PageBody::scrolling(content, 960);
    body->setObjectName(u"online-mall-page-scroll"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"在线商城"_s, u"線上商城"_s, u"Online mall"_s);
    o.body = body;
    NavScaffold::mount(this, o);
}

void OnlineMallPage::fillGrid()
{
    // The new grid is filled completely before it replaces the old one, with the same name and
    // spacing as in setupContent().
    auto* grid = new AdaptiveGrid({.minTileWidth = kMinTile, .spacing = 16, .runSpacing = 16});
    grid->setObjectName(u"online-mall-grid"_s);
    for (const JsonMap& item : items_)
        grid->addTile(mallCard(item));
    if (QWidget* parent = grid_->parentWidget()) {
        auto* column = static_cast<QVBoxLayout*>(parent->layout());
        // replaceWidget() puts the new grid in the old one's position and returns the old layout
        // item, which the caller must delete. The old grid itself remains a child of the parent,
        // so it is hidden and deleted separately below.
        delete column->replaceWidget(grid_, grid);
    }
    grid_->hide();
    grid_->deleteLater();
    grid_ = grid;
}

void OnlineMallPage::viewWillAppear()
{
    // This function cannot await, so the load runs detached and holds the page weakly.
    launchDetached([self = QPointer<OnlineMallPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadData();
    });
}

QCoro::Task<void> OnlineMallPage::loadData()
{
    // If the page appears twice in quick succession, the loads get 1 and 2. When the answer to the
    // first arrives late, requests_ is 2 and its own number 1, so it is dropped.
    const int mine = ++requests_;
    QPointer<OnlineMallPage> self = this;
    try {
        const QList<JsonMap> items = co_await MeRequests::onlineMallItems();
        // A newer load has started, or the page is gone: this answer is stale.
        if (!self || self->requests_ != mine)
            co_return;
        self->items_ = items;
        self->fillGrid();
    } catch (const ApiException& e) {
        // A failed load leaves items_ and the grid as they were.
        Hud::error(e.message());
    }
}
