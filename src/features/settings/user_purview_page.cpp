/*
 * Edits a tree of permission checkboxes grouped by category, either to save it for a user or to
 * hand it back as a choice. tree_ is the state everything works on: the constructor or load()
 * fills it, toggle() and selectAll() change it, and confirm() counts and sends it. rebuild()
 * replaces the whole body from tree_, with a rail beside the sections on wide windows and an
 * expanding list on narrow ones, while a single tick only refreshes the counts. The action buttons
 * sit outside the body and outlive rebuilds. setupContent() creates host_, so it has to run before
 * the first rebuild().
 */
#include "features/settings/user_purview_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The picture follows the category's position, so both tables must keep the order of the
// categories. Trade type "1" has six entries, the others seven: index 5 gives star for "1" but
// lock otherwise, and an index outside the table falls back to list.
Glyph categoryGlyph(int index, const QString& tradeType)
{
    static const Glyph retail[] = {Glyph::shop,     Glyph::settings, Glyph::support, Glyph::list,
                                   Glyph::document, Glyph::lock,     Glyph::star};
    // Without inventory the reports and the data permissions share one picture.
    static const Glyph service[] = {Glyph::shop,     Glyph::settings, Glyph::support,
                                    Glyph::document, Glyph::document, Glyph::star};
    if (tradeType == u"1")
        return index >= 0 && index < 6 ? service[index] : Glyph::list;
    return index >= 0 && index < 7 ? retail[index] : Glyph::list;
}

// The one-pixel line between the rail and the sections, in the theme's divider colour.
class RailDivider : public QWidget
{
public:
    RailDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is read at each paint, so a repaint is enough to follow a theme change.
        QPainter(this).fillRect(rect(), AppTheme::of(this).scheme.outlineVariant);
    }
};

} // namespace

// Has three ways in. With a user, the tree is loaded and Confirm stays off until it arrives; with
// only a tree, a copy is edited and nothing is loaded; with neither, the load runs with an empty
// id. A user takes precedence when both are given.
UserPurviewPage::UserPurviewPage(std::optional<UserInfoModel> user, std::optional<PurviewTree> tree, QWidget* parent)
    : AppPage(parent), user_(std::move(user))
{
    setObjectName(u"UserPurviewPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kUserManagement);
    tradeType_ = Session::instance().loginModelOrEmpty().TradeType();
    // Built from no entries first, so that setupContent() has a tree to draw before the load
    // answers.
    tree_ = buildPurviewTree({}, tradeType_);
    std::optional<QString> loadId;
    if (user_) {
        loaded_ = false;
        loadId = saRaw(*user_, u"USERID"_s).value_or(QString());
    } else if (tree) {
        // Edits go to a copy: backing out must leave the caller's tree as it was.
        tree_ = purviewTreeCopy(*tree);
    } else {
        loadId = QString();
    }
    setupContent();
    if (loadId) {
        // The page can be closed before the detached task runs, so the task holds a guarded
        // pointer and does nothing once the page is gone.
        QPointer<UserPurviewPage> self = this;
        launchDetached([self, id = *loadId]() -> QCoro::Task<void> {
            if (self)
                co_await self->load(id);
        });
    }
}

// Builds the parts that stay for the page's life: the host layout and the action buttons. The
// buttons are set before rebuild() because that ends in refreshActions(), which sets their state.
void UserPurviewPage::setupContent()
{
    const bool classic = UiStyleProbe::isClassic(this);
    const QString selectAllText = L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s);
    const QString confirmText = L10n::text(u"确认"_s, u"確認"_s, u"Confirm"_s);
    auto* frame = new QWidget;
    host_ = new QVBoxLayout(frame);
    host_->setContentsMargins(0, 0, 0, 0);
    host_->setSpacing(0);
    NavScaffoldOptions o;
    o.title = L10n::text(u"用户权限"_s, u"使用者權限"_s, u"User permissions"_s);
    o.body = frame;
    if (classic) {
        // Select all is button 0 and Confirm button 1; refreshActions() relies on index 1 for
        // Confirm.
        bar_ = BottomButtonBar::pair(
            [this]() -> QCoro::Task<void> {
                selectAll();
                co_return;
            },
            [this] { return confirm(); }, selectAllText, confirmText);
        bar_->setObjectName(u"user-purview-actions"_s);
        selectAllButton_ = bar_->button(0);
        confirmButton_ = bar_->button(1);
        o.bottomBar = bar_;
    } else {
        o.subtitle = L10n::text(u"配置用户的功能与门店权限"_s, u"配置用戶的功能與門市權限"_s,
                                u"Configure feature and store access"_s);
        actions_ =
            new AdaptiveActions({.label = confirmText, .action = [this] { return confirm(); }, .prominent = true},
                                {{.label = selectAllText, .action = [this]() -> QCoro::Task<void> {
                                      selectAll();
                                      co_return;
                                  }}});
        actions_->setObjectName(u"user-purview-actions"_s);
        confirmButton_ = actions_->primaryButton();
        if (!actions_->secondaryButtons().isEmpty())
            selectAllButton_ = actions_->secondaryButtons().first();
        o.bottomBar = actions_;
    }
    if (confirmButton_)
        confirmButton_->setObjectName(u"user-purview-confirm"_s);
    if (selectAllButton_)
        selectAllButton_->setObjectName(u"user-purview-select-all"_s);
    NavScaffold::mount(this, o);
    rebuild();
    refreshActions();
}

int UserPurviewPage::categoryCount() const
{
    // A category needs both a tree entry and a title to be shown: 7 entries with 6 titles give 6.
    return int(std::min<qsizetype>(tree_.size(), purviewTitles(tradeType_).size()));
}

int UserPurviewPage::selectedCategory() const
{
    const int n = categoryCount();
    // selected_ may lie beyond the current tree, so it is clamped on reading: 6 with 6 categories
    // gives 5. Zero categories are handled apart, as std::clamp must not get an upper bound of -1.
    return n == 0 ? 0 : std::clamp(selected_, 0, n - 1);
}

void UserPurviewPage::selectCategory(int index)
{
    selected_ = index;
    rebuild();
}

bool UserPurviewPage::canConfirm() const
{
    return !saving_ && loaded_;
}

void UserPurviewPage::refreshActions()
{
    // Called after each change of saving_ or loaded_ and after each rebuild, as new checkboxes
    // start out enabled. Select all is not switched off here; selectAll() itself returns while a
    // save runs.
    if (confirmButton_)
        confirmButton_->setEnabled(canConfirm());
    if (bar_ && confirmButton_)
        bar_->setButtonEnabled(1, canConfirm());
    for (QWidget* row : checkRows_)
        row->setEnabled(!saving_);
}

QCoro::Task<void> UserPurviewPage::load(QString userId)
{
    QPointer<UserPurviewPage> self = this;
    QList<UserPurviewModel> entries;
    try {
        entries = co_await SettingsRequests::userPurview(userId);
    } catch (const ApiException& e) {
        // The skeleton stays, and with a user Confirm stays off: sending it would revoke everything.
        Hud::error(e.message());
        co_return;
    }
    // The page may have been destroyed during the request, so members are touched only after this
    // check.
    if (!self)
        co_return;
    // The tree is replaced as a whole, and the old checkboxes hold entries of the previous one, so
    // the body must be rebuilt with it.
    tree_ = buildPurviewTree(entries, tradeType_);
    loaded_ = true;
    rebuild();
    refreshActions();
}

void UserPurviewPage::toggle(UserPurviewModel entry)
{
    if (saving_)
        return;
    // Nothing writes entry back to tree_, so the recount depends on copies of the model sharing
    // their data with the tree's entry.
    entry.setISPURVIEW(!entry.ISPURVIEW());
    refreshCounts();
}

void UserPurviewPage::selectAll()
{
    if (saving_)
        return;
    purviewSelectAll(tree_);
    // A recount would not do here: the visible checkboxes must also show their new state.
    rebuild();
}

// With a user the permissions are sent first and the page closes only when that succeeds; without
// one nothing is sent and the caller gets the count and tree to use itself.
QCoro::Task<void> UserPurviewPage::confirm()
{
    if (!canConfirm())
        co_return;
    const int count = purviewCheckedCount(tree_);
    QPointer<UserPurviewPage> self = this;
    if (user_) {
        const JsonMap params = SettingsRequests::saveUserPurviewParams(saRaw(*user_, u"USERID"_s).value_or(QString()),
                                                                       purviewSubmitList(tree_));
        // pop is off because the page closes itself below, where it can pass the choice as its
        // result. busy drives saving_, which blocks a second Confirm and freezes the checkboxes
        // while the sent list is under way.
        RecordWrite::Request write{
            .code = SettingsRequests::kSaveUserPurviewCode,
            .params = params,
            .purview = PermissionCodes::kUserManagement,
            .busy =
                [this](bool on) {
                    saving_ = on;
                    refreshActions();
                },
            .pop = false,
            .errorBar = true,
        };
        const std::optional<Json> taken = co_await RecordWrite::submit(this, std::move(write));
        // Without a result the page stays open with its ticks, so the user can try again.
        if (!taken)
            co_return;
    }
    const PurviewChoice choice{count, tree_};
    if (self)
        AppNavigator::pop(self, QVariant::fromValue(choice));
    Hud::loading(L10n::text(u"权限已变更"_s, u"權限已變更"_s, u"Permissions updated"_s));
}

void UserPurviewPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Only a change between the wide and narrow layouts rebuilds; other resizes keep the body and
    // its rail width.
    if (WindowClass::of(this).isWide() != wideBody_)
        rebuild();
}

bool UserPurviewPage::event(QEvent* event)
{
    // Label inks and icon pixmaps are fixed when built, so a new theme needs new widgets. The
    // rebuild is queued to run after this event is delivered, and host_ is tested because events
    // can arrive before setupContent() sets it.
    if (isThemeChange(event) && host_)
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    return AppPage::event(event);
}

void UserPurviewPage::rebuild()
{
    if (body_)
        retireWidget(body_);
    // These lists point into the body just retired, so they are emptied before the new one fills
    // them again.
    categoryButtons_.clear();
    countLabels_.clear();
    checkRows_.clear();
    wideBody_ = WindowClass::of(this).isWide();
    body_ = wideBody_ ? wideBody() : compactBody();
    host_->addWidget(body_, 1);
    refreshActions();
}

QString UserPurviewPage::categoryText(int index, bool rail) const
{
    const int n = purviewMenuBadge(tree_, index);
    return rail ? purviewSelectedCountText(n) : QString::number(n);
}

// Builds a button without text of its own, with labels laid out inside it. It also appends to
// categoryButtons_ and countLabels_, so it must be called once per category in index order:
// refreshCounts() takes the list position as the category.
QPushButton* UserPurviewPage::categoryButton(int index, bool rail)
{
    const bool open = index == selectedCategory();
    // open is fixed at creation, so moving the highlight to another category takes a rebuild.
    auto* button = new PaintedButton(QString(), [open](const QWidget* w) {
        const ColorScheme& s = AppTheme::of(w).scheme;
        ButtonLook look;
        look.fill = open ? s.primaryContainer : QColor();
        look.text = open ? s.onPrimaryContainer : s.onSurface;
        return look;
    });
    button->setObjectName((rail ? u"user-purview-rail-"_s : u"user-purview-category-"_s) + QString::number(index));
    button->setMinimumHeight(rail ? 64 : 56);
    const AppTheme& t = AppTheme::of(this);
    const QColor ink = open ? t.scheme.onPrimaryContainer : t.scheme.onSurface;
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(PageLayout::inset(Gap::item, Gap::tight, button));
    row->setSpacing(PageLayout::spacingOf(Gap::item, button));
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(categoryGlyph(index, tradeType_), ink, 22));
    row->addWidget(icon);
    auto* title = new QLabel(purviewTitles(tradeType_).value(index));
    UiText::apply(title, t, UiText::withWeight(t.textTheme.titleMedium, QFont::DemiBold), ink);
    auto* count = new QLabel(categoryText(index, rail));
    count->setObjectName(u"user-purview-count-"_s + QString::number(index));
    UiText::apply(count, t, rail ? t.textTheme.bodySmall : t.textTheme.titleMedium,
                  open ? t.scheme.onPrimaryContainer : t.scheme.onSurfaceVariant);
    if (rail) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(title);
        column->addWidget(count);
        row->addLayout(column, 1);
    } else {
        row->addWidget(title);
        row->addWidget(count);
        row->addStretch(1);
    }
    // The labels cover the button, so they let the mouse through; otherwise a click on the title
    // would not reach it.
    for (QLabel* label : {icon, title, count})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setAccessibleName(purviewTitles(tradeType_).value(index) + u", "_s
                              + purviewSelectedCountText(purviewMenuBadge(tree_, index)));
    QPointer<UserPurviewPage> self = this;
    connect(button, &QPushButton::clicked, this, [self, index] {
        // The button goes with the rebuild, so the choice waits for the click to end.
        QMetaObject::invokeMethod(
            self,
            [self, index] {
                // Compared when the queued call runs, not at the click, so a second click on a
                // category that has just opened does nothing.
                if (self && index != self->selectedCategory())
                    self->selectCategory(index);
            },
            Qt::QueuedConnection);
    });
    categoryButtons_.append(button);
    countLabels_.append(count);
    return button;
}

// Updates the labels in place because toggle() comes from a checkbox's own signal, and a rebuild
// would retire that checkbox while it is still emitting.
void UserPurviewPage::refreshCounts()
{
    for (int i = 0; i < categoryButtons_.size(); ++i) {
        countLabels_.at(i)->setText(categoryText(i, wideBody_));
        categoryButtons_.at(i)->setAccessibleName(purviewTitles(tradeType_).value(i) + u", "_s
                                                  + purviewSelectedCountText(purviewMenuBadge(tree_, i)));
    }
}

QWidget* UserPurviewPage::categorySections(int category, bool compact)
{
    auto* column = new QWidget;
    column->setObjectName(u"user-purview-category-content-"_s + QString::number(category));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(compact ? Gap::tight : Gap::item, column));
    if (category < 0 || category >= tree_.size())
        return column;
    const PurviewCategory& sections = tree_.at(category);
    for (int s = 0; s < sections.size(); ++s) {
        if (purviewSectionHidden(category, s))
            continue;
        const QString title = purviewSectionTitle(category, s, tradeType_);
        // An empty section is dropped only if it has no title; a titled one still shows its card
        // without rows.
        if (sections.at(s).isEmpty() && title.isEmpty())
            continue;
        auto* card = new SectionCard({.title = title});
        card->setObjectName(u"user-purview-section-%1-%2"_s.arg(category).arg(s));
        for (const UserPurviewModel& entry : sections.at(s)) {
            auto* check = new QCheckBox(purviewItemTitle(entry));
            check->setObjectName(u"user-purview-"_s + entry.MODULECODE());
            // Set before the connect, so the initial state does not reach toggle().
            check->setChecked(entry.ISPURVIEW());
            check->setMinimumHeight(40);
            // toggle() flips the value rather than setting it, so it runs only when the entry
            // differs from the box: false with the box turned on flips to true, while an entry
            // already true is left alone.
            connect(check, &QCheckBox::toggled, this, [this, entry](bool on) {
                if (entry.ISPURVIEW() != on)
                    toggle(entry);
            });
            checkRows_.append(check);
            card->addChild(check);
        }
        box->addWidget(card);
    }
    box->addStretch(1);
    return column;
}

QWidget* UserPurviewPage::wideBody()
{
    auto* body = new QWidget;
    body->setObjectName(u"user-purview-wide"_s);
    const int n = categoryCount();
    if (n == 0)
        return body;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new QWidget;
    rail->setObjectName(u"user-purview-category-navigation"_s);
    auto* railBox = new QVBoxLayout(rail);
    railBox->setContentsMargins(PageLayout::inset(Gap::tight, Gap::item, rail));
    railBox->setSpacing(PageLayout::spacingOf(Gap::tight, rail));
    for (int i = 0; i < n; ++i)
        railBox->addWidget(categoryButton(i, true));
    railBox->addStretch(1);
    // The rail takes about a quarter of the width, within bounds.
    const int width = std::clamp(int(this->width() * 0.23), 240, 320);
    // A page 1250 wide gives 287; one 1000 wide gives 230, raised to 240; one 1600 wide gives 368,
    // cut to 320.
    rail->setFixedWidth(width);
    auto* railScroll = new QScrollArea;
    railScroll->setWidget(rail);
    railScroll->setWidgetResizable(true);
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setFixedWidth(width);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(railScroll);
    auto* divider = new RailDivider;
    divider->setObjectName(u"user-purview-divider"_s);
    row->addWidget(divider);
    // The stretch of 1 gives the sections all the width that the fixed rail and divider leave.
    row->addWidget(PageBody::scrolling(categorySections(selectedCategory(), false), 960), 1);
    return body;
}

QWidget* UserPurviewPage::compactBody()
{
    auto* list = new QWidget;
    list->setObjectName(u"user-purview-categories"_s);
    auto* box = new QVBoxLayout(list);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::tight, list));
    const int open = selectedCategory();
    for (int i = 0; i < categoryCount(); ++i) {
        // The open category's sections go directly under its button, so the later categories move
        // down below them.
        box->addWidget(categoryButton(i, false));
        // Only the open category's rows exist at a time.
        if (i == open)
            box->addWidget(categorySections(i, true));
    }
    box->addStretch(1);
    return PageBody::scrolling(list, AppTheme::of(this).components.bodyWidth);
}
