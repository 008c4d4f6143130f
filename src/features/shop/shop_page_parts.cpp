// What the shop home's two looks share: the figures, their texts, the store title, the fill, the
// reports button and the broadcast's text.
#include "features/shop/shop_page_parts.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ShopParts {

// The list is built once, on the first call, and lives until the program ends, so the references
// handed out here and by shownFigure stay valid. Each row holds its label in three forms; labelOf
// picks among them at each call, not when the list is built.
const QList<ShownFigure>& shownFigures()
{
    static const QList<ShownFigure> list = {
        {Figure::daySale, u"shop-stat-day-sale"_s, u"日营业额"_s, u"日營業額"_s, u"Daily sales"_s, Glyph::document},
        {Figure::gain, u"shop-stat-net-balance"_s, u"收支结余"_s, u"收支結餘"_s, u"Net balance"_s, Glyph::wallet},
        {Figure::vipSale, u"shop-stat-vip-sale"_s, u"会员消费"_s, u"會員消費"_s, u"Member sales"_s, Glyph::shop},
        {Figure::vipRecharge, u"shop-stat-vip-recharge"_s, u"会员充值"_s, u"會員儲值"_s, u"Member recharge"_s,
         Glyph::ticket},
        {Figure::shopExpense, u"shop-stat-shop-expense"_s, u"店铺支出"_s, u"店鋪支出"_s, u"Shop expense"_s,
         Glyph::home},
    };
    return list;
}
const ShownFigure& shownFigure(Figure f)
{
    for (const ShownFigure& s : shownFigures())
        if (s.figure == f)
            return s;
    // A figure with no row gets the first one, daySale, so the caller has a row to read in every
    // case. This relies on the list not being empty.
    return shownFigures().first();
}
QString labelOf(Figure f)
{
    const ShownFigure& s = shownFigure(f);
    return L10n::text(s.zh, s.zhHant, s.en);
}

// Differs from rechargeLabel only in the Traditional Chinese form: 會員充值 here, 會員儲值 there. The
// latter matches the vipRecharge row, so the two can't be swapped freely.
QString rechargeShownTitle()
{
    return L10n::text(u"会员充值"_s, u"會員充值"_s, u"Member recharge"_s);
}
QString rechargeLabel()
{
    return L10n::text(u"会员充值"_s, u"會員儲值"_s, u"Member recharge"_s);
}
QString checkoutLabel()
{
    return L10n::text(u"收银结帐"_s, u"收銀結帳"_s, u"Checkout"_s);
}

namespace {

QString reportsButtonText()
{
    return L10n::text(u"经营报表"_s, u"經營報表"_s, u"Business reports"_s);
}

} // namespace

QString marketingTitle()
{
    return L10n::text(u"营销拓客"_s, u"行銷拓客"_s, u"Marketing"_s);
}

ShopTitleButton::ShopTitleButton(const QString& name, TextStyle style, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), name_(name), style_(style)
{
    setObjectName(u"shop-home-switch-shop"_s);
    setText(name);
    setToolTip(L10n::text(u"切换门店"_s, u"切換門店"_s, u"Switch store"_s));
    setAccessibleName(name + L10n::text(u"，切换门店"_s, u"，切換門店"_s, u", switch store"_s));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // onTap is called without a check, so it must hold a function; calling an empty std::function
    // throws.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

// An invalid colour brings back the theme's onSurface at the next paint. Only a repaint is asked
// for, as the colour has no effect on the size.
void ShopTitleButton::setColor(const QColor& c)
{
    color_ = c;
    update();
}

QSize ShopTitleButton::sizeHint() const
{
    const QFont f = UiText::font(this, style_);
    const QFontMetrics fm(f);
    // An empty name still counts as one line, so the button keeps its height.
    const int lines = std::max<int>(1, int(ElidedLabel::elidedLines(name_, f, 600, 2).size()));
    // With a name 150 wide on one line of height 20, the hint is 150 + 18 + 8 = 176 by 28.
    // paintEvent then leaves 176 - 24 = 152 for the text, enough not to elide it.
    return {std::min(600, fm.horizontalAdvance(ShownText::cut(name_, 600))) + kArrow + 8, lines * fm.height() + 8};
}

// A layout may squeeze the button to one line's height and 40 pixels beside the arrow's room;
// paintName then elides to the width it is given.
QSize ShopTitleButton::minimumSizeHint() const
{
    return {kArrow + 40, QFontMetrics(UiText::font(this, style_)).height()};
}

void ShopTitleButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color_.isValid() ? color_ : t.scheme.onSurface;
    // The right side keeps 22 pixels free for the arrow. At a width of 200 the text has 176 from x
    // = 2, so the arrow starts at 184 at most and ends at 194.
    const QRect text = rect().adjusted(2, 2, -(kArrow + 4), -2);
    const int widest = paintName(p, UiText::font(t, style_), ink, text);
    // The arrow follows the text.
    paintArrow(p, ink, text.left() + std::min(widest, text.width()) + 6);
    if (hasFocus()) {
        // The ring is inset by one pixel because half of the 2-pixel pen falls outside the path
        // and would be clipped at the edge.
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

int ShopTitleButton::paintName(QPainter& p, const QFont& f, const QColor& ink, const QRect& text) const
{
    p.setFont(f);
    p.setPen(ink);
    const QStringList lines = ElidedLabel::elidedLines(name_, f, text.width(), 2);
    const QFontMetrics fm(f);
    // Capping the used height at the room available keeps the first line from starting above the
    // rectangle. With 44 pixels of room and two lines of 20, the block starts 2 pixels down.
    const int used = std::min(int(lines.size()) * fm.height(), text.height());
    int y = text.top() + (text.height() - used) / 2;
    int widest = 0;
    for (const QString& line : lines) {
        p.drawText(QRect(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        widest = std::max(widest, fm.horizontalAdvance(line));
        y += fm.height();
    }
    return widest;
}

// The triangle points down, 10 wide and 6 high around the middle. fillPath takes the ink directly,
// so the painter's pen and brush don't matter.
void ShopTitleButton::paintArrow(QPainter& p, const QColor& ink, double ax) const
{
    const double ay = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(ax, ay - 3);
    arrow.lineTo(ax + 10, ay - 3);
    arrow.lineTo(ax + 5, ay + 3);
    arrow.closeSubpath();
    p.fillPath(arrow, ink);
}

FillStrip::FillStrip(std::function<QColor(const AppTheme&)> colour, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour))
{}

void FillStrip::paintEvent(QPaintEvent*)
{
    // The colour is asked for at each paint, so it follows the theme in force then. The function
    // must not be empty.
    QPainter(this).fillRect(rect(), colour_(AppTheme::of(this)));
}

QWidget* reportsButton(const QColor& ink, std::function<void()> onTap)
{
    auto* b = new PaintedButton(reportsButtonText(), PaintedButton::textLook([ink](const QWidget* w) {
                                    return ink.isValid() ? ink : AppTheme::of(w).scheme.primary;
                                }));
    b->setObjectName(u"shop-reports-button"_s);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
    auto* chevron = new QLabel;
    // The pixmap is drawn once, here, with the same choice as the button's text: the given ink if
    // valid, else the theme's primary.
    chevron->setPixmap(
        UiGlyphs::pixmap(Glyph::chevronRight, ink.isValid() ? ink : AppTheme::of(b).scheme.primary, 18, 2.0));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    return PageLayout::row({b, chevron});
}

QLabel* broadcastText(const AppTheme& t, const QString& said, const QColor& ink)
{
    QLabel* text = UiText::label(ShownText::cut(said), t.textTheme.bodyMedium, ink, u"shop-broadcast-text"_s,
                                 {.wrap = true, .plain = true});
    // Queued, so the announcement waits for the event loop and the caller can place the label
    // first. The label is also the call's context: if it is deleted before then, the call is
    // dropped and the pointer is never used. The label shows the cut text, while the announcer
    // gets the whole of it.
    QMetaObject::invokeMethod(
        text, [text, said] { Announcer::announce(text, said); }, Qt::QueuedConnection);
    return text;
}

} // namespace ShopParts
