/*
 * Chooses a navigation kind from the UI style and the window class, and builds and paints the
 * strip of tabs as a vertical rail or a bottom bar. ShellBar makes one TabDestination per item and
 * reports a click as that item's index. A click selects nothing by itself: the look changes when
 * setSelectedIndex is called, which passes a selected flag down to the destinations. A
 * destination's size hint and its painting rely on the same font and fixed offsets, so they have
 * to change together. Separately, two functions keep the rows of a scroll area at a constant width
 * while its vertical bar comes and goes.
 */
#include "features/shell/shell_bars.h"

#include "core/l10n/s.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "features/shell/rail_account_footer.h"
#include "shared/nav/shell_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using PageLayout::Gap;

ShellNavKind shellNavKindFor(bool classicUi, int windowClass)
{
    if (classicUi)
        return ShellNavKind::classicBar;
    switch (windowClass) {
    case WindowClass::compact:
        return ShellNavKind::modernBar;
    case WindowClass::medium:
    case WindowClass::expanded:
        return ShellNavKind::rail;
    default:
        return ShellNavKind::sidebar;
    }
}

// Uses the layout's right margin to stand in for the bar. In a 240-pixel area with a 10-pixel bar,
// the rows get 240 - 10 = 230 while the bar is away, and the same 230 with margin 0 once the bar
// takes its 10 from the viewport. A right margin set elsewhere is overwritten.
void fitScrollBarStrip(QScrollArea* area)
{
    QLayout* rows = area->widget() ? area->widget()->layout() : nullptr;
    if (!rows)
        return;
    // Without a bar its strip stays empty; with one the bar fills it.
    const QScrollBar* bar = area->verticalScrollBar();
    // An empty range means there is nothing to scroll. The range is read rather than isVisible(),
    // which is also false while the whole window is hidden.
    const int strip = bar->maximum() > bar->minimum() ? 0 : bar->sizeHint().width();
    QMargins m = rows->contentsMargins();
    // Setting margins lays the rows out again and may move the scroll range, which calls back here
    // through rangeChanged. Leaving when the margin already fits ends that loop.
    if (m.right() == strip)
        return;
    m.setRight(strip);
    rows->setContentsMargins(m);
}

void reserveScrollBarStrip(QScrollArea* area)
{
    // The area is the context object, so the connection ends with it. The direct call afterwards
    // is needed because the signal comes only on a change, not for the range the bar has now.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, [area] { fitScrollBarStrip(area); });
    fitScrollBarStrip(area);
}

ShellIcon shellIconOf(MainTab tab)
{
    switch (tab) {
    case MainTab::shop:
        return ShellIcon::store;
    case MainTab::dashboard:
        return ShellIcon::dashboard;
    case MainTab::service:
        return ShellIcon::headset;
    case MainTab::stock:
        return ShellIcon::inventory;
    case MainTab::report:
        return ShellIcon::barChart;
    case MainTab::me:
        return ShellIcon::person;
    }
    return ShellIcon::person;
}

// One destination: an icon over its label.
class TabDestination : public QAbstractButton
{
public:
    TabDestination(ShellNavKind kind, const MainTabItem& item, QWidget* parent)
        : QAbstractButton(parent), kind_(kind), item_(item)
    {
        setObjectName(QStringLiteral("main-tab-") + mainTabName(item.tab()));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Repaints as the pointer comes and goes, for the hover pill.
        setAttribute(Qt::WA_Hover);
        retranslate();
    }

    void retranslate()
    {
        setText(item_.localizedTitle(S::of(this)));
        setAccessibleName(text());
        updateGeometry();
        update();
    }

    void setSelectedState(bool on)
    {
        selected_ = on;
        A11y::setSelected(this, on);
        update();
    }
    bool isSelectedState() const { return selected_; }

    // The fixed parts match paintEvent. On the rail, 64 plus a text line of 16 gives 80, and the
    // label, starting at y 48, then has room for two such lines. In the bars a 100-pixel caption
    // asks for a width of 116 (modern) or 112 (classic), and a short one gets the floor of 64 or
    // 56.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(labelFont());
        switch (kind_) {
        case ShellNavKind::rail:
            return {ShellRail::kWidth, 64 + fm.height()};
        case ShellNavKind::modernBar:
            return {qMax(64, fm.horizontalAdvance(text()) + 16), 80};
        default:
            return {qMax(56, fm.horizontalAdvance(text()) + 12), 56};
        }
    }
    QSize minimumSizeHint() const override { return {48, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& c = t.scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor muted = ColorOps::orElse(c.onSurfaceVariant, c.onSurface);
        QColor iconColor, labelColor;
        int iconSize = 24;
        QRect iconBox;
        const QFont font = labelFont();
        const QFontMetrics fm(font);

        if (kind_ == ShellNavKind::classicBar) {
            iconSize = 28;
            const bool classicDark = isClassicDark(t);
            labelColor = selected_ ? (classicDark ? c.onSurface : c.primary) : muted;
            iconColor = selected_ ? (classicDark ? c.onSurface : c.primary) : muted;
            iconBox = QRect((width() - 28) / 2, 6, 28, 28);
            drawClassicIcon(p, iconBox, iconColor);
            p.setFont(font);
            p.setPen(labelColor);
            ElidedLabel::paintLines(&p, QRect(2, iconBox.bottom() + 2, width() - 4, fm.lineSpacing()),
                                    Qt::AlignHCenter | Qt::AlignTop, text());
            return;
        }

        // Modern rail and bar: an indicator pill behind the selected icon.
        const int pillW = 56, pillH = 32;
        const int top = kind_ == ShellNavKind::rail ? 12 : 12;
        const QRect pill((width() - pillW) / 2, top, pillW, pillH);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(c.secondaryContainer, c.primaryContainer));
            p.drawRoundedRect(pill, pillH / 2.0, pillH / 2.0);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(c.onSurface, 0.08));
            p.drawRoundedRect(pill, pillH / 2.0, pillH / 2.0);
        }
        iconColor = selected_
            ? ColorOps::orElse(c.onSecondaryContainer, ColorOps::orElse(c.onPrimaryContainer, c.onPrimary))
            : muted;
        labelColor = selected_ ? ColorOps::orElse(c.onPrimaryContainer, c.onPrimary) : muted;
        if (selected_ && kind_ == ShellNavKind::modernBar)
            labelColor = c.onSurface;
        const QPixmap pm =
            ShellIcons::pixmap(shellIconOf(item_.tab()), selected_, iconColor, iconSize, devicePixelRatioF());
        // center() rounds down for an even size, and the + 1 makes up for it. On the 80-pixel rail
        // the pill covers x 12 to 67 with its centre at 39, so the icon starts at 39 - 12 + 1 =
        // 28, exactly (80 - 24) / 2.
        p.drawPixmap(pill.center().x() - iconSize / 2 + 1, pill.center().y() - iconSize / 2 + 1, pm);
        p.setFont(font);
        p.setPen(labelColor);
        const QRect label(2, pill.bottom() + 5, width() - 4, fm.lineSpacing() * 2);
        ElidedLabel::paintLines(&p, label, Qt::AlignHCenter | Qt::AlignTop, text(), 2);
        if (hasFocus()) {
            QPen ring(c.primary, 2);
            p.setPen(ring);
            p.setBrush(Qt::NoBrush);
            // The 2-pixel pen is centred on the outline, so the inset of 2 keeps the whole stroke
            // inside the widget, where it isn't clipped.
            p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);
        }
    }

private:
    // Used by both sizeHint and paintEvent, so the text is measured in the font it is drawn in.
    // The style is a copy, and changing its size leaves the theme alone.
    QFont labelFont() const
    {
        const AppTheme& t = AppTheme::of(this);
        TextStyle s = t.textTheme.labelMedium;
        if (kind_ == ShellNavKind::classicBar) {
            // The classic bar keeps its older 12-pixel captions.
            s.size = 12;
            return UiText::font(t, UiText::withWeight(s, selected_ ? 500 : 400));
        }
        return UiText::font(t, UiText::withWeight(s, selected_ ? 600 : s.weight));
    }

    // The classic tab image where the program ships one; otherwise the line icon in the same tint.
    void drawClassicIcon(QPainter& p, const QRect& box, const QColor& tint)
    {
        const QString name = selected_ ? item_.selectedImage() : item_.image();
        // An empty name, a file that isn't there and an image that fails to render all fall
        // through to the line icon below. The tint is used only on that path.
        if (!name.isEmpty()) {
            const QString path = AppImages::resource(AppImages::modernPath(name));
            if (QFile::exists(path)) {
                const QPixmap pm = ThemedGraphics::render(path, box.size(), std::nullopt, devicePixelRatioF());
                if (!pm.isNull()) {
                    p.drawPixmap(box.topLeft(), pm);
                    return;
                }
            }
        }
        // The dashboard asks for the same icon form whether selected or not, so in this fallback
        // its tint alone marks the selection.
        p.drawPixmap(box.topLeft(),
                     ShellIcons::pixmap(shellIconOf(item_.tab()), selected_ && item_.tab() != MainTab::dashboard, tint,
                                        box.width(), devicePixelRatioF()));
    }

    ShellNavKind kind_;
    MainTabItem item_;
    bool selected_ = false;
};

ShellBar::ShellBar(ShellNavKind kind, const QList<MainTabItem>& items, int selectedIndex, QWidget* parent)
    : QWidget(parent), kind_(kind), items_(items), selected_(selectedIndex)
{
    QBoxLayout* layout = nullptr;
    switch (kind) {
    case ShellNavKind::rail:
        setObjectName(QStringLiteral("navigation-rail"));
        setFixedWidth(ShellRail::kWidth);
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::none));
        layout->setSpacing(PageLayout::spacingOf(Gap::tight));
        break;
    case ShellNavKind::modernBar:
        setObjectName(QStringLiteral("brand-navigation-surface"));
        setFixedHeight(80);
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(PageLayout::inset(Gap::item, Gap::none));
        break;
    default:
        setObjectName(QStringLiteral("classic-bottom-navigation"));
        setFixedHeight(56);
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        break;
    }
    layout->setSpacing(kind == ShellNavKind::rail ? PageLayout::spacingOf(Gap::tight) : 0);

    QWidget* host = this;
    QBoxLayout* target = layout;
    if (kind == ShellNavKind::rail) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("navigation-rail-destinations"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        // Created without a parent because setWidget hands it to the scroll area, which then owns
        // it. Its layout has to exist before that call, or the contents don't show.
        host = new QWidget;
        host->setAutoFillBackground(false);
        target = new QVBoxLayout(host);
        target->setContentsMargins(0, 0, 0, 0);
        target->setSpacing(PageLayout::spacingOf(Gap::tight));
        scroll->setWidget(host);
        layout->addWidget(scroll, 1);
    }
    for (int i = 0; i < items_.size(); ++i) {
        auto* d = new TabDestination(kind, items_[i], host);
        d->setSelectedState(i == selected_);
        // The captured i is the position in items_. The signal goes out for a click on the tab
        // already selected too.
        connect(d, &QAbstractButton::clicked, this, [this, i] { emit selected(i); });
        destinations_.append(d);
        target->addWidget(d, kind == ShellNavKind::rail ? 0 : 1);
    }
    if (kind == ShellNavKind::rail) {
        // Takes the spare height, so the destinations stay packed at the top. The footer goes into
        // the outer layout, outside the scroll area, and stays in place while they scroll.
        target->addStretch(1);
        layout->addWidget(new RailAccountFooter(std::nullopt, this));
    }
}

// Emits nothing, so a handler of selected may call it without starting a loop. An index that
// matches no destination, such as -1, leaves none selected.
void ShellBar::setSelectedIndex(int index)
{
    selected_ = index;
    for (int i = 0; i < destinations_.size(); ++i)
        destinations_[i]->setSelectedState(i == index);
}

void ShellBar::retranslate()
{
    for (TabDestination* d : destinations_)
        d->retranslate();
}

void ShellBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ShellBar::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& c = t.scheme;
    ShapePainter p(this);
    switch (kind_) {
    case ShellNavKind::rail:
        p.fillRect(rect(), ColorOps::orElse(c.surfaceContainerLow, c.surface));
        break;
    case ShellNavKind::modernBar: {
        // Filled first over the whole rectangle, since the rounded shape drawn next leaves this
        // colour showing in its two upper corners.
        p.fillRect(rect(), ColorOps::orElse(c.surface, c.background));
        QPainterPath path;
        const QRectF r = rect();
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + 24);
        // Qt measures these angles anticlockwise from three o'clock, so a sweep of -90 from 180
        // runs clockwise from the left edge to the top. With a width of 400 this curve goes from
        // (0, 24) to (24, 0), and the right one from (376, 0) to (400, 24).
        path.arcTo(QRectF(r.left(), r.top(), 48, 48), 180, -90);
        path.lineTo(r.right() - 24, r.top());
        path.arcTo(QRectF(r.right() - 48, r.top(), 48, 48), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.setBrush(ColorOps::orElse(c.surfaceContainer, c.surface));
        p.drawPath(path);
        break;
    }
    default: {
        p.fillRect(rect(), c.surface);
        QColor line = ColorOps::orElse(c.outlineVariant, c.onSurface);
        p.fillRect(QRect(0, 0, width(), 1), line);
        break;
    }
    }
}
