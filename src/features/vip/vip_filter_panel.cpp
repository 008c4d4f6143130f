/*
 * Builds the member filter panel and hands its result back to the caller. Fixed groups write one
 * number each into selection_, while the tag and discount groups keep sets of keys from which a
 * quoted label string is rebuilt after each click. The panel first appears with the fixed chips
 * alone; loadOptions then fetches the server's tags and discounts and rebuilds the groups from the
 * state held so far. showVipFilterPanel presents the panel as a sheet or side route, waits for it
 * to close and turns anything but a confirmed selection into nullopt.
 */
#include "features/vip/vip_filter_panel.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_requests.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// One single-choice group. options and values run in parallel: the chip at position i shows
// options[i] and stands for values[i], so both lists must keep the same length and order.
struct FixedGroup
{
    QString heading;
    QStringList options;
    QList<int> values;
};

// Groups 0, 3, 4 and 5: one choice each; 1 and 2 come from the server.
FixedGroup fixedGroup(int index)
{
    switch (index) {
    case 0:
        return {L10n::text(u"会员来源"_s, u"會員來源"_s, u"Member source"_s),
                {L10n::text(u"手工添加"_s, u"手動新增"_s, u"Manually added"_s),
                 L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat member"_s)},
                {0, 1}};
    case 3:
        return {L10n::text(u"会员生日"_s, u"會員生日"_s, u"Birthday"_s),
                {L10n::text(u"今天"_s, u"今天"_s, u"Today"_s), L10n::text(u"明天"_s, u"明天"_s, u"Tomorrow"_s),
                 L10n::text(u"近7天"_s, u"近7天"_s, u"Next 7 days"_s),
                 L10n::text(u"近30天"_s, u"近30天"_s, u"Next 30 days"_s)},
                {0, 1, 7, 30}};
    // The last choice carries 0, which is a real value here; an empty condition is written as -1
    // by toggleFixed, so 0 must not be read as "nothing chosen".
    case 4:
        return {L10n::text(u"消费情况"_s, u"消費情況"_s, u"Spending activity"_s),
                {L10n::text(u"消费前10"_s, u"消費前10"_s, u"Top 10 spenders"_s),
                 L10n::text(u"消费前50"_s, u"消費前50"_s, u"Top 50 spenders"_s),
                 L10n::text(u"消费前100"_s, u"消費前100"_s, u"Top 100 spenders"_s),
                 L10n::text(u"有消费过"_s, u"曾有消費"_s, u"Has spent before"_s)},
                {10, 50, 100, 0}};
    case 5:
        return {L10n::text(u"流失会员"_s, u"流失會員"_s, u"Inactive members"_s),
                {L10n::text(u"近三十天"_s, u"近三十天"_s, u"Last 30 days"_s),
                 L10n::text(u"近三个月"_s, u"近三個月"_s, u"Last 3 months"_s),
                 L10n::text(u"近六个月"_s, u"近六個月"_s, u"Last 6 months"_s),
                 L10n::text(u"近一年"_s, u"近一年"_s, u"Last 12 months"_s)},
                {30, 90, 180, 365}};
    // Only the heading is known up front. The chips of these two groups come from tags_ and
    // discounts_, which loadOptions fills.
    case 1:
        return {L10n::text(u"会员标签"_s, u"會員標籤"_s, u"Member tags"_s), {}, {}};
    case 2:
        return {L10n::text(u"会员折扣"_s, u"會員折扣"_s, u"Member discount"_s), {}, {}};
    }
    return {};
}

// Maps a single-choice group to its field inside s, so the pointer lives only as long as s does.
// Null marks groups 1 and 2, and group() uses that null to decide which kind of chips to build.
int* conditionOf(VipFilterSelection& s, int group)
{
    switch (group) {
    case 0:
        return &s.wxVip;
    case 3:
        return &s.birthday;
    case 4:
        return &s.payCount;
    case 5:
        return &s.lossVip;
    }
    return nullptr;
}

// The labels of the chosen options in the options' order, each once.
QString joinChosen(const QList<VipFilterOption>& options, const QSet<QString>& keys)
{
    // Walks the options rather than the key set, because a QSet has no stable order. With options
    // A, B, A under three different keys, all chosen, the result quotes A and B once each; a key
    // without an option adds nothing.
    QStringList labels;
    for (const VipFilterOption& o : options)
        if (keys.contains(o.key) && !labels.contains(o.label))
            labels << o.label;
    return VipFilterSelection::joinQuoted(labels);
}

// Names the server's quoted list cannot carry get no chip.
QList<VipFilterOption> quotable(const QList<VipFilterOption>& options)
{
    // Filtering happens once, when the options arrive, so joinChosen later meets only labels that
    // can be quoted. A dropped option leaves a debug line with its key.
    QList<VipFilterOption> out;
    for (const VipFilterOption& o : options) {
        if (VipFilterSelection::isQuotable(o.label))
            out << o;
        else
            qDebug().noquote() << "member filter: no chip for" << o.key << "- its name cannot be quoted";
    }
    return out;
}

// The sheet's drag handle, painted in the outline colour.
class DragHandle : public QWidget
{
public:
    DragHandle()
    {
        setObjectName(u"vip-filter-handle"_s);
        setFixedHeight(20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        p.setBrush(withAlpha(t.scheme.onSurfaceVariant, 0.4));
        // Centres a 32 by 4 bar: in a sheet 640 wide it runs from x 304 to 336, and from y 8 to 12
        // within the fixed height of 20.
        p.drawRoundedRect(QRectF(width() / 2.0 - 16, 8, 32, 4), 2, 2);
    }
};

} // namespace

// The content is built before the load starts, since loadOptions ends in rebuildGroups, which
// needs groupsLayout_. The load is detached, so the guarded pointer covers a panel that is gone
// before the task begins.
VipFilterPanel::VipFilterPanel(bool sheetForm, QWidget* parent) : QFrame(parent), sheetForm_(sheetForm)
{
    setObjectName(u"VipFilterPanel"_s);
    setProperty("tessaroCard", true);
    setupContent();
    launchDetached([self = QPointer<VipFilterPanel>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadOptions();
    });
}

// The sheet asks for 82 percent of its window's height, so 738 in a window 900 high; the side
// panel takes the whole height at its fixed width.
QSize VipFilterPanel::sizeHint() const
{
    const QWidget* w = window();
    const int height = w ? w->height() : 800;
    return sheetForm_ ? QSize(640, int(0.82 * height)) : QSize(kPanelWidth, height);
}

void VipFilterPanel::setupContent()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (sheetForm_)
        column->addWidget(new DragHandle);

    auto* title = new QLabel(L10n::text(u"筛选"_s, u"篩選"_s, u"Filter"_s), this);
    title->setObjectName(u"vip-filter-title"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumHeight(48);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    column->addWidget(title);

    groups_ = new QWidget;
    groups_->setObjectName(u"vip-filter-groups"_s);
    groupsLayout_ = new QVBoxLayout(groups_);
    groupsLayout_->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::section));
    groupsLayout_->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(groups_);
    column->addWidget(scroll, 1);
    // At this point the tag and discount lists are empty and the three buttons do not exist yet,
    // so this first pass chains only the fixed chips. The rebuild after loading adds the buttons
    // to the tab order.
    rebuildGroups();

    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::card));
    auto* resetButton =
        new PaintedButton(L10n::text(u"重置"_s, u"重設"_s, u"Reset"_s),
                          PaintedButton::textLook([](const QWidget* w) { return UiColors::primary(w); }));
    resetButton->setObjectName(u"vip-filter-reset"_s);
    // The icon size of 18 is counted again in the minimum width below; change both together.
    resetButton->setIcon(UiGlyphs::icon(Glyph::refresh, UiColors::primary(this), 18));
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    // The icon stands before the label: the button's own hint leaves no room for it.
    resetButton->setMinimumWidth(resetButton->fontMetrics().horizontalAdvance(resetButton->text()) + 18 + 40);
    auto* cancel =
        new PaintedButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                      [](const QWidget* w) { return UiColors::primary(w); }));
    cancel->setObjectName(u"vip-filter-cancel"_s);
    // Closes without a selection, which showVipFilterPanel reports as nullopt.
    connect(cancel, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    auto* confirm = new PaintedButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
                                      PaintedButton::filledLook([](const QWidget* w) { return UiColors::primary(w); }));
    confirm->setObjectName(u"vip-filter-confirm"_s);
    // selection_ is read at the moment of the click, so it holds the latest toggles. The QVariant
    // carries a copy that outlives the panel.
    connect(confirm, &QPushButton::clicked, this, [this] { AppNavigator::pop(this, QVariant::fromValue(selection_)); });
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addWidget(bar);
}

// Throws away all group widgets and builds them again from selection_, the key sets and the option
// lists. The chips hold no state of their own that matters, so it can run at any time after
// groupsLayout_ exists.
void VipFilterPanel::rebuildGroups()
{
    // takeAt hands the item over, so it is deleted here; the closing stretch is an item without a
    // widget. Detaching each widget at once, ahead of its deferred deletion, keeps the old chips
    // out of the findChildren and findChild lookups that follow.
    while (QLayoutItem* item = groupsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < kGroupCount; ++i)
        groupsLayout_->addWidget(group(i));
    groupsLayout_->addStretch(1);
    // Tab walks the chips in reading order, then the buttons, however often the chips were rebuilt.
    QWidget* previous = nullptr;
    // findChildren goes depth first through children in the order they were added, which gives
    // group by group and chip by chip. A button that is not built yet is skipped.
    QList<QWidget*> order;
    for (FilterChip* chip : groups_->findChildren<FilterChip*>())
        order << chip;
    for (const QString& name : {u"vip-filter-reset"_s, u"vip-filter-cancel"_s, u"vip-filter-confirm"_s})
        if (QWidget* b = findChild<QWidget*>(name))
            order << b;
    for (QWidget* w : order) {
        // Links neighbours pairwise: for A, B, C it sets A before B, then B before C.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// Builds one group: a heading above a wrapping row of chips. The box has no parent until
// rebuildGroups adds it to the layout, which takes ownership.
QWidget* VipFilterPanel::group(int index)
{
    const FixedGroup g = fixedGroup(index);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none));
    column->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* heading = new QLabel(g.heading, box);
    heading->setObjectName(u"vip-filter-heading-"_s + QString::number(index));
    A11y::heading(heading);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(heading, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
    column->addWidget(heading);

    auto* wrap = new QWidget(box);
    // The reset count is part of the name, so the row of group 0 is vip-filter-0-0 at first and
    // vip-filter-0-1 after one reset.
    wrap->setObjectName(u"vip-filter-"_s + QString::number(index) + u"-"_s + QString::number(resetCount_));
    auto* flow = new FlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    if (int* condition = conditionOf(selection_, index)) {
        for (int i = 0; i < g.options.size(); ++i) {
            auto* chip = new FilterChip(g.options.at(i), wrap);
            // toggleFixed finds the chips again by this exact name; keep the two in step.
            chip->setObjectName(u"vip-filter-"_s + QString::number(index) + u"-option-"_s + QString::number(i));
            // Reading the state from selection_ keeps a choice made while the options were still
            // loading.
            chip->setChecked(*condition == g.values.at(i));
            const int value = g.values.at(i);
            // clicked comes from the user's action and not from setChecked, so the setChecked
            // calls in toggleFixed do not lead back into it.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, index, value](bool on) { toggleFixed(index, value, on); });
            flow->addWidget(chip);
        }
    } else {
        const QList<VipFilterOption>& options = index == 1 ? tags_ : discounts_;
        const QSet<QString>& keys = index == 1 ? tagKeys_ : discountKeys_;
        for (const VipFilterOption& o : options) {
            auto* chip = new FilterChip(o.label, wrap);
            chip->setObjectName(u"vip-filter-"_s + QString::number(index) + u"-"_s + o.key);
            chip->setChecked(keys.contains(o.key));
            // The key is captured by value, because o refers to a list element that a later load
            // or rebuild may replace.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, index, key = o.key](bool on) { toggleOption(index, key, on); });
            flow->addWidget(chip);
        }
    }
    column->addWidget(wrap);
    return box;
}

// Only for groups 0, 3, 4 and 5, as conditionOf gives null for the others. In group 3, choosing
// "Next 7 days" sets birthday to 7 and unchecks the rest; clicking that chip again passes on as
// false, sets -1 and leaves the group without a choice.
void VipFilterPanel::toggleFixed(int group, int value, bool on)
{
    int* condition = conditionOf(selection_, group);
    *condition = on ? value : -1;
    // One choice per group: the other chips show the condition now in force.
    const FixedGroup g = fixedGroup(group);
    for (int i = 0; i < g.values.size(); ++i)
        if (auto* chip = groups_->findChild<FilterChip*>(u"vip-filter-"_s + QString::number(group) + u"-option-"_s
                                                         + QString::number(i)))
            chip->setChecked(*condition == g.values.at(i));
}

// Groups 1 and 2 allow several choices. The sets hold keys, because two options may share a label,
// while the selection receives the labels.
void VipFilterPanel::toggleOption(int group, const QString& key, bool on)
{
    QSet<QString>& keys = group == 1 ? tagKeys_ : discountKeys_;
    if (on)
        keys.insert(key);
    else
        keys.remove(key);
    // The string is rebuilt from the whole set, not appended to, so it follows the options' order
    // whatever the order of the clicks, and removal needs no string editing.
    if (group == 1)
        selection_.vipFlag = joinChosen(tags_, tagKeys_);
    else
        selection_.discountTypeName = joinChosen(discounts_, discountKeys_);
}

// Returns to the empty selection without a new request: tags_ and discounts_ stay. The key sets
// must be cleared along with selection_, or the rebuilt chips would show as checked against an
// empty selection.
void VipFilterPanel::reset()
{
    selection_ = VipFilterSelection();
    tagKeys_.clear();
    discountKeys_.clear();
    // Counted before the rebuild, because the new rows carry the number in their names.
    ++resetCount_;
    rebuildGroups();
}

QCoro::Task<void> VipFilterPanel::loadOptions()
{
    // Taken before the wait, since the panel may be closed while the request runs; no member may
    // be touched after it until self has been tested.
    QPointer<VipFilterPanel> self = this;
    try {
        const VipRequests::VipFilterOptions options = co_await VipRequests::vipFilterOptions();
        if (!self)
            co_return;
        tags_ = quotable(options.tags);
        discounts_ = quotable(options.discountTypes);
        rebuildGroups();
    } catch (const ApiException& e) {
        // The fixed groups stay usable after a failed request; groups 1 and 2 keep just their
        // headings. No member is used here, so a closed panel does no harm.
        Hud::message(e.message());
    }
}

QCoro::Task<std::optional<VipFilterSelection>> showVipFilterPanel(QWidget* context)
{
    // Without a navigator there is nothing to show the panel on, so the answer is the same as for
    // a cancelled one.
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    // Whatever holds the focus (the search field) closes its editing first.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    Q_UNUSED(context);
    // The form is chosen once, from the navigator's size at opening, and passed to the
    // constructor; the panel does not switch form while it is open.
    const bool compact = WindowClass::of(root) == WindowClass::compact;
    auto* panel = new VipFilterPanel(compact);
    PageResultValue result;
    if (compact) {
        result = co_await Dialogs::showSheet(panel, true, true, u"VipFilterPanel"_s);
    } else {
        auto* route = new Route(RouteKind::popup, u"VipFilterPanel"_s, panel);
        route->setFrame(RouteFrame::side);
        route->setBarrierDismissible(true);
        route->setBarrierAlpha(0.32);
        route->setBindsEscape(true);
        root->push(route);
        result = co_await route->result();
    }
    // A cancelled or dismissed panel brings no VipFilterSelection. Confirming with no chip chosen
    // still returns one, so callers can tell "no filter" from "no answer".
    if (!result.isValid() || !result.canConvert<VipFilterSelection>())
        co_return std::nullopt;
    co_return result.value<VipFilterSelection>();
}
