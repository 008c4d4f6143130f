/*
 * Draws one member as a block of personal details and three figures (balance, points, coupons),
 * arranged in one of five presentations that the options select. rebuild() discards the content
 * widget and makes a new one from model_, options_, expanded_ and key_, the set of decisions that
 * depend on width. The constructor and setModel() rebuild at once; theme and language changes, the
 * details toggle and resizes that alter key_ go through scheduleRebuild(). Builders therefore read
 * key_ and never measure the width themselves. Chips and figures paint themselves, with the same
 * fonts and paddings in their size hints as in their painting. A click leads out of the view, to a
 * figure's page or to the phone.
 */
#include "features/vip/vip_info_view.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/platform/device_services.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip/vip_figure_pages.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// From this width of the view itself, the detailed form puts the figures beside the member block
// instead of below it.
constexpr int kDetailedSplit = 840;
// The same split for the top-up summary, which goes side by side earlier.
constexpr int kSummarySplit = 640;
// Compared with the width left for the member block, not with that of the whole view.
constexpr int kWideBlock = 380;
// Mostly compared with the window's width, but the two top-up forms compare the view's own width
// with it when they choose the larger figures.
constexpr int kWideWindow = 840;
// Applies to the plain form alone; the other forms take their height from their content.
constexpr int kPlainHeight = 250;

QString avatarText()
{
    return L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s);
}
QString lostText()
{
    return L10n::text(u"已挂失"_s, u"已掛失"_s, u"Blocked"_s);
}
QString oweText()
{
    return L10n::text(u"欠款总额"_s, u"欠款總額"_s, u"Outstanding balance"_s);
}
QString numberText(const QString& code)
{
    return L10n::text(u"No."_s, u"No."_s, u"No. "_s) + code;
}
QString phoneText(const QString& phone)
{
    return L10n::text(u"tel."_s, u"電話："_s, u"Phone: "_s) + phone;
}
// The index order is shared with the values array in figures() and with the cast to VipFigure
// there, so the three must change together. Index 2 falls to the default.
QString figureLabel(int index)
{
    switch (index) {
    case 0:
        return L10n::text(u"当前余额"_s, u"目前餘額"_s, u"Current balance"_s);
    case 1:
        return L10n::text(u"当前积分"_s, u"目前積分"_s, u"Current points"_s);
    default:
        return L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupons"_s);
    }
}

// A theme may leave its money colour unset, which shows as an invalid colour; each caller then
// supplies its own fallback.
QColor moneyColor(const AppTheme& t, const QColor& fallback)
{
    const QColor money = semanticColorsOf(t).money;
    return money.isValid() ? money : fallback;
}

// A small label of the member block: outlined in the cashier and top-up forms, a standard chip else.
class MemberChip : public QWidget
{
public:
    // The colours come as plain function pointers, so lambdas passed here cannot capture anything.
    // They are called with the theme at each paint, and null selects the default colours.
    MemberChip(const QString& text, bool outlined, bool compact, std::optional<QColor> (*background)(const AppTheme&),
               QColor (*foreground)(const AppTheme&), const QString& spoken)
        : text_(ShownText::cut(text)), outlined_(outlined), compact_(compact), background_(background),
          foreground_(foreground)
    {
        setObjectName(u"VipInfoView.chip"_s);
        // Screen readers get the uncut text when no separate wording is given; only the painted
        // text is shortened.
        setAccessibleName(spoken.isEmpty() ? text : spoken);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString text() const { return text_; }
    // The width is the text, capped at kMaxTextWidth, plus padding on both sides. A text 50 wide
    // gives 62 in the compact form, 66 outlined and 74 as a standard chip. The size policy is
    // fixed, so layouts use this size as it stands.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(chipFont());
        // Compact is tested first, here and in padH(), so a chip that is both compact and outlined
        // gets the compact padding.
        const int padV = compact_ ? 2 : (outlined_ ? 3 : 6);
        // A chip names a kind or a flag: a longer text is elided rather than widening the block.
        return {qMin(fm.horizontalAdvance(text_), kMaxTextWidth) + 2 * padH(), fm.height() + 2 * padV};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool classic = isClassicUi(t);
        const std::optional<QColor> given = background_ ? background_(t) : std::nullopt;
        // A given background wins over the outlined surface, and that over the standard chip
        // colour.
        const QColor fill = given ? *given : (outlined_ ? t.scheme.surface : t.scheme.secondaryContainer);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height makes a standard chip a full pill; the classic look has square corners
        // for both kinds.
        const double radius = classic ? 0 : (outlined_ ? 6 : r.height() / 2);
        p.setPen(outlined_ ? QPen(t.scheme.outlineVariant, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        p.setFont(chipFont());
        // The default text colour has to suit the fill: a chip with its own background but no text
        // colour falls back to the plain surface's text colour.
        p.setPen(foreground_ ? foreground_(t) : (given ? t.scheme.onSurface : t.scheme.onSecondaryContainer));
        // Takes off the same padding that sizeHint() added, so a text within the cap fits whole
        // and a longer one is elided.
        const QRect room = rect().adjusted(padH(), 0, -padH(), 0);
        p.drawText(room, Qt::AlignCenter, ShownText::elided(p.fontMetrics(), text_, room.width()));
    }

private:
    static constexpr int kMaxTextWidth = 360;
    int padH() const { return compact_ ? 6 : (outlined_ ? 8 : 12); }
    // Measuring and painting share this font. If they differed, the size hint would no longer
    // match the drawn text.
    QFont chipFont() const
    {
        const AppTheme& t = AppTheme::of(this);
        return UiText::font(t, compact_ ? t.textTheme.labelSmall : t.textTheme.labelMedium);
    }
    QString text_;
    bool outlined_;
    bool compact_;
    std::optional<QColor> (*background_)(const AppTheme&);
    QColor (*foreground_)(const AppTheme&);
};

// The card behind a figure or the member block; bare draws nothing.
class CardFrame : public QWidget
{
public:
    // Money tints both the fill and the outline, primary only the outline.
    enum class Tint { none, money, primary };
    CardFrame(bool filled, Tint tint = Tint::none) : filled_(filled), tint_(tint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!filled_)
            return;
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool classic = isClassicUi(t);
        const double radius = classic ? 0 : t.components.cardRadius;
        QColor fill = t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surfaceContainerLow;
        QPen pen = Qt::NoPen;
        if (tint_ != Tint::none) {
            // The fallback here is the theme's error colour, whereas FigureCell falls back to its
            // palette's text colour.
            const QColor money = moneyColor(t, t.scheme.error);
            // A faint tint: a channel of 250 mixed towards 50 by 0.035 moves by 7, to 243.
            if (tint_ == Tint::money)
                fill = lerpColor(fill, money, 0.035);
            // Square cards get no outline, which covers the classic look as well as a theme whose
            // card radius is 0.
            if (radius > 0)
                pen = QPen(withAlpha(tint_ == Tint::money ? money : t.scheme.primary, 0.14), 1);
        }
        p.setPen(pen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

private:
    bool filled_;
    Tint tint_;
};

// One figure: its label above its value; a button unless the card is read-only.
class FigureCell : public QAbstractButton
{
public:
    FigureCell(int index, const QString& value, bool money, bool large, bool oneLine)
        : index_(index), money_(money), large_(large), oneLine_(oneLine)
    {
        setObjectName(u"VipInfoView.stat."_s + QString::number(index));
        // Painted and measured whole on every layout pass: a server's text is cut first.
        setText(ShownText::cut(value));
        setMinimumSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        // Built from the uncut value, so a screen reader is not limited to the shortened text on
        // screen.
        const QString spoken = money ? A11yFormat::money(Json(value), L10n::current()) : value;
        setAccessibleName(figureLabel(index) + u'\n' + spoken);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The 16 is the side padding, 8 on each side. The 24 is 8 above, 8 below, the 4 between label
    // and value and 4 to spare: a label of 20 and a value of 32 give 76. The width follows the
    // value alone, and neither side goes below the 48 minimum.
    QSize sizeHint() const override
    {
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics label(UiText::font(t, t.textTheme.bodyMedium));
        const QFontMetrics value(valueFont(t));
        return {qMax(48, value.horizontalAdvance(text()) + 16), qMax(48, label.height() + value.height() + 24)};
    }
    // A one-line value shrinks instead of wrapping, so its height does not depend on the width.
    bool hasHeightForWidth() const override { return !oneLine_; }
    // Wraps the value into the width less its padding and adds the same 24 as sizeHint(). At a
    // width of 116 the text has 100; if it takes two lines of 32 under a label of 20, the cell
    // asks for 108. The lower bound of 1 keeps the measuring rectangle valid for cells narrower
    // than the padding, and its height of 10000 leaves room for long texts.
    int heightForWidth(int w) const override
    {
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics label(UiText::font(t, t.textTheme.bodyMedium));
        const QFontMetrics value(valueFont(t));
        const QRect r =
            value.boundingRect(QRect(0, 0, qMax(1, w - 16), 10000), Qt::TextWordWrap | Qt::AlignCenter, text());
        return qMax(48, label.height() + r.height() + 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        const QFont labelFont = UiText::font(t, t.textTheme.bodyMedium);
        const QFontMetrics lm(labelFont);
        const QRect inner = rect().adjusted(8, 8, -8, -8);
        p.setFont(labelFont);
        p.setPen(t.scheme.onSurfaceVariant);
        p.drawText(QRect(inner.left(), inner.top(), inner.width(), lm.height()), Qt::AlignCenter, figureLabel(index_));
        QFont vf = valueFont(t);
        // The value starts 4 below the label and takes the rest. In a cell 76 high with a label of
        // 20 it gets 36, enough for a line of 32.
        const QRect valueRect(inner.left(), inner.top() + lm.height() + 4, inner.width(),
                              inner.height() - lm.height() - 4);
        int flags = Qt::AlignHCenter | Qt::AlignTop;
        // The size drops in steps of half a point: a value 100 wide at 24 points needs about 19 to
        // fit into 80. It stops at 6 points, so a very long value can still overrun. A font sized
        // in pixels reports -1 points and is not shrunk at all.
        if (oneLine_) {
            // One line, shrunk until it fits the cell.
            while (QFontMetrics(vf).horizontalAdvance(text()) > valueRect.width() && vf.pointSizeF() > 6)
                vf.setPointSizeF(vf.pointSizeF() - 0.5);
        } else {
            flags |= Qt::TextWordWrap;
        }
        p.setFont(vf);
        p.setPen(money_ ? moneyColor(t, palette().color(QPalette::WindowText)) : t.scheme.onSurface);
        p.drawText(valueRect, flags, text());
        // All painting is done here, so the style draws no focus mark for keyboard users. The
        // outline leaves a pixel free at each edge: in a cell 100 wide it covers 1 to 98.
        if (hasFocus()) {
            p.setPen(QPen(t.scheme.primary, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }

private:
    // Used by both size calculations and by the painting, which starts from this font before it
    // shrinks anything.
    QFont valueFont(const AppTheme& t) const
    {
        return UiText::font(t, large_ ? t.textTheme.headlineMedium : t.textTheme.headlineSmall);
    }
    int index_;
    bool money_;
    bool large_;
    bool oneLine_;
};

} // namespace

VipInfoView::VipInfoView(VipInfoModel model, VipInfoViewOptions options, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), options_(options)
{
    setObjectName(u"VipInfoView"_s);
    // This layout lasts as long as the view, and rebuild() casts it back to QVBoxLayout, so its
    // type must stay the same. Only the single content widget inside it is exchanged.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The fixed height is what makes the scrolling member area necessary in rebuild().
    if (presentation() == Presentation::plain)
        setFixedHeight(kPlainHeight);
    key_ = layoutKeyFor(width());
    rebuild();
}

// The first match wins, in this order: detailed, summary, compact, read-only. A detailed view that
// is also read-only keeps the detailed arrangement, yet readOnly still chooses the raw number and
// phone, hides the remark and disables the figures.
VipInfoView::Presentation VipInfoView::presentationOf(const VipInfoViewOptions& o)
{
    if (o.detailed)
        return Presentation::detailed;
    if (o.rechargeSummary)
        return Presentation::rechargeSummary;
    if (o.rechargeCompact)
        return Presentation::rechargeCompact;
    return o.readOnly ? Presentation::readOnly : Presentation::plain;
}

// Rebuilds even if the new model equals the old one. expanded_ is left alone, so opened details
// stay open for the next member.
void VipInfoView::setModel(const VipInfoModel& model)
{
    model_ = model;
    rebuild();
}

VipInfoView::LayoutKey VipInfoView::layoutKeyFor(int width) const
{
    // When the view is itself the window, the given width is used: during a resize that is the
    // width from the event.
    const int windowWidth = window() && window() != this ? window()->width() : width;
    LayoutKey k;
    k.windowWide = windowWidth >= kWideWindow;
    switch (presentation()) {
    case Presentation::detailed:
    case Presentation::rechargeSummary: {
        // With the halves side by side the block gets two fifths, matching the 2 to 3 stretch in
        // rebuild(). A detailed view 900 wide leaves it 360, below kWideBlock, so it takes the
        // narrow arrangement; at 950 it gets 380 and the wide one. Stacked at 700 it has the full
        // width and is wide too, so blockWide can go from true to false as the view grows.
        const int split = presentation() == Presentation::detailed ? kDetailedSplit : kSummarySplit;
        k.side = width >= split;
        k.blockWide = (k.side ? width * 2 / 5 : width) >= kWideBlock;
        // The summary sizes its figures by its own width, the detailed form by the window's.
        k.largeValues = presentation() == Presentation::rechargeSummary ? width >= kWideWindow : k.windowWide;
        break;
    }
    // The direction follows the window and the figure size follows the view. blockWide stays
    // unset, since compactBlock() does not read it.
    case Presentation::rechargeCompact:
        k.side = k.windowWide;
        k.largeValues = width >= kWideWindow;
        break;
    case Presentation::readOnly:
    case Presentation::plain:
        k.blockWide = true;
        k.largeValues = k.windowWide;
        break;
    }
    return k;
}

// Colours, fonts and translated texts are fixed when the child widgets are made, so a new theme or
// language needs new widgets. The event still goes on to the base class.
bool VipInfoView::event(QEvent* event)
{
    if (isThemeChange(event) || event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    return QWidget::event(event);
}

void VipInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Going from 700 to 800 in a detailed view keeps the widgets if the window stays on one side
    // of its limit; going from 800 to 850 crosses the split and asks for new ones.
    if (layoutKeyFor(event->size().width()) != key_)
        scheduleRebuild();
}

void VipInfoView::scheduleRebuild()
{
    // Rebuilding inside a resize would fight the layout that is resizing us.
    rebuildLater_.ask(this, [this] { rebuild(); });
}

void VipInfoView::rebuild()
{
    // Has to come first, because the builders below read key_ to choose their arrangement.
    key_ = layoutKeyFor(width());
    // Deletion is put off because the call may come from a signal of a widget inside the old
    // content. Hiding it at once takes it out of the layout, so old and new content do not share
    // the space meanwhile.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addWidget(content_);

    const Presentation kind = presentation();
    QBoxLayout* box = key_.side ? static_cast<QBoxLayout*>(new QHBoxLayout(content_))
                                : static_cast<QBoxLayout*>(new QVBoxLayout(content_));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::card));
    switch (kind) {
    case Presentation::detailed:
    case Presentation::rechargeSummary:
        // Side by side, both halves keep to the top, so the shorter one is not stretched to the
        // height of the other. Stacked, they have no alignment and fill the width.
        box->addWidget(memberBlock(true), 2, key_.side ? Qt::AlignTop : Qt::Alignment());
        box->addWidget(figures(false), 3, key_.side ? Qt::AlignTop : Qt::Alignment());
        break;
    case Presentation::rechargeCompact: {
        // The compact form puts both halves into one shared card, so figures(true) draws no cards
        // of its own.
        auto* card = new CardFrame(true);
        card->setObjectName(u"VipInfoView.rechargeSummaryCard"_s);
        auto* inner = key_.side ? static_cast<QBoxLayout*>(new QHBoxLayout(card))
                                : static_cast<QBoxLayout*>(new QVBoxLayout(card));
        inner->setContentsMargins(PageLayout::inset(Gap::card, Gap::card));
        inner->setSpacing(PageLayout::spacingOf(Gap::item));
        inner->addWidget(compactBlock(), 2, key_.side ? Qt::AlignTop : Qt::Alignment());
        inner->addWidget(figures(true), 3, key_.side ? Qt::AlignTop : Qt::Alignment());
        box->addWidget(card);
        break;
    }
    case Presentation::readOnly:
        box->addWidget(memberBlock(false));
        box->addWidget(figures(false));
        break;
    case Presentation::plain: {
        // The view's height is fixed here, so a long remark scrolls inside the member area instead
        // of pushing the figures out. The stretches give that area about two thirds of the height.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignCenter);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(memberBlock(false));
        box->addWidget(scroll, 2);
        box->addWidget(figures(false), 1);
        break;
    }
    }
    // After the first build the view is usually visible already, and a child created then starts
    // out hidden.
    content_->show();
}

// Returns null when there is nothing to show, and the callers hand that null on to the layout
// helpers. The detailed form adds its debt chip unconditionally, so it gets a line every time.
QWidget* VipInfoView::chipLine(bool outlined)
{
    const bool compact = presentation() == Presentation::rechargeCompact;
    QList<QWidget*> chips;
    const auto add = [&](const QString& text, const QString& spoken = {}, bool lost = false) {
        if (lost)
            chips << new MemberChip(
                text, outlined, compact,
                [](const AppTheme& t) -> std::optional<QColor> { return t.scheme.errorContainer; },
                [](const AppTheme& t) { return t.scheme.onErrorContainer; }, spoken);
        else
            chips << new MemberChip(text, outlined, compact, nullptr, nullptr, spoken);
    };
    if (!model_.DISCOUNTTYPENAME().isEmpty())
        add(model_.DISCOUNTTYPENAME());
    if (!model_.VIPFLAG().isEmpty())
        add(model_.VIPFLAG());
    if (presentation() == Presentation::detailed) {
        const Json owe = model_.OWEMONEY();
        // The debt is shown even when it is zero. The spoken form is made from the same formatted
        // amount as the visible one.
        add(oweText() + u' ' + moneyText(owe),
            oweText() + u", "_s + A11yFormat::money(Json(moneyText(owe)), L10n::current()));
    }
    // Status 2 is the one value that adds the chip in error colours; spokenLabel() tests for the
    // same value.
    if (model_.integer(u"STATUS"_s) == 2)
        add(lostText(), {}, true);
    if (chips.isEmpty())
        return nullptr;
    auto* line = new QWidget;
    line->setObjectName(u"VipInfoView.chips"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(compact ? Gap::tight : Gap::snug));
    for (QWidget* c : chips)
        row->addWidget(c);
    // Takes up the spare width, so the chips stay together at the start of the line.
    row->addStretch(1);
    return line;
}

// Gives the whole block as one text, a line for each fact, in roughly the visible order. It
// ignores whether the compact form is collapsed, so hidden details are still spoken. Its
// conditions repeat those of the builders, so a fact added to one belongs in the other as well.
QString VipInfoView::spokenLabel() const
{
    QStringList lines{avatarText()};
    const bool raw = options_.readOnly;
    const QString name = model_.NAME();
    if (!name.isEmpty())
        lines << name;
    lines << sexText(model_.raw(u"SEX"_s));
    // The name is cut before conversion, as in the visible label, which also bounds the work for
    // an overlong name.
    const QString pinyin = pinyinOf(ShownText::cut(name));
    if (!pinyin.isEmpty())
        lines << pinyin;
    const QString abbr = sexAbbr(model_.raw(u"SEX"_s));
    if (!abbr.isEmpty())
        lines << abbr;
    lines << numberText(raw ? model_.CODE() : model_.CODEDISPLAY());
    lines << phoneText(raw ? model_.MOBILENO() : model_.MOBILENODISPLAY());
    if (!model_.DISCOUNTTYPENAME().isEmpty())
        lines << model_.DISCOUNTTYPENAME();
    if (!model_.VIPFLAG().isEmpty())
        lines << model_.VIPFLAG();
    if (presentation() == Presentation::detailed)
        lines << oweText() + u", "_s + A11yFormat::money(Json(moneyText(model_.OWEMONEY())), L10n::current());
    if (model_.integer(u"STATUS"_s) == 2)
        lines << lostText();
    // A read-only view leaves the remark out, here and in both member blocks.
    if (!raw && !model_.str(u"REMARK"_s).isEmpty())
        lines << model_.str(u"REMARK"_s);
    return lines.join(u'\n');
}

QWidget* VipInfoView::memberBlock(bool includeCard)
{
    const AppTheme& t = AppTheme::of(this);
    const Presentation kind = presentation();
    const bool raw = options_.readOnly;
    const bool outlined = kind == Presentation::detailed || kind == Presentation::rechargeSummary;
    const QString shownPhone = raw ? model_.MOBILENO() : model_.MOBILENODISPLAY();

    // The summary form's card carries its own key, so the member block sits inside it.
    const bool summaryCard = includeCard && kind == Presentation::rechargeSummary;
    // In the summary form this frame stays unfilled, since the outer card made at the end draws
    // the background; otherwise two cards would lie on each other.
    auto* block = new CardFrame(includeCard && !summaryCard);
    block->setObjectName(u"VipInfoView.memberInfo"_s);
    block->setAccessibleName(spokenLabel());

    auto* avatarBox = ReportImage::url(model_.IMAGEURL(), u"g头像"_s, 72);
    avatarBox->setObjectName(u"VipInfoView.avatar"_s);
    avatarBox->setAccessibleName(avatarText());
    // Clips the square picture to a circle. The region has to match the size requested above, or
    // the circle would be cut off or sit off centre.
    avatarBox->setMask(QRegion(QRect(0, 0, 72, 72), QRegion::Ellipse));

    // An empty name makes no label, so the line starts with the sex chip.
    QLabel* name = model_.NAME().isEmpty() ? nullptr
                                           : UiText::label(ShownText::cut(model_.NAME()), t, t.textTheme.titleMedium,
                                                           t.scheme.onSurface, u"VipInfoView.name"_s, {.inert = true});
    auto* sex = new MemberChip(sexText(model_.raw(u"SEX"_s)), outlined, false, nullptr, nullptr, {});
    QBoxLayout* nameLine = PageLayout::rowLayout({name, sex, PageLayout::stretch()}, Gap::item);

    QLabel* pinyin = nullptr;
    // The filter keeps only texts with at least one character, so the separator appears only
    // between two real parts: "wang" with an empty abbreviation gives "wang" without trailing
    // spaces, and two empty parts give no label.
    const QString roman = QStringList{pinyinOf(ShownText::cut(model_.NAME())), sexAbbr(model_.raw(u"SEX"_s))}
                              .filter(QRegularExpression(u"."_s))
                              .join(u"  "_s);
    if (!roman.isEmpty())
        pinyin = UiText::label(ShownText::cut(roman), t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant,
                               u"VipInfoView.pinyin"_s, {.inert = true});
    QLabel* number =
        UiText::label(ShownText::cut(numberText(raw ? model_.CODE() : model_.CODEDISPLAY())), t, t.textTheme.bodyMedium,
                      t.scheme.onSurfaceVariant, u"VipInfoView.number"_s, {.inert = true});
    QLabel* phone = UiText::label(ShownText::cut(phoneText(shownPhone)), t, t.textTheme.bodyMedium,
                                  t.scheme.onSurfaceVariant, u"VipInfoView.phone"_s, {.inert = true});

    // The phone text serves only as the button's caption; the number to dial is worked out on the
    // click.
    QToolButton* call = callButton(shownPhone);

    QWidget* chips = chipLine(outlined);
    QLabel* remark = nullptr;
    if (!raw && !model_.str(u"REMARK"_s).isEmpty()) {
        // The plain form has the least height, so there the remark is limited to four lines. The
        // other forms wrap the whole of the cut text.
        remark = kind == Presentation::plain ? new ElidedLabel(model_.str(u"REMARK"_s), 4)
                                             : new QLabel(ShownText::cut(model_.str(u"REMARK"_s)));
        remark->setObjectName(u"VipInfoView.remark"_s);
        remark->setWordWrap(true);
        UiText::apply(remark, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    }

    using PageLayout::part;
    QBoxLayout* outer = nullptr;
    if (key_.blockWide || kind == Presentation::plain || kind == Presentation::readOnly) {
        // Wide arrangement: avatar, details and call button stand side by side, with number and
        // phone sharing a line.
        QBoxLayout* contact = PageLayout::rowLayout({number, phone, PageLayout::stretch()}, Gap::card);
        QBoxLayout* lines = PageLayout::columnLayout({nameLine, pinyin, contact, chips, remark}, Gap::tight);
        outer = PageLayout::columnLayout(
            {PageLayout::rowLayout({part(avatarBox, 0, Qt::AlignTop), part(lines, 1), part(call, 0, Qt::AlignVCenter)},
                                   Gap::card)},
            Gap::snug);
    } else {
        // Narrow arrangement: only the name stays beside the avatar. The other facts get the full
        // width below it, and the call button moves next to the phone.
        outer =
            PageLayout::columnLayout({PageLayout::rowLayout({avatarBox, part(nameLine, 1)}, Gap::card), pinyin, number,
                                      PageLayout::rowLayout({part(phone, 1), call}, Gap::snug), chips, remark},
                                     Gap::snug);
    }
    // The inner margin belongs to the card look; without a card the block lines up with its
    // surroundings.
    outer->setContentsMargins(includeCard ? PageLayout::inset(Gap::card, Gap::card) : QMargins());
    block->setLayout(outer);
    if (!summaryCard)
        return block;
    auto* card = new CardFrame(true);
    card->setObjectName(u"VipInfoView.rechargeSummaryCard"_s);
    PageLayout::column({block}, Gap::snug, Inset::none, card);
    return card;
}

QToolButton* VipInfoView::callButton(const QString& shownPhone)
{
    const AppTheme& t = AppTheme::of(this);
    auto* call = new QToolButton;
    call->setObjectName(u"VipInfoView.call"_s);
    call->setAutoRaise(true);
    call->setIcon(UiGlyphs::icon(Glyph::phone, t.scheme.primary, 24));
    call->setIconSize(QSize(24, 24));
    call->setMinimumSize(48, 48);
    call->setToolTip(L10n::text(u"拨打 "_s, u"撥打 "_s, u"Call "_s) + shownPhone);
    call->setAccessibleName(call->toolTip());
    // callPressed() reads the model at the time of the click, so it does not rely on the phone
    // text shown, which may be only a display form.
    connect(call, &QToolButton::clicked, this, [this] { callPressed(); });
    return call;
}

QWidget* VipInfoView::compactBlock()
{
    const AppTheme& t = AppTheme::of(this);
    // Only narrow windows can collapse the details. In a wide one everything is shown, while
    // expanded_ keeps its value for when the window gets narrow again.
    const bool collapsible = !key_.windowWide;
    const bool showAll = !collapsible || expanded_;
    const QString shownPhone = options_.readOnly ? model_.MOBILENO() : model_.MOBILENODISPLAY();

    auto* block = new QWidget;
    block->setObjectName(u"VipInfoView.memberInfo"_s);
    block->setAccessibleName(spokenLabel());
    auto* avatarBox = ReportImage::url(model_.IMAGEURL(), u"g头像"_s, 48);
    avatarBox->setObjectName(u"VipInfoView.avatar"_s);
    avatarBox->setAccessibleName(avatarText());
    // The region repeats the 48 of the avatar above and has to change with it.
    avatarBox->setMask(QRegion(QRect(0, 0, 48, 48), QRegion::Ellipse));

    QLabel* name = model_.NAME().isEmpty() ? nullptr
                                           : UiText::label(ShownText::cut(model_.NAME()), t, t.textTheme.titleMedium,
                                                           t.scheme.onSurface, u"VipInfoView.name"_s, {.inert = true});
    auto* sex = new MemberChip(sexText(model_.raw(u"SEX"_s)), true, true, nullptr, nullptr, {});
    QWidget* more = collapsible ? moreToggle() : nullptr;
    const QString roman = QStringList{pinyinOf(ShownText::cut(model_.NAME())), sexAbbr(model_.raw(u"SEX"_s))}
                              .filter(QRegularExpression(u"."_s))
                              .join(u"  "_s);
    // Collapsed, the block drops this line, the chips and the remark; name, sex, number and phone
    // remain.
    QLabel* pinyin = showAll && !roman.isEmpty()
        ? UiText::label(ShownText::cut(roman), t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant,
                        u"VipInfoView.pinyin"_s, {.inert = true})
        : nullptr;
    QLabel* number =
        UiText::label(ShownText::cut(numberText(options_.readOnly ? model_.CODE() : model_.CODEDISPLAY())), t,
                      t.textTheme.bodySmall, t.scheme.onSurfaceVariant, u"VipInfoView.number"_s, {.inert = true});
    QLabel* phone = UiText::label(ShownText::cut(phoneText(shownPhone)), t, t.textTheme.bodySmall,
                                  t.scheme.onSurfaceVariant, u"VipInfoView.phone"_s, {.inert = true});
    QWidget* chips = nullptr;
    QLabel* remark = nullptr;
    if (showAll) {
        chips = chipLine(true);
        if (!options_.readOnly && !model_.str(u"REMARK"_s).isEmpty()) {
            remark = UiText::label(ShownText::cut(model_.str(u"REMARK"_s)), t, t.textTheme.bodySmall,
                                   t.scheme.onSurfaceVariant, u"VipInfoView.remark"_s, {.inert = true});
            remark->setWordWrap(true);
        }
    }

    auto* call = new QToolButton;
    call->setObjectName(u"VipInfoView.call"_s);
    call->setAutoRaise(true);
    call->setIcon(UiGlyphs::icon(Glyph::phone, t.scheme.primary, 24));
    call->setMinimumSize(48, 48);
    call->setToolTip(L10n::text(u"拨打 "_s, u"撥打 "_s, u"Call "_s) + shownPhone);
    connect(call, &QToolButton::clicked, this, [this] { callPressed(); });

    using PageLayout::part;
    using PageLayout::stretch;
    QBoxLayout* column =
        PageLayout::columnLayout({PageLayout::rowLayout({name, sex, stretch(), more}, Gap::snug), pinyin,
                                  PageLayout::rowLayout({number, phone, stretch()}, Gap::item), chips, remark},
                                 Gap::hair);
    PageLayout::row({part(avatarBox, 0, Qt::AlignTop), part(column, 1), part(call, 0, Qt::AlignVCenter)}, Gap::item,
                    Inset::none, block);
    return block;
}

// The button that opens or closes the rest of the member's details on narrow windows.
QWidget* VipInfoView::moreToggle()
{
    // The wrapper carries the open or closed state for assistive tools, while the button inside
    // carries the name of the action.
    auto* semantics = new QWidget;
    semantics->setObjectName(u"VipInfoView.moreInfo.semantics"_s);
    semantics->setAccessibleDescription(expanded_ ? u"expanded"_s : u"collapsed"_s);
    auto* toggle = new QToolButton;
    toggle->setObjectName(u"VipInfoView.moreInfo"_s);
    toggle->setAutoRaise(true);
    toggle->setArrowType(expanded_ ? Qt::UpArrow : Qt::DownArrow);
    toggle->setMinimumSize(48, 48);
    toggle->setToolTip(expanded_ ? L10n::text(u"收起资料"_s, u"收合資料"_s, u"Hide details"_s)
                                 : L10n::text(u"更多资料"_s, u"更多資料"_s, u"More details"_s));
    toggle->setAccessibleName(toggle->toolTip());
    // The button sits inside the content that gets replaced, so the rebuild is scheduled rather
    // than run within its own click.
    connect(toggle, &QToolButton::clicked, this, [this] {
        expanded_ = !expanded_;
        scheduleRebuild();
    });
    PageLayout::row({toggle}, Gap::snug, Inset::none, semantics);
    return semantics;
}

QWidget* VipInfoView::figures(bool compactSummary)
{
    const AppTheme& t = AppTheme::of(this);
    const Presentation kind = presentation();
    const bool classic = isClassicUi(t);
    // Works out as true for the detailed form and both top-up forms; in the plain and read-only
    // forms the values wrap instead.
    const bool oneLine = compactSummary || kind == Presentation::detailed || kind == Presentation::rechargeSummary
        || kind == Presentation::rechargeCompact;
    // No card per figure where the three already share one, nor in the classic look. The frame is
    // still created, as it holds the cell and may carry the object name.
    const bool filled = !compactSummary && !classic;
    // Tints appear only in the detailed form, on filled cards, and when the theme shows background
    // artwork.
    const bool tinted = kind == Presentation::detailed && filled && ambientOf(t).artworkOpacity > 0;
    // The position decides the label, the page that opens and, for index 0, the money formatting.
    // Only the first value is money; the others are plain counts.
    const QString values[3] = {moneyText(model_.raw(u"MONEY"_s)), Fmt::zi(model_.raw(u"INTEGRAL"_s)),
                               Fmt::zi(model_.raw(u"COUPONNUM"_s))};

    auto* view = new QWidget;
    view->setObjectName(u"VipInfoView.figures"_s);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(compactSummary ? Gap::tight : Gap::item));
    for (int i = 0; i < 3; ++i) {
        const CardFrame::Tint tint =
            !tinted ? CardFrame::Tint::none : (i == 0 ? CardFrame::Tint::money : CardFrame::Tint::primary);
        auto* card = new CardFrame(filled, tint);
        if (compactSummary || classic || kind == Presentation::rechargeSummary)
            card->setObjectName(u"VipInfoView.rechargeAsset."_s + QString::number(i));
        else if (kind == Presentation::detailed)
            card->setObjectName(u"VipInfoView.detailAsset."_s + QString::number(i));
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(0, 0, 0, 0);
        auto* cell = new FigureCell(i, values[i], i == 0, key_.largeValues, oneLine);
        // The cell stays enabled but takes neither mouse nor keyboard focus, so a click goes
        // through to the widget behind it.
        if (options_.readOnly) {
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell->setFocusPolicy(Qt::NoFocus);
            cell->setCursor(Qt::ArrowCursor);
        } else {
            // The model is read at the click and the index is copied for each cell, since the loop
            // variable is gone by then.
            connect(cell, &QAbstractButton::clicked, this,
                    [this, i] { openVipFigurePage(model_, VipFigure(i), this); });
        }
        cl->addWidget(cell);
        // The three cards share the width equally. In the plain form they also fill the height
        // given to them; elsewhere they keep their own height at the top.
        row->addWidget(card, 1, kind == Presentation::plain ? Qt::Alignment() : Qt::AlignTop);
    }
    return view;
}

void VipInfoView::callPressed()
{
    // readOnly goes along, as it does where the shown phone is chosen. Without a number to dial,
    // the press does nothing.
    const std::optional<QString> number = dialNumber(model_, options_.readOnly);
    if (!number)
        return;
    // The number is copied into the task, so the call does not depend on the view or its model
    // staying as they are.
    launchDetached([n = *number] { return Phone::call(n); });
}
