/*
 * Draws the sidebar's navigation as a scrolling accordion: a header per group, with the group's
 * visible entries below it while it is open. A tap on a header updates the open and selected
 * state, pushes it to the rows and, if the group belongs to another tab, emits selectTab. The
 * sidebar turns that name into an item index and emits it, and the new tab comes back through
 * setSelectedIndex and setCurrentTab. Open state and selection are kept by group id outside the
 * row widgets, so the rows can be thrown away and rebuilt. Work that needs a finished layout is
 * put off to a later frame or event.
 */
#include "features/shell/nav_accordion.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "features/shell/rail_account_footer.h"
#include "features/shell/shell_bars.h"
#include "shared/nav/shell_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

using PageLayout::Gap;

namespace {

QColor muted(const ColorScheme& c)
{
    return ColorOps::orElse(c.onSurfaceVariant, c.onSurface);
}

// The height of a row title: at most two lines, cut as the label kit cuts them.
int titleHeight(const QString& text, const QFont& font, int width)
{
    // Counts the lines the text really takes, so with a line spacing of 20 a short title gives 20
    // and a wrapped or cut one gives 40.
    return int(ElidedLabel::elidedLines(text, font, width, 2).size()) * QFontMetrics(font).lineSpacing();
}

// Rows call this before drawing anything else, so the tint lies under their icon and text. It
// changes the painter's pen and brush without restoring them, so callers set their own afterwards.
void drawHover(QPainter& p, QWidget* w, const ColorScheme& c, const QRect& r, double radius)
{
    if (!w->underMouse() && !w->hasFocus())
        return;
    QColor overlay = c.onSurface;
    // Focus wins over hover: a row that has both gets the stronger 0.12 tint, not a sum of the
    // two.
    overlay.setAlphaF(w->hasFocus() ? 0.12 : 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(overlay);
    p.drawRoundedRect(r, radius, radius);
}

// Base of the sidebar's clickable rows: hover and focus repaint.
class RowButton : public QAbstractButton
{
public:
    // QAbstractButton leaves paintEvent pure virtual, so each kind of row has to draw itself
    // completely, its hover and focus tint included.
    explicit RowButton(QWidget* parent) : QAbstractButton(parent)
    {
        // A button's width hint is its minimum; a row must fit the room beside the scroll bar.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
        // Hover repaints the row so its highlight follows the pointer.
        setAttribute(Qt::WA_Hover);
    }
};

// The leading icon of a group: a 40 × 32 box, filled when its group is highlighted.
class GroupIcon : public QWidget
{
public:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 32;

    GroupIcon(ShellIcon icon, bool selected, QWidget* parent) : QWidget(parent), icon_(icon), selected_(selected)
    {
        setFixedSize(kWidth, kHeight);
        // Clicks and hover pass through to the header underneath; otherwise the icon would be a
        // dead spot in the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSelected(bool on)
    {
        selected_ = on;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& c = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = muted(c);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(c.primaryContainer, c.primary));
            p.drawRoundedRect(rect(), 8, 8);
            ink = ColorOps::orElse(c.onPrimaryContainer, c.onPrimary);
        }
        // The 24 pixel icon is centred in the 40 × 32 box: (40 - 24) / 2 = 8 across and (32 - 24)
        // / 2 = 4 down. Changing the box size means changing these offsets too.
        p.drawPixmap(8, 4, ShellIcons::pixmap(icon_, false, ink, 24, devicePixelRatioF()));
    }

private:
    ShellIcon icon_;
    bool selected_;
};

// The header of a group: icon, title and, when it has entries, the expand arrow.
class GroupHeader : public RowButton
{
    // Edge padding, the icon box, the arrow's room and the title's vertical padding.
    static constexpr int kPad = 12;
    // 12 + 40 + 12 = 64, the x where the title starts.
    static constexpr int kTextLeft = kPad + GroupIcon::kWidth + kPad;
    static constexpr int kArrowRoom = 24;
    static constexpr int kArrowSide = 20;
    static constexpr int kMinHeight = 48;
    static constexpr int kTitlePadY = 16;

    int textRight() const { return expandable_ ? kPad + kArrowRoom : kPad; }
    // Room left for the title: a 280 wide expandable header gives 280 - 64 - 36 = 180, one without
    // an arrow 204. The lower bound keeps the width positive when the row is squeezed or not yet
    // sized.
    int textWidth(int width) const { return qMax(GroupIcon::kWidth, width - kTextLeft - textRight()); }
    int heightForText(int textWidth) const
    {
        // With a line spacing of 20, one line needs 20 + 16 = 36 and is raised to 48, while two
        // lines give 56.
        return qMax(kMinHeight, titleHeight(text(), titleFont(), textWidth) + kTitlePadY);
    }

public:
    GroupHeader(const NavGroup& group, bool expandable, QWidget* parent) : RowButton(parent), expandable_(expandable)
    {
        // The name is built from the group id, not the title, so the accordion can find the same
        // row again after a rebuild, even in another language.
        setObjectName(QStringLiteral("nav-group-") + group.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(kMinHeight);
        icon_ = new GroupIcon(group.icon, false, this);
        icon_->setObjectName(QStringLiteral("nav-group-indicator-") + group.id);
        // Places the icon for the minimum height, (48 - 32) / 2 = 8 from the top; resizeEvent
        // centres it again once the real height is known.
        icon_->move(kPad, (kMinHeight - GroupIcon::kHeight) / 2);
    }
    // The header keeps no logic of its own about what is open: the accordion works out both flags
    // and passes them in through the group row. The expanded state is reported to accessibility
    // only when there are entries to expand.
    void setState(bool highlighted, bool expanded)
    {
        highlighted_ = highlighted;
        expanded_ = expanded;
        icon_->setSelected(highlighted);
        A11y::setSelected(this, highlighted);
        if (expandable_)
            A11y::setExpanded(this, expanded);
        update();
    }
    bool isHighlighted() const { return highlighted_; }
    QSize sizeHint() const override
    {
        // Before the first layout the width is 0, so a title width of 140 is assumed; later hints
        // measure with the real width.
        const int textW = width() > 0 ? textWidth(width()) : 140;
        return {ShellRail::kExtendedWidth, heightForText(textW)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return heightForText(textWidth(w)); }

protected:
    void resizeEvent(QResizeEvent*) override { icon_->move(kPad, (height() - icon_->height()) / 2); }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& c = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawHover(p, this, c, rect().adjusted(4, 2, -4, -2), 12);
        const QRect textRect(kTextLeft, 0, width() - kTextLeft - textRight(), height());
        p.setFont(titleFont());
        p.setPen(highlighted_ ? c.onSurface : muted(c));
        ElidedLabel::paintLines(&p, textRect, Qt::AlignVCenter | Qt::AlignLeft, text(), 2);
        if (expandable_) {
            QPixmap arrow = ShellIcons::pixmap(ShellIcon::expandMore, false, muted(c), kArrowSide, devicePixelRatioF());
            p.save();
            // Moves the origin to the arrow's centre, 12 + 10 = 22 from the right edge, so that
            // the half turn for an open group spins the arrow in place instead of swinging it out
            // of the row.
            p.translate(width() - kPad - kArrowSide / 2, height() / 2.0);
            if (expanded_)
                p.rotate(180);
            p.drawPixmap(-kArrowSide / 2, -kArrowSide / 2, arrow);
            p.restore();
        }
    }

private:
    QFont titleFont() const
    {
        const AppTheme& t = AppTheme::of(this);
        const TextStyle& s = t.textTheme.titleSmall;
        return UiText::font(t, UiText::withWeight(s, highlighted_ ? 600 : s.weight));
    }

    GroupIcon* icon_;
    bool expandable_;
    bool highlighted_ = false;
    bool expanded_ = false;
};

// One entry of a group.
class EntryTile : public RowButton
{
public:
    // The tile keeps its own copy of the entry, so a click does not depend on the group list it
    // was built from, which setGroups may have replaced. The object name joins group id and entry
    // id, so equal entry ids in different groups stay distinct.
    EntryTile(const QString& groupId, const NavEntry& entry, const QString& title, QWidget* parent)
        : RowButton(parent), entry_(entry)
    {
        setObjectName(QStringLiteral("nav-entry-") + groupId + u'-' + entry.id);
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { openNavEntry(this, entry_); });
        if (entry.image) {
            // A Me menu tile: the image in a rounded box.
            image_ = AppImages::image(*entry.image, ImageOptions{30.0, 30.0, std::nullopt, std::nullopt}, this);
            image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    const NavEntry& entry() const { return entry_; }

    bool hasHeightForWidth() const override { return true; }
    // Must use the same side widths as paintEvent, or the text would wrap differently from the
    // height reserved for it. A decorated tile 300 wide leaves 300 - 68 - 36 = 196 for the title;
    // at a line spacing of 20, two lines need 40 + 16 = 56, above the minimum of 52.
    int heightForWidth(int w) const override
    {
        const int lead = leading();
        const int trail = entry_.image || entry_.icon ? 16 + 20 : 12;
        const int textW = qMax(40, w - lead - trail);
        const int textH = titleHeight(text(), titleFont(), textW);
        const int minH = entry_.image || entry_.icon ? 52 : 44;
        return qMax(minH, textH + 16);
    }
    QSize sizeHint() const override { return {ShellRail::kExtendedWidth, heightForWidth(ShellRail::kExtendedWidth)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The 30 pixel image sits in the 36 pixel box that paintEvent draws at x = 16, so it
        // starts 3 pixels further in and is centred vertically.
        if (image_)
            image_->move(16 + 3, (height() - 30) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& c = t.scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawHover(p, this, c, rect().adjusted(8, 1, -8, -1), 12);
        const int lead = leading();
        const bool decorated = entry_.image || entry_.icon;
        // Only the box is painted here; the image is a child widget and shows on top of it. An
        // entry with both an image and an icon shows the image.
        if (entry_.image) {
            QColor box = ColorOps::orElse(c.surfaceContainerHigh, c.surfaceVariant);
            p.setPen(Qt::NoPen);
            p.setBrush(box);
            p.drawRoundedRect(QRect(16, (height() - 36) / 2, 36, 36), 10, 10);
        } else if (entry_.icon) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorOps::orElse(c.primaryContainer, c.primary));
            const QRect box(16, (height() - 36) / 2, 36, 36);
            p.drawRoundedRect(box, 16, 16);
            p.drawPixmap(box.x() + 8, box.y() + 8,
                         ShellIcons::pixmap(*entry_.icon, false, ColorOps::orElse(c.onPrimaryContainer, c.onPrimary),
                                            20, devicePixelRatioF()));
        }
        const int trail = decorated ? 16 + 20 : 12;
        const QRect textRect(lead, 0, width() - lead - trail, height());
        p.setFont(titleFont());
        p.setPen(c.onSurface);
        ElidedLabel::paintLines(&p, textRect, Qt::AlignVCenter | Qt::AlignLeft, text(), 2);
        // The chevron is 18 wide and ends 16 from the right edge, so it starts at width - 34, 2
        // pixels after the text area ends at width - 36.
        if (decorated)
            p.drawPixmap(width() - 16 - 18, (height() - 18) / 2,
                         ShellIcons::pixmap(ShellIcon::chevronRight, false, muted(c), 18, devicePixelRatioF()));
    }

private:
    // Both cases come to 68 (16 + 36 + 16 for a decorated tile), so titles line up whether or not
    // an entry has a picture.
    int leading() const { return entry_.image || entry_.icon ? 16 + 36 + 16 : 68; }
    QFont titleFont() const
    {
        const AppTheme& t = AppTheme::of(this);
        return UiText::font(t, t.textTheme.bodyMedium);
    }

    NavEntry entry_;
    QWidget* image_ = nullptr;
};

class Divider : public QWidget
{
public:
    // 9 pixels tall with the line at y = 4, which leaves 4 pixels above and below it. The line
    // starts at 68, level with the entry titles.
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& c = AppTheme::of(this).scheme;
        QPainter(this).fillRect(QRect(68, 4, width() - 68 - 12, 1), ColorOps::orElse(c.outlineVariant, c.onSurface));
    }
};

} // namespace

// One group: its header and, below it, its entries while expanded.
class NavGroupRow : public QWidget
{
public:
    // Which entries are shown is decided once, here; a change in an entry's visibility appears
    // only when the accordion rebuilds its rows.
    NavGroupRow(const NavGroup& group, const S& s, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), id_(group.id)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // These pointers lead into the caller's group and are used only inside this constructor;
        // the tiles copy what they keep.
        QList<const NavEntry*> visible;
        for (const NavEntry& e : group.entries)
            if (e.visible())
                visible.append(&e);
        header_ = new GroupHeader(group, !visible.isEmpty(), this);
        header_->setText(group.title(s));
        header_->setAccessibleName(header_->text());
        QObject::connect(header_, &QAbstractButton::clicked, this, std::move(onTap));
        column->addWidget(header_);
        hasEntries_ = !visible.isEmpty();
        if (hasEntries_) {
            body_ = new QWidget(this);
            body_->setObjectName(QStringLiteral("nav-group-entries-") + group.id);
            auto* entries = new QVBoxLayout(body_);
            entries->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::tight));
            entries->setSpacing(0);
            for (const NavEntry* e : visible) {
                // The divider belongs to the entry after it, so when that entry is hidden its
                // divider goes too.
                if (group.dividersBefore.contains(e->id))
                    entries->addWidget(new Divider(body_));
                entries->addWidget(new EntryTile(group.id, *e, e->title(s), body_));
            }
            // Starts closed; the accordion calls setState on the new rows to open the right one.
            body_->setVisible(false);
            column->addWidget(body_);
        }
    }
    QString id() const { return id_; }
    bool hasEntries() const { return hasEntries_; }
    void setState(bool highlighted, bool expanded)
    {
        header_->setState(highlighted, expanded);
        if (body_)
            body_->setVisible(expanded);
    }

private:
    QString id_;
    GroupHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    bool hasEntries_ = false;
};

// Starts with the current tab's first group selected, and open if it has a visible entry. This is
// settled before rebuild, which reads it to set up the rows. No selectTab is emitted, since the
// tab is already current.
NavAccordion::NavAccordion(QList<NavGroup> groups, QString currentTab, QWidget* parent)
    : QScrollArea(parent), groups_(std::move(groups)), currentTab_(std::move(currentTab)),
      alive_(std::make_shared<bool>(true))
{
    setObjectName(QStringLiteral("nav-accordion"));
    // The rows are the stops; the list around them only follows the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which lets the rows work out their heights from the
    // real width. Sideways scrolling is then not needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content fills its background, so the colour painted by the
    // sidebar shows through.
    viewport()->setAutoFillBackground(false);
    // The bar comes and goes with the open group; the rows keep their width either way.
    reserveScrollBarStrip(this);
    if (const NavGroup* g = firstGroupOfTab(currentTab_))
        initialGroupId_ = g->id;
    selectedGroupId_ = initialGroupId_;
    if (initialGroupId_) {
        const NavGroup* g = group(*initialGroupId_);
        bool any = false;
        for (const NavEntry& e : g->entries)
            any = any || e.visible();
        if (any)
            expanded_.insert(*initialGroupId_, true);
    }
    rebuild();
}

NavAccordion::~NavAccordion()
{
    *alive_ = false;
}

// Returns a pointer into groups_, or null for an unknown id. It goes stale as soon as setGroups
// replaces the list, so don't hold it across a signal or a deferred call.
const NavGroup* NavAccordion::group(const QString& id) const
{
    for (const NavGroup& g : groups_)
        if (g.id == id)
            return &g;
    return nullptr;
}

// Several groups may name the same tab; the order of the list decides which one stands for it by
// default.
const NavGroup* NavAccordion::firstGroupOfTab(const QString& tab) const
{
    for (const NavGroup& g : groups_)
        if (g.tab && *g.tab == tab)
            return &g;
    return nullptr;
}

// The group the user picked is highlighted as long as it belongs to the current tab; otherwise the
// tab's first group is. If groups A and B share a tab and B was tapped, B is lit; once B is
// closed, the highlight returns to A. Nothing is lit when no group names the tab.
std::optional<QString> NavAccordion::highlightedId() const
{
    if (selectedGroupId_) {
        const NavGroup* g = group(*selectedGroupId_);
        if (g && g->tab && *g->tab == currentTab_)
            return g->id;
    }
    if (const NavGroup* g = firstGroupOfTab(currentTab_))
        return g->id;
    return std::nullopt;
}

// Walks groups_ rather than expanded_, so the ids come out in display order and ids of groups no
// longer listed are left out.
QStringList NavAccordion::expandedIds() const
{
    QStringList out;
    for (const NavGroup& g : groups_)
        if (isExpanded(g.id))
            out.append(g.id);
    return out;
}

// Open and selected groups are remembered by id, so a group that is in both the old and the new
// list keeps its state.
void NavAccordion::setGroups(QList<NavGroup> groups)
{
    groups_ = std::move(groups);
    rebuild();
}

// Throws away the rows and builds new ones from groups_. Scroll position and focused row name must
// be read first, because both are lost with the old content.
void NavAccordion::rebuild()
{
    const int scroll = verticalScrollBar()->value();
    // The rebuilt row of the same name takes the keyboard back, as if nothing had been made anew.
    QWidget* focused = QApplication::focusWidget();
    const QString focusedName =
        focused && content_ && content_->isAncestorOf(focused) ? focused->objectName() : QString();
    // The list holds plain pointers to rows inside the old content, so it is emptied before that
    // content is retired. takeWidget hands ownership to the caller, which is why the old widget
    // has to be disposed of here.
    rows_.clear();
    retireWidget(takeWidget());
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(PageLayout::inset(Gap::none, Gap::item));
    column_->setSpacing(0);
    const S& s = S::of(this);
    for (const NavGroup& g : groups_) {
        const QString id = g.id;
        // The tap handler captures the id by value, not the group, and looks the group up again
        // when tapped.
        auto* row = new NavGroupRow(
            g, s, [this, id] { activateGroup(id); }, content_);
        rows_.append(row);
        column_->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column_->addStretch(1);
    setWidget(content_);
    fitScrollBarStrip(this);
    refreshRows();
    verticalScrollBar()->setValue(scroll);
    // The new rows know their heights only once laid out: until then the range is too short and
    // the value above fell back to the top.
    QPointer<NavAccordion> self = this;
    QMetaObject::invokeMethod(
        this,
        [self, scroll] {
            if (self)
                self->verticalScrollBar()->setValue(scroll);
        },
        Qt::QueuedConnection);
    // If the focused entry is no longer among the rows, nothing is found and focus is not
    // restored.
    if (!focusedName.isEmpty())
        if (auto* again = content_->findChild<QWidget*>(focusedName))
            again->setFocus(Qt::OtherFocusReason);
}

// Brings every row in line with the stored state. Call it after any change to expanded_,
// selectedGroupId_ or currentTab_, since the rows don't watch these themselves.
void NavAccordion::refreshRows()
{
    const std::optional<QString> highlighted = highlightedId();
    for (NavGroupRow* row : rows_)
        row->setState(highlighted && *highlighted == row->id(), row->hasEntries() && isExpanded(row->id()));
}

// Entry point for a tap on a header. Groups with a visible entry toggle; the others act as a plain
// link to their tab. An id that is no longer listed is ignored.
void NavAccordion::activateGroup(const QString& groupId)
{
    const NavGroup* g = group(groupId);
    if (!g)
        return;
    // Works on a copy because the tap can end in selectTab, and a listener may replace groups_
    // while the group is still in use.
    const NavGroup copy = *g;
    bool hasEntries = false;
    for (const NavEntry& e : copy.entries)
        hasEntries = hasEntries || e.visible();
    if (!hasEntries) {
        onSingleTap(copy);
        return;
    }
    const bool expand = !isExpanded(groupId);
    expanded_[groupId] = expand;
    onExpansionChanged(copy, expand);
}

// Closing a group gives up its selection but leaves the tab as it is. Opening one closes the
// others, scrolls to it and switches to its tab.
void NavAccordion::onExpansionChanged(const NavGroup& group, bool expanded)
{
    if (!expanded) {
        if (selectedGroupId_ == group.id)
            selectedGroupId_.reset();
        refreshRows();
        return;
    }
    // Has to be set before selectTabOf. When the listener answers with setCurrentTab, that call
    // finds the tapped group already selected and keeps it; otherwise it would jump to the tab's
    // first group.
    selectedGroupId_ = group.id;
    collapseOthers(group.id);
    refreshRows();
    revealRow(group.id);
    selectTabOf(group);
}

void NavAccordion::revealRow(const QString& groupId)
{
    // Once laid out, scroll the opened group into view (its header first when it is taller).
    std::weak_ptr<bool> alive = alive_;
    // The row is looked up by id when the callback runs, because a rebuild in between would have
    // replaced the row widgets. The weak pointer expires with the accordion, so the callback does
    // not touch a destroyed object.
    FrameScheduler::instance().addPostFrameCallback([this, alive, groupId] {
        if (alive.expired())
            return;
        for (NavGroupRow* row : rows_)
            if (row->id() == groupId)
                ensureWidgetVisible(row, 0, 0);
    });
}

// Like opening a group, but with no expansion to record and no scrolling, as the tapped row does
// not grow.
void NavAccordion::onSingleTap(const NavGroup& group)
{
    selectedGroupId_ = group.id;
    collapseOthers(group.id);
    refreshRows();
    selectTabOf(group);
}

// Only changes values and never adds or removes keys, so the iterator stays valid. The named group
// keeps whatever state it has.
void NavAccordion::collapseOthers(const QString& groupId)
{
    for (auto it = expanded_.begin(); it != expanded_.end(); ++it)
        if (it.key() != groupId && it.value())
            it.value() = false;
}

// Asks for the tab but does not change currentTab_; that happens when the owner calls
// setCurrentTab. A group without a tab just opens or closes and leaves the page alone.
void NavAccordion::selectTabOf(const NavGroup& group)
{
    if (group.tab && *group.tab != currentTab_)
        emit selectTab(*group.tab);
}

// Follows a tab change made elsewhere or requested by selectTab, and emits nothing itself, so the
// two cannot call each other in a loop.
void NavAccordion::setCurrentTab(const QString& tab)
{
    if (tab == currentTab_)
        return;
    currentTab_ = tab;
    // The selected group already belongs to the new tab, as after a tap on it: only the highlight
    // needs updating, and its open state stays as the tap left it.
    if (selectedGroupId_) {
        const NavGroup* g = group(*selectedGroupId_);
        if (g && g->tab && *g->tab == tab) {
            refreshRows();
            return;
        }
    }
    const NavGroup* first = firstGroupOfTab(tab);
    // No group stands for this tab, so the highlight goes out while the open groups stay open.
    if (!first) {
        refreshRows();
        return;
    }
    const QString id = first->id;
    selectedGroupId_ = id;
    refreshRows();
    // Open the tab's group once the frame is done, if the accordion is still there.
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive, id] {
        if (alive.expired())
            return;
        // Rows with entries have an expansion; a row without entries only takes the others down.
        const NavGroup* g = group(id);
        // Looked up again because the groups may have changed since the callback was queued. If
        // the group is gone it counts as having no entries, and the others are still closed.
        bool hasEntries = false;
        for (const NavEntry& e : g ? g->entries : QList<NavEntry>())
            hasEntries = hasEntries || e.visible();
        if (hasEntries)
            expanded_[id] = true;
        collapseOthers(id);
        refreshRows();
        revealRow(id);
    });
}

void NavAccordion::changeEvent(QEvent* event)
{
    // Titles are turned into text when the rows are built, so a new language needs new rows.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QScrollArea::changeEvent(event);
}

// QScrollArea installs itself as a filter on its content. The event must still reach the base
// class, which uses content resizes to update the scroll bars.
bool NavAccordion::eventFilter(QObject* watched, QEvent* event)
{
    // The area watches its content already; its moves and size changes move rows under the pointer.
    if (watched == widget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        hoverLater_.ask(this, [this] { refreshHover(); });
    return QScrollArea::eventFilter(watched, event);
}

// Qt works out which widget is under the pointer from mouse events, so a row that slides under a
// still pointer would not light up. Sending the window a mouse move at the current position makes
// it look again.
void NavAccordion::refreshHover()
{
    QWindow* handle = window()->windowHandle();
    // Skipped while a button is held, since a made-up move without buttons would interfere with a
    // press or drag in progress.
    if (!handle || !isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint global = QCursor::pos();
    // With the pointer outside the accordion, a moved row cannot be under it, so no event is sent.
    if (!rect().contains(mapFromGlobal(global)))
        return;
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
}

// The sidebar speaks in item indexes and the accordion in tab names; this class translates between
// them.
AccordionSidebar::AccordionSidebar(QList<MainTabItem> items, int selectedIndex, QWidget* parent)
    : ThemeFollower(parent), items_(std::move(items)), selected_(selectedIndex)
{
    setObjectName(QStringLiteral("app-side-nav"));
    setFixedWidth(ShellRail::kExtendedWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    brand_ = new QLabel(this);
    brand_->setObjectName(QStringLiteral("rail-brand"));
    brand_->setWordWrap(true);
    brand_->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::section, Gap::section));
    column->addWidget(brand_);
    // An index outside the list, such as -1, gives an empty name instead of reading past the
    // items.
    const QString tab = selected_ >= 0 && selected_ < items_.size() ? mainTabName(items_[selected_].tab()) : QString();
    accordion_ = new NavAccordion(buildNavGroups(items_, S::of(this)), tab, this);
    // The index counts positions in items_, so the receiver must use the same list. A name that
    // matches no item emits nothing.
    connect(accordion_, &NavAccordion::selectTab, this, [this](const QString& name) {
        for (int i = 0; i < items_.size(); ++i) {
            if (mainTabName(items_[i].tab()) == name) {
                emit selected(i);
                return;
            }
        }
    });
    column->addWidget(accordion_, 1);
    column->addWidget(new RailAccountFooter(1.0, this));
    // Builds the groups again from the same items when the session changes; groups that remain
    // keep their open state.
    connect(&Session::instance(), &Session::changed, this,
            [this] { accordion_->setGroups(buildNavGroups(items_, S::of(this))); });
    retranslate();
}

void AccordionSidebar::applyTheme()
{
    retranslate();
}

// Does not emit selected, so the owner can call it while handling that signal. An index out of
// range is stored, but the accordion stays on its tab.
void AccordionSidebar::setSelectedIndex(int index)
{
    selected_ = index;
    if (index >= 0 && index < items_.size())
        accordion_->setCurrentTab(mainTabName(items_[index].tab()));
}

// The font is set first because the title is measured with it. The label's side margins are taken
// off the fixed width, and the title is cut to two lines and joined with line breaks. A theme
// change runs this again, as the font may differ.
void AccordionSidebar::retranslate()
{
    const AppTheme& t = AppTheme::of(this);
    const S& s = S::of(this);
    brand_->setFont(UiText::font(t, t.textTheme.titleMedium));
    const QString title = s.pick(QStringLiteral("Tessaro"), QStringLiteral("Tessaro"), QStringLiteral("Talvu Mercavo"));
    const QMargins pad = brand_->contentsMargins();
    const int room = ShellRail::kExtendedWidth - pad.left() - pad.right();
    brand_->setText(ElidedLabel::elidedLines(title, brand_->font(), room, 2).join(u'\n'));
    update();
}

void AccordionSidebar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        accordion_->setGroups(buildNavGroups(items_, S::of(this)));
    }
    QWidget::changeEvent(event);
}

// Fills the whole sidebar, including the area behind the accordion, which paints no background.
void AccordionSidebar::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::of(this).scheme;
    QPainter(this).fillRect(rect(), ColorOps::orElse(c.surfaceContainerLow, c.surface));
}
