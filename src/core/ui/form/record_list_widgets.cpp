/*
 * Builds the widgets that record lists and their edit pages are put together from. The list side
 * creates its add and refresh controls once, in the constructor, and each show or resize only
 * changes which of them are visible. Edit pages work the same way: the bars for both widths exist
 * from the start, and a later call shows one, hides the other and fits the body again. Saves and
 * deletes arrive as functions that start a coroutine. The helpers here keep no running state, so
 * the page passes its own flags in to have buttons disabled.
 */
#include "core/ui/form/record_list_widgets.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/tap_runs.h"
#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// The returned factory captures only the two flags, so one factory can serve several sides. Title,
// list and callbacks come from the side given at each call. The widget is made without a parent,
// so the caller has to place it.
std::function<QWidget*(ManagedListSide)> SettingsListSide::around(bool addStrip, bool refresh)
{
    return [addStrip, refresh](ManagedListSide side) -> QWidget* {
        return new SettingsListSide({.title = side.title,
                                     .keyPrefix = side.keyPrefix,
                                     .list = side.list,
                                     .onRefresh = side.onRefresh,
                                     .onAdd = side.onAdd,
                                     .addStrip = addStrip,
                                     .refresh = refresh});
    };
}

// The body reads options_, since the parameter has been moved from. Without addStrip neither the
// strip nor the floating button is made, and their null pointers later tell showChrome which
// controls there are to switch.
SettingsListSide::SettingsListSide(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (options_.addStrip) {
        strip_ = new QWidget;
        strip_->setObjectName(options_.keyPrefix + u"-add-strip"_s);
        strip_->setFixedHeight(48);
        auto* strip = new QHBoxLayout(strip_);
        strip->setContentsMargins(0, 0, 0, 0);
        auto* button =
            new PaintedButton(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
                              PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        button->setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(button).scheme.primary, 20));
        button->setObjectName(options_.keyPrefix + u"-add-button"_s);
        // The callback is looked up at click time through this, and an empty one makes the click
        // do nothing; calling an empty std::function would throw.
        connect(button, &QPushButton::clicked, this, [this] {
            if (options_.onAdd)
                options_.onAdd();
        });
        strip->addWidget(button);
        strip->addStretch(1);
        box->addWidget(strip_);
    }
    // The stretch gives the list all the height the 48 pixel strip leaves, and the full height
    // when the strip is hidden.
    box->addWidget(options_.list, 1);

    QList<QWidget*> actions;
    if (options_.refresh) {
        refresh_ = new NavAction({.icon = Glyph::refresh,
                                  .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                  .onPressed = [this] {
                                      if (options_.onRefresh)
                                          options_.onRefresh();
                                  }});
        refresh_->setObjectName(options_.keyPrefix + u"-refresh"_s);
        refresh_->setFixedSize(48, 48);
        actions << refresh_;
    }
    // The bar's add action is made even with the strip, because medium windows show neither the
    // strip nor the floating button.
    add_ = NavAction::add([this] {
        if (options_.onAdd)
            options_.onAdd();
    });
    add_->setObjectName(options_.keyPrefix + u"-add"_s);
    actions << add_;

    NavScaffoldOptions s;
    s.title = options_.title;
    s.body = new PageBody(column, 960);
    s.actions = actions;
    // Compact windows add with a floating button over the list.
    if (options_.addStrip) {
        auto* fab = new PaintedButton(
            QString(), PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        fab->setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(fab).scheme.onPrimary, 24));
        fab->setObjectName(options_.keyPrefix + u"-add-fab"_s);
        fab->setToolTip(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
        fab->setAccessibleName(fab->toolTip());
        connect(fab, &QPushButton::clicked, this, [this] {
            if (options_.onAdd)
                options_.onAdd();
        });
        fab_ = fab;
        s.floatingButton = fab;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new NavScaffold(s));
}

// The constructor does not choose the visible controls: a side built without a parent has no
// window around it yet. The first choice is made here, once it is being shown.
void SettingsListSide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showChrome();
}

void SettingsListSide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showChrome();
}

// Safe to repeat, as it works only from the current input mode and window class. With the strip,
// going from compact to medium hides the floating button and shows the bar's add; going on to wide
// hides that and shows the strip. Without it, the bar's add stays at every width.
void SettingsListSide::showChrome()
{
    // Touch input reloads with a pull; only a pointer gets the button.
    bool pointer = true;
    // If the lookup throws, pointer keeps its true value and the refresh button stays available.
    // The exception must not leave this method, which runs inside Qt event handlers.
    try {
        pointer = InputMode::of(this) == InputMode::pointer;
    } catch (const std::logic_error&) {}
    const WindowClass windowClass = WindowClass::of(this);
    if (refresh_)
        refresh_->setVisible(pointer);
    if (add_)
        add_->setVisible(!strip_ || windowClass == WindowClass::medium);
    if (fab_)
        fab_->setVisible(windowClass == WindowClass::compact);
    if (strip_)
        strip_->setVisible(windowClass.isWide());
}

// Tab focus only: a click runs the action without leaving the row focused, so the focus fill marks
// keyboard movement. The content takes the stretch, which keeps the arrow at the far end.
SaCell::SaCell(QWidget* content, std::function<void()> onTap, bool immediate, QWidget* parent)
    : TapArea(std::move(onTap), {.keys = true, .immediate = immediate}, parent), content_(content)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::marginsOf(Inset::row, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    row->addWidget(content, 1);
    row->addWidget(new FormArrow);
}

void SaCell::setSelected(bool on)
{
    selected_ = on;
    update();
}

void SaCell::setDivider(bool on)
{
    divider_ = on;
    update();
}

// Order matters: the focus fill comes after the selection fill, so a row with both still shows its
// focus. The child widgets paint later, over these fills.
void SaCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppTheme& t = AppTheme::of(this);
    if (selected_)
        p.fillRect(rect(), t.scheme.secondaryContainer);
    if (hasFocus())
        p.fillRect(rect(), AppTokens::focusOverlay(t.scheme));
    if (!divider_)
        return;
    // The divider starts at the content's left margin and runs to the right edge. With a margin of
    // 16 and a width of 400 it covers x 16 to 399 in the row's last pixel line, so it adds no
    // height.
    const int inset = PageLayout::marginsOf(Inset::row, this).left();
    p.fillRect(QRect(inset, height() - 1, width() - inset, 1), t.scheme.outlineVariant);
}

// A wrapped label lays all of its text out on every question; a server's name or remark can be megabytes.
SaRowText::SaRowText(const QString& text, Tone tone, QWidget* parent)
    : ThemeFollower(ShownText::cut(text), parent), tone_(tone)
{
    // A base constructor cannot reach this override, so the first styling is done here, once tone_
    // is set.
    applyTheme();
}

void SaRowText::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    if (tone_ == Tone::title)
        UiText::apply(this, t, t.textTheme.titleMedium, t.scheme.onSurface);
    else
        UiText::apply(this, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
}

QWidget* settingsRowContent(QWidget* leading, const QString& title, const QString& subtitle)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::item, content));
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(PageLayout::spacingOf(Gap::hair, content));
    auto* name = new SaRowText(title, SaRowText::Tone::title);
    name->setObjectName(u"settings-row-title"_s);
    name->setWordWrap(true);
    column->addWidget(name);
    if (!subtitle.isEmpty()) {
        auto* sub = new SaRowText(subtitle, SaRowText::Tone::muted);
        sub->setObjectName(u"settings-row-subtitle"_s);
        // The label styled itself in its constructor, so its font metrics can be measured now. A
        // line spacing of 18 gives a limit of 38 pixels, and wrapped text beyond that is cut off.
        sub->setWordWrap(true);
        // Two lines at most.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    return content;
}

// Both bars get their own copy of save. Neither is hidden here, so the page must call
// showActionsFor before the stack is seen, or both bars show.
EditSaveBars editSaveBars(QWidget* page, std::function<QCoro::Task<void>()> save, const QString& name)
{
    EditSaveBars bars;
    bars.narrow =
        BottomButtonBar::single(CommonTexts::save(), save, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bars.narrow->setObjectName(name + u"-save"_s);
    // Cancel may run after the page is gone; the guarded pointer is then null and nothing is
    // popped.
    QPointer<QWidget> self = page;
    bars.wide = BottomButtonBar::pair(
        [self]() -> QCoro::Task<void> {
            if (self)
                AppNavigator::pop(self);
            // Nothing is awaited, but this statement is what makes the lambda a coroutine that
            // returns a Task.
            co_return;
        },
        save, L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), CommonTexts::save());
    bars.wide->setObjectName(name + u"-bar"_s);
    bars.stack = new QWidget;
    auto* stack = new QVBoxLayout(bars.stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(bars.narrow);
    stack->addWidget(bars.wide);
    return bars;
}

// The body is fitted last, after both visibility changes, so it is measured against the actions
// that stay.
void showActionsFor(QWidget* page, bool wide, QWidget* wideActions, QWidget* narrowActions, QWidget* body)
{
    narrowActions->setVisible(!wide);
    wideActions->setVisible(wide);
    PageBody::fitToWindow(body, page);
}

// Replaces any doneText the caller had set. The question and the request live in the coroutine's
// frame, so they last until the awaited delete ends.
QCoro::Task<void> removeAskedWithDefaults(QWidget* page, RecordWrite::Request write)
{
    write.doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully."_s);
    const QString question = L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s);
    co_await RecordWrite::removeAsked(page, question, std::move(write));
}

// Delete is the only secondary action, and showEditRecordBusy relies on it being first. When
// canDelete is false the list stays empty and remove is dropped.
AdaptiveActions* editRecordActions(bool canDelete, std::function<QCoro::Task<void>()> save,
                                   std::function<QCoro::Task<void>()> remove, const QString& name)
{
    QList<ActionSpec> secondary;
    if (canDelete)
        secondary.append(
            {.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), .action = std::move(remove), .destructive = true});
    auto* actions =
        new AdaptiveActions({.label = CommonTexts::save(), .action = std::move(save), .prominent = true}, secondary);
    actions->setObjectName(name);
    return actions;
}

// Call it when a run starts and again when it ends, since the same call enables the buttons again.
// Each flag governs only its own button.
void showEditRecordBusy(QWidget* page, AdaptiveActions* actions, bool saving, bool deleting)
{
    // The classic look keeps the button as it is; a tap meanwhile does nothing.
    if (!UiStyleProbe::isClassic(page) && actions->primaryButton())
        actions->primaryButton()->setEnabled(!saving);
    // A record that cannot be deleted has no secondary button, and first() must not be called on
    // an empty list.
    if (!actions->secondaryButtons().isEmpty())
        actions->secondaryButtons().first()->setEnabled(!deleting);
}

PaintedButton* wideSaveButton(QWidget* page, const QString& name, std::function<QCoro::Task<void>()> save)
{
    auto* button =
        new PaintedButton(CommonTexts::save(),
                          PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    button->setObjectName(name);
    button->setMinimumSize(120, 48);
    onClickRun(button, page, std::move(save));
    return button;
}

// The owner is the connection's context, so Qt drops the connection when the owner is destroyed,
// even if the button outlives it.
void onClickRun(QAbstractButton* button, QObject* owner, std::function<QCoro::Task<void>()> action)
{
    QObject::connect(button, &QAbstractButton::clicked, owner, tapRuns(owner, std::move(action)));
}

// Keep the returned body: showActionsFor needs it whenever the visible actions change.
QWidget* mountEditForm(QWidget* page, const QString& title, QWidget* content, QWidget* bottomBar)
{
    NavScaffoldOptions o;
    o.title = title;
    auto* body = PageBody::scrolling(content, AppTheme::of(page).components.bodyWidth, false);
    o.body = body;
    o.bottomBar = bottomBar;
    NavScaffold::mount(page, o);
    return body;
}

WideSaveStrip wideSaveStrip(QWidget* page, const QString& name, std::function<QCoro::Task<void>()> save)
{
    WideSaveStrip out;
    out.strip = new QWidget;
    auto* row = new QHBoxLayout(out.strip);
    row->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, out.strip));
    row->addStretch(1);
    out.save = wideSaveButton(page, name, std::move(save));
    row->addWidget(out.save);
    return out;
}

// Comparing the optionals directly would call two missing ids equal. Here two missing ids give
// false, "7" and "7" give true, and "7" and "07" give false because the text is compared.
bool sbSameId(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && *a == *b;
}
