// The sections of a bill and the rows they are made of: label and value lines, the goods lines
// with their pictures (built only near the view) and their total, the photo strip, and the view
// that sets the sections in one or two columns.
#include "core/ui/bill/bill_info_sections.h"

#include "core/ui/a11y/a11y.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/server_image_view.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/bill/bill_goods_line.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/bill/bill_info_photos.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An amount that is not finite or has more digits than a line shows is the empty value.
QString money(const Json& v)
{
    return u"¥"_s + Fmt::shownMoney(v);
}

// The unit helpers here return suffixes put straight after a number, so the English ones carry
// their own leading space.
QString times()
{
    return L10n::text(u"次"_s, u"次"_s, u" times"_s);
}
QString pts()
{
    return L10n::text(u"分"_s, u"分"_s, u" pts"_s);
}
QString points()
{
    return L10n::text(u"积分"_s, u"積分"_s, u" points"_s);
}

// Epoch milliseconds, digit texts and date texts all read as dates; what reads as none is shown raw.
QString dateText(const Json& raw, bool includeTime = false)
{
    const QString text = J::str(raw);
    if (raw.isNull() || text.isEmpty())
        return u"-"_s;
    std::optional<QDateTime> date;
    // The digit test comes before the parser: "1700000000000" is read as milliseconds just like
    // the number, while "2024-01-02", with dashes inside, goes to Fmt::parse.
    static const QRegularExpression digits(u"^[-+]?\\d+$"_s);
    if (raw.isNumber() || digits.match(text).hasMatch())
        date = Fmt::tryLongToDate(raw.isNumber() ? raw : Json(text.toLongLong()));
    else
        date = Fmt::parse(text);
    if (!date || !date->isValid())
        return text;
    return includeTime ? Fmt::dateToDateTimeStr(*date) : Fmt::dateToDateStr(*date);
}

// A theme may leave the variant colour unset; the label then takes the plain surface ink.
QColor onSurfaceVariant(const AppTheme& t)
{
    return t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
}

// Below this, whole cents and their sums stay exact in a double and a qint64.
constexpr qint64 kCentsBound = qint64(1) << 52;

// The amount in cents when it is a whole number of them: the shortest decimal of such a double is
// that number of cents, so adding them as integers gives what adding the decimals would.
std::optional<qint64> wholeCents(double v)
{
    // Written as a negated comparison so that NaN is turned away too. The limit also keeps the
    // cents below 1e14, well inside a qint64.
    if (!(std::fabs(v) < 1e12))
        return std::nullopt;
    // 12.34 rounds to 1234 cents, and 1234 / 100 is the same double again, so it passes. 0.125
    // rounds to 13 cents, which gives 0.13, so it is no whole number of cents and the caller must
    // add it another way.
    const double cents = std::round(v * 100);
    if (cents / 100 != v)
        return std::nullopt;
    return qint64(cents);
}

// A widget whose arrangement follows its width, again at every resize.
class WidthArranged : public QWidget
{
protected:
    // The base constructor cannot call this, as the derived part does not exist yet. A subclass
    // makes its first call itself, once its widgets and layout are there.
    virtual void arrange(int width) = 0;
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        arrange(width());
    }
};

// Label and value side by side (2 : 3, value at the end), stacked when narrow.
class BillLine : public WidthArranged
{
public:
    BillLine(const QString& label, const QString& value, bool deleted, bool classic)
    {
        setObjectName(u"bill-line"_s);
        const AppTheme& t = AppTheme::of(this);
        label_ = new QLabel(label, this);
        label_->setObjectName(u"bill-line-label"_s);
        // The value is the server's text (a remark may run to megabytes): only what shows is laid out.
        value_ = new ElidedLabel(value, 0, this);
        value_->setObjectName(u"bill-line-value"_s);
        for (QLabel* l : {label_, value_}) {
            // Plain text shows any markup in the server's text as typed instead of reading it as
            // rich text.
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
        }
        if (classic) {
            UiText::apply(label_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
            UiText::apply(value_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        } else {
            UiText::apply(label_, t, t.textTheme.bodyLarge, onSurfaceVariant(t));
            UiText::apply(value_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        }
        // Only the value is struck out, never the label.
        if (deleted) {
            QFont f = value_->font();
            f.setStrikeOut(true);
            value_->setFont(f);
        }
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 4, 0, 4);
        // The three items keep the order label, spacer, value: arrange() reaches them by the
        // indexes 0, 1 and 2.
        box_->addWidget(label_, 2, Qt::AlignTop);
        box_->addSpacing(8);
        box_->addWidget(value_, 3, Qt::AlignTop);
        arrange(width());
    }

private:
    void arrange(int w) override
    {
        // As the goods lines' pairs.
        const bool stacked = BillGoodsLine::stackedAt(w, UiText::scale());
        box_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The 2 : 3 stretch shares out the width side by side. Stacked, the same factors would
        // share out the height, so they are cleared.
        box_->setStretch(0, stacked ? 0 : 2);
        box_->setStretch(2, stacked ? 0 : 3);
        value_->setAlignment(stacked ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
        // The gap turns with the direction: 8 wide between columns or 4 high between rows. A
        // spacer changed in place is only taken up after the layout is invalidated, hence the next
        // call.
        box_->itemAt(1)->spacerItem()->changeSize(stacked ? 0 : 8, stacked ? 4 : 0);
        box_->invalidate();
    }
    QLabel* label_;
    QLabel* value_;
    QBoxLayout* box_;
};

QWidget* line(const QString& label, const QString& value, bool classic, bool deleted = false)
{
    return new BillLine(label, value, deleted, classic);
}

// A titled card of lines; the modern one leads with the icon in a tinted 40 × 40 box.
class BillSection : public QFrame
{
public:
    BillSection(const QString& title, const QList<QWidget*>& lines, const QString& key, Glyph icon, bool classic)
    {
        // The object name does more than label the card: BillSectionsView::isSideSection() picks
        // the second column by it. A section without a key gets the common name and stays in the
        // main column.
        setObjectName(key.isEmpty() ? u"bill-section"_s : key);
        setProperty("billSectionTitle", title);
        const AppTheme& t = AppTheme::of(this);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window,
                   classic ? t.scheme.surface : ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
        setPalette(p);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(0);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(u"bill-section-title"_s);
        A11y::heading(titleLabel);
        if (classic) {
            UiText::apply(titleLabel, t, t.textTheme.titleMedium, t.scheme.onSurface);
            col->addWidget(titleLabel);
        } else {
            UiText::apply(titleLabel, t, UiText::withWeight(t.textTheme.titleMedium, QFont::Bold), t.scheme.onSurface);
            auto* header = new QHBoxLayout;
            header->setSpacing(12);
            auto* box = new QLabel(this);
            box->setFixedSize(40, 40);
            box->setAlignment(Qt::AlignCenter);
            const QColor fill = ColorOps::orElse(t.scheme.primaryContainer, t.scheme.primary);
            // The ink follows the same test as the fill, so the two stay a pair: the container
            // with its own ink, or primary with the ink meant for primary.
            const QColor ink = t.scheme.primaryContainer.isValid() ? t.scheme.onPrimaryContainer : t.scheme.onPrimary;
            box->setAutoFillBackground(false);
            box->setPixmap(UiGlyphs::pixmap(icon, ink, 22));
            // The label does not fill itself, as that would give a square. Its colour is kept as a
            // property, which eventFilter() reads when it paints the rounded tint.
            box->setProperty("iconFill", QVariant::fromValue(fill));
            box->installEventFilter(this);
            icon_ = box;
            header->addWidget(box);
            header->addWidget(titleLabel, 1);
            col->addLayout(header);
        }
        col->addSpacing(12);
        // The lines arrive without a parent; adding them to the card's layout makes them its
        // children.
        for (QWidget* w : lines)
            col->addWidget(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The icon's rounded tint is painted beneath its glyph.
        if (watched == icon_ && event->type() == QEvent::Paint) {
            // The painter lives only inside this block, so it has ended before the label opens its
            // own on the same widget. The filter then lets the event through, and the label draws
            // its glyph over the tint.
            QPainter painter(icon_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(icon_->property("iconFill").value<QColor>());
            painter.drawRoundedRect(icon_->rect(), 16, 16);
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    QLabel* icon_ = nullptr;
};

// A photo thumbnail that opens the pager on a tap.
class BillThumb : public ServerImageView
{
public:
    // Each thumbnail keeps the whole list of names, not just its own, so the pager it opens can
    // step to the other photos.
    BillThumb(const QStringList& names, int index)
        : ServerImageView(
            {.folder = u"billimage"_s, .name = names.value(index), .width = 72, .height = 72, .cornerRadius = 8}),
          names_(names), index_(index)
    {
        setObjectName(u"bill-photo-%1"_s.arg(index));
        setAccessibleName(BillPhotosPage::photoTitle(index, int(names.size())));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A press that is dragged off the thumbnail and let go outside opens nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            open();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (isActivationKey(e))
            open();
        else
            ServerImageView::keyPressEvent(e);
    }

private:
    void open() { AppNavigator::push(new BillPhotosPage(names_, index_), this); }
    QStringList names_;
    int index_;
};

BillGoodsLine::Pair pair(const QString& label, const QString& value, bool struck = false)
{
    return {label, value, struck};
}

// The section type `a` chooses the rows under the name and code. A type with no branch here, such
// as 0, 6 or 10, shows just those two. The name is struck out when GOODSED() is set.
QWidget* detailView(const BillInfoDetailModel& d, qint64 a, bool classic, bool ruled)
{
    QList<BillGoodsLine::Pair> lines;
    lines << pair(L10n::text(u"商品/服务"_s, u"商品/服務"_s, u"Product/service"_s), d.GOODSNAME(), d.GOODSED())
          << pair(L10n::text(u"编号"_s, u"編號"_s, u"Code"_s), d.GOODSCODE());
    const double qty = d.QTY();
    if (a == 1 || a == 2) {
        // PAYPRICE is the amount for the whole line, so the price paid for one is that divided by
        // the quantity. With PRICE 10, PAYPRICE 16 and quantity 2 it is 8. A quantity of 0 skips
        // the division.
        const bool hasPaid = qty != 0;
        const double paidPrice = hasPaid ? d.PAYPRICE() / qty : 0;
        // Prices are compared as shown, with two decimals: 10 paid for 3 pieces is 3.333..., which
        // equals a price of 3.33 here, so nothing is struck.
        const bool struck = hasPaid && Fmt::fixed(d.PRICE(), 2) != Fmt::fixed(paidPrice, 2);
        lines << pair(d.ISVIPPRICE() ? L10n::text(u"会员价"_s, u"會員價"_s, u"Member price"_s)
                                     : L10n::text(u"单价"_s, u"單價"_s, u"Unit price"_s),
                      money(d.PRICE()), struck);
        // The second price appears when it differs from the first, or as a dash when there is no
        // quantity to divide by. Equal prices show one row.
        if (!hasPaid || struck)
            lines << pair(L10n::text(u"折扣价"_s, u"折扣價"_s, u"Discounted price"_s),
                          hasPaid ? money(paidPrice) : u"—"_s);
        lines << pair(L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), u"×"_s + Fmt::shownG(qty))
              << pair(L10n::text(u"折扣率"_s, u"折扣率"_s, u"Discount rate"_s),
                      Fmt::fixed(d.DISCOUNT() * 100, 2) + u"%"_s)
              << pair(L10n::text(u"小计"_s, u"小計"_s, u"Subtotal"_s), money(d.PAYPRICE()));
    } else if (a == 3) {
        // CURCOUNT is taken as the count before this bill: 10 with 3 consumed leaves 7. The
        // recharge lines of type 7 add to it instead, so 10 and 5 give 15.
        lines << pair(L10n::text(u"原有次数"_s, u"原有次數"_s, u"Original count"_s),
                      Fmt::shownG(d.CURCOUNT()) + times())
              << pair(L10n::text(u"消费次数"_s, u"消費次數"_s, u"Consumed count"_s), Fmt::shownG(qty) + times())
              << pair(L10n::text(u"剩余次数"_s, u"剩餘次數"_s, u"Remaining count"_s),
                      Fmt::shownG(d.CURCOUNT() - qty) + times());
    } else if (a == 4) {
        lines << pair(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), dateText(d.BEGINDATE()))
              << pair(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), dateText(d.INVALIDDATE()))
              << pair(L10n::text(u"消费次数"_s, u"消費次數"_s, u"Consumed count"_s), Fmt::shownG(qty) + times());
    } else if (a == 5) {
        // PAYINTEGRAL is the points for one piece here: 50 points and quantity 3 give a subtotal
        // of 150. BillGoods::read() sums the same product for the total, so the two must change
        // together.
        lines << pair(L10n::text(u"积分"_s, u"積分"_s, u"Points"_s), Fmt::zi(d.PAYINTEGRAL()) + pts())
              << pair(L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), u"×"_s + Fmt::shownG(qty))
              << pair(L10n::text(u"小计"_s, u"小計"_s, u"Subtotal"_s), Fmt::shownG(d.PAYINTEGRAL() * qty) + points());
    } else if (a == 7) {
        lines << pair(L10n::text(u"充值次数"_s, u"充值次數"_s, u"Recharge count"_s), Fmt::shownG(qty) + times())
              << pair(L10n::text(u"充后次数"_s, u"充後次數"_s, u"Count after recharge"_s),
                      Fmt::shownG(d.CURCOUNT() + qty) + times())
              << pair(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), dateText(d.INVALIDDATE()));
    } else if (a == 8) {
        lines << pair(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), dateText(d.BEGINDATE()))
              << pair(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), dateText(d.INVALIDDATE()));
    }

    // The modern look passes a placeholder chosen by GOODSMODE, where any value but 0 takes the
    // service one; the classic look passes none.
    const BillGoodsLine::Picture picture{
        .goodsId = d.GOODSID(), .placeholder = classic ? QString() : (d.GOODSMODE() != 0 ? u"g服务"_s : u"g商品"_s)};
    return new BillGoodsLine(picture, lines, classic, ruled);
}

} // namespace

// ---- the sections ----------------------------------------------------------------------------

namespace {

// The sections of one bill, gathered in the order the page shows them.
struct SectionList
{
    bool classic;
    // The sections have no parent yet. Whoever takes the list must give them one, as
    // BillSectionsView does in its constructor.
    QList<QWidget*> out;

    void add(const QString& title, const QList<QWidget*>& lines, const QString& key, Glyph icon)
    {
        out << new BillSection(title, lines, key, icon, classic);
    }
    QWidget* ln(const QString& label, const QString& value, bool deleted = false) const
    {
        return line(label, value, classic, deleted);
    }
};

void addDocumentSections(SectionList& s, const BillInfoModel& bill)
{
    s.add(L10n::text(u"单据信息"_s, u"單據信息"_s, u"Document details"_s),
          {s.ln(L10n::text(u"单据编号"_s, u"單據編號"_s, u"Bill number"_s), bill.BILLNO()),
           s.ln(L10n::text(u"单据类型"_s, u"單據類型"_s, u"Bill type"_s), bill.BILLTYPENAME()),
           s.ln(L10n::text(u"单据状态"_s, u"單據狀態"_s, u"Bill status"_s),
                bill.ISCANCEL() ? L10n::text(u"已作废"_s, u"已作廢"_s, u"Voided"_s)
                                : L10n::text(u"正常"_s, u"正常"_s, u"Normal"_s))},
          u"bill-section-document"_s, Glyph::document);
    // A bill without VIPID gets no member card at all, rather than one with empty lines. The name
    // is struck out when VIPED() is set.
    if (bill.has(u"VIPID"_s))
        s.add(L10n::text(u"会员信息"_s, u"會員信息"_s, u"Member information"_s),
              {s.ln(L10n::text(u"会员编号"_s, u"會員編號"_s, u"Member number"_s), bill.VIPCODE()),
               s.ln(L10n::text(u"会员名称"_s, u"會員名稱"_s, u"Member name"_s), bill.VIPNAME(), bill.VIPED())},
              u"bill-section-member"_s, Glyph::account);
}

void addPaymentSections(SectionList& s, const BillInfoModel& bill, qint64 a)
{
    // Types 3, 4, 5 and 9, and the -1 of an invalid type, show no payment.
    if ((a >= 0 && a <= 2) || (a >= 6 && a <= 8) || a == 10) {
        // The paid amount sits in a different field by type: PAYMONEY for 0 to 2, EXPENDMONEY for
        // 10, ADDMONEY for 6 to 8. Testing a <= 2 alone is enough, as the condition above has
        // already left out negative types.
        const double paid = a <= 2 ? bill.PAYMONEY() : (a == 10 ? bill.EXPENDMONEY() : bill.ADDMONEY());
        QList<QWidget*> lines{s.ln(bill.PAYTYPENAME(), money(paid))};
        if (bill.has(u"PAYTYPENAME1"_s))
            lines << s.ln(bill.PAYTYPENAME1(), money(bill.PAYMONEY1()));
        s.add(L10n::text(u"支付信息"_s, u"支付信息"_s, u"Payment information"_s), lines, u"bill-section-payment"_s,
              Glyph::wallet);
    }
    if (a >= 0 && a <= 2)
        s.add(L10n::text(u"优惠与积分"_s, u"優惠與積分"_s, u"Discounts and points"_s),
              {s.ln(L10n::text(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s), money(bill.FAVORMONEY())),
               s.ln(L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupon"_s), money(bill.COUPONMONEY())),
               s.ln(L10n::text(u"积分抵现"_s, u"積分抵現"_s, u"Points offset"_s), money(bill.INTEGRALMONEY())),
               s.ln(L10n::text(u"支付积分"_s, u"支付積分"_s, u"Points paid"_s), Fmt::zi(bill.PAYINTEGRAL()) + pts())},
              u"bill-section-discount"_s, Glyph::ticket);
}

void addPointsSections(SectionList& s, const BillInfoModel& bill, qint64 a)
{
    if (a == 5)
        s.add(L10n::text(u"积分兑换"_s, u"積分兌換"_s, u"Points redemption"_s),
              {s.ln(L10n::text(u"积分"_s, u"積分"_s, u"Points"_s), Fmt::zi(bill.PAYINTEGRAL()) + points())}, {},
              Glyph::document);
    if (a == 6) {
        // The amount added counts both payments and the gift: 100, 50 and 20 give 170. CURRMONEY
        // is taken as the balance before the recharge, so with 30 there the current balance shows
        // 200.
        const double added = bill.ADDMONEY() + bill.PAYMONEY1() + bill.GIFTMONEY();
        s.add(L10n::text(u"充值信息"_s, u"充值信息"_s, u"Recharge information"_s),
              {s.ln(L10n::text(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s), money(bill.GIFTMONEY())),
               s.ln(L10n::text(u"增加金额"_s, u"增加金額"_s, u"Amount added"_s), money(added)),
               s.ln(L10n::text(u"当前余额"_s, u"當前餘額"_s, u"Current balance"_s), money(added + bill.CURRMONEY()))},
              u"bill-section-recharge"_s, Glyph::add);
    }
    // Points are judged by their whole part: 0.4 counts as none and shows no section, while a
    // negative whole number does show.
    if (a >= 0 && qint64(std::trunc(bill.GETINTEGRAL())) != 0)
        s.add(L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
              {s.ln(L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s), Fmt::zi(bill.GETINTEGRAL()) + pts())},
              u"bill-section-earned"_s, Glyph::star);
    if (a == 10)
        s.add(L10n::text(u"支出信息"_s, u"支出信息"_s, u"Expense information"_s),
              {s.ln(L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s), bill.ITEMNAME()),
               s.ln(L10n::text(u"经办人"_s, u"經辦人"_s, u"Handled by"_s), bill.EMPNAME())},
              {}, Glyph::document);
}

// A bill's lines are widgets only near the view: an answer may hold any number of them.
QWidget* goodsLineBlock(const QList<BillInfoDetailModel>& goods, qint64 a, bool classic,
                        QList<QPair<QPointer<QWidget>, int>>* lineBlocks)
{
    // With a list to fill, the block starts with no rows; without one it gets its full count at
    // once.
    auto* block = new LazyRowBlock(
        0, lineBlocks ? 0 : int(goods.size()),
        // A rule between one line and the next.
        [goods, a, classic](int i) -> QWidget* { return detailView(goods[i], a, classic, i > 0); }, 0);
    // The real row count is handed over with the block, to be set once the block stands in the
    // page. The QPointer turns null if the block is deleted before that.
    if (lineBlocks)
        lineBlocks->append({QPointer<QWidget>(block), int(goods.size())});
    return block;
}

// The total line under the goods, or none for a bill type that shows no total.
QWidget* goodsTotalLine(const SectionList& s, const BillGoods& goods)
{
    const QString total = L10n::text(u"合计"_s, u"合計"_s, u"Total"_s);
    const qint64 a = goods.type;
    // A missing total still shows its line, with the no-amount text after the currency sign:
    // read() leaves it empty when one line has no valid amount.
    if (a == 1 || a == 2)
        return s.ln(total, goods.money ? money(Json(*goods.money)) : u"¥"_s + Fmt::kNoAmount);
    if (a == 3 || a == 4)
        return s.ln(total, Fmt::shownG(goods.figure) + times());
    if (a == 5)
        return s.ln(total, Fmt::shownG(goods.figure) + points());
    // The caller leaves the total row out on null.
    return nullptr;
}

void addDetailsSection(SectionList& s, const BillGoods& goods, QList<QPair<QPointer<QWidget>, int>>* lineBlocks)
{
    // An invalid bill type or a bill without goods gets no details card, not an empty one.
    if (goods.type < 0 || goods.lines.isEmpty())
        return;
    QList<QWidget*> lines{goodsLineBlock(goods.lines, goods.type, s.classic, lineBlocks)};
    if (QWidget* total = goodsTotalLine(s, goods))
        lines << total;
    s.add(L10n::text(u"单据明细"_s, u"單據明細"_s, u"Bill details"_s), lines, u"bill-section-details"_s, Glyph::list);
}

void addNoteSections(SectionList& s, const BillInfoModel& bill, const QString& pageBillId)
{
    if (bill.has(u"COMMISSIONREMARK"_s))
        s.add(L10n::text(u"销售人员及提成"_s, u"銷售人員及提成"_s, u"Salesperson and commission"_s),
              {s.ln(L10n::text(u"提成说明"_s, u"提成說明"_s, u"Commission note"_s), bill.COMMISSIONREMARK())}, {},
              Glyph::document);
    if (bill.has(u"REMARK"_s)) {
        auto* remark = new ElidedLabel(bill.REMARK(), 0);
        remark->setObjectName(u"bill-remark"_s);
        remark->setTextFormat(Qt::PlainText);
        remark->setWordWrap(true);
        s.add(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s), {remark}, {}, Glyph::document);
    }
    // The photos are named after the bill's own id; the id the page was opened with stands in when
    // the answer carries none.
    const QString photoId = bill.BILLID().isEmpty() ? pageBillId : bill.BILLID();
    const QStringList names = BillInfoPage::photoNames(photoId, bill.IMAGECOUNT());
    if (!names.isEmpty()) {
        auto* strip = new QWidget;
        strip->setObjectName(u"bill-photos"_s);
        auto* flow = new FlowLayout(strip, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < names.size(); ++i)
            flow->addWidget(new BillThumb(names, i));
        s.add(L10n::text(u"单据图片"_s, u"單據圖片"_s, u"Bill images"_s), {strip}, {}, Glyph::document);
    }
}

void addOperationsSection(SectionList& s, const BillInfoModel& bill)
{
    // Both operation times are shown with the time of day, unlike the dates of the goods lines.
    // The person and time of voiding are added only for a voided bill.
    QList<QWidget*> ops{
        s.ln(L10n::text(u"操作人"_s, u"操作人"_s, u"Operator"_s), bill.USERNAME()),
        s.ln(L10n::text(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s), dateText(bill.WRITETIME(), true))};
    if (bill.ISCANCEL())
        ops << s.ln(L10n::text(u"作废人"_s, u"作廢人"_s, u"Voided by"_s), bill.CANCELERNAME())
            << s.ln(L10n::text(u"作废时间"_s, u"作廢時間"_s, u"Voided at"_s), dateText(bill.CANCELTIME(), true));
    s.add(L10n::text(u"操作信息"_s, u"操作信息"_s, u"Operation information"_s), ops, u"bill-section-operations"_s,
          Glyph::history);
}

} // namespace

// Reads the lines and their total in one pass over the bill, so a page can keep the result and
// build its sections again without reading the goods anew. An invalid type returns early with no
// lines. Types 1 and 2 fill the money, 3 and 4 a count, 5 the points; the others leave both totals
// untouched.
BillGoods BillGoods::read(const BillInfoModel& bill)
{
    BillGoods goods;
    goods.type = BillInfoPage::sectionType(bill);
    if (goods.type < 0)
        return goods;
    goods.lines = bill.GoodsList();
    // Only the figure the type totals is read: a line's fields are looked up by name.
    const qint64 a = goods.type;
    if (a == 1 || a == 2) {
        // Exact, and no total at all once one line's amount is none.
        std::optional<Decimal> sumPay = Decimal();
        // Whole cents (nearly every amount) add up exactly as integers: a decimal a line was a
        // third of the time a bill of 100,000 lines took to show.
        qint64 sumCents = 0;
        for (const BillInfoDetailModel& line : std::as_const(goods.lines)) {
            const double pay = line.PAYPRICE();
            // One bad amount ends the sum: a total of the remaining lines would look complete
            // while it is not.
            if (!J::amount(Json(pay))) {
                sumPay.reset();
                break;
            }
            // 12.34 and 0.66 are added as 1234 + 66 cents; an amount such as 0.125 goes to the
            // decimal sum instead. Past the bound all further amounts go there too. One line adds
            // less than 1e14 cents, so the integer cannot overflow before the bound stops it.
            if (const std::optional<qint64> cents = wholeCents(pay); cents && std::abs(sumCents) < kCentsBound)
                sumCents += *cents;
            else
                *sumPay += Decimal::fromDouble(pay);
        }
        // The two partial sums are joined here: 1300 cents become 13.00 on top of the decimal
        // part. The first test also keeps a sum dropped by a bad line from being used.
        if (sumPay && sumCents != 0)
            *sumPay += Decimal::divide(Decimal(sumCents), Decimal(100), 2);
        goods.money = sumPay;
    } else if (a == 3 || a == 4) {
        for (const BillInfoDetailModel& line : std::as_const(goods.lines))
            goods.figure += line.QTY();
    } else if (a == 5) {
        // The points of one piece times the quantity, as in the line's own subtotal.
        for (const BillInfoDetailModel& line : std::as_const(goods.lines))
            goods.figure += line.PAYINTEGRAL() * line.QTY();
    }
    return goods;
}

// The order of the calls is the order of the cards on the page. Without `goods` the lines are read
// here, and the temporary may go at once because the row block copies what it needs. The sections
// returned have no parent and belong to the caller.
QList<QWidget*> billSections(const BillInfoModel& bill, const QString& pageBillId, bool classic,
                             QList<QPair<QPointer<QWidget>, int>>* lineBlocks, const BillGoods* goods)
{
    const qint64 a = BillInfoPage::sectionType(bill);
    SectionList s{classic, {}};
    addDocumentSections(s, bill);
    addPaymentSections(s, bill, a);
    addPointsSections(s, bill, a);
    if (goods)
        addDetailsSection(s, *goods, lineBlocks);
    else
        addDetailsSection(s, BillGoods::read(bill), lineBlocks);
    addNoteSections(s, bill, pageBillId);
    addOperationsSection(s, bill);
    return s.out;
}

BillSectionsView::BillSectionsView(const QList<QWidget*>& sections, bool modern, QWidget* parent)
    : QWidget(parent), sections_(sections), modern_(modern)
{
    setObjectName(u"bill-sections"_s);
    // The sections become children of the view first, so it owns them whichever column they are
    // moved into later.
    for (QWidget* s : sections_)
        s->setParent(this);
    arrange(width());
}

// The names must match the keys given to SectionList::add(); a key changed only there would move
// its card to the main column without any error.
bool BillSectionsView::isSideSection(const QWidget* section)
{
    static const QStringList keys{u"bill-section-payment"_s, u"bill-section-discount"_s, u"bill-section-earned"_s,
                                  u"bill-section-recharge"_s};
    return keys.contains(section->objectName());
}

void BillSectionsView::arrange(int width)
{
    const bool anySide = std::any_of(sections_.begin(), sections_.end(), isSideSection);
    // Two columns need the modern look, enough width and at least one side section, or the second
    // column would stand empty.
    const int columns = modern_ && anySide && width >= kTwoColumnWidth ? 2 : 1;
    // Most resizes keep the column count and stop here. The layout() test lets the first call
    // through whatever the count is.
    if (columns == columns_ && layout())
        return;
    columns_ = columns;
    // A widget holds one layout at a time, so the old one must go before the new one is made.
    delete layout();
    if (row_) {
        // Deleting the row deletes its children too. The sections are moved back to the view first
        // so that they outlive it.
        for (QWidget* s : sections_)
            s->setParent(this);
        delete row_;
        row_ = nullptr;
    }
    const int gap = modern_ ? 8 : 6;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Fills one column with its share of the sections in their given order; with a single column
    // `side` is ignored and it takes them all. The stretch at the end takes spare height, so the
    // cards stay at the top at their own size.
    auto column = [&](QWidget* host, bool side) {
        auto* col = new QVBoxLayout(host);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(gap * 2);
        for (QWidget* s : sections_)
            if (columns == 1 || isSideSection(s) == side)
                col->addWidget(s);
        col->addStretch(1);
        return col;
    };
    if (columns == 1) {
        auto* holder = new QWidget(this);
        column(holder, false);
        row_ = holder;
        outer->addWidget(holder);
    } else {
        row_ = new QWidget(this);
        row_->setObjectName(u"bill-brand-columns"_s);
        auto* h = new QHBoxLayout(row_);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(24);
        auto* main = new QWidget(row_);
        auto* side = new QWidget(row_);
        column(main, false);
        column(side, true);
        h->addWidget(main, 3, Qt::AlignTop);
        h->addWidget(side, 2, Qt::AlignTop);
        outer->addWidget(row_);
    }
    // A section not yet shown is shown with the view: one shown in a tree of its own is styled under
    // the application's sheet there and again at every level the tree is put into. Those shown
    // before are hidden by the move into the new column and are shown again.
    const bool seen = isVisible();
    for (QWidget* s : sections_)
        if (seen || s->testAttribute(Qt::WA_WState_ExplicitShowHide))
            s->show();
    // A child added to a widget already on screen stays hidden until it is shown itself. Before
    // that, showing the view shows the row as well.
    if (seen)
        row_->show();
    // Another column count means another height, so the parent layout has to ask again.
    updateGeometry();
}

// The answer is for the columns as they stand now. When arrange() changes them, its
// updateGeometry() makes the parent ask anew.
int BillSectionsView::heightForWidth(int width) const
{
    return layout() ? layout()->heightForWidth(width) : 0;
}

QSize BillSectionsView::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

void BillSectionsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int before = columns_;
    arrange(width());
    // The new layout has not yet placed anything. Activating it now sets the sections within this
    // resize instead of waiting for a later layout event.
    if (before != columns_)
        layout()->activate();
}
