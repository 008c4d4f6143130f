/*
 * Builds and paints the frame around a page: top bar or folding brand header, body, bottom bar and
 * floating button. NavScaffold::build() makes the parts once from the options, and a back or close
 * button follows on show or reparenting, when the route can be found. NavBar measures its actions
 * and title for a width; updateBrandHeight() combines that toolbar height with the scroll offset
 * to size the brand header. Theme changes enter through NavScaffold::applyTheme(), which passes
 * them to the bar and then sizes the header again.
 */
#include "core/ui/nav/nav_scaffold.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/nav/page_background.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/theme_manager.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The back or close button comes once the route is known, after all the page built, so the focus
// chain has it last. It opens the bar: put it before the scaffold's first Tab stop.
void leadBefore(QWidget* leading, QWidget* scaffold)
{
    QWidget* window = scaffold->window();
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the window itself.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w != leading && scaffold->isAncestorOf(w) && FocusWalk::isStop(w, window)) {
            first = w;
            break;
        }
    }
    if (!first)
        return;
    // Qt orders only widgets that take the focus: the nearest of them before the first stop.
    QWidget* before = first->previousInFocusChain();
    // Walking back may go right round the ring; reaching `first` again means nothing else takes
    // the focus, and the order is left as it is.
    while (before != first && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before != first && before != leading)
        QWidget::setTabOrder(before, leading);
}
constexpr double kLeadingWidth = 56;

QString addText()
{
    return L10n::text(u"添加"_s, u"新增"_s, u"Add"_s);
}
QString closeText()
{
    return L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s);
}
QString backText()
{
    return L10n::text(u"返回"_s, u"返回"_s, u"Back"_s);
}

// The focus of a bar's button: a ring in the bar's foreground, which stands out from the bar by
// design. The light overlay alone is hover's look too, and a keyboard user could not tell them apart.
void paintFocusRing(QPainter& p, const QWidget* w, const QColor& fg, const QRectF& box, double radius)
{
    if (!w->hasFocus())
        return;
    const BorderSide& ring = AppTheme::of(w).components.buttonFocusRing;
    // A theme without a ring, or with a 1-pixel one, still gets 2 pixels; a 3-pixel ring stays 3.
    const double width = std::max(2.0, ring.none ? 0.0 : ring.width);
    QColor colour = fg;
    colour.setAlphaF(1.0f);
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the box shrinks by half the pen: a 2-pixel ring moves in by
    // 1 and is not cut off at the widget's edge.
    p.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
}

// Leading buttons are flat in the bar's foreground; hover and focus show a light overlay of it.
void paintLeading(QToolButton* b, const QColor& fg)
{
    QPainter p(b);
    p.setRenderHint(QPainter::Antialiasing);
    if (b->underMouse() || b->hasFocus() || b->isDown()) {
        const double r = AppTheme::of(b).components.buttonRadius;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(fg, b->isDown() ? 0.16 : 0.1));
        p.drawRoundedRect(QRectF(b->rect()), r, r);
        paintFocusRing(p, b, fg, QRectF(b->rect()), r);
    }
    // The style paints nothing here, so the icon is centred by hand: a 26-pixel icon in a 48-pixel
    // button starts at 11.
    const QSize s = b->iconSize();
    const QRect target(QPoint((b->width() - s.width()) / 2, (b->height() - s.height()) / 2), s);
    b->icon().paint(&p, target, Qt::AlignCenter, b->isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

bool isIconWidget(const QWidget* w)
{
    // Decides between the 48-pixel square and the 64-pixel minimum in measureActions(). A
    // NavAction answers for itself; a tool button counts as an icon in icon-only style; other
    // widgets do not.
    if (auto* a = qobject_cast<const NavAction*>(w))
        return a->isIconAction();
    auto* tool = qobject_cast<const QToolButton*>(w);
    return tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

double textHeight(const QFont& font, const QString& text, double maxWidth)
{
    const QFontMetricsF fm(font);
    // The box is far taller than a title needs, so wrapping alone decides the height. The width is
    // kept at 1 or more, because a narrow bar can leave nothing.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, maxWidth), 1e6), Qt::TextWordWrap, text);
    return r.height();
}

// The collapsing header of the brand layout: the bar on top, artwork, subtitle and motto in the
// space that folds away as the content scrolls.
class BrandHeader : public QWidget
{
public:
    BrandHeader(NavBar* bar, const NavScaffoldOptions& o, QWidget* parent)
        : QWidget(parent), bar_(bar), subtitle_(o.subtitle), motto_(o.motto)
    {
        setObjectName(u"nav-brand-header"_s);
        // The header takes the bar as its child: it places the bar in resizeEvent() and deletes it
        // with itself.
        bar->setParent(this);
        // A resource path or an existing file is loaded as given; another name is looked up in the
        // resources, so "a/b.png" becomes ":/a/b.png". A failed load leaves a null pixmap, which
        // paintEvent() skips.
        if (!o.artwork.isEmpty())
            artwork_ =
                QPixmap(o.artwork.startsWith(u':') || QFile::exists(o.artwork) ? o.artwork : u":/"_s + o.artwork);
        // A package picture we do not ship as a bitmap: our own drawing stands in for it.
        if (artwork_.isNull() && o.artwork.startsWith(u"assets/"_s))
            artwork_ = QPixmap::fromImage(BrandArtwork::load(o.artwork, QSize(480, 320)));
    }
    void setHeights(double collapsed, double expanded, bool compact)
    {
        // Stores the values without resizing or repainting. updateBrandHeight() calls this before
        // it sets the fixed height, so the resize that follows places the bar with the new
        // collapsed height.
        collapsed_ = collapsed;
        expanded_ = expanded;
        compact_ = compact;
    }
    double expansion() const
    {
        // Goes from 0 when folded to 1 when open: between 56 and 224, a height of 140 gives 84 /
        // 168 = 0.5. Equal heights return here, before they could divide by zero.
        if (expanded_ <= collapsed_)
            return 0;
        return std::clamp((height() - collapsed_) / (expanded_ - collapsed_), 0.0, 1.0);
    }

protected:
    void resizeEvent(QResizeEvent*) override { bar_->setGeometry(0, 0, width(), int(std::ceil(collapsed_))); }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const double e = expansion();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The surface colour comes in as the header folds. Open, the scaffold's own background
        // shows through; at half expansion it is half covered; folded, it is hidden and the rest
        // need not be painted.
        p.setOpacity(1 - e);
        p.fillRect(rect(), t.scheme.surface);
        p.setOpacity(1);
        if (e <= 0)
            return;
        const double W = width();
        // A 400-pixel header gives the artwork 216 pixels, a 360-pixel one 0.48 of its width, and
        // from 1000 pixels up it stays at 540.
        const double artWidth = std::min(540.0, (W > 360 ? 0.54 : 0.48) * W);
        if (!artwork_.isNull() && !compact_) {
            p.setOpacity(e);
            const QRectF box(W - artWidth, 0.35 * collapsed_, artWidth, height() - 0.35 * collapsed_);
            // Fitted into 1.2 times the box and held to its bottom right corner, so what exceeds
            // the box goes over its left or top edge.
            QSizeF s = QSizeF(artwork_.size()).scaled(box.size() * 1.2, Qt::KeepAspectRatio);
            p.drawPixmap(QRectF(box.right() - s.width(), box.bottom() - s.height(), s.width(), s.height()), artwork_,
                         artwork_.rect());
        }
        p.setOpacity(e);
        const double start = bar_->leading() ? 72 : 16;
        double textBottom = collapsed_;
        if (!subtitle_.isEmpty()) {
            p.setFont(UiText::font(t, t.textTheme.bodySmall));
            p.setPen(t.scheme.onSurfaceVariant);
            const double lineHeight = p.fontMetrics().lineSpacing() * 1.25;
            const QRectF r(start, collapsed_ - 16, W - start - 16, lineHeight * (compact_ ? 4 : 2));
            const QRectF used = p.boundingRect(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subtitle_);
            p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subtitle_);
            // The motto is placed against what the subtitle really uses: one line drawn in a
            // two-line box leaves the second line free. Text longer than the box counts up to the
            // box's bottom.
            textBottom = std::min(r.bottom(), used.bottom());
        }
        if (!motto_.isEmpty() && !compact_ && ambientOf(t).artworkOpacity > 0) {
            const TextStyle motto = brandMottoTextStyle(t, QLocale().name());
            p.setFont(UiText::font(t, motto));
            p.setPen(motto.color.isValid() ? motto.color : t.scheme.onSurface);
            // Two lines at most, fewer when the header is too low to hold them under the subtitle.
            const double line = p.fontMetrics().lineSpacing();
            // At height 160, with the subtitle ending at 90 and a line of 30, 160 - 34 - 90 leaves
            // 36, so one line fits. A negative rest gives less than 1 and the motto is left out.
            const int lines = std::min(2, int((height() - 24 - 10 - textBottom) / line));
            if (lines < 1)
                return;
            const double h = line * lines;
            const QRectF r(24, height() - 24 - 10 - h, std::max(1.0, W - artWidth - 24 - 8), h);
            p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom, motto_);
            p.save();
            p.translate(24, height() - 24 - 5);
            // QPainter::rotate() takes degrees: -0.1 radians is about -5.7, which lifts the right
            // end of the underline.
            p.rotate(-0.1 * 180 / M_PI);
            p.setPen(QPen(t.scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, 0), QPointF(std::min(r.width(), 120.0), 0));
            p.restore();
        }
    }

private:
    NavBar* bar_;
    QString subtitle_, motto_;
    QPixmap artwork_;
    double collapsed_ = 56, expanded_ = 56;
    bool compact_ = false;
};
} // namespace

NavAction::NavAction(Options options, QWidget* parent) : QAbstractButton(parent), options_(std::move(options))
{
    setObjectName(u"NavAction"_s);
    setCursor(Qt::PointingHandCursor);
    // An action without a callback is shown disabled, and paintEvent() then draws it at 60% of its
    // opacity.
    setEnabled(bool(options_.onPressed));
    setToolTip(effectiveTooltip());
    if (!options_.label.isEmpty()) {
        setText(options_.label);
        setAccessibleName(options_.label);
    } else {
        // With no label to read out, the semantic label names the action, then the tooltip text.
        // An action with none of these keeps a blank name.
        setAccessibleName(options_.semanticLabel.isEmpty() ? effectiveTooltip() : options_.semanticLabel);
    }
    // A glyph wins over a custom view. The view becomes the button's child, and mouse events pass
    // through it, so a click on the picture still presses the button.
    if (!options_.icon && options_.iconView) {
        options_.iconView->setParent(this);
        options_.iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!accessibleName().isEmpty())
            options_.iconView->setAccessibleName(accessibleName());
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.onPressed)
            options_.onPressed();
    });
}

NavAction* NavAction::add(std::function<void()> onPressed, QWidget* parent)
{
    Options o;
    o.icon = Glyph::add;
    // The kind supplies both the tooltip and the spoken name, as this action has neither a label
    // nor texts of its own.
    o.kind = NavActionTooltip::add;
    o.onPressed = std::move(onPressed);
    auto* action = new NavAction(std::move(o), parent);
    action->setObjectName(u"navAddAction"_s);
    return action;
}

QString NavAction::effectiveTooltip() const
{
    // An explicit tooltip comes first. A labelled action gets none, since its label already says
    // it; the kind's standard text is left for icon actions.
    if (!options_.tooltip.isEmpty())
        return options_.tooltip;
    if (!options_.label.isEmpty())
        return {};
    switch (options_.kind) {
    case NavActionTooltip::add:
        return addText();
    case NavActionTooltip::search:
        return searchActionText();
    case NavActionTooltip::none:
        break;
    }
    return {};
}

void NavAction::setForeground(const QColor& color)
{
    // An invalid colour makes paintEvent() fall back to the palette's button text.
    foreground_ = color;
    update();
}

QSize NavAction::sizeHint() const
{
    if (isIconAction())
        return QSize(48, 48);
    const QFontMetrics fm(font());
    // The 24 is the 12-pixel padding paintEvent() leaves on both sides: a 70-pixel label asks for
    // 94, a 30-pixel one is raised from 54 to 64.
    return QSize(std::max(64, fm.horizontalAdvance(options_.label) + 24), 48);
}

void NavAction::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (!options_.icon && options_.iconView) {
        // The view keeps its preferred size, cut down to the button when larger, and is centred;
        // no layout does this for it.
        const QSize s = options_.iconView->sizeHint().boundedTo(size());
        options_.iconView->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }
}

void NavAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fg = foreground_.isValid() ? foreground_ : palette().color(QPalette::ButtonText);
    if (!isEnabled())
        fg.setAlphaF(fg.alphaF() * 0.6f);
    if (underMouse() || isDown() || hasFocus()) {
        QColor overlay = fg;
        overlay.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 10, 10);
        // Reached for hover and press as well, but paintFocusRing() returns unless the button has
        // the focus.
        paintFocusRing(p, this, fg, QRectF(rect()).adjusted(2, 4, -2, -4), 10);
    }
    if (!options_.label.isEmpty()) {
        p.setPen(fg);
        p.setFont(font());
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap, options_.label);
    } else if (options_.icon) {
        const QPixmap pm = UiGlyphs::pixmap(*options_.icon, fg, 24);
        p.drawPixmap(QPoint((width() - 24) / 2, (height() - 24) / 2), pm);
    }
}

NavBackButton::NavBackButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(u"NavBackButton"_s);
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setIconSize(QSize(26, 26));
    setToolTip(backText());
    setAccessibleName(backText());
    setForeground(palette().color(QPalette::ButtonText));
    connect(this, &QToolButton::clicked, this, [this] { AppNavigator::pop(this); });
}

void NavBackButton::setForeground(const QColor& color)
{
    // The icon is drawn in one fixed colour, so a new foreground needs a new icon. The palette
    // colour from the constructor holds until NavBar::applyTheme() sets the bar's.
    foreground_ = color;
    setIcon(UiGlyphs::icon(Glyph::back, color, 26));
    update();
}

void NavBackButton::paintEvent(QPaintEvent*)
{
    paintLeading(this, foreground_);
}

NavCloseButton::NavCloseButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(u"NavCloseButton"_s);
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setIconSize(QSize(24, 24));
    setToolTip(closeText());
    setAccessibleName(closeText());
    setForeground(palette().color(QPalette::ButtonText));
    connect(this, &QToolButton::clicked, this, [this] { AppNavigator::pop(this); });
}

void NavCloseButton::setForeground(const QColor& color)
{
    // As with the back button, the glyph has to be made again for the new colour; an update alone
    // would repaint the old one.
    foreground_ = color;
    setIcon(UiGlyphs::icon(Glyph::close, color, 24));
    update();
}

void NavCloseButton::paintEvent(QPaintEvent*)
{
    paintLeading(this, foreground_);
}

// Shares the bar's width among the actions. The width lists stay parallel to `actions`, which
// place() needs because it looks widths up by position. toolbarHeightFor() and place() both
// measure through here, so the bar's height and its layout agree.
NavActionLayout NavBar::measureActions(const QList<QWidget*>& actions, bool hasLeading, double W,
                                       const QFont& textButtonFont, double paddingH, double paddingV)
{
    NavActionLayout out;
    if (actions.isEmpty())
        return out;
    // What the leading slot, 72 pixels for the title and 32 of padding leave over. A 400-pixel bar
    // with a leading button has 240, so two shown actions may take up to 120 each. A 100-pixel bar
    // comes to -60, which becomes 0, and the actions fall back to their minimum widths.
    const double budget = std::clamp(W - (hasLeading ? kLeadingWidth : 0) - 72 - 32, 0.0, std::max(0.0, W));
    // An action hidden on purpose (a page showing one of two forms) takes no room; one not shown yet does.
    const auto putAway = [](const QWidget* a) {
        // isHidden() is also true for a child that has not been shown yet; the explicit flag is
        // what tells a deliberate hide from that.
        return a->isHidden() && a->testAttribute(Qt::WA_WState_ExplicitShowHide);
    };
    // Counted as at least 1, so that a bar whose actions are all put away does not divide by zero.
    const double n = double(std::max<qsizetype>(
        1, std::count_if(actions.begin(), actions.end(), [&](const QWidget* a) { return !putAway(a); })));
    for (QWidget* a : actions) {
        if (putAway(a)) {
            // Zeros hold the action's place in the lists, so the widths after it still match their
            // actions.
            out.maxWidths.append(0);
            out.widths.append(0);
            continue;
        }
        const bool icon = isIconWidget(a);
        const double minWidth = icon ? 48 : 64;
        const double maxWidth = std::max(budget / n, minWidth);
        out.maxWidths.append(maxWidth);
        double taken = 0;
        double needed = icon ? 48 : 0;
        auto* action = qobject_cast<NavAction*>(a);
        if (action && !action->options().label.isEmpty()) {
            const double textMax = std::max(1.0, maxWidth - 2 * paddingH);
            const QFontMetricsF fm(textButtonFont);
            const QRectF r = fm.boundingRect(QRectF(0, 0, textMax, 1e6), Qt::TextWordWrap, action->options().label);
            // A labelled action takes what its wrapped text uses, not its whole share: with 12
            // pixels of padding a side, text 70.4 wide takes 24 + 71 = 95, provided its share
            // allows that much.
            taken = std::clamp(2 * paddingH + std::ceil(r.width()), minWidth, maxWidth);
            needed = 2 * paddingV + r.height();
        } else {
            // Widgets that are neither icons nor labelled actions are not measured: they get 64
            // pixels and do not raise the bar beyond the 48 set below.
            taken = icon ? 48 : std::min(maxWidth, 64.0);
        }
        out.widths.append(taken);
        out.totalWidth += taken;
        out.height = std::max(out.height, needed);
    }
    out.height = std::max(out.height, 48.0);
    return out;
}

// The height follows from the width: actions are measured first, and the title wraps in what they
// leave. A title view is not measured here; it gets 56 pixels or the actions' height, whichever is
// more.
double NavBar::toolbarHeight(const NavActionLayout& actions, bool hasTitleView, bool hasLeading, const QString& title,
                             const QFont& titleFont, double W, bool withSubtitle)
{
    double h = 0;
    if (hasTitleView) {
        h = std::max(56.0, std::ceil(actions.height));
    } else {
        // 400 pixels with a leading button and 96 of actions leave 400 - 56 - 96 - 32 = 216 for
        // the title. The upper bound is raised to 72 on very narrow bars, because std::clamp needs
        // it not to be below the lower one.
        const double maxWidth =
            std::clamp(W - (hasLeading ? kLeadingWidth : 0) - actions.totalWidth - 32, 72.0, std::max(W, 72.0));
        const double text = textHeight(titleFont, title, maxWidth);
        // The 8 is the 4 pixels place() keeps above and below the title: text 50 high gives a bar
        // of 58, while 40 stays at the minimum of 56.
        h = std::ceil(std::max(actions.height, std::max(56.0, std::ceil(text + 8))));
    }
    if (withSubtitle)
        h += 20 * UiText::scale();
    return h;
}

NavBar::NavBar(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config))
{
    setObjectName(u"NavBar"_s);
    // A title view replaces the label, and title_ stays null; code that touches the label has to
    // check for that.
    if (config_.titleView) {
        config_.titleView->setParent(this);
    } else {
        title_ = new QLabel(config_.title, this);
        title_->setObjectName(u"navTitle"_s);
        title_->setWordWrap(true);
        title_->setAccessibleName(config_.title);
        A11y::heading(title_);
    }
    // In the brand layout BrandHeader paints the subtitle, so the bar makes no label for it.
    if (!config_.subtitle.isEmpty() && !config_.brand) {
        subtitle_ = new QLabel(config_.subtitle, this);
        subtitle_->setObjectName(u"navSubtitle"_s);
    }
    // The leading button is read first, so Tab reaches it before the actions.
    if (config_.leading)
        config_.leading->setParent(this);
    for (QWidget* a : config_.actions) {
        a->setParent(this);
        // Lets eventFilter() hear when a page shows or hides an action, as that changes the room
        // the others and the title get.
        a->installEventFilter(this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyTheme();
}

void NavBar::setLeading(QWidget* leading)
{
    // The previous button is neither hidden nor deleted here; refreshLeading() disposes of the one
    // it replaces.
    if (config_.leading == leading)
        return;
    config_.leading = leading;
    if (leading) {
        leading->setParent(this);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        leading->show();
    }
    applyTheme();
    updateGeometry();
    place();
}

void NavBar::setTitle(const QString& title)
{
    config_.title = title;
    if (title_) {
        title_->setText(title);
        title_->setAccessibleName(title);
    }
    updateGeometry();
    // The new title may need the same height, and then no resize event comes; the children are
    // placed directly so the title's centring is still worked out again.
    place();
}

QFont NavBar::titleFont() const
{
    // toolbarHeightFor() measures with this font and applyTheme() gives it to the label. The two
    // must stay the same, or a wrapped title would not fit the height reserved for it.
    const AppTheme& t = AppTheme::of(this);
    TextStyle s = t.textTheme.titleLarge;
    if (config_.brand)
        s.weight = 700;
    return UiText::font(t, s);
}

QFont NavBar::actionFont() const
{
    const AppTheme& t = AppTheme::of(this);
    return UiText::font(t, t.textTheme.labelLarge);
}

double NavBar::toolbarHeightFor(double W) const
{
    const NavActionLayout actions = measureActions(config_.actions, config_.leading != nullptr, W, actionFont());
    // Uses classic_ as the last applyTheme() left it, so a new theme has to be applied before the
    // height is asked.
    const bool subtitle = subtitle_ != nullptr && !classic_;
    return toolbarHeight(actions, config_.titleView != nullptr, config_.leading != nullptr, config_.title, titleFont(),
                         W, subtitle);
}

QSize NavBar::sizeHint() const
{
    // The height depends on the width; a bar that has no width yet is measured at 400.
    const int w = width() > 0 ? width() : 400;
    return QSize(w, int(toolbarHeightFor(w)));
}

QSize NavBar::minimumSizeHint() const
{
    // A minimum width of 0 lets the bar shrink and its title wrap, rather than keep the window
    // wide.
    return QSize(0, 56);
}

int NavBar::heightForWidth(int w) const
{
    return int(toolbarHeightFor(w));
}

void NavBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // Remembered for place(), paintEvent() and toolbarHeightFor(), so they follow one decision
    // until the next theme change.
    classic_ = isClassicUi(t);
    const ComponentLooks& c = t.components;
    // The classic look comes first, even for a bar built for the brand layout. Its text colour is
    // derived from the background when the theme gives none. A brand bar is transparent, because
    // BrandHeader paints behind it.
    if (classic_) {
        background_ = c.topBarBackground.isValid() ? c.topBarBackground : t.scheme.primary;
        foreground_ = c.topBarForeground.isValid() ? c.topBarForeground : foregroundOn(background_);
    } else if (config_.brand) {
        background_ = Qt::transparent;
        foreground_ = t.scheme.onSurface;
    } else {
        background_ = config_.transparent ? QColor(Qt::transparent)
                                          : (c.topBarBackground.isValid() ? c.topBarBackground : t.scheme.surface);
        foreground_ = c.topBarForeground.isValid() ? c.topBarForeground : t.scheme.onSurface;
    }
    if (title_) {
        UiText::apply(title_, t, t.textTheme.titleLarge, foreground_);
        // Set after the style is applied, so that a brand bar keeps the weight of 700 it was
        // measured with.
        title_->setFont(titleFont());
        title_->setAlignment((classic_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (subtitle_) {
        UiText::apply(subtitle_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        subtitle_->setVisible(!classic_);
    }
    for (QWidget* a : config_.actions) {
        if (auto* action = qobject_cast<NavAction*>(a)) {
            action->setFont(actionFont());
            // Outside the classic look, labelled actions stand out in the primary colour while
            // icon actions follow the bar's foreground.
            action->setForeground(classic_ ? foreground_
                                           : (action->options().label.isEmpty() ? foreground_ : t.scheme.primary));
        }
    }
    // The cast gives null for no button or for a page's own widget, whose colours are left alone.
    if (auto* back = qobject_cast<NavBackButton*>(config_.leading))
        back->setForeground(foreground_);
    if (auto* close = qobject_cast<NavCloseButton*>(config_.leading))
        close->setForeground(foreground_);
    updateGeometry();
    update();
}

void NavBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool NavBar::eventFilter(QObject* watched, QEvent* event)
{
    // An action shown or hidden hands its room to the others.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        // These events come for an explicit show or hide even while the window is not on screen,
        // so the layout is right by the time it appears.
        place();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void NavBar::place()
{
    const double W = width();
    const int H = height();
    const NavActionLayout actions = measureActions(config_.actions, config_.leading != nullptr, W, actionFont());
    double x = W;
    // Goes from the last action to the first, moving left from the right edge: two 48-pixel
    // actions in a 400-pixel bar land at 352 and 304, and the title's area ends at 304.
    for (qsizetype i = config_.actions.size() - 1; i >= 0; --i) {
        const int w = int(std::round(actions.widths[i]));
        x -= w;
        const int h = isIconWidget(config_.actions[i]) ? 48 : std::min(H, int(std::ceil(actions.height)));
        config_.actions[i]->setGeometry(int(x), (H - h) / 2, w, h);
    }
    const int right = int(x);
    int left = 0;
    if (config_.leading) {
        // At least 48 pixels square and at most the slot's width and the bar's height. A 48-pixel
        // button is centred in the 56-pixel slot and starts at 4.
        const QSize s = config_.leading->sizeHint().expandedTo(QSize(48, 48)).boundedTo(QSize(int(kLeadingWidth), H));
        config_.leading->setGeometry(int((kLeadingWidth - s.width()) / 2), (H - s.height()) / 2, s.width(), s.height());
        left = int(kLeadingWidth);
    }
    QWidget* middle = config_.titleView ? config_.titleView : static_cast<QWidget*>(title_);
    const int pad = 16;
    // With a leading button and actions from 304 on, the title starts at 56 and gets 304 - 56 - 16
    // = 232. Without the button it starts at the 16-pixel padding.
    int mx = left + (config_.leading ? 0 : pad);
    int mw = std::max(0, right - mx - pad);
    if (classic_ && title_ && !config_.titleView) {
        // A centred title stays centred on the bar while it fits beside the buttons.
        const int side = std::max(mx, int(W) - right + pad);
        // Both sides take the larger margin: with a start of 56 and actions from 304, the side is
        // 112 and the centred width 176. A title that is wider still keeps this place down to 72
        // pixels, wrapped; below that it uses the uncentred area.
        const int cw = int(W) - 2 * side;
        if (cw >= title_->fontMetrics().horizontalAdvance(config_.title) || cw >= 72) {
            mx = side;
            mw = std::max(0, cw);
        }
    }
    const int subtitleH = subtitle_ && subtitle_->isVisible() ? int(20 * UiText::scale()) : 0;
    if (middle) {
        if (config_.titleView) {
            // A title view gets at least 40 pixels but not more than the bar: a hint of 30 in a
            // 56-pixel bar becomes 40, starting at 8.
            const int h = std::min(H, std::max(40, config_.titleView->sizeHint().height()));
            middle->setGeometry(mx, (H - h) / 2, mw, h);
        } else {
            // In a 76-pixel bar with a 20-pixel subtitle the title runs from 4 to 52 and the
            // subtitle from 52 to 72. toolbarHeight() reserves the same 8 and 20, so a change here
            // belongs there too.
            middle->setGeometry(mx, 4, mw, H - 8 - subtitleH);
        }
    }
    if (subtitleH > 0)
        subtitle_->setGeometry(mx, H - 4 - subtitleH, mw, subtitleH);
}

void NavBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (background_.alpha())
        p.fillRect(rect(), background_);
    // The dividing line is for bars that stand apart from the page; transparent and brand bars run
    // into the background, and classic ones have their own colour.
    if (!classic_ && !config_.brand && !config_.transparent) {
        const AppTheme& t = AppTheme::of(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.scheme.outlineVariant);
    }
}

KeyboardAvoidingBottom::KeyboardAvoidingBottom(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName(u"KeyboardAvoidingBottom"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the bar this widget's child. Without one, the strip is just its margins.
    if (child)
        column->addWidget(child);
}

// Painted, not auto-filled: Qt paints an auto-filled (opaque) child straight past the rounded
// clip of a dialog's frame, which squares the dialog's bottom corners.
void KeyboardAvoidingBottom::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void KeyboardAvoidingBottom::paintEvent(QPaintEvent*)
{
    if (background_.isValid())
        QPainter(this).fillRect(rect(), background_);
}

void KeyboardAvoidingBottom::setKeyboardInset(int inset)
{
    // The inset becomes the bottom margin, which lifts the bar while the background still covers
    // the space beneath it. A negative inset counts as 0.
    inset_ = std::max(0, inset);
    layout()->setContentsMargins(0, 0, 0, inset_);
}

NavScaffold* NavScaffold::mount(QWidget* page, NavScaffoldOptions options)
{
    auto* scaffold = new NavScaffold(std::move(options));
    // The page must not have a layout yet, as Qt does not install a second one. Adding the
    // scaffold makes it the page's child, so the returned pointer is not the caller's to delete.
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scaffold);
    return scaffold;
}

NavScaffold::NavScaffold(NavScaffoldOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"NavScaffold"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    build();
}

bool NavScaffold::isClassic() const
{
    return isClassicUi(AppTheme::of(this));
}
bool NavScaffold::isBrandLayout() const
{
    return options_.brandHeader && !isClassic();
}

bool NavScaffold::ambientOn() const
{
    const AppTheme& t = AppTheme::of(this);
    if (isClassicUi(t))
        return false;
    // The brand layout has the ambient background even if the theme defines none; paintEvent()
    // then uses ambientOf(). Other pages need a theme that has one and no background colour of
    // their own.
    return isBrandLayout() || (t.ambient.has_value() && !options_.backgroundColor);
}

bool NavScaffold::bottomFade() const
{
    const AppTheme& t = AppTheme::of(this);
    // Stricter than ambientOn(): a brand page passes that with its own colour, or under a theme
    // without an ambient background, and neither gets the fade.
    return !isClassicUi(t) && ambientOn() && t.ambient.has_value() && !options_.backgroundColor
        && !options_.backgroundGradient;
}

QColor NavScaffold::pageColor() const
{
    const AppTheme& t = AppTheme::of(this);
    if (options_.backgroundColor)
        return *options_.backgroundColor;
    return isClassicUi(t) ? t.scaffoldBackground : t.scheme.surface;
}

bool NavScaffold::isCompactBrand(double availableHeight, double textScale)
{
    // Exactly 480 pixels or a scale of exactly 1.4 is not compact yet.
    return availableHeight < 480 || textScale > 1.4;
}

double NavScaffold::brandExpandedHeight(double toolbarHeight, double subtitleHeight, std::optional<double> headerHeight,
                                        bool hasArtwork, double availableHeight, bool compact)
{
    // With artwork, a toolbar of 56 and a subtitle of 15, M is 87. An available height of 600
    // allows 252, so the header takes its 224; 500 allows 210 and it takes that. M is the floor,
    // and compact headers use it directly.
    const double H = headerHeight.value_or(hasArtwork ? 224 : 120);
    const double M = subtitleHeight + toolbarHeight + 16;
    if (compact)
        return M;
    return std::max(M, std::min(H, 0.42 * availableHeight));
}

double NavScaffold::expandedHeight() const
{
    const AppTheme& t = AppTheme::of(this);
    // Before the first layout the window's height is used, so the header does not start from
    // nothing.
    const double available = height() > 0 ? height() : (window() ? window()->height() : 800);
    const bool compact = isCompactBrand(available, UiText::scale());
    double subtitle = 0;
    if (!options_.subtitle.isEmpty()) {
        // An estimate from the theme's text size, not a measurement: size 12 at scale 1 gives 15,
        // doubled to 30 in compact mode. A theme without a size counts as 12.
        const double size = t.textTheme.bodySmall.size > 0 ? t.textTheme.bodySmall.size : 12;
        subtitle = size * 1.25 * UiText::scale() * (compact ? 2 : 1);
    }
    const double toolbar = bar_ ? bar_->toolbarHeightFor(width() > 0 ? width() : 400) : 56;
    return brandExpandedHeight(toolbar, subtitle, options_.headerHeight, !options_.artwork.isEmpty(), available,
                               compact);
}

void NavScaffold::build()
{
    // The kind of layout is settled here. A later theme change goes through applyTheme(), which
    // recolours and resizes the parts but does not build them again.
    const bool classic = isClassic();
    const bool brand = isBrandLayout();
    NavBar::Config bar;
    bar.title = options_.title;
    bar.titleView = options_.titleView;
    bar.actions = options_.actions;
    bar.leading = options_.leading;
    bar.brand = brand;
    bar.transparent = !classic && ambientOn();
    bar.subtitle = brand ? QString() : options_.subtitle;
    // Made without a parent: BrandHeader adopts it in one branch and the scaffold in the other.
    bar_ = new NavBar(bar, nullptr);
    leading_ = options_.leading;
    if (brand) {
        auto* header = new BrandHeader(bar_, options_, this);
        brandHeader_ = header;
        column_->addWidget(header);
        if (!options_.scrollContent.isEmpty()) {
            // Outside the scroll area, so it stays in place while the sections move under it.
            if (options_.header)
                column_->addWidget(options_.header);
            brandScroll_ = new QScrollArea(this);
            brandScroll_->setObjectName(u"nav-brand-scroll-view"_s);
            brandScroll_->setFrameShape(QFrame::NoFrame);
            brandScroll_->setWidgetResizable(true);
            brandScroll_->viewport()->setAutoFillBackground(false);
            auto* content = new QWidget;
            content->setAutoFillBackground(false);
            auto* sections = new QVBoxLayout(content);
            sections->setContentsMargins(0, 0, 0, 0);
            sections->setSpacing(0);
            if (options_.topSection)
                sections->addWidget(options_.topSection);
            for (QWidget* s : options_.scrollContent)
                sections->addWidget(s);
            // Takes up the spare height, so that short sections stay at the top and are not spread
            // over the viewport.
            sections->addStretch(1);
            brandScroll_->setWidget(content);
            // Scrolling is what folds the header: updateBrandHeight() reads the bar's new value as
            // the offset.
            connect(brandScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &NavScaffold::updateBrandHeight);
            column_->addWidget(brandScroll_, 1);
        } else {
            if (options_.topSection)
                column_->addWidget(options_.topSection);
            if (options_.header)
                column_->addWidget(options_.header);
        }
    } else {
        bar_->setParent(this);
        // A page's own top bar replaces ours on screen, but bar_ is still made, since theme and
        // resize handling use it without a check.
        if (options_.topBar) {
            bar_->hide();
            column_->addWidget(options_.topBar);
        } else {
            column_->addWidget(bar_);
        }
        if (options_.topSection) {
            options_.topSection->setVisible(!classic);
            column_->addWidget(options_.topSection);
        }
        if (options_.header)
            column_->addWidget(options_.header);
    }
    if (!brandScroll_) {
        // Made even without a body: its stretch keeps the bottom bar at the bottom, and
        // paintEvent() uses its area for the gradients.
        bodyArea_ = new QWidget(this);
        bodyArea_->setObjectName(u"navBody"_s);
        auto* body = new QVBoxLayout(bodyArea_);
        body->setContentsMargins(0, 0, 0, 0);
        if (options_.body)
            body->addWidget(options_.body);
        column_->addWidget(bodyArea_, 1);
    } else if (options_.body) {
        options_.body->hide(); // the sections stand in for the body
    }
    if (options_.bottomBar) {
        bottom_ = new KeyboardAvoidingBottom(options_.bottomBar, this);
        column_->addWidget(bottom_);
    }
    if (options_.floatingButton) {
        // Not part of the column: it floats over the page, and placeFloating() sets its position.
        options_.floatingButton->setParent(this);
        options_.floatingButton->raise();
    }
    applyTheme();
}

void NavScaffold::leadTabOrder(QWidget* leading, QWidget* bar)
{
    leadBefore(leading, bar);
}

std::optional<QWidget*> NavScaffold::nextLeading(QWidget* context, QWidget* current, bool showBack)
{
    // The result has three meanings: no value leaves the current button, a null pointer removes
    // it, and a widget replaces it. A new button has no parent, so the caller must hand it to a
    // bar.
    Route* route = Route::of(context);
    // On the first route there is nothing to go back to. A popup gets the close button, other
    // pages the back button, and a button that already fits is kept.
    if (showBack && route && route->navigator() && !route->isFirst()) {
        const bool popup = AppNavigator::isAdaptivePopup(context);
        const bool matches = current
            && (popup ? qobject_cast<NavCloseButton*>(current) != nullptr
                      : qobject_cast<NavBackButton*>(current) != nullptr);
        if (matches)
            return std::nullopt;
        return popup ? static_cast<QWidget*>(new NavCloseButton) : static_cast<QWidget*>(new NavBackButton);
    }
    if (!current)
        return std::nullopt;
    return nullptr;
}

void NavScaffold::refreshLeading()
{
    // A leading widget or top bar given by the page is left alone.
    if (options_.leading || options_.topBar)
        return;
    const std::optional<QWidget*> wanted = nextLeading(this, leading_.data(), options_.showBack);
    if (!wanted)
        return;
    // The bar is pointed at the new button before the old one goes, so it does not keep a dangling
    // pointer. deleteLater() lets an event the old button is still handling finish first.
    QWidget* old = leading_;
    leading_ = *wanted;
    bar_->setLeading(*wanted);
    if (*wanted)
        leadBefore(*wanted, this);
    if (old)
        old->deleteLater();
    // The leading slot takes 56 pixels from the title, which may now wrap differently and change
    // the toolbar's height.
    updateBrandHeight();
}

QScrollBar* NavScaffold::collapseScroller() const
{
    return collapseScroller_.data();
}

void NavScaffold::setCollapseScroller(QScrollBar* bar)
{
    // Returning for the same bar keeps its one connection. A null bar detaches the header, which
    // then opens fully, as its offset is 0.
    if (bar == collapseScroller_)
        return;
    disconnect(collapseConnection_);
    collapseScroller_ = bar;
    if (bar)
        collapseConnection_ = connect(bar, &QScrollBar::valueChanged, this, &NavScaffold::updateBrandHeight);
    updateBrandHeight();
}

void NavScaffold::applyTheme()
{
    bar_->applyTheme();
    const bool ambient = ambientOn();
    if (bottom_) {
        // Where the body fades out, the bottom bar takes the surface colour; elsewhere it matches
        // the page.
        bottom_->setBackground(bottomFade() ? AppTheme::of(this).scheme.surface : pageColor());
    }
    Q_UNUSED(ambient);
    updateBrandHeight();
    update();
}

void NavScaffold::updateBrandHeight()
{
    if (!brandHeader_)
        return;
    const double collapsed = bar_->toolbarHeightFor(width() > 0 ? width() : 400);
    const double expanded = expandedHeight();
    double offset = 0;
    // The scaffold's own scroll area goes before a scroller set from outside.
    if (brandScroll_)
        offset = brandScroll_->verticalScrollBar()->value();
    else if (collapseScroller_)
        offset = collapseScroller_->value();
    // Between 56 and 224, an offset of 100 gives 124 and an offset of 300 stops at 56. The upper
    // bound is raised to `collapsed` if need be, as std::clamp requires.
    const double h = std::clamp(expanded - offset, collapsed, std::max(collapsed, expanded));
    const bool compact = isCompactBrand(height() > 0 ? height() : 800, UiText::scale());
    static_cast<BrandHeader*>(brandHeader_)->setHeights(collapsed, expanded, compact);
    brandHeader_->setFixedHeight(int(std::ceil(h)));
    // The same height brings no resize, yet the theme or the compact mode may have changed, so a
    // repaint is asked for directly.
    brandHeader_->update();
}

bool NavScaffold::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    // The route is looked up through the widget's surroundings, which change at these moments.
    // Repeats are cheap: nextLeading() gives no value when the button already fits.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        refreshLeading();
    return QWidget::event(event);
}

void NavScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title may wrap differently at the new width, so the layout has to ask for the bar's
    // height again.
    bar_->updateGeometry();
    updateBrandHeight();
    placeFloating();
}

void NavScaffold::placeFloating()
{
    QWidget* fab = options_.floatingButton;
    if (!fab)
        return;
    const QSize s = fab->sizeHint().expandedTo(QSize(56, 56));
    // Sits 16 pixels above the bottom bar, or above the page's end without one: a 56-pixel button
    // on a 400 by 800 page lands at 328, 728.
    const int bottom = bottom_ ? bottom_->geometry().top() : height();
    fab->setGeometry(width() - 16 - s.width(), bottom - 16 - s.height(), s.width(), s.height());
    fab->raise();
}

void NavScaffold::paintEvent(QPaintEvent* event)
{
    const AppTheme& t = AppTheme::of(this);
    const QRectF all = rect();
    const QColor page = pageColor();
    const bool classic = isClassicUi(t);
    const bool gradient = !classic && options_.backgroundGradient.has_value();
    PageBackground::Layers layers{.size = size(), .dpr = devicePixelRatioF()};
    // Fills are listed from back to front. The page colour comes first, so a see-through gradient
    // above it blends with the page.
    layers.fills.append({all, page});
    if (ambientOn()) {
        const AmbientBackground ambient = t.ambient ? *t.ambient : ambientOf(t);
        if (gradient)
            layers.fills.append({all, PageBackground::linear(*options_.backgroundGradient, all)});
        else
            layers.fills.append({all, PageBackground::radial(ambient.page, all)});
        // Uses the open height rather than the current one, so the ribbon does not shrink as the
        // header folds.
        const double ribbonHeight = brandHeader_ ? expandedHeight() : bar_->height();
        const QRectF ribbon(0, 0, all.width(), ribbonHeight);
        layers.fills.append({ribbon, PageBackground::linear(ambient.ribbon, ribbon)});
        if (bottomFade() && bodyArea_) {
            const QRectF body = bodyArea_->geometry();
            layers.fills.append({body, PageBackground::linear(ambient.artworkFade, body)});
        }
    } else if (gradient && bodyArea_) {
        // Without the ambient background the page's gradient begins under the bar and leaves the
        // bar's area in the page colour.
        const QRectF body = QRectF(0, bar_->geometry().bottom() + 1, all.width(), all.height() - bar_->height());
        layers.fills.append({body, PageBackground::linear(*options_.backgroundGradient, body)});
    }
    QPainter p(this);
    // A page colour alone needs no composed image.
    if (layers.fills.size() == 1) {
        p.fillRect(all, page);
        return;
    }
    const QImage& image = PageBackground::image(layers);
    const qreal dpr = layers.dpr;
    for (const QRect& r : event->region()) {
        // The source rectangle is in device pixels: at a ratio of 1.5, a strip at 10 that is 20
        // wide is read from 15 with a width of 30. Drawing by exposed rectangle keeps small
        // updates small.
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.drawImage(QRectF(r), image, source);
    }
}

void NavScaffold::mousePressEvent(QMouseEvent* event)
{
    // A tap on empty body space leaves the focused text field (the tap itself goes on).
    QWidget* focused = QApplication::focusWidget();
    const bool editing = qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused)
        || qobject_cast<QTextEdit*>(focused);
    // A field outside this scaffold, such as one in another window, keeps its focus.
    if (editing && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
