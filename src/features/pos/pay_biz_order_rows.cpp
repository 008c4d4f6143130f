// The payment recovery page's orders: a card per order below the wide width, else a table of
// fixed columns that scrolls sideways inside its card.
#include "features/pos/pay_biz_order_list_page.h"
#include "features/pos/pay_biz_order_parts.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;
namespace PayBizOrderParts {
namespace {

// Shared by OrderCard and TableCard. It opens its own QPainter on the widget, so it must run
// inside that widget's paintEvent and with no other painter active there. Fill and radius are read
// from the theme at each paint, so a repaint is enough to pick up new values.
void paintCard(QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A theme may leave cardColor unset, which shows as an invalid QColor; the scheme's surface
    // colour stands in then.
    const QColor fill = t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surfaceContainerLow;
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(w->rect()), t.components.cardRadius, t.components.cardRadius);
}

// One order as a card or a table row: a tap on it opens the detail.
class OrderItem : public Themed<TapArea>
{
public:
    explicit OrderItem(std::function<void()> onOpen) : Themed<TapArea>(std::move(onOpen))
    {
        setCursor(Qt::PointingHandCursor);
    }
};

// One order in the narrow layouts: title, detail and chevron open the detail; the two actions below.
class OrderCard : public OrderItem
{
public:
    // The order is read here and not kept: texts, the presence of the query button and the enabled
    // state of sync are settled once, so a changed order needs a new card. The index goes into the
    // object name alone; the callbacks already carry their own.
    OrderCard(const JsonMap& order, int index, std::function<void()> onOpen, std::function<void()> onQuery,
              std::function<void()> onSync)
        : OrderItem(std::move(onOpen))
    {
        setObjectName(u"payBizOrder.card."_s + QString::number(index));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(PageLayout::marginsOf(Inset::card));
        column->setSpacing(PageLayout::spacingOf(Gap::item));
        auto* head = new QHBoxLayout;
        head->setSpacing(PageLayout::spacingOf(Gap::item));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(PageLayout::spacingOf(Gap::snug));
        title_ = new ElidedLabel(PayBizOrder::titleText(order), 2);
        title_->setObjectName(u"payBizOrder.cardTitle"_s);
        detail_ = new QLabel(PayBizOrder::detailText(order));
        detail_->setObjectName(u"payBizOrder.cardDetail"_s);
        detail_->setWordWrap(true);
        texts->addWidget(title_);
        texts->addWidget(detail_);
        // The stretch gives the texts the spare width, while the chevron keeps its own size at the
        // right.
        head->addLayout(texts, 1);
        chevron_ = new QLabel;
        head->addWidget(chevron_, 0, Qt::AlignVCenter);
        column->addLayout(head);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(PageLayout::spacingOf(Gap::item));
        actions->addStretch(1);
        // An order that needs no query gets no query button at all, whereas sync stays visible and
        // is merely disabled when the order can't be synced.
        if (PayBizOrder::needsQuery(order)) {
            QPushButton* query = filledButton(queryText(), u"payBizOrder.query"_s);
            connect(query, &QPushButton::clicked, this, std::move(onQuery));
            actions->addWidget(query);
        }
        QPushButton* sync = outlinedButton(syncText(), u"payBizOrder.sync"_s);
        sync->setEnabled(PayBizOrder::canSync(order));
        connect(sync, &QPushButton::clicked, this, std::move(onSync));
        actions->addWidget(sync);
        column->addLayout(actions);
        // Themed calls applyTheme() on a theme change, so the first styling has to be asked for
        // here, after the labels it touches exist.
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override { paintCard(this); }

private:
    void applyTheme() override
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(title_, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
        UiText::apply(detail_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        // The glyph's colour is baked into the pixmap, so a new theme needs a new pixmap.
        chevron_->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
    }
    ElidedLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* chevron_ = nullptr;
};

// The wide table's columns; the merchant order takes the width beyond the sum.
struct Column
{
    QString title;
    // In pixels, with the cell padding included.
    int width;
    // Aligns title and values to the right.
    bool numeric = false;
};

// The order is a contract with OrderRow: its cells_ list follows the same sequence, and the
// actions column must stay last because the row places its buttons by the last column's width. The
// widths add up to 1180.
QList<Column> tableColumns()
{
    return {
        {L10n::text(u"商户单号"_s, u"商戶單號"_s, u"Merchant order"_s), 180},
        {L10n::text(u"业务："_s, u"業務："_s, u"Business: "_s), 120},
        {L10n::text(u"渠道："_s, u"管道："_s, u"Channel: "_s), 110},
        {L10n::text(u"金额："_s, u"金額："_s, u"Amount: "_s), 100, true},
        {L10n::text(u"支付状态："_s, u"付款狀態："_s, u"Payment status: "_s), 150},
        {L10n::text(u"同步状态："_s, u"同步狀態："_s, u"Sync status: "_s), 130},
        {L10n::text(u"时间："_s, u"時間："_s, u"Time: "_s), 170},
        {queryText() + u" / "_s + syncText(), 220},
    };
}

int columnsWidth(const QList<Column>& columns)
{
    int sum = 0;
    for (const Column& c : columns)
        sum += c.width;
    return sum;
}

// Left free on both sides of a cell, so the 100 wide amount column has 68 for its text.
constexpr int kCellPadding = 16;

// Cells painted at the columns' positions; `extra` widens the first column.
void paintCells(QPainter& p, const QList<Column>& columns, const QStringList& cells, int extra, int height)
{
    int x = 0;
    // Stops at the shorter list. The header passes a title for each of the eight columns, but a
    // row passes seven cells, which leaves the actions column unpainted for the row's buttons.
    for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
        // With an extra of 72 the first column is 252 wide instead of 180, and the second starts
        // at x = 252.
        const int w = columns[i].width + (i == 0 ? extra : 0);
        const QRect r(x + kCellPadding, 0, w - 2 * kCellPadding, height);
        const Qt::Alignment a = Qt::AlignVCenter | (columns[i].numeric ? Qt::AlignRight : Qt::AlignLeft);
        // Measured with the painter's current font, so callers must set font and pen before
        // calling paintCells.
        p.drawText(r, a, p.fontMetrics().elidedText(cells[i], Qt::ElideRight, r.width()));
        x += w;
    }
}

// The header draws its titles through the same paintCells as the rows, with the same columns and
// extra, which keeps titles above their values. Its size is fixed at construction, so another
// available width calls for a new header.
class TableHeader : public QWidget
{
public:
    TableHeader(QList<Column> columns, int extra) : columns_(std::move(columns)), extra_(extra)
    {
        setObjectName(u"payBizOrder.tableHeader"_s);
        // Reads the member columns_, because the parameter of the constructor has been moved from
        // by now.
        setFixedSize(columnsWidth(columns_) + extra_, int(AppTheme::of(this).components.headingRowHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.scheme.surfaceContainerLow);
        p.setPen(t.scheme.outlineVariant);
        // The last pixel row inside the widget; a line at height() would be clipped away.
        p.drawLine(0, height() - 1, width(), height() - 1);
        p.setPen(t.scheme.onSurfaceVariant);
        p.setFont(UiText::font(t, t.textTheme.labelLarge));
        QStringList titles;
        for (const Column& c : columns_)
            titles << c.title;
        paintCells(p, columns_, titles, extra_, height());
    }

private:
    QList<Column> columns_;
    int extra_;
};

// One order of the wide table; a tap outside its two buttons opens the detail.
class OrderRow : public HoverRepaint<OrderItem>
{
public:
    // Cell texts and buttons are taken from the order once, as in OrderCard. The texts are painted
    // instead of being labels; the two actions are real child widgets laid over the last column.
    OrderRow(const JsonMap& order, int index, QList<Column> columns, int extra, std::function<void()> onOpen,
             std::function<void()> onQuery, std::function<void()> onSync)
        : HoverRepaint(std::move(onOpen)), columns_(std::move(columns)), extra_(extra)
    {
        setObjectName(u"payBizOrder.row."_s + QString::number(index));
        const QString sn = PayBizOrder::clientSnOf(order);
        // One text per column of tableColumns(), in its order, without one for the actions. An
        // order without a client number shows its title text in the first column.
        cells_ = {sn.isEmpty() ? PayBizOrder::titleText(order) : sn,
                  PayBizOrder::bizName(order.value(u"biz_interface"_s)),
                  PayBizOrder::channelText(order.value(u"channel"_s)),
                  PayBizOrder::amountText(order.value(u"amount"_s)),
                  PayBizOrder::payStatusText(order.value(u"pay_status"_s)),
                  PayBizOrder::syncStatusText(order.value(u"sync_status"_s)),
                  PayBizOrder::displayTime(order)};
        setFixedSize(columnsWidth(columns_) + extra_, int(AppTheme::of(this).components.dataRowHeight));
        auto* row = new QHBoxLayout(this);
        // Everything before the last column becomes the left margin, so the buttons land in the
        // actions column. With an extra of 72 that column starts at 1180 + 72 - 220 = 1032; the
        // cell padding is then added and the item gap taken off again. Changing the column widths
        // moves the buttons along.
        row->setContentsMargins(columnsWidth(columns_) + extra_ - columns_.last().width + kCellPadding
                                    - PageLayout::spacingOf(Gap::item),
                                0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::tight));
        // Without a query button query_ stays null, and sync moves up to the start of the actions
        // column.
        if (PayBizOrder::needsQuery(order)) {
            query_ = iconButton(queryText(), u"payBizOrder.query"_s);
            connect(query_, &QToolButton::clicked, this, std::move(onQuery));
            row->addWidget(query_);
        }
        sync_ = iconButton(syncText(), u"payBizOrder.sync"_s);
        sync_->setEnabled(PayBizOrder::canSync(order));
        connect(sync_, &QToolButton::clicked, this, std::move(onSync));
        row->addWidget(sync_);
        // Takes the leftover width, so the buttons stay together at the left of their column.
        row->addStretch(1);
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        // Filled before line and texts so that it lies beneath them. The repaint on entering and
        // leaving comes from HoverRepaint; without it the tint would appear or vanish late.
        if (underMouse())
            p.fillRect(rect(), withAlpha(t.scheme.onSurface, 0.04));
        p.setPen(t.scheme.outlineVariant);
        p.drawLine(0, height() - 1, width(), height() - 1);
        p.setPen(t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.bodyMedium));
        paintCells(p, columns_, cells_, extra_, height());
    }

private:
    // Makes the button without its icon, which depends on the theme and is set by applyTheme(). As
    // no text is shown, the action's wording goes into the tooltip and the accessible name.
    static QToolButton* iconButton(const QString& tip, const QString& name)
    {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setProperty("tessaroBare", true);
        b->setFixedSize(36, 36);
        b->setIconSize(QSize(20, 20));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    }
    void applyTheme() override
    {
        const AppTheme& t = AppTheme::of(this);
        // Null for an order that needs no query.
        if (query_)
            query_->setIcon(UiGlyphs::icon(Glyph::search, t.scheme.primary, 20));
        QIcon sync = UiGlyphs::icon(Glyph::refresh, t.scheme.primary, 20);
        // An explicit pixmap for the disabled state, so that Qt uses this faded colour instead of
        // deriving a greyed icon from the normal one.
        sync.addPixmap(UiGlyphs::pixmap(Glyph::refresh, withAlpha(t.scheme.onSurface, 0.38), 20), QIcon::Disabled);
        sync_->setIcon(sync);
    }
    QList<Column> columns_;
    // Kept as finished texts, so painting does not go back to the order.
    QStringList cells_;
    int extra_;
    QToolButton* query_ = nullptr;
    QToolButton* sync_ = nullptr;
};

// A card's surface behind the table.
class TableCard : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { paintCard(this); }
};

} // namespace
} // namespace PayBizOrderParts

// Builds a new widget from the current list_->items and returns it without a parent, so the caller
// has to take it over. The cards' callbacks hold an index and not the order: once items are added,
// removed or reordered, cards built earlier may point at another order. They also hold the bare
// page pointer and must not outlive the page.
QWidget* PayBizOrderListPage::buildCards()
{
    auto* cards = new QWidget;
    cards->setObjectName(u"payBizOrder.cards"_s);
    auto* column = new QVBoxLayout(cards);
    const Gap side = layout_ == Layout::narrow ? Gap::section : Gap::loose;
    column->setContentsMargins(PageLayout::inset(side, Gap::tight, side, Gap::none));
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    QPointer<PayBizOrderListPage> self = this;
    for (int i = 0; i < list_->items.size(); ++i) {
        // The button and tap callbacks are plain functions that cannot await, so launchDetached
        // starts the page's coroutine for them.
        column->addWidget(new PayBizOrderParts::OrderCard(
            list_->items.at(i), i, [this, i] { launchDetached([this, i] { return showDetail(i); }); },
            [this, i] { launchDetached([this, i] { return queryOrder(i); }); },
            [this, i] { launchDetached([this, i] { return syncOrder(i); }); }));
    }
    return cards;
}

// Header and rows get the same columns and extra, worked out from the viewport's width at this
// moment, so a resize needs a rebuild for the table to fit again. As in buildCards, the callbacks
// hold indexes into list_->items and the result has no parent.
QWidget* PayBizOrderListPage::buildTable()
{
    const QList<PayBizOrderParts::Column> columns = PayBizOrderParts::tableColumns();
    const int room = listScroll_->viewport()->width() - 48;
    // A viewport 1300 wide leaves room for 1252, so the first column gains 72. At 900 the room is
    // 852, less than the 1180 of the columns; the extra is held at 0 and the table scrolls
    // sideways instead of shrinking.
    const int extra = std::max(0, room - PayBizOrderParts::columnsWidth(columns));
    auto* table = new QWidget;
    table->setObjectName(u"payBizOrder.table"_s);
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new PayBizOrderParts::TableHeader(columns, extra));
    for (int i = 0; i < list_->items.size(); ++i) {
        rows->addWidget(new PayBizOrderParts::OrderRow(
            list_->items.at(i), i, columns, extra, [this, i] { launchDetached([this, i] { return showDetail(i); }); },
            [this, i] { launchDetached([this, i] { return queryOrder(i); }); },
            [this, i] { launchDetached([this, i] { return syncOrder(i); }); }));
    }
    // Header and rows have fixed sizes and the layout adds no gaps, so the hint is the exact table
    // size. The scroll area below is not set to resize its widget and relies on it. With no orders
    // the table is just the header.
    table->setFixedSize(table->sizeHint());

    // Sideways inside the card; vertically with the page's list.
    auto* sideways = new QScrollArea;
    sideways->setObjectName(u"payBizOrder.tableScroll"_s);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->viewport()->setAutoFillBackground(false);
    sideways->setWidget(table);
    // The area is as tall as the whole table, which leaves vertical scrolling to the page. When
    // the table is wider than the room, the horizontal bar's thickness is added, since the bar
    // would otherwise take its height from the last row.
    const bool bar = table->width() > room;
    sideways->setFixedHeight(table->height() + (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));

    auto* card = new PayBizOrderParts::TableCard;
    auto* inset = new QVBoxLayout(card);
    inset->setContentsMargins(0, 0, 0, 0);
    inset->addWidget(sideways);
    // TableCard paints its surface over its whole rectangle, so the outer margins need a widget of
    // their own around it; set on the card itself, they would be painted as part of the card.
    auto* frame = new QWidget;
    auto* margins = new QVBoxLayout(frame);
    margins->setContentsMargins(PageLayout::inset(Gap::loose, Gap::tight, Gap::loose, Gap::none));
    margins->addWidget(card);
    return frame;
}
