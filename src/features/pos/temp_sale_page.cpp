/*
 * Lists the held sales page by page and reopens the tapped one in the goods checkout. The list
 * controller fetches pages through PosRequests::heldSales, and the view calls cell to turn a
 * record into a HeldSaleCell. A tap leads to open, which fetches the held sale again by its row,
 * then its member if it names one, and finally pushes the checkout with both. The flag opening_
 * keeps a second tap from starting another run meanwhile, and each appearance of the page reloads
 * the list.
 */
#include "features/pos/temp_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_requests.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// A record without a date gives empty text instead of a converted default.
QString dateOf(const TempSaleModel& sale)
{
    return sale.has(u"BILLDATE"_s) ? Fmt::longToDateTimeStr(sale.BILLDATE()) : QString();
}

// A value of the record as shown: its text, "" when absent.
QString textOf(const TempSaleModel& sale, const QString& key)
{
    return sale.has(key) ? J::str(sale.raw(key)) : QString();
}

// No space follows the colon in any language: "Operator" and "A01" become "Operator:A01".
QString labeled(const QString& label, const QString& value)
{
    return label + u":"_s + value;
}

// One held sale: a card with the bill, its settings and the people on it, read as one button.
class HeldSaleCell : public QAbstractButton
{
public:
    explicit HeldSaleCell(const TempSaleModel& sale)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The labels inside are separate widgets, so the button carries the whole record as one
        // text for screen readers.
        setAccessibleName(TempSalePage::summary(sale));
        const AppTheme& t = AppTheme::of(this);
        const int side = WindowClass::of(this).sidePadding();
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* card = new SectionCard(
            {.margin = QMargins(side, PageLayout::spacingOf(Gap::snug), side, PageLayout::spacingOf(Gap::snug))});
        // The card covers the button and would take the mouse presses itself. With this attribute
        // they pass through it and its children to the button, which then emits clicked.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        outer->addWidget(card);
        card_ = card;

        auto* tile = new QWidget;
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::card, Gap::card));
        row->setSpacing(PageLayout::spacingOf(Gap::card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(PageLayout::spacingOf(Gap::tight));
        auto* title = new QHBoxLayout;
        title->setSpacing(PageLayout::spacingOf(Gap::card));
        auto* bill = new QLabel(sale.BILLNO());
        bill->setObjectName(u"tempSale.billNo"_s);
        UiText::apply(bill, t, t.textTheme.titleSmall);
        title->addWidget(bill);
        // Without a date no label is added, so the title line has no empty item with spacing
        // around it.
        if (sale.has(u"BILLDATE"_s)) {
            auto* date = new QLabel(dateOf(sale));
            date->setObjectName(u"tempSale.date"_s);
            UiText::apply(date, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            title->addWidget(date);
        }
        title->addStretch(1);
        texts->addLayout(title);

        // Two lines of two pairs each. A missing value still shows its label: a sale without a
        // customer reads "Customer name:" with nothing after it.
        const QList<std::pair<QString, QString>> runs[] = {
            {{L10n::text(u"折扣类型"_s, u"折扣類型"_s, u"Discount type"_s), textOf(sale, u"DISCOUNTRATETEXT"_s)},
             {L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s), textOf(sale, u"INTEGRALRATETEXT"_s)}},
            {{L10n::text(u"客户姓名"_s, u"客戶姓名"_s, u"Customer name"_s), textOf(sale, u"VIPNAME"_s)},
             {L10n::text(u"操作员"_s, u"操作員"_s, u"Operator"_s), textOf(sale, u"USERNAME"_s)}},
        };
        for (const auto& run : runs) {
            auto* line = new QHBoxLayout;
            line->setSpacing(PageLayout::spacingOf(Gap::loose));
            for (const auto& [label, value] : run) {
                auto* l = new QLabel(labeled(label, value));
                UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
                line->addWidget(l);
            }
            line->addStretch(1);
            texts->addLayout(line);
        }
        for (const QString& key : {u"REMARK"_s, u"SALEARR"_s}) {
            // An empty remark would only leave a blank line.
            const QString text = textOf(sale, key);
            if (text.isEmpty())
                continue;
            auto* l = new QLabel(text);
            // Gives the names tempSale.remark and tempSale.salearr.
            l->setObjectName(u"tempSale."_s + key.toLower());
            l->setWordWrap(true);
            UiText::apply(l, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            texts->addWidget(l);
        }
        row->addLayout(texts, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        card->addChild(tile);
    }

protected:
    // The card draws itself; a keyboard focus rings it.
    void paintEvent(QPaintEvent*) override
    {
        // QAbstractButton leaves painting to its subclasses; without focus there is nothing to add
        // to the card.
        if (!hasFocus() || !card_)
            return;
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme's ring is used if it has a valid colour and is not switched off; otherwise the
        // primary colour, 2 wide, so that focus stays visible.
        const BorderSide ring = t.components.buttonFocusRing.color.isValid() && !t.components.buttonFocusRing.none
            ? t.components.buttonFocusRing
            : BorderSide{t.scheme.primary, 2};
        // A ring thinner than 1 is drawn at 1.
        p.setPen(QPen(ring.color, std::max(1.0, ring.width)));
        p.setBrush(Qt::NoBrush);
        // The ring is drawn in the margin the card leaves free. For a cell of 400 by 100 with
        // margins of 16 and 4, the card spans 16,4 to 384,96 and the ring 14,2 to 386,98.
        const QMargins m = card_->effectiveMargin();
        // Just outside the card, which paints over this widget.
        p.drawRoundedRect(QRectF(rect().marginsRemoved(m)).adjusted(-2, -2, 2, 2), 12, 12);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and Enter go through click, so they emit the same clicked signal as the mouse;
        // the other keys keep the button's own handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    SectionCard* card_ = nullptr;
};

} // namespace

TempSalePage::TempSalePage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"TempSalePage"_s);
    // The first function loads a page by its number, the second shows a failed load as a message.
    list_ = new PagedListController<TempSaleModel>(
        [](int page) { return PosRequests::heldSales(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

TempSalePage::~TempSalePage()
{
    // Done here while the controller still exists: as a child of the page it is deleted by QObject
    // only after this body has ended.
    list_->dispose();
}

void TempSalePage::setupContent()
{
    auto* empty = new EmptyView;
    empty->setObjectName(u"tempSale.empty"_s);
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    // The view takes it into its rows when a load comes back empty; until then it waits hidden.
    empty->hide();
    // Gives the widget an owner, so it is freed with the view even if no load ever comes back
    // empty.
    empty->setParent(view_);
    view_->setObjectName(u"tempSale.list"_s);
    bindPagedListRefresh(this, list_);

    NavScaffoldOptions o;
    o.title = L10n::text(u"挂单列表"_s, u"掛單列表"_s, u"Held transactions"_s);
    o.body = view_;
    NavScaffold::mount(this, o);
}

void TempSalePage::viewWillAppear()
{
    // Back from a checkout the list must show what was held or deleted there.
    reload();
}

void TempSalePage::reload()
{
    list_->reload();
}

QString TempSalePage::summary(const TempSaleModel& sale)
{
    const bool en = L10n::current().kind() == S::Kind::En;
    // Chinese runs end their labels with ":" and part with "，"; English with ": " and "; ".
    auto part = [en](const QString& zh, const QString& hant, const QString& english, const QString& value) {
        return (en ? english : L10n::text(zh, hant, english)) + value;
    };
    // These six parts appear even when their value is empty. In English, bill 1005 without a date
    // starts "Bill number: 1005; date: ; discount type: ".
    QString text = part(u"单号:"_s, u"單號:"_s, u"Bill number: "_s, sale.BILLNO())
        + part(u"，日期:"_s, u"，日期:"_s, u"; date: "_s, dateOf(sale))
        + part(u"，折扣类型:"_s, u"，折扣類型:"_s, u"; discount type: "_s, textOf(sale, u"DISCOUNTRATETEXT"_s))
        + part(u"，积分系数:"_s, u"，積分係數:"_s, u"; points factor: "_s, textOf(sale, u"INTEGRALRATETEXT"_s))
        + part(u"，客户姓名:"_s, u"，客戶姓名:"_s, u"; customer: "_s, textOf(sale, u"VIPNAME"_s))
        + part(u"，操作员:"_s, u"，操作員:"_s, u"; operator: "_s, textOf(sale, u"USERNAME"_s));
    // Decided by has, not by the text being empty: an empty remark can still get its label here,
    // while the cell leaves its line out.
    if (sale.has(u"REMARK"_s))
        text += part(u"，备注:"_s, u"，備註:"_s, u"; remark: "_s, textOf(sale, u"REMARK"_s));
    if (sale.has(u"SALEARR"_s))
        text += part(u"，销售明细:"_s, u"，銷售明細:"_s, u"; sales details: "_s, textOf(sale, u"SALEARR"_s));
    return text;
}

QWidget* TempSalePage::cell(int index)
{
    // A copy, so the tap opens the record this row was built from, even if a reload has replaced
    // the items since.
    const TempSaleModel sale = list_->items.at(index);
    auto* cell = new HeldSaleCell(sale);
    cell->setObjectName(u"tempSale.row."_s + sale.BILLID());
    QPointer<TempSalePage> self = this;
    // Connected with the page as context, so the connection ends with the page as well as with the
    // cell.
    connect(cell, &QAbstractButton::clicked, this, [self, sale] {
        // The row may go with the next rebuild: open in a later turn.
        QMetaObject::invokeMethod(
            self.data(),
            [self, sale] {
                // The page may have closed between the click and this later turn.
                if (self)
                    launchDetached([self, sale] { return self->open(sale); });
            },
            Qt::QueuedConnection);
    });
    return cell;
}

// The row is taken by value because the coroutine still needs it after the caller has returned.
QCoro::Task<void> TempSalePage::open(TempSaleModel row)
{
    // Further taps are ignored while a held sale is being fetched; otherwise a double tap would
    // push two checkouts.
    if (opening_)
        co_return;
    QPointer<TempSalePage> self = this;
    opening_ = true;
    TempSaleModel sale;
    std::optional<VipInfoModel> member;
    try {
        // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
        QCoro::Task<TempSaleModel> fetched = PosRequests::heldSale(row);
        sale = co_await std::move(fetched);
        // Checked after each await, since the page can be closed while the server answers.
        if (!self)
            co_return;
        // The held record carries no payment-password setting and an old balance: the checkout
        // takes the member as the server holds it now.
        if (sale.has(u"VIPID"_s)) {
            QCoro::Task<std::optional<VipInfoModel>> reloaded = VipRequests::reloadVip(sale.VIPID());
            member = co_await std::move(reloaded);
        }
    } catch (const ApiException& e) {
        // The message is shown even if the page has gone; only the flag below needs the page.
        Hud::error(e.message());
        if (self)
            self->opening_ = false;
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the push, so the list takes taps again when the user comes back.
    opening_ = false;
    // Not awaited: this run ends here, and the list is refreshed by viewWillAppear on return.
    AppNavigator::push(new GoodsSalePage({.member = member, .heldSale = sale}));
}
