// Payment recovery: filters, the orders as cards or a table by width, and the three order actions
// (detail, payment state, synchronisation by replay).

#include "features/pos/pay_biz_order_list_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_requests.h"
#include "core/pay/sale_submission.h"
#include "core/session/session.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/dialogs.h"
#include "core/ui/elided_label.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/tap_area.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

const QString kPaid = u"PAID"_s;
const QString kSynced = u"SYNCED"_s;
const QDate kFirstDate(1970, 1, 1);
const QDate kLastDate(2100, 1, 1);

QString paymentRecoveryTitle()
{
    return L10n::text(u"支付补单"_s, u"付款補單"_s, u"Payment recovery"_s);
}
QString searchText()
{
    return L10n::text(u"查询"_s, u"查詢"_s, u"Search"_s);
}
QString merchantLabel()
{
    return L10n::text(u"商户单号"_s, u"商戶單號"_s, u"Merchant order"_s);
}
QString fromLabel()
{
    return L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s);
}
QString toLabel()
{
    return L10n::text(u"结束日期"_s, u"結束日期"_s, u"End date"_s);
}
QString payStatusLabel()
{
    return L10n::text(u"支付状态"_s, u"付款狀態"_s, u"Payment status"_s);
}
QString syncStatusLabel()
{
    return L10n::text(u"同步状态"_s, u"同步狀態"_s, u"Sync status"_s);
}
QString queryText()
{
    return L10n::text(u"查询支付结果"_s, u"查詢付款結果"_s, u"Check payment result"_s);
}
QString syncText()
{
    return L10n::text(u"同步订单"_s, u"同步訂單"_s, u"Sync order"_s);
}
QString missingSnText()
{
    return L10n::text(u"缺少支付订单号"_s, u"缺少付款訂單號"_s, u"Payment order number is missing."_s);
}
QString loadingDetailText()
{
    return L10n::text(u"读取订单详情..."_s, u"讀取訂單詳情..."_s, u"Loading order details..."_s);
}

QString today()
{
    return PayBizOrder::dateText(QDate::currentDate());
}

QString shopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

QString failureText(const std::exception_ptr& error)
{
    return PagedListNotifier::errorText(error);
}

// One page of orders as the list controller takes it; the server's total rides in the envelope.
QCoro::Task<PageResult<JsonMap>> fetchOrders(JsonMap params)
{
    const PayRequests::PayBizOrderPage page = co_await PayRequests::payBizOrders(std::move(params));
    PageResult<JsonMap> result;
    result.items = page.items;
    result.pageData = PageData(JsonMap{{u"TotalNumber"_s, page.total}});
    co_return result;
}

void takeFocusFrom(QWidget* page)
{
    if (QWidget* f = QApplication::focusWidget(); f && page->isAncestorOf(f))
        f->clearFocus();
}

// Repaints on entering and leaving: the hover look is painted from underMouse().
template <class Base> class HoverRepaint : public Base
{
public:
    using Base::Base;

protected:
    void enterEvent(QEnterEvent* e) override
    {
        this->update();
        Base::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        this->update();
        Base::leaveEvent(e);
    }
};

// Restyles itself through applyTheme() when the theme changes.
template <class Base = QWidget> class Themed : public Base
{
public:
    using Base::Base;

protected:
    virtual void applyTheme() = 0;
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            applyTheme();
        return Base::event(e);
    }
};
using ThemedWidget = Themed<>;

// The button of a date or status filter: an input's outline around the value, a calendar in front
// or a drop-down arrow behind.
class PickerButton : public HoverRepaint<QAbstractButton>
{
public:
    enum class Mark { calendar, dropDown };
    PickerButton(Mark mark, const QString& objectName) : mark_(mark)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics m(UiText::font(t, t.textTheme.bodyLarge));
        return QSize(m.horizontalAdvance(text()) + 72, int(t.components.inputMinHeight));
    }
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ComponentLooks& c = t.components;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = hasFocus();
        QColor border = focused ? c.inputFocusBorder : (underMouse() ? c.inputHoverBorder : c.inputBorder);
        if (!border.isValid())
            border = t.scheme.outline;
        p.setPen(QPen(border, focused ? c.inputFocusWidth : 1));
        p.setBrush(c.inputFill.isValid() ? c.inputFill : Qt::transparent);
        p.drawRoundedRect(box, c.inputRadius, c.inputRadius);

        const QColor ink = t.scheme.onSurfaceVariant;
        const int pad = int(c.inputPaddingH);
        const int mid = height() / 2;
        QRect textRect = rect().adjusted(pad, 0, -pad, 0);
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        if (mark_ == Mark::calendar) {
            const QRectF cal(pad, mid - 7, 16, 14);
            p.drawRoundedRect(cal, 2, 2);
            p.drawLine(QPointF(cal.left(), cal.top() + 4), QPointF(cal.right(), cal.top() + 4));
            p.drawLine(QPointF(cal.left() + 4, cal.top() - 2), QPointF(cal.left() + 4, cal.top() + 1));
            p.drawLine(QPointF(cal.right() - 4, cal.top() - 2), QPointF(cal.right() - 4, cal.top() + 1));
            textRect.setLeft(pad + 24);
        } else {
            const double x = width() - pad - 10;
            p.drawPolyline(QPolygonF({QPointF(x - 5, mid - 2.5), QPointF(x, mid + 2.5), QPointF(x + 5, mid - 2.5)}));
            textRect.setRight(width() - pad - 22);
        }
        p.setPen(t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.bodyLarge));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    Mark mark_;
};

// A filter's label above its control.
class FieldBox : public ThemedWidget
{
public:
    FieldBox(const QString& label, QWidget* control)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageLayout::spacingOf(Gap::snug));
        label_ = new QLabel(label);
        label_->setObjectName(u"payBizOrder.fieldLabel"_s);
        column->addWidget(label_);
        column->addWidget(control);
        applyTheme();
    }

private:
    void applyTheme() override
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(label_, t, t.textTheme.labelLarge, t.scheme.onSurfaceVariant);
    }
    QLabel* label_ = nullptr;
};

// Holds the filter card at most at a fraction of the window's height; the card scrolls inside.
class CappedScrollTop : public QScrollArea
{
public:
    static constexpr double kFraction = 0.4;
    explicit CappedScrollTop(QWidget* card)
    {
        setObjectName(u"payBizOrder.cappedFilters"_s);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        card->setAutoFillBackground(false);
        setWidget(card);
    }
    void refit(int windowHeight)
    {
        const int content = widget()->sizeHint().height();
        setFixedHeight(std::max(0, std::min(content, int(windowHeight * kFraction))));
    }
};

// The page's two button looks: the leading action filled, the other outlined.
QPushButton* filledButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(
        text, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    b->setObjectName(name);
    return b;
}

QPushButton* outlinedButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(text,
                                PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                            [](const QWidget* w) { return UiColors::outline(w); }));
    b->setObjectName(name);
    return b;
}

void paintCard(QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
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
        head->addLayout(texts, 1);
        chevron_ = new QLabel;
        head->addWidget(chevron_, 0, Qt::AlignVCenter);
        column->addLayout(head);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(PageLayout::spacingOf(Gap::item));
        actions->addStretch(1);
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
    int width;
    bool numeric = false;
};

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

constexpr int kCellPadding = 16;

// Cells painted at the columns' positions; `extra` widens the first column.
void paintCells(QPainter& p, const QList<Column>& columns, const QStringList& cells, int extra, int height)
{
    int x = 0;
    for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
        const int w = columns[i].width + (i == 0 ? extra : 0);
        const QRect r(x + kCellPadding, 0, w - 2 * kCellPadding, height);
        const Qt::Alignment a = Qt::AlignVCenter | (columns[i].numeric ? Qt::AlignRight : Qt::AlignLeft);
        p.drawText(r, a, p.fontMetrics().elidedText(cells[i], Qt::ElideRight, r.width()));
        x += w;
    }
}

class TableHeader : public QWidget
{
public:
    TableHeader(QList<Column> columns, int extra) : columns_(std::move(columns)), extra_(extra)
    {
        setObjectName(u"payBizOrder.tableHeader"_s);
        setFixedSize(columnsWidth(columns_) + extra_, int(AppTheme::of(this).components.headingRowHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.scheme.surfaceContainerLow);
        p.setPen(t.scheme.outlineVariant);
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
    OrderRow(const JsonMap& order, int index, QList<Column> columns, int extra, std::function<void()> onOpen,
             std::function<void()> onQuery, std::function<void()> onSync)
        : HoverRepaint(std::move(onOpen)), columns_(std::move(columns)), extra_(extra)
    {
        setObjectName(u"payBizOrder.row."_s + QString::number(index));
        const QString sn = PayBizOrder::clientSnOf(order);
        cells_ = {sn.isEmpty() ? PayBizOrder::titleText(order) : sn,
                  PayBizOrder::bizName(order.value(u"biz_interface"_s)),
                  PayBizOrder::channelText(order.value(u"channel"_s)),
                  PayBizOrder::amountText(order.value(u"amount"_s)),
                  PayBizOrder::payStatusText(order.value(u"pay_status"_s)),
                  PayBizOrder::syncStatusText(order.value(u"sync_status"_s)),
                  PayBizOrder::displayTime(order)};
        setFixedSize(columnsWidth(columns_) + extra_, int(AppTheme::of(this).components.dataRowHeight));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(columnsWidth(columns_) + extra_ - columns_.last().width + kCellPadding
                                    - PageLayout::spacingOf(Gap::item),
                                0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::tight));
        if (PayBizOrder::needsQuery(order)) {
            query_ = iconButton(queryText(), u"payBizOrder.query"_s);
            connect(query_, &QToolButton::clicked, this, std::move(onQuery));
            row->addWidget(query_);
        }
        sync_ = iconButton(syncText(), u"payBizOrder.sync"_s);
        sync_->setEnabled(PayBizOrder::canSync(order));
        connect(sync_, &QToolButton::clicked, this, std::move(onSync));
        row->addWidget(sync_);
        row->addStretch(1);
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        if (underMouse())
            p.fillRect(rect(), withAlpha(t.scheme.onSurface, 0.04));
        p.setPen(t.scheme.outlineVariant);
        p.drawLine(0, height() - 1, width(), height() - 1);
        p.setPen(t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.bodyMedium));
        paintCells(p, columns_, cells_, extra_, height());
    }

private:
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
        if (query_)
            query_->setIcon(UiGlyphs::icon(Glyph::search, t.scheme.primary, 20));
        QIcon sync = UiGlyphs::icon(Glyph::refresh, t.scheme.primary, 20);
        sync.addPixmap(UiGlyphs::pixmap(Glyph::refresh, withAlpha(t.scheme.onSurface, 0.38), 20), QIcon::Disabled);
        sync_->setIcon(sync);
    }
    QList<Column> columns_;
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

// The five filters and the two buttons, laid out for one width class.
class PayBizOrderListPage::Filters : public QWidget
{
public:
    Filters(PayBizOrderListPage* page, Layout layout) : page_(page), layout_(layout)
    {
        setObjectName(u"payBizOrder.filterArea"_s);
        clientSn_ = new AppTextField({.hint = L10n::text(u"可选"_s, u"可選"_s, u"Optional"_s),
                                      .onChanged = [page](const QString& t) { page->merchantNo_ = t; },
                                      .onSubmitted = [page](const QString&) { page->searchOrders(); },
                                      .clearButton = true,
                                      .textInputAction = InputAction::search,
                                      .semanticLabel = merchantLabel()});
        clientSn_->setObjectName(u"payBizOrder.clientSn"_s);
        clientSn_->setText(page->merchantNo_);
        if (QToolButton* clear = clientSn_->clearButton())
            clear->setToolTip(L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s));
        from_ = new PickerButton(PickerButton::Mark::calendar, u"payBizOrder.fromDate"_s);
        to_ = new PickerButton(PickerButton::Mark::calendar, u"payBizOrder.toDate"_s);
        pay_ = new PickerButton(PickerButton::Mark::dropDown, u"payBizOrder.payStatus"_s);
        sync_ = new PickerButton(PickerButton::Mark::dropDown, u"payBizOrder.syncStatus"_s);
        connect(from_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickDate(true); }); });
        connect(to_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickDate(false); }); });
        connect(pay_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickStatus(true); }); });
        connect(sync_, &QAbstractButton::clicked, this,
                [page] { launchDetached([page] { return page->pickStatus(false); }); });
        QPushButton* search = filledButton(searchText(), u"payBizOrder.search"_s);
        QPushButton* reset = outlinedButton(L10n::text(u"重置"_s, u"重設"_s, u"Reset"_s), u"payBizOrder.reset"_s);
        connect(search, &QPushButton::clicked, this, [page] { page->searchOrders(); });
        connect(reset, &QPushButton::clicked, this, [page] { page->resetFilters(); });

        QList<QWidget*> fields = {new FieldBox(merchantLabel(), clientSn_), new FieldBox(fromLabel(), from_),
                                  new FieldBox(toLabel(), to_), new FieldBox(payStatusLabel(), pay_),
                                  new FieldBox(syncStatusLabel(), sync_)};
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        switch (layout_) {
        case Layout::narrow:
            buildNarrow(outer, fields, search, reset);
            break;
        case Layout::medium:
            buildMedium(outer, fields, search, reset);
            break;
        case Layout::wide:
            buildWide(outer, fields, search, reset);
            break;
        }
        refresh();
    }

    void refresh()
    {
        if (clientSn_->text() != page_->merchantNo_)
            clientSn_->setText(page_->merchantNo_);
        from_->setText(page_->fromDate_);
        to_->setText(page_->toDate_);
        pay_->setText(PayBizOrder::payStatusLabels().value(page_->payStatus_));
        sync_->setText(PayBizOrder::syncStatusLabels().value(page_->syncStatus_));
        from_->update();
        to_->update();
        pay_->update();
        sync_->update();
    }

    void refit(int windowHeight)
    {
        if (capped_)
            capped_->refit(windowHeight);
        if (wideScroll_) {
            QWidget* row = wideScroll_->widget();
            const bool bar = row->sizeHint().width() > wideScroll_->viewport()->width();
            wideScroll_->setFixedHeight(row->sizeHint().height()
                                        + (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
        }
    }

private:
    void buildNarrow(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({});
        auto* toggle = new PaintedButton(
            searchText(), PaintedButton::rowLook([](const QWidget* w) { return UiColors::onSurface(w); }));
        toggle->setObjectName(u"payBizOrder.filters"_s);
        toggle->setMinimumHeight(48);
        card->addChild(toggle);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::card));
        column->setSpacing(PageLayout::spacingOf(Gap::card));
        for (QWidget* f : fields)
            column->addWidget(f);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(PageLayout::spacingOf(Gap::card));
        buttons->addWidget(search, 1);
        buttons->addWidget(reset, 1);
        column->addLayout(buttons);
        body->setVisible(page_->filtersOpen_);
        card->addChild(body);
        PayBizOrderListPage* page = page_;
        connect(toggle, &QAbstractButton::clicked, this, [this, page, body] {
            page->filtersOpen_ = !page->filtersOpen_;
            body->setVisible(page->filtersOpen_);
            refit(page->window()->height());
        });
        capped_ = new CappedScrollTop(card);
        outer->addWidget(capped_);
    }

    void buildMedium(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({.title = searchText()});
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, Gap::section, Gap::card));
        grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::section));
        grid->setVerticalSpacing(PageLayout::spacingOf(Gap::card));
        for (int i = 0; i < fields.size(); ++i)
            grid->addWidget(fields[i], i / 2, i % 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(PageLayout::spacingOf(Gap::card));
        buttons->addStretch(1);
        buttons->addWidget(search);
        buttons->addWidget(reset);
        grid->addLayout(buttons, 3, 0, 1, 2);
        card->addChild(body);
        capped_ = new CappedScrollTop(card);
        outer->addWidget(capped_);
    }

    void buildWide(QVBoxLayout* outer, const QList<QWidget*>& fields, QPushButton* search, QPushButton* reset)
    {
        auto* card = new SectionCard({});
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(PageLayout::marginsOf(Inset::card));
        line->setSpacing(PageLayout::spacingOf(Gap::card));
        // The fields give up width before the row needs scrolling, so the buttons stay whole.
        for (QWidget* f : fields) {
            f->setMinimumWidth(kWideFieldMinWidth);
            f->setMaximumWidth(kWideFieldWidth);
            line->addWidget(f, 1, Qt::AlignBottom);
        }
        line->addWidget(search, 0, Qt::AlignBottom);
        line->addWidget(reset, 0, Qt::AlignBottom);
        line->addStretch(1);
        wideScroll_ = new QScrollArea;
        wideScroll_->setObjectName(u"payBizOrder.filtersScroll"_s);
        wideScroll_->setFrameShape(QFrame::NoFrame);
        wideScroll_->setWidgetResizable(true);
        wideScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wideScroll_->viewport()->setAutoFillBackground(false);
        row->setAutoFillBackground(false);
        wideScroll_->setWidget(row);
        card->addChild(wideScroll_);
        outer->addWidget(card);
    }

    static constexpr int kWideFieldWidth = 200;
    static constexpr int kWideFieldMinWidth = 132;

    PayBizOrderListPage* page_;
    Layout layout_;
    AppTextField* clientSn_ = nullptr;
    PickerButton* from_ = nullptr;
    PickerButton* to_ = nullptr;
    PickerButton* pay_ = nullptr;
    PickerButton* sync_ = nullptr;
    CappedScrollTop* capped_ = nullptr;
    QScrollArea* wideScroll_ = nullptr;
};

PayBizOrderListPage::PayBizOrderListPage(QWidget* parent)
    : AppPage(parent), PageLifecycle(this), fromDate_(today()), toDate_(today())
{
    setObjectName(u"PayBizOrderListPage"_s);
    QPointer<PayBizOrderListPage> self = this;
    list_ = new PagedListController<JsonMap>(
        [this](int page) {
            return fetchOrders(
                PayBizOrder::listParams(merchantNo_, fromDate_, page, payStatus_, shopId(), syncStatus_, toDate_));
        },
        [self](std::exception_ptr error) {
            const QString text = failureText(error);
            if (self)
                launchDetached([self, text] { return self ? self->alert(text) : Dialogs::alert(text); });
            else
                launchDetached([text] { return Dialogs::alert(text); });
        });
    list_->setParent(this);
    connect(list_, &PagedListNotifier::changed, this, &PayBizOrderListPage::rebuildList);
    setupContent();
}

PayBizOrderListPage::~PayBizOrderListPage()
{
    list_->dispose();
}

void PayBizOrderListPage::setupContent()
{
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none));
    column_->setSpacing(PageLayout::spacingOf(Gap::item));
    listScroll_ = new QScrollArea;
    listScroll_->setObjectName(u"payBizOrder.verticalList"_s);
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll_->viewport()->setAutoFillBackground(false);
    auto* listBody = new QWidget;
    listBody->setObjectName(u"payBizOrder.listBody"_s);
    listBody->setAutoFillBackground(false);
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::section));
    listScroll_->setWidget(listBody);
    connect(listScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PayBizOrderListPage::onScroll);
    column_->addWidget(listScroll_, 1);

    NavScaffoldOptions o;
    o.title = paymentRecoveryTitle();
    o.body = content;
    o.actions = {new NavAction({.label = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                .onPressed = [this] { launchDetached([this] { return loadOrders(true); }); }})};
    o.actions.first()->setObjectName(u"payBizOrder.refresh"_s);
    NavScaffold::mount(this, o);
    layout_ = layoutFor(width());
    applyLayout();
}

PayBizOrderListPage::Layout PayBizOrderListPage::layoutFor(int width) const
{
    if (width < kNarrowBelow)
        return Layout::narrow;
    return width < kWideFrom ? Layout::medium : Layout::wide;
}

void PayBizOrderListPage::applyLayout()
{
    if (filters_) {
        column_->removeWidget(filters_);
        filters_->hide();
        filters_->deleteLater();
    }
    auto* filters = new Filters(this, layout_);
    filters_ = filters;
    column_->insertWidget(0, filters);
    filters->refit(window()->height());
    rebuildList();
}

void PayBizOrderListPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    const Layout next = layoutFor(width());
    if (next != layout_) {
        layout_ = next;
        applyLayout();
    } else {
        if (auto* f = static_cast<Filters*>(filters_.data()))
            f->refit(window()->height());
        if (layout_ == Layout::wide)
            rebuildList(); // the table follows the available width
    }
}

void PayBizOrderListPage::refreshFilters()
{
    if (auto* f = static_cast<Filters*>(filters_.data()))
        f->refresh();
}

void PayBizOrderListPage::rebuildList()
{
    QWidget* body = listScroll_->widget();
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (list_->items.isEmpty()) {
        if (list_->loaded()) {
            auto* empty = new QLabel(
                L10n::text(u"暂无支付补单记录"_s, u"目前沒有付款補單記錄"_s, u"No payment recovery records."_s));
            empty->setObjectName(u"payBizOrder.empty"_s);
            empty->setAlignment(Qt::AlignCenter);
            const AppTheme& t = AppTheme::of(this);
            UiText::apply(empty, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
            column->addWidget(empty, 1);
        } else {
            column->addStretch(1);
        }
        return;
    }
    column->addWidget(layout_ == Layout::wide ? buildTable() : buildCards());
    column->addStretch(1);
}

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
        column->addWidget(new OrderCard(
            list_->items.at(i), i, [this, i] { launchDetached([this, i] { return showDetail(i); }); },
            [this, i] { launchDetached([this, i] { return queryOrder(i); }); },
            [this, i] { launchDetached([this, i] { return syncOrder(i); }); }));
    }
    return cards;
}

QWidget* PayBizOrderListPage::buildTable()
{
    const QList<Column> columns = tableColumns();
    const int room = listScroll_->viewport()->width() - 48;
    const int extra = std::max(0, room - columnsWidth(columns));
    auto* table = new QWidget;
    table->setObjectName(u"payBizOrder.table"_s);
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new TableHeader(columns, extra));
    for (int i = 0; i < list_->items.size(); ++i) {
        rows->addWidget(new OrderRow(
            list_->items.at(i), i, columns, extra, [this, i] { launchDetached([this, i] { return showDetail(i); }); },
            [this, i] { launchDetached([this, i] { return queryOrder(i); }); },
            [this, i] { launchDetached([this, i] { return syncOrder(i); }); }));
    }
    table->setFixedSize(table->sizeHint());

    // Sideways inside the card; vertically with the page's list.
    auto* sideways = new QScrollArea;
    sideways->setObjectName(u"payBizOrder.tableScroll"_s);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->viewport()->setAutoFillBackground(false);
    sideways->setWidget(table);
    const bool bar = table->width() > room;
    sideways->setFixedHeight(table->height() + (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));

    auto* card = new TableCard;
    auto* inset = new QVBoxLayout(card);
    inset->setContentsMargins(0, 0, 0, 0);
    inset->addWidget(sideways);
    auto* frame = new QWidget;
    auto* margins = new QVBoxLayout(frame);
    margins->setContentsMargins(PageLayout::inset(Gap::loose, Gap::tight, Gap::loose, Gap::none));
    margins->addWidget(card);
    return frame;
}

void PayBizOrderListPage::viewWillAppear()
{
    // A page coming back from one of its own popups keeps its rows.
    if (popupDepth_ == 0)
        launchDetached([this] { return loadOrders(true); });
}

qint64 PayBizOrderListPage::total() const
{
    return list_->pageData() ? list_->pageData()->TotalNumber() : 0;
}

QCoro::Task<void> PayBizOrderListPage::loadOrders(bool reset)
{
    // A request made while another runs is dropped, not queued.
    if (list_->loading())
        co_return;
    QPointer<PayBizOrderListPage> self = this;
    const int before = reset ? 0 : list_->itemCount();
    if (reset) {
        co_await list_->loadData();
        if (self)
            co_await self->showUnsettledOrders();
    } else {
        co_await list_->loadMore();
    }
    if (!self || !isVisible() || list_->itemCount() <= before)
        co_return;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (self)
            self->continueIfViewportNotFilled();
    });
}

void PayBizOrderListPage::continueIfViewportNotFilled()
{
    if (!isVisible() || list_->loading() || list_->itemCount() >= total())
        return;
    // Only the table fills itself; the cards wait for scrolling.
    if (layout_ != Layout::wide)
        return;
    if (listScroll_->widget()->sizeHint().height() <= listScroll_->viewport()->height())
        launchDetached([this] { return loadOrders(false); });
}

void PayBizOrderListPage::onScroll()
{
    if (list_->loading() || list_->itemCount() >= total())
        return;
    const QScrollBar* bar = listScroll_->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - kLoadMoreWithin)
        launchDetached([this] { return loadOrders(false); });
}

void PayBizOrderListPage::searchOrders()
{
    takeFocusFrom(this);
    // The texts are "yyyy-MM-dd", so they sort as the dates do.
    if (!fromDate_.isEmpty() && !toDate_.isEmpty() && fromDate_ > toDate_) {
        const QString text = L10n::text(u"开始日期不能晚于结束日期"_s, u"開始日期不能晚於結束日期"_s,
                                        u"Start date must not be later than end date."_s);
        launchDetached([this, text] { return alert(text); });
        return;
    }
    launchDetached([this] { return loadOrders(true); });
}

void PayBizOrderListPage::resetFilters()
{
    merchantNo_.clear();
    fromDate_ = today();
    toDate_ = today();
    payStatus_ = 2;
    syncStatus_ = 1;
    refreshFilters();
    launchDetached([this] { return loadOrders(true); });
}

QCoro::Task<void> PayBizOrderListPage::pickDate(bool from)
{
    takeFocusFrom(this);
    QPointer<PayBizOrderListPage> self = this;
    const QDate shown = QDate::fromString(from ? fromDate_ : toDate_, u"yyyy-MM-dd"_s);
    const QDate start = shown.isValid() ? shown : QDate::currentDate();
    auto picked = std::make_shared<std::optional<QDateTime>>();
    std::function<QCoro::Task<void>()> ask = [self, start, picked]() -> QCoro::Task<void> {
        *picked = co_await showDateSheet(self, QDateTime(start.startOfDay()));
    };
    co_await popup(ask);
    if (!self || !*picked)
        co_return;
    const QDate date = std::clamp((*picked)->date(), kFirstDate, kLastDate);
    (from ? fromDate_ : toDate_) = PayBizOrder::dateText(date);
    refreshFilters();
}

QCoro::Task<void> PayBizOrderListPage::pickStatus(bool pay)
{
    takeFocusFrom(this);
    QPointer<PayBizOrderListPage> self = this;
    const QStringList labels = pay ? PayBizOrder::payStatusLabels() : PayBizOrder::syncStatusLabels();
    const QString title = pay ? payStatusLabel() : syncStatusLabel();
    auto picked = std::make_shared<std::optional<int>>();
    std::function<QCoro::Task<void>()> ask = [labels, title, picked]() -> QCoro::Task<void> {
        *picked = co_await Dialogs::sheet(labels, title);
    };
    co_await popup(ask);
    if (!self || !*picked || **picked < 0 || **picked >= labels.size())
        co_return;
    (pay ? payStatus_ : syncStatus_) = **picked;
    refreshFilters();
}

bool PayBizOrderListPage::rowAt(int index) const
{
    return index >= 0 && index < list_->items.size();
}

QCoro::Task<void> PayBizOrderListPage::showDetail(int index)
{
    if (!rowAt(index) || busy_)
        co_return;
    const JsonMap row = list_->items.at(index);
    const QString sn = PayBizOrder::clientSnOf(row);
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    QPointer<PayBizOrderListPage> self = this;
    busy_ = true;
    Hud::waiting(loadingDetailText());
    Json answer;
    QString failure;
    try {
        answer = co_await PayRequests::payBizOrderDetail(sn);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self)
        busy_ = false;
    Hud::dismiss();
    const QString text =
        failure.isEmpty() ? PayBizOrder::detailAlertText(row, answer.isMap() ? answer : Json(JsonMap())) : failure;
    if (self)
        co_await self->alert(text);
    else
        co_await Dialogs::alert(text);
}

QCoro::Task<void> PayBizOrderListPage::queryOrder(int index)
{
    if (busy_ || !rowAt(index) || !PayBizOrder::needsQuery(list_->items.at(index)))
        co_return;
    const QString sn = PayBizOrder::clientSnOf(list_->items.at(index));
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    QPointer<PayBizOrderListPage> self = this;
    busy_ = true;
    Hud::waiting(L10n::text(u"查询支付结果..."_s, u"查詢付款結果..."_s, u"Checking payment result..."_s));
    JsonMap state;
    QString failure;
    try {
        state = co_await PayRequests::payBizOrderState(sn);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self)
        busy_ = false;
    Hud::dismiss();
    if (!failure.isEmpty()) {
        if (self)
            co_await self->alert(failure);
        else
            co_await Dialogs::alert(failure);
        co_return;
    }
    if (!self)
        co_return;
    const int i = indexForClientSn(sn);
    if (i < 0)
        co_return;
    JsonMap merged = list_->items.at(i).shallowCopy();
    for (const auto& [key, value] : state)
        merged.insert(key, value);
    replaceItem(i, merged);
}

QCoro::Task<void> PayBizOrderListPage::syncOrder(int index)
{
    if (busy_ || !rowAt(index))
        co_return;
    const QString sn = PayBizOrder::clientSnOf(list_->items.at(index));
    if (sn.isEmpty()) {
        co_await alert(missingSnText());
        co_return;
    }
    co_await loadDetailAndSync(sn);
}

QCoro::Task<void> PayBizOrderListPage::loadDetailAndSync(QString clientSn)
{
    if (busy_)
        co_return;
    QPointer<PayBizOrderListPage> self = this;
    busy_ = true;
    Hud::waiting(loadingDetailText());
    Json answer;
    QString failure;
    try {
        answer = co_await PayRequests::payBizOrderDetail(clientSn);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    auto stop = [self](const QString& text) -> QCoro::Task<void> {
        if (self)
            self->busy_ = false;
        Hud::dismiss();
        if (self)
            co_await self->alert(text);
        else
            co_await Dialogs::alert(text);
    };
    if (!failure.isEmpty()) {
        co_await stop(failure);
        co_return;
    }
    const PayRequests::PayBizOrderReplay detail = PayRequests::payBizOrderReplayFrom(answer);
    if (!detail.clientSn.isEmpty())
        clientSn = detail.clientSn;
    if (self)
        updateOrder(clientSn, detail.payStatus, detail.syncStatus);

    if (detail.syncStatus == kSynced) {
        if (self)
            busy_ = false;
        PayBizOrder::notifyDidSync(clientSn);
        Hud::loading(
            L10n::text(u"订单已同步，无需重复操作"_s, u"訂單已同步，無需重複操作"_s, u"Order is already synced."_s));
        co_return;
    }
    if (detail.payStatus != kPaid) {
        co_await stop(L10n::text(u"支付尚未成功，不能同步订单"_s, u"付款尚未成功，無法同步訂單"_s,
                                 u"Payment has not succeeded; the order cannot be synced."_s));
        co_return;
    }
    if (detail.bizInterface.isEmpty() || !detail.params) {
        co_await stop(L10n::text(u"订单详情缺少业务参数"_s, u"訂單詳情缺少業務參數"_s,
                                 u"Business parameters are missing from the order details."_s));
        co_return;
    }
    // Only the business a scan payment pays for is replayed; anything else is refused unsent.
    if (!PayRequests::canReplayBizInterface(detail.bizInterface)) {
        co_await stop(PayRequests::unreplayableBizMessage());
        co_return;
    }
    Hud::waiting(L10n::text(u"同步订单..."_s, u"同步訂單..."_s, u"Syncing order..."_s));
    try {
        co_await PayRequests::replayBizCall(detail.bizInterface, PayBizOrder::replayParams(*detail.params, clientSn));
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // The row keeps the statuses the detail gave: the order can be synced again.
        co_await stop(failure);
        co_return;
    }
    if (self) {
        busy_ = false;
        updateOrder(clientSn, kPaid, kSynced);
    }
    PayBizOrder::notifyDidSync(clientSn);
    Hud::loading(L10n::text(u"订单已同步"_s, u"訂單已同步"_s, u"Order synced."_s));
}

QCoro::Task<void> PayBizOrderListPage::showUnsettledOrders()
{
    QPointer<PayBizOrderListPage> self = this;
    const QStringList serials = SaleSubmission::Unanswered::instance().clientSns();
    for (const QString& sn : serials) {
        if (!self)
            co_return;
        if (indexForClientSn(sn) >= 0)
            continue;
        Json answer;
        try {
            QCoro::Task<Json> detail = PayRequests::payBizOrderDetail(sn);
            answer = co_await std::move(detail);
        } catch (const ApiException&) {
            // The filtered list still stands; the order shows on the next refresh.
            continue;
        }
        const JsonMap obj = PayRequests::payBizOrderObj(answer).shallowCopy();
        if (!self || PayBizOrder::clientSnOf(obj).isEmpty())
            continue;
        list_->items.prepend(obj);
        list_->notify();
        // Its sale was booked before the answer was lost: nothing is left to replay.
        if (J::str(obj.value(u"sync_status"_s)).toUpper() == kSynced)
            PayBizOrder::notifyDidSync(sn);
    }
}

void PayBizOrderListPage::updateOrder(const QString& clientSn, const QString& payStatus, const QString& syncStatus)
{
    const int i = indexForClientSn(clientSn);
    if (i < 0)
        return;
    JsonMap order = list_->items.at(i).shallowCopy();
    if (!payStatus.isEmpty())
        order.insert(u"pay_status"_s, payStatus);
    if (!syncStatus.isEmpty())
        order.insert(u"sync_status"_s, syncStatus);
    replaceItem(i, order);
}

void PayBizOrderListPage::replaceItem(int index, const JsonMap& order)
{
    if (!rowAt(index))
        return;
    list_->items[index] = order;
    list_->notify();
}

int PayBizOrderListPage::indexForClientSn(const QString& clientSn) const
{
    if (clientSn.isEmpty())
        return -1;
    for (int i = 0; i < list_->items.size(); ++i)
        if (J::str(list_->items.at(i).value(u"client_sn"_s)) == clientSn)
            return i;
    return -1;
}

QCoro::Task<void> PayBizOrderListPage::alert(QString text)
{
    std::function<QCoro::Task<void>()> show = [text]() -> QCoro::Task<void> { co_await Dialogs::alert(text); };
    co_await popup(show);
}

QCoro::Task<void> PayBizOrderListPage::popup(std::function<QCoro::Task<void>()> action)
{
    QPointer<PayBizOrderListPage> self = this;
    ++popupDepth_;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        --popupDepth_;
    if (failure)
        std::rethrow_exception(failure);
}
