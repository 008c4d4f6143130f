// The shop home: its state, its operations and its two looks.
#include "features/shop/shop_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/device_services.h"
#include "core/print/shop_qr_cache.h"
#include "core/report/report_simple_page.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/session/session_permissions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/announcer.h"
#include "core/ui/dialogs.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_walk.h"
#include "core/ui/input_mode.h"
#include "core/ui/menu_tile.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/shown_text.h"
#include "core/ui/tap_area.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/no_figure.h"
#include "features/auth/shop_picker_view.h"
#include "features/reports/report_nav_entries.h"
#include "features/shop/shop_nav_entries.h"
#include "features/shop/shop_requests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

using Figure = ShopRequests::Figure;

QString deniedViewText()
{
    return L10n::text(u"您没有权限查看"_s, u"您沒有權限查看"_s, u"You do not have permission to view this."_s);
}

// The figures in the order they are shown, each with its key text and label.
struct ShownFigure
{
    Figure figure;
    QString key;
    QString zh, zhHant, en;
    Glyph icon;
};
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
    return shownFigures().first();
}
QString labelOf(Figure f)
{
    const ShownFigure& s = shownFigure(f);
    return L10n::text(s.zh, s.zhHant, s.en);
}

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
QString reportsButtonText()
{
    return L10n::text(u"经营报表"_s, u"經營報表"_s, u"Business reports"_s);
}
QString marketingTitle()
{
    return L10n::text(u"营销拓客"_s, u"行銷拓客"_s, u"Marketing"_s);
}

// The store's name with a drop-down arrow; a tap switches the store.
class ShopTitleButton : public QAbstractButton
{
public:
    ShopTitleButton(const QString& name, TextStyle style, std::function<void()> onTap, QWidget* parent = nullptr)
        : QAbstractButton(parent), name_(name), style_(style)
    {
        setObjectName(u"shop-home-switch-shop"_s);
        setText(name);
        setToolTip(L10n::text(u"切换门店"_s, u"切換門店"_s, u"Switch store"_s));
        setAccessibleName(name + L10n::text(u"，切换门店"_s, u"，切換門店"_s, u", switch store"_s));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
    void setColor(const QColor& c)
    {
        color_ = c;
        update();
    }
    QSize sizeHint() const override
    {
        const QFont f = UiText::font(this, style_);
        const QFontMetrics fm(f);
        const int lines = std::max<int>(1, int(ElidedLabel::elidedLines(name_, f, 600, 2).size()));
        return {std::min(600, fm.horizontalAdvance(ShownText::cut(name_, 600))) + kArrow + 8, lines * fm.height() + 8};
    }
    QSize minimumSizeHint() const override { return {kArrow + 40, QFontMetrics(UiText::font(this, style_)).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = color_.isValid() ? color_ : t.scheme.onSurface;
        const QFont f = UiText::font(t, style_);
        p.setFont(f);
        p.setPen(ink);
        const QRect text = rect().adjusted(2, 2, -(kArrow + 4), -2);
        const QStringList lines = ElidedLabel::elidedLines(name_, f, text.width(), 2);
        const QFontMetrics fm(f);
        const int used = std::min(int(lines.size()) * fm.height(), text.height());
        int y = text.top() + (text.height() - used) / 2;
        int widest = 0;
        for (const QString& line : lines) {
            p.drawText(QRect(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            widest = std::max(widest, fm.horizontalAdvance(line));
            y += fm.height();
        }
        // The arrow follows the text.
        const double ax = text.left() + std::min(widest, text.width()) + 6, ay = height() / 2.0;
        QPainterPath arrow;
        arrow.moveTo(ax, ay - 3);
        arrow.lineTo(ax + 10, ay - 3);
        arrow.lineTo(ax + 5, ay + 3);
        arrow.closeSubpath();
        p.fillPath(arrow, ink);
        if (hasFocus()) {
            p.setPen(QPen(t.scheme.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    static constexpr int kArrow = 18;
    QString name_;
    TextStyle style_;
    QColor color_;
};

// A rounded card on the low surface container, painted.
class ShopCard : public QWidget
{
public:
    explicit ShopCard(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, ColorOps::orElse(s.surfaceContainerLow, s.surface));
        p.setPen(QPen(withAlpha(ColorOps::orElse(s.outlineVariant, s.outline), 0.6), 1));
        p.drawPath(path);
    }
};

// A plain fill behind its children.
class FillStrip : public QWidget
{
public:
    FillStrip(std::function<QColor(const AppTheme&)> colour, QWidget* parent = nullptr)
        : QWidget(parent), colour_(std::move(colour))
    {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_(AppTheme::of(this))); }

private:
    std::function<QColor(const AppTheme&)> colour_;
};

// A quick action of the modern look: a round icon, title and subtitle, a chevron where there is
// room, and the key text for pointer input on a wide window.
class QuickCard : public TapArea
{
public:
    QuickCard(Glyph icon, QString title, QString subtitle, QString label, QString keyText, bool showKey,
              std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true, .pressedLook = true}), icon_(icon), title_(std::move(title)),
          subtitle_(std::move(subtitle)), keyText_(std::move(keyText)), showKey_(showKey)
    {
        const QString tip = showKey_ ? L10n::text(u"快捷操作："_s, u"快速操作："_s, u"Quick action: "_s) + label
                + L10n::text(u"；键盘快捷键 "_s, u"；鍵盤快速鍵 "_s, u"; keyboard shortcut "_s) + keyText_
                                     : label;
        setToolTip(tip);
        setAccessibleName(tip);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kHeight);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool showsKey() const { return showKey_; }
    QSize sizeHint() const override { return {240, kHeight}; }
    QSize minimumSizeHint() const override { return {120, kHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return kHeight; }
    bool showsChevron() const { return width() > 140 && UiText::scale() < 1.4; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(card, ColorOps::orElse(s.surfaceContainerLow, s.surface));
        if (isPressed())
            p.fillPath(card, withAlpha(s.onSurface, 0.08));
        p.setPen(QPen(hasFocus() ? s.primary : withAlpha(ColorOps::orElse(s.outlineVariant, s.outline), 0.6),
                      hasFocus() ? 2 : 1));
        p.drawPath(card);
        const int pad = 16, circle = 44;
        const QRectF disc(pad, (height() - circle) / 2.0, circle, circle);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorOps::orElse(s.primaryContainer, s.primary));
        p.drawEllipse(disc);
        p.drawPixmap(disc.center() - QPointF(12, 12),
                     UiGlyphs::pixmap(icon_, ColorOps::orElse(s.onPrimaryContainer, s.onPrimary), 24));
        int right = width() - pad;
        if (showsChevron()) {
            p.drawPixmap(QPointF(right - 20, height() / 2.0 - 10),
                         UiGlyphs::pixmap(Glyph::chevronRight, s.onSurfaceVariant, 20));
            right -= 24;
        }
        if (showKey_) {
            const QFont kf = UiText::font(t, t.textTheme.labelSmall);
            const int kw = QFontMetrics(kf).horizontalAdvance(keyText_) + 12;
            const QRectF chip(right - kw, height() / 2.0 - 11, kw, 22);
            p.setBrush(withAlpha(s.primary, 0.1));
            p.drawRoundedRect(chip, 6, 6);
            p.setFont(kf);
            p.setPen(s.primary);
            p.drawText(chip, Qt::AlignCenter, keyText_);
            right = int(chip.left()) - 8;
        }
        const int left = int(disc.right()) + 12;
        const QFont tf = UiText::font(t, UiText::withWeight(t.textTheme.titleMedium, 600));
        const QFont sf = UiText::font(t, t.textTheme.bodySmall);
        const int th = QFontMetrics(tf).height(), sh = QFontMetrics(sf).height();
        const int top = (height() - th - 2 - sh) / 2;
        p.setFont(tf);
        p.setPen(s.onSurface);
        p.drawText(QRect(left, top, std::max(0, right - left), th), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(tf).elidedText(title_, Qt::ElideRight, std::max(0, right - left)));
        p.setFont(sf);
        p.setPen(s.onSurfaceVariant);
        p.drawText(QRect(left, top + th + 2, std::max(0, right - left), sh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(sf).elidedText(subtitle_, Qt::ElideRight, std::max(0, right - left)));
    }

private:
    static constexpr int kHeight = 76;
    Glyph icon_;
    QString title_, subtitle_, keyText_;
    bool showKey_;
};

// The motto, tilted at the header's top right. A layer of its own above the artwork, since a
// parent paints under its children and the artwork would hide it.
class BrandMotto : public QWidget
{
public:
    explicit BrandMotto(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"shop-brand-motto"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString motto = L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s,
                                         u"Make every day\nof business simpler"_s);
        const TextStyle style = brandMottoTextStyle(t, QLocale().name());
        const QFont f = UiText::font(t, style);
        p.setFont(f);
        p.setPen(style.color.isValid() ? style.color : t.scheme.onSurface);
        const QFontMetrics fm(f);
        int w = 0;
        for (const QString& line : motto.split(u'\n'))
            w = std::max(w, fm.horizontalAdvance(line));
        p.translate(width() - 20 - w, 42);
        p.rotate(-0.15 * 180 / M_PI);
        p.drawText(QRect(0, 0, w + 4, fm.height() * 2 + 4), Qt::AlignLeft | Qt::AlignTop, motto);
    }
};

// The modern header: on wide windows a bar of 56 that takes the surface colour once content
// scrolls under it; on narrower ones a collapsing header that shows the artwork, the motto and
// the slogan while it stands open.
class ModernHeader : public QWidget
{
public:
    ModernHeader(bool collapsing, ShopTitleButton* title, QWidget* parent) : QWidget(parent), collapsing_(collapsing)
    {
        setObjectName(u"shop-brand-header"_s);
        title_ = title;
        title_->setParent(this);
        if (collapsing_) {
            artwork_ = new BrandArtwork(u"assets/salon_ambient.png"_s, BrandArtwork::Fit::contain,
                                        Qt::AlignRight | Qt::AlignBottom, this);
            slogan_ = new QLabel(L10n::text(u"专注店铺 · 让经营更简单"_s, u"專注店鋪 · 讓經營更簡單"_s,
                                            u"Focused on shops · Simpler business"_s),
                                 this);
            slogan_->setObjectName(u"shop-brand-slogan"_s);
            motto_ = new BrandMotto(this);
            const AppTheme& t = AppTheme::of(parent);
            UiText::apply(slogan_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            // The title stays tappable above the artwork.
            title_->raise();
        }
        setOffset(0);
    }
    static double expandedHeight() { return 132 + 72 * (UiText::scale() - 1); }
    double collapsedHeight() const { return collapsing_ ? 64 : 56; }
    double fullHeight() const { return collapsing_ ? expandedHeight() : 56; }
    void setOffset(int offset)
    {
        offset_ = offset;
        const int h = int(std::ceil(std::max(collapsedHeight(), fullHeight() - offset)));
        setFixedHeight(h);
        place();
        update();
    }
    // The artwork, motto and slogan show while the header stands open.
    bool showsBrand() const { return collapsing_ && height() >= collapsedHeight() + 36; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool scrolledUnder = collapsing_ ? !showsBrand() : offset_ > 0;
        if (scrolledUnder) {
            p.fillRect(rect(), t.scheme.surface);
            return;
        }
    }

private:
    void place()
    {
        const int side = WindowClass::of(this).sidePadding();
        const int w = std::max(0, width() - 2 * side);
        if (artwork_) {
            artwork_->setVisible(showsBrand());
            artwork_->setGeometry(rect());
        }
        if (slogan_)
            slogan_->setVisible(showsBrand());
        if (motto_) {
            motto_->setVisible(showsBrand() && UiText::scale() < 1.4 && width() > 350
                               && ambientOf(AppTheme::of(this)).artworkOpacity > 0);
            motto_->setGeometry(rect());
        }
        const int titleHeight = title_->sizeHint().height();
        if (showsBrand()) {
            const int sloganHeight = slogan_->sizeHint().height();
            const int bottom = height() - 12;
            slogan_->setGeometry(side, bottom - sloganHeight, w, sloganHeight);
            title_->setGeometry(side, bottom - sloganHeight - 2 - titleHeight, std::min(w, title_->sizeHint().width()),
                                titleHeight);
        } else {
            const int h = int(collapsedHeight());
            title_->setGeometry(side, height() - h + (h - titleHeight) / 2, std::min(w, title_->sizeHint().width()),
                                titleHeight);
        }
    }

    bool collapsing_;
    int offset_ = 0;
    ShopTitleButton* title_ = nullptr;
    BrandArtwork* artwork_ = nullptr;
    QLabel* slogan_ = nullptr;
    BrandMotto* motto_ = nullptr;
};

// The header gradient and the block colours of the classic look.
struct ClassicColorsSet
{
    QColor headerTop, headerBottom, headerText, recharge, checkout, marketing;
};
ClassicColorsSet classicColorsOf(const AppTheme& t)
{
    const ColorScheme& s = t.scheme;
    ClassicColorsSet c;
    if (isClassicDark(t)) {
        c.headerTop = c.headerBottom = ColorOps::orElse(s.surfaceContainerLow, s.surface);
        c.headerText = s.onSurface;
        c.recharge = s.secondaryContainer;
        c.checkout = s.primaryContainer;
        c.marketing = ColorOps::orElse(s.surfaceContainerHigh, s.surface);
    } else if (isClassicPalette(t)) {
        c.headerTop = c.headerBottom = s.primaryContainer;
        c.headerText = s.onPrimaryContainer;
        c.recharge = s.secondary;
        c.checkout = s.primary;
        c.marketing = s.primary;
    } else {
        // The classic look's own colours, where no palette of the theme replaces them.
        c.headerTop = QColor(0xF2, 0xDA, 0x47);
        c.headerBottom = QColor(0xE1, 0x9F, 0x27);
        c.headerText = QColor(0x40, 0x27, 0x00);
        c.recharge = QColor(0x00, 0x8D, 0xD8);
        c.checkout = QColor(0xFF, 0x85, 0x48);
        c.marketing = QColor(0xFF, 0x85, 0x48);
    }
    // White text must stay readable on each block.
    c.recharge = ClassicColors::emphasisBackground(c.recharge);
    c.checkout = ClassicColors::emphasisBackground(c.checkout);
    c.marketing = ClassicColors::emphasisBackground(c.marketing);
    return c;
}

class ClassicHeader : public QWidget
{
public:
    explicit ClassicHeader(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(u"classic-shop-header"_s); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ClassicColorsSet c = classicColorsOf(AppTheme::of(this));
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, c.headerTop);
        g.setColorAt(1, c.headerBottom);
        QPainter(this).fillRect(rect(), g);
    }
};

// A coloured block of the classic look with a white picture beside its title.
class ClassicShortcut : public TapArea
{
public:
    ClassicShortcut(int index, QString image, QString title, QString label, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true, .pressedLook = true}), index_(index), title_(std::move(title))
    {
        setAccessibleName(label);
        setToolTip(label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(90);
        auto* row = new QHBoxLayout(this);
        row->addStretch(1);
        picture_ = AppImages::image(image, {.width = 48, .height = 48});
        row->addWidget(picture_);
        row->addSpacing(PageLayout::spacingOf(Gap::item, this));
        const AppTheme& t = AppTheme::of(this);
        title_label_ = UiText::label(title_, t, UiText::withSize(UiText::withWeight(t.textTheme.titleMedium, 700), 20),
                                     Qt::white, u"shop-shortcut-title"_s);
        // A long title ("Member recharge") wraps in a narrow block rather than running out of it.
        title_label_->setWordWrap(true);
        title_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        row->addWidget(title_label_);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ClassicColorsSet c = classicColorsOf(t);
        QColor fill = index_ == 0 ? c.recharge : c.checkout;
        if (isPressed())
            fill = fill.darker(112);
        QPainter p(this);
        p.fillRect(rect(), fill);
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 2, Qt::DashLine));
            p.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
        }
    }

private:
    int index_;
    QString title_;
    QWidget* picture_ = nullptr;
    QLabel* title_label_ = nullptr;
};

// A figure of the classic header: its label in bold above its text.
class ClassicFigure : public TapArea
{
public:
    ClassicFigure(const QString& key, const QString& name, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true})
    {
        setObjectName(key);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(PageLayout::inset(Gap::item, Gap::tight, this));
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        const AppTheme& t = AppTheme::of(this);
        const QColor ink = classicColorsOf(t).headerText;
        name_ = UiText::label(name, UiText::withWeight(t.textTheme.bodyMedium, 700), ink, u"shop-stat-label"_s,
                              {.plain = true});
        value_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleLarge, 600), ink, u"shop-stat-value"_s,
                               {.plain = true});
        name_->setAlignment(Qt::AlignCenter);
        value_->setAlignment(Qt::AlignCenter);
        column->addWidget(name_);
        column->addWidget(value_);
    }
    void setValue(const QString& v)
    {
        value_->setText(v);
        setAccessibleName(name_->text() + u'\n' + v);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(classicColorsOf(AppTheme::of(this)).headerText, 1.5, Qt::DashLine));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QLabel* name_ = nullptr;
    QLabel* value_ = nullptr;
};

// "经营报表" followed by its chevron.
QWidget* reportsButton(const QColor& ink, std::function<void()> onTap)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* b = new PaintedButton(reportsButtonText(), PaintedButton::textLook([ink](const QWidget* w) {
                                    return ink.isValid() ? ink : AppTheme::of(w).scheme.primary;
                                }));
    b->setObjectName(u"shop-reports-button"_s);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
    auto* chevron = new QLabel;
    chevron->setPixmap(
        UiGlyphs::pixmap(Glyph::chevronRight, ink.isValid() ? ink : AppTheme::of(b).scheme.primary, 18, 2.0));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(b);
    row->addWidget(chevron);
    return box;
}

// Tab in the modern look reads as the page does: the store title (built with the header, after the
// list), the reports button and the figures (rebuilt on every load), then the rest as built.
void orderModernFocus(QWidget* page)
{
    FocusWalk::orderChain(page, [](const QWidget* w) -> std::pair<int, int> {
        const QString name = w->objectName();
        if (name == u"shop-home-switch-shop")
            return {0, 0};
        if (name == u"shop-reports-button")
            return {1, 0};
        return {name.startsWith(u"shop-stat-") ? 2 : 3, 0};
    });
}

} // namespace

ShopPage::ShopPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ShopPage"_s);
    // No figure before the answer: a zero would read as a day without takings.
    for (int i = 0; i < ShopRequests::kFigureCount; ++i)
        figures_.append(kNoFigure);
    // The page takes the focus when built; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    const struct
    {
        Qt::Key key;
        int card;
    } keys[] = {{Qt::Key_1, 0}, {Qt::Key_2, 1}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | k.key), this);
        shortcut->setObjectName(u"shop-key-"_s + QString::number(k.card));
        // The whole window's while the page is the current one, as the cards' key texts promise:
        // a click in the sidebar takes the focus out of the page. Off while covered or away.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        shortcut->setAutoRepeat(true);
        shortcuts_.append(shortcut);
        const int card = k.card;
        connect(shortcut, &QShortcut::activated, this, [this, card] { openCard(card); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    column_ = layout;
    setupContent();
    setFocus();
    connect(&Session::instance(), &Session::changed, this, [this] {
        // The title and the broadcast follow the session's store and company.
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    });
    [[maybe_unused]] auto waiting = reloadOncePermitted();
}

ShopPage::~ShopPage() = default;

QCoro::Task<void> ShopPage::reloadOncePermitted()
{
    QPointer<ShopPage> self = this;
    const bool admin = Session::instance().loginModelOrEmpty().IsAdmin();
    const bool waits = !admin && !Purview::instance().completed();
    QCoro::Task<void> load = ensureSessionPermissions();
    try {
        co_await std::move(load);
    } catch (...) {
        // A failed load is retried by the permissions themselves; the figures stay masked.
        co_return;
    }
    if (waits && self && Purview::instance().completed())
        co_await self->initReportData();
}

void ShopPage::viewWillAppear()
{
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(true);
    launchDetached([]() -> QCoro::Task<void> { co_await ShopQrCache::refreshIfNeeded(); });
    launchDetached([self = QPointer<ShopPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->initReportData();
    });
}

void ShopPage::viewWillDisappear()
{
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(false);
}

QCoro::Task<void> ShopPage::initReportData()
{
    QPointer<ShopPage> self = this;
    const int load = ++figuresLoad_;
    Json answer;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> call = ShopRequests::today();
        answer = co_await std::move(call);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = errorText(std::current_exception(), u"Error"_s);
    }
    if (!self || load != self->figuresLoad_)
        co_return;
    // A failed load says so on the page and offers another try; figures of an earlier answer stay,
    // those never loaded keep showing none.
    self->figuresFailure_ = failure;
    self->showFiguresFailure();
    if (failure)
        co_return;
    // Checked now that the answer is here: a list loaded meanwhile counts.
    self->figures_ =
        ShopRequests::figureTexts(answer, [](const QString& code) { return Purview::instance().check(code); });
    self->applyFigures();
}

void ShopPage::showFiguresFailure()
{
    if (failureBar_) {
        column_->removeWidget(failureBar_);
        failureBar_->hide();
        failureBar_->deleteLater();
    }
    if (!figuresFailure_)
        return;
    const AppTheme& t = AppTheme::of(this);
    auto* bar = new FillStrip([](const AppTheme& theme) { return theme.scheme.errorContainer; });
    bar->setObjectName(u"shop-figures-failure"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    auto* message = new ElidedLabel(*figuresFailure_, 2);
    message->setObjectName(u"shop-figures-failure-text"_s);
    UiText::apply(message, t, t.textTheme.bodyMedium, t.scheme.onErrorContainer);
    auto* retry = new PaintedButton(
        L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s),
        PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.onErrorContainer; }));
    retry->setObjectName(u"shop-figures-retry"_s);
    retry->setCursor(Qt::PointingHandCursor);
    QPointer<ShopPage> self = this;
    connect(retry, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->initReportData();
        });
    });
    row->addWidget(message, 1);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    column_->insertWidget(0, bar);
    failureBar_ = bar;
    const QString said = *figuresFailure_;
    QMetaObject::invokeMethod(
        message, [message, said] { Announcer::announce(message, said); }, Qt::QueuedConnection);
}

void ShopPage::applyFigures()
{
    if (refillFigures_)
        refillFigures_();
}

void ShopPage::openDetail(ReportBillKind kind, const QString& code, const QString& denial)
{
    if (!Purview::guard(code, denial))
        return;
    ReportSimplePage* page = reportBillDetailPage(kind, [] { return ShopRequests::detailParams(ShopRequests::now()); });
    [[maybe_unused]] auto pushed = AppNavigator::push(page);
}

void ShopPage::openDaySale()
{
    openDetail(ReportBillKind::daySale, u"21004010102"_s, deniedViewText());
}

void ShopPage::openShopExpense()
{
    openDetail(ReportBillKind::shopExpense, u"21004010204"_s,
               L10n::text(u"您无权进行此操作."_s, u"您無權進行此操作。"_s,
                          u"You are not authorized to perform this action."_s));
}

void ShopPage::openVipRecharge()
{
    openDetail(ReportBillKind::vipRecharge, u"21004010101"_s, deniedViewText());
}

void ShopPage::openVipSale()
{
    openDetail(ReportBillKind::vipSale, u"21004010102"_s, deniedViewText());
}

void ShopPage::openGain()
{
    if (!Purview::guard(u"21004040302"_s, deniedViewText()))
        return;
    // The balance report opens through its entry of the report menu, as the menu opens it.
    for (const NavSection& section : reportNavSections())
        for (const NavEntry& entry : section.entries)
            if (entry.id == u"p5ReportMainIncomeExpenditure") {
                openNavEntry(this, entry);
                return;
            }
}

void ShopPage::openMenu(QWidget* context, std::optional<QString> code, std::function<AppPage*()> builder)
{
    const bool passed = code ? Purview::guard(*code) : Purview::guardCompleted();
    if (!passed)
        return;
    [[maybe_unused]] auto pushed = AppNavigator::pushFrom(builder(), context ? context : this);
}

void ShopPage::openCard(int index, QWidget* from)
{
    const QList<NavEntry>& quick = shopQuickNavEntries();
    const NavEntry& entry = quick.at(index == 0 ? 0 : 1);
    openMenu(from, entry.code, entry.page);
}

void ShopPage::openEntry(QWidget* context, const NavEntry& entry)
{
    if (entry.open) {
        if (entry.code && !Purview::guard(*entry.code))
            return;
        entry.open(context ? context : this);
        return;
    }
    openMenu(context, entry.needsLoadedPermissions ? std::nullopt : entry.code, entry.page);
}

QCoro::Task<void> ShopPage::switchShop()
{
    QPointer<ShopPage> self = this;
    // The picker writes into a copy, so a cancelled choice leaves the session as it was.
    const LoginModel session = Session::instance().loginModelOrEmpty();
    const LoginModel copy(session.values().shallowCopy());
    QCoro::Task<std::optional<bool>> shown = ShopPickerView::show(this, copy, false);
    const std::optional<bool> chosen = co_await std::move(shown);
    if (!self || !chosen || !*chosen)
        co_return;
    const std::optional<LoginModel>& held = Session::instance().loginModel();
    if (!held || copy.ShopID() == held->ShopID())
        co_return;
    LoginModel target = *held;
    target.setShopID(copy.ShopID());
    target.setShopName(copy.ShopName());
    Session::instance().notifyListeners();
    self->setupContent();
    co_await self->initReportData();
}

QCoro::Task<void> ShopPage::contactCustomerService()
{
    QPointer<ShopPage> self = this;
    QCoro::Task<bool> asked =
        Dialogs::ask(L10n::text(u"您是否需要联系您的专属客服？"_s, u"您是否需要聯絡您的專屬客服？"_s,
                                u"Would you like to contact your dedicated support agent?"_s),
                     {}, false, true);
    const bool yes = co_await std::move(asked);
    if (!yes || !self)
        co_return;
    co_await WeChat::launchCustomerService();
}

bool ShopPage::showsKeyTexts() const
{
    InputMode mode = InputMode::pointer;
    try {
        mode = InputMode::of(this);
    } catch (const std::logic_error&) {
        // No scope around the page: a desktop pointer.
    }
    const QWidget* w = window();
    return mode == InputMode::pointer && w && w->width() >= 840;
}

bool ShopPage::event(QEvent* event)
{
    // The classic header's texts take their colours from the theme they were built in, so a
    // brightness or palette change builds them again, as a change of look does.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event))
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    return AppPage::event(event);
}

void ShopPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (int(WindowClass::of(this)) != windowClass_)
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
    else
        refitKeyTexts();
}

void ShopPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // A first touch after the pointer (or back) changes the key texts without any resize.
    InputModeScope* scope = nullptr;
    for (QWidget* w = parentWidget(); w && !scope; w = w->parentWidget())
        scope = qobject_cast<InputModeScope*>(w);
    if (scope && scope != watchedModeScope_) {
        watchedModeScope_ = scope;
        connect(scope, &InputModeScope::modeChanged, this, [this] { refitKeyTexts(); });
    }
}

void ShopPage::refitKeyTexts()
{
    if (showsKeyTexts() != keyTexts_)
        QMetaObject::invokeMethod(
            this, [this] { setupContent(); }, Qt::QueuedConnection);
}

void ShopPage::setupContent()
{
    classic_ = isClassicUi(AppTheme::of(this));
    windowClass_ = int(WindowClass::of(this));
    keyTexts_ = showsKeyTexts();
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    refillFigures_ = {};
    content_ = classic_ ? classicContent() : modernContent();
    column_->addWidget(content_);
    applyFigures();
    showFiguresFailure();
    PageLifecycle::mountSubtree(content_);
    if (hadFocus || !QApplication::focusWidget())
        setFocus();
}

namespace {

// The header follows the list's viewport: as wide as it, over its top.
struct HeaderFollow : QObject
{
    HeaderFollow(QWidget* stack, QScrollArea* scroll, ModernHeader* header)
        : QObject(stack), scroll_(scroll), header_(header)
    {
        stack->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            header_->setGeometry(0, 0, scroll_->viewport()->width(), header_->height());
        return false;
    }
    QScrollArea* scroll_;
    ModernHeader* header_;
};

QScrollArea* shopScroll(QWidget* column)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"shop-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: it follows the focused tile.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // It scrolls even when everything fits.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    return scroll;
}

// A section's heading in the modern look.
QLabel* modernHeading(const QWidget* page, const QString& text, const QString& key)
{
    const AppTheme& t = AppTheme::of(page);
    return UiText::label(text, UiText::withWeight(t.textTheme.titleMedium, 700), t.scheme.onSurface, key,
                         {.plain = true});
}

QWidget* figureTile(ShopPage* page, const ShownFigure& f, const QColor& accent)
{
    QPointer<ShopPage> self = page;
    const QList<std::function<void()>> taps = {
        [self] { self ? self->openDaySale() : void(); },     [self] { self ? self->openShopExpense() : void(); },
        [self] { self ? self->openVipRecharge() : void(); }, [self] { self ? self->openVipSale() : void(); },
        [self] { self ? self->openGain() : void(); },
    };
    const QString text = page->figureTexts().value(int(f.figure));
    auto* tile = new StatTile({.label = L10n::text(f.zh, f.zhHant, f.en),
                               .value = text,
                               .onTap = taps.value(int(f.figure)),
                               .money = text != ShopRequests::kMasked,
                               .icon = UiGlyphs::icon(f.icon, accent, 20),
                               .valueColor = accent});
    tile->setObjectName(f.key);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setCursor(Qt::PointingHandCursor);
    return tile;
}

// Five tiles a row where they fit, each at least as wide as the widest figure needs.
AdaptiveGrid* figuresGrid(ShopPage* page, const AppTheme& theme, bool wide)
{
    const QFont valueFont = UiText::font(theme, wide ? theme.textTheme.headlineMedium : theme.textTheme.headlineSmall);
    double widest = 0;
    for (const QString& text : page->figureTexts())
        widest = std::max(widest, QFontMetricsF(valueFont).horizontalAdvance(text));
    auto* grid = new AdaptiveGrid(
        {.spacing = 12, .runSpacing = 12, .equalHeight = true, .minTileWidthOf = [widest](double width) {
             return std::max({150.0, (width + 12) / 5 - 12.1, widest + 88});
         }});
    grid->setObjectName(u"shop-figures-grid"_s);
    const QColor accents[] = {theme.scheme.primary, theme.scheme.tertiary, theme.scheme.secondary,
                              semanticColorsOf(theme).success, theme.scheme.error};
    int n = 0;
    for (const ShownFigure& f : shownFigures())
        grid->addTile(figureTile(page, f, accents[n++ % 5]));
    return grid;
}

// A reload replaces the tiles: the keyboard keeps its place on the same figure.
void fillFigures(ShopPage* page, QWidget* holder, QVBoxLayout* holderBox)
{
    const QWidget* focused = QApplication::focusWidget();
    const QString focusedKey = focused && holder->isAncestorOf(focused) ? focused->objectName() : QString();
    while (QLayoutItem* item = holderBox->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    AdaptiveGrid* grid = figuresGrid(page, AppTheme::of(holder), WindowClass::of(holder).isWide());
    holderBox->addWidget(grid);
    // New tiles join the end of the focus chain; the page puts them back in reading order.
    orderModernFocus(page);
    for (QWidget* tile : grid->tiles())
        if (!focusedKey.isEmpty() && tile->objectName() == focusedKey)
            tile->setFocus(Qt::OtherFocusReason);
}

// Today's figures: the heading with the reports button, and the tiles, filled on every load.
QWidget* figuresSection(ShopPage* page, std::function<void()>& refill)
{
    QPointer<ShopPage> self = page;
    QWidget* heading =
        PageLayout::row({modernHeading(page, L10n::text(u"今日概况"_s, u"今日概況"_s, u"Today's overview"_s),
                                       u"shop-figures-heading"_s),
                         PageLayout::stretch(), reportsButton({}, [self] { self ? self->openGain() : void(); })});
    auto* holder = new QWidget;
    holder->setObjectName(u"shop-figures"_s);
    auto* holderBox = new QVBoxLayout(holder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    auto* section = new QWidget;
    section->setObjectName(u"shop-figures-section"_s);
    PageLayout::column({heading, holder}, Gap::card, PageLayout::Inset::none, section);
    refill = [self, holder, holderBox] {
        if (self)
            fillFigures(self, holder, holderBox);
    };
    return section;
}

// The two quick actions, always side by side.
QWidget* quickSection(ShopPage* page, bool keyTexts)
{
    QPointer<ShopPage> self = page;
    auto* grid = new AdaptiveGrid({.minTileWidth = 1, .spacing = 16, .runSpacing = 16, .maxColumns = 2});
    grid->setObjectName(u"shop-quick-grid"_s);
    auto* recharge =
        new QuickCard(Glyph::ticket, rechargeShownTitle(),
                      L10n::text(u"便捷会员储值"_s, u"便捷會員儲值"_s, u"Easy member recharges"_s), rechargeLabel(),
                      u"Ctrl+1"_s, keyTexts, [self] { self ? self->openCard(0, self) : void(); });
    auto* checkout = new QuickCard(
        Glyph::shop, checkoutLabel(), L10n::text(u"快速收银结账"_s, u"快速收銀結帳"_s, u"Quick checkout"_s),
        checkoutLabel(), u"Ctrl+2"_s, keyTexts, [self] { self ? self->openCard(1, self) : void(); });
    recharge->setObjectName(u"shop-shortcut-0"_s);
    checkout->setObjectName(u"shop-shortcut-1"_s);
    grid->addTile(recharge);
    grid->addTile(checkout);
    return PageLayout::column(
        {modernHeading(page, L10n::text(u"快捷操作"_s, u"快速操作"_s, u"Quick actions"_s), u"shop-quick-heading"_s),
         grid},
        Gap::card);
}

QWidget* supportTexts(const AppTheme& t)
{
    QLabel* head = UiText::label(
        L10n::text(u"有问题，随时联系我们"_s, u"有問題，隨時聯繫我們"_s, u"Questions? We are here to help"_s),
        UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface, {}, {.wrap = true, .plain = true});
    QLabel* line = UiText::label(
        L10n::text(u"在线客服，为您提供帮助"_s, u"線上客服，為您提供幫助"_s, u"Contact our customer support team"_s),
        t.textTheme.bodySmall, t.scheme.onSurfaceVariant, {}, {.wrap = true, .plain = true});
    return PageLayout::column({head, line}, Gap::hair);
}

QWidget* supportButton(ShopPage* page)
{
    auto* button =
        new PaintedButton(L10n::text(u"联系客服"_s, u"聯繫客服"_s, u"Contact support"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    button->setObjectName(u"shop-support-button"_s);
    QPointer<ShopPage> self = page;
    QObject::connect(button, &QPushButton::clicked, page, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->contactCustomerService();
            });
    });
    return button;
}

// Contact support: texts and button side by side when there is room.
QWidget* supportCard(ShopPage* page, int side)
{
    const AppTheme& t = AppTheme::of(page);
    auto* card = new ShopCard;
    card->setObjectName(u"shop-support-card"_s);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, page));
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::card, page));
    grid->setVerticalSpacing(PageLayout::spacingOf(Gap::item, page));
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(Glyph::support, t.scheme.primary, 28, page->devicePixelRatioF()));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(supportTexts(t), 0, 1);
    QWidget* button = supportButton(page);
    // Wide enough: one row; else the button under the texts.
    if (page->width() - 2 * side > 300 && UiText::scale() < 1.4)
        grid->addWidget(button, 0, 2, Qt::AlignVCenter);
    else
        grid->addWidget(button, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    return card;
}

// The company's broadcast in the ink, said once it shows: the store's own text, cut to a screenful
// (a wrapped label would lay out all of it).
QLabel* broadcastText(const AppTheme& t, const QString& said, const QColor& ink)
{
    QLabel* text = UiText::label(ShownText::cut(said), t.textTheme.bodyMedium, ink, u"shop-broadcast-text"_s,
                                 {.wrap = true, .plain = true});
    QMetaObject::invokeMethod(
        text, [text, said] { Announcer::announce(text, said); }, Qt::QueuedConnection);
    return text;
}

// The company's broadcast, only when there is one.
QWidget* broadcastCard(const QWidget* page)
{
    const QString said = Session::instance().loginModelOrEmpty().Broadcast();
    if (said.isEmpty())
        return nullptr;
    const AppTheme& t = AppTheme::of(page);
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(Glyph::list, t.scheme.tertiary, 24, page->devicePixelRatioF()));
    auto* card = new ShopCard;
    card->setObjectName(u"shop-broadcast"_s);
    PageLayout::row(
        {PageLayout::part(icon, 0, Qt::AlignTop), PageLayout::part(broadcastText(t, said, t.scheme.onSurface), 1)},
        Gap::item, PageLayout::Inset::card, card);
    return card;
}

QWidget* menuEntry(ShopPage* page, const NavEntry& entry, bool english, bool tertiary)
{
    QPointer<ShopPage> self = page;
    auto from = std::make_shared<QPointer<QWidget>>();
    auto* tile = new MenuTile({.image = shopNavImage(entry.id),
                               .title = entry.title(L10n::current()),
                               .style = AppTheme::of(page).textTheme.labelLarge,
                               .wrap = english,
                               .tertiary = tertiary,
                               .onTap = [self, from, entry] { self ? self->openEntry(*from, entry) : void(); }});
    *from = tile;
    tile->setObjectName(u"shop-menu-entry-"_s + entry.id);
    tile->iconBox()->findChild<QWidget*>()->setObjectName(u"shop-icon-"_s + shopNavImage(entry.id));
    return tile;
}

QWidget* menuSection(ShopPage* page, const QString& key, const QString& title, const QList<NavEntry>& entries,
                     bool tertiary)
{
    const AppTheme& t = AppTheme::of(page);
    const bool english = MenuTile::englishInForce();
    QStringList titles;
    for (const NavEntry& e : entries)
        titles << e.title(L10n::current());
    const double least = MenuTile::leastWidth(titles, UiText::font(t, t.textTheme.labelLarge), english, 8, 96);
    auto* tiles = new AdaptiveGrid({.minTileWidth = least, .spacing = 4, .runSpacing = 12});
    for (const NavEntry& e : entries)
        tiles->addTile(menuEntry(page, e, english, tertiary));
    auto* card = new SectionCard({.title = title, .margin = QMargins()});
    card->setObjectName(key);
    card->addChild(PageLayout::column({tiles}, Gap::none, PageLayout::Inset::page));
    return card;
}

// The two grids of entries, side by side where two of 420 fit.
QWidget* menuSections(ShopPage* page)
{
    auto* sections = new AdaptiveGrid({.spacing = 24, .runSpacing = 24, .minTileWidthOf = [](double width) {
                                           return std::max(420.0, (width - 24) / 2);
                                       }});
    sections->setObjectName(u"shop-menu-sections"_s);
    sections->addTile(menuSection(page, u"shop-menu-section-daily"_s,
                                  L10n::text(u"日常管理"_s, u"日常管理"_s, u"Daily management"_s),
                                  shopDailyNavEntries(), false));
    sections->addTile(
        menuSection(page, u"shop-menu-section-marketing"_s, marketingTitle(), shopMarketingNavEntries(), true));
    return sections;
}

ShopTitleButton* shopTitle(ShopPage* page)
{
    const AppTheme& t = AppTheme::of(page);
    QPointer<ShopPage> self = page;
    return new ShopTitleButton(Session::instance().loginModelOrEmpty().ShopName(),
                               UiText::withWeight(t.textTheme.titleLarge, 700), [self] {
                                   if (self)
                                       launchDetached([self]() -> QCoro::Task<void> {
                                           if (self)
                                               co_await self->switchShop();
                                       });
                               });
}

// The list scrolls under the header, which stands over its top and collapses as it scrolls.
QWidget* modernFrame(ShopPage* page, QWidget* column, bool collapsing)
{
    QScrollArea* scroll = shopScroll(column);
    auto* stack = new QWidget;
    auto* stackBox = new QVBoxLayout(stack);
    stackBox->setContentsMargins(0, 0, 0, 0);
    stackBox->addWidget(scroll);
    auto* header = new ModernHeader(collapsing, shopTitle(page), stack);
    header->raise();
    new HeaderFollow(stack, scroll, header);
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, header, [header, scroll](int v) {
        header->setOffset(v);
        header->setGeometry(0, 0, scroll->viewport()->width(), header->height());
    });
    NavScaffoldOptions o;
    o.title = Session::instance().loginModelOrEmpty().ShopName();
    o.body = stack;
    o.topBar = new QWidget;
    o.topBar->setFixedHeight(0);
    o.showBack = false;
    return new NavScaffold(o);
}

// The store (tap to switch) and the support button over the classic header.
QHBoxLayout* classicTop(ShopPage* page, const QColor& ink)
{
    const AppTheme& t = AppTheme::of(page);
    QPointer<ShopPage> self = page;
    auto* top = new QHBoxLayout;
    auto* title = new ShopTitleButton(Session::instance().loginModelOrEmpty().ShopName(),
                                      UiText::withSize(UiText::withWeight(t.textTheme.titleLarge, 700), 20), [self] {
                                          if (self)
                                              launchDetached([self]() -> QCoro::Task<void> {
                                                  if (self)
                                                      co_await self->switchShop();
                                              });
                                      });
    title->setColor(ink);
    top->addWidget(title, 1);
    auto* support = new PaintedButton(QString(), PaintedButton::textLook([ink](const QWidget*) { return ink; }));
    support->setObjectName(u"classic-shop-customer-service"_s);
    support->setIcon(UiGlyphs::icon(Glyph::support, ink, 24));
    support->setToolTip(L10n::text(u"联系客服"_s, u"聯絡客服"_s, u"Contact customer service"_s));
    support->setAccessibleName(support->toolTip());
    QObject::connect(support, &QPushButton::clicked, page, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->contactCustomerService();
            });
    });
    top->addWidget(support);
    return top;
}

// The classic header: the store and support, then the figures, then the reports button.
QWidget* classicHeader(ShopPage* page, const QColor& ink, std::function<void()>& refill)
{
    QPointer<ShopPage> self = page;
    auto* header = new ClassicHeader;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, page));
    hv->setSpacing(PageLayout::spacingOf(Gap::item, page));
    hv->addLayout(classicTop(page, ink));
    QList<std::pair<Figure, ClassicFigure*>> shown;
    const auto figure = [&](Figure f, std::function<void()> tap) {
        auto* w = new ClassicFigure(shownFigure(f).key, labelOf(f), std::move(tap));
        shown.append({f, w});
        return w;
    };
    const auto pair = [](QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        return row;
    };
    hv->addWidget(figure(Figure::gain, [self] { self ? self->openGain() : void(); }));
    // Built left to right, so Tab reads them in that order.
    QWidget* daySale = figure(Figure::daySale, [self] { self ? self->openDaySale() : void(); });
    QWidget* vipSale = figure(Figure::vipSale, [self] { self ? self->openVipSale() : void(); });
    hv->addLayout(pair(daySale, vipSale));
    QWidget* expense = figure(Figure::shopExpense, [self] { self ? self->openShopExpense() : void(); });
    QWidget* recharge = figure(Figure::vipRecharge, [self] { self ? self->openVipRecharge() : void(); });
    hv->addLayout(pair(expense, recharge));
    hv->addWidget(reportsButton(ink, [self] { self ? self->openGain() : void(); }), 0, Qt::AlignHCenter);
    refill = [self, shown] {
        if (!self)
            return;
        for (const auto& [f, w] : shown)
            w->setValue(self->figureTexts().value(int(f)));
    };
    return header;
}

// The two shortcut blocks, side by side.
QHBoxLayout* classicShortcuts(ShopPage* page)
{
    QPointer<ShopPage> self = page;
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* recharge = new ClassicShortcut(0, u"n会员充值-白"_s, rechargeShownTitle(), rechargeLabel(),
                                         [self] { self ? self->openCard(0, self) : void(); });
    auto* checkout = new ClassicShortcut(1, u"n收银结帐-白"_s, checkoutLabel(), checkoutLabel(),
                                         [self] { self ? self->openCard(1, self) : void(); });
    recharge->setObjectName(u"shop-shortcut-0"_s);
    checkout->setObjectName(u"shop-shortcut-1"_s);
    row->addWidget(recharge, 1);
    row->addWidget(checkout, 1);
    return row;
}

// The company's broadcast on a tinted strip, only when there is one.
QWidget* classicBroadcast(const QWidget* page)
{
    const QString said = Session::instance().loginModelOrEmpty().Broadcast();
    if (said.isEmpty())
        return nullptr;
    auto* strip = new FillStrip([](const AppTheme& theme) { return theme.scheme.secondaryContainer; });
    strip->setObjectName(u"shop-broadcast"_s);
    const AppTheme& t = AppTheme::of(page);
    PageLayout::column({broadcastText(t, said, t.scheme.onSecondaryContainer)}, Gap::none, PageLayout::Inset::card,
                       strip);
    return strip;
}

QWidget* classicEntry(ShopPage* page, const NavEntry& entry)
{
    QPointer<ShopPage> self = page;
    auto from = std::make_shared<QPointer<QWidget>>();
    auto* tile = new MenuTile({.image = entry.image ? *entry.image : shopNavImage(entry.id),
                               .title = entry.title(L10n::current()),
                               .classic = true,
                               .classicSide = 45,
                               .style = UiText::withSize(AppTheme::of(page).textTheme.bodyMedium, 14),
                               .wrap = true,
                               .onTap = [self, from, entry] { self ? self->openEntry(*from, entry) : void(); }});
    *from = tile;
    tile->setObjectName(u"shop-menu-entry-"_s + entry.id);
    return tile;
}

// A grid of four equal columns; the last row is filled with empty cells.
QWidget* classicGrid(ShopPage* page, const QString& key, const QList<NavEntry>& entries)
{
    auto* holder = new QWidget;
    holder->setObjectName(key);
    auto* g = new QGridLayout(holder);
    g->setContentsMargins(PageLayout::inset(Gap::tight, Gap::item, page));
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(PageLayout::spacingOf(Gap::item, page));
    QList<NavEntry> shown;
    for (const NavEntry& e : entries)
        if (e.visible())
            shown.append(e);
    const int cells = int((shown.size() + 3) / 4) * 4;
    for (int i = 0; i < cells; ++i) {
        QWidget* cell = i < shown.size() ? classicEntry(page, shown.at(i)) : new QWidget;
        if (i >= shown.size())
            cell->setObjectName(u"shop-menu-empty-cell"_s);
        // Top-aligned, so a row's pictures stand level when one title takes two lines.
        g->addWidget(cell, i / 4, i % 4, Qt::AlignTop);
    }
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    return holder;
}

// The marketing grid's heading on its own colour.
QWidget* classicMarketingHeading(const QWidget* page)
{
    const AppTheme& t = AppTheme::of(page);
    auto* strip = new FillStrip([](const AppTheme& theme) { return classicColorsOf(theme).marketing; });
    strip->setObjectName(u"shop-marketing-heading"_s);
    QLabel* text =
        UiText::label(marketingTitle(), UiText::withSize(UiText::withWeight(t.textTheme.titleMedium, 700), 18),
                      Qt::white, {}, {.plain = true});
    text->setAlignment(Qt::AlignCenter);
    auto* sv = new QVBoxLayout(strip);
    sv->setContentsMargins(PageLayout::inset(Gap::card, Gap::item, page));
    sv->addWidget(text);
    return strip;
}

} // namespace

QWidget* ShopPage::modernContent()
{
    const WindowClass wc = WindowClass::of(this);
    const bool collapsing = !wc.isWide();
    auto* column = new QWidget;
    column->setObjectName(u"shop-brand-page-background"_s);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(wc.sidePadding(), 0, wc.sidePadding(), PageLayout::spacingOf(Gap::loose, this));
    box->setSpacing(PageLayout::spacingOf(Gap::loose, this));
    // Room for the header that stands over the top of the list.
    auto* space = new QWidget;
    space->setObjectName(u"shop-brand-header-space"_s);
    space->setFixedHeight(int(std::ceil(collapsing ? ModernHeader::expandedHeight() : 56)));
    for (QWidget* part : {space, figuresSection(this, refillFigures_), quickSection(this, keyTexts_),
                          supportCard(this, wc.sidePadding()), broadcastCard(this), menuSections(this)})
        if (part)
            box->addWidget(part);
    box->addStretch(1);
    return modernFrame(this, column, collapsing);
}

QWidget* ShopPage::classicContent()
{
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, PageLayout::spacingOf(Gap::card, this));
    box->setSpacing(0);
    box->addWidget(classicHeader(this, classicColorsOf(AppTheme::of(this)).headerText, refillFigures_));
    box->addLayout(classicShortcuts(this));
    if (QWidget* broadcast = classicBroadcast(this))
        box->addWidget(broadcast);
    box->addWidget(classicGrid(this, u"shop-menu-section-daily"_s, shopDailyNavEntries()));
    box->addWidget(classicMarketingHeading(this));
    box->addWidget(classicGrid(this, u"shop-menu-section-marketing"_s, shopMarketingNavEntries()));
    box->addStretch(1);

    auto* surface = new FillStrip([](const AppTheme& theme) { return theme.scheme.surface; });
    auto* sb = new QVBoxLayout(surface);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->addWidget(PageBody::scrolling(content, 960, false));
    return surface;
}
