/*
 * Supplies the search, filter and scan controls of a paged member list and keeps the conditions
 * its requests are built from. Typing only updates the search text; a search, a chip tap, a panel
 * result or a scan changes its part of the state and then calls refresh(). requestPage copies the
 * text into the filter's keyword at page 1, and later pages reuse that keyword, so one list never
 * mixes two searches. The widgets built here go to the caller and are tracked by QPointer, and
 * dispose() stops further reloads.
 */
#include "features/vip/vip_list_page_mixin.h"

#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_filter_panel.h"
#include "features/vip/vip_requests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Our own drawing for "no member found": a card of rows under a magnifier, in theme colours.
class EmptySearchArt : public QWidget
{
public:
    EmptySearchArt()
    {
        setObjectName(u"vip-empty-art"_s);
        // paintEvent draws at fixed coordinates within this size, so changing one means changing
        // the other.
        setFixedSize(240, 165);
        setAccessibleName(QString()); // decoration only
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = withAlpha(t.scheme.primary, 0.08);
        const QColor line = withAlpha(t.scheme.onSurfaceVariant, 0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(40, 20, 160, 130));
        p.setBrush(t.scheme.surface);
        p.setPen(QPen(line, 2));
        p.drawRoundedRect(QRectF(62, 40, 100, 90), 10, 10);
        for (int i = 0; i < 3; ++i) {
            // Each row sits 24 lower than the last and its line is 12 shorter: the lines end at x
            // 148, 136 and 124.
            p.drawEllipse(QRectF(74, 54 + i * 24, 12, 12));
            p.drawLine(QPointF(94, 60 + i * 24), QPointF(148 - i * 12, 60 + i * 24));
        }
        QPen lens(t.scheme.primary, 6);
        lens.setCapStyle(Qt::RoundCap);
        p.setPen(lens);
        // The lens is filled so that the card's right edge at x 162 does not show through it.
        p.setBrush(t.scheme.surface);
        p.drawEllipse(QRectF(138, 78, 44, 44));
        // The handle starts on the lens's rim: the centre is (160, 100) and the radius 22, so 45
        // degrees down to the right is about (176, 116). The cross below is drawn around the same
        // centre.
        p.drawLine(QPointF(176, 116), QPointF(196, 136));
        p.setPen(QPen(t.scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(152, 92), QPointF(168, 108));
        p.drawLine(QPointF(168, 92), QPointF(152, 108));
    }
};

// The quick chips' scrolling row. The chips go into its viewport and are measured once the bar is
// polished where it stands: measured in a tree of their own, they were styled under the sheet
// there and again when the page was put in place.
class ChipsViewport : public QScrollArea
{
public:
    // Parenting the row at once gives it an owner even if the viewport is never shown and so never
    // polished.
    explicit ChipsViewport(QWidget* row) : row_(row) { row->setParent(this); }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QScrollArea::event(event);
        // widget() is null until the first Polish, so a later one neither installs the row nor
        // measures it again.
        if (event->type() == QEvent::Polish && row_ && !widget()) {
            setWidget(row_);
            setFixedHeight(row_->sizeHint().height());
        }
        return handled;
    }

private:
    QPointer<QWidget> row_;
};

} // namespace

VipListPageMixin::VipListPageMixin(QWidget* host, PagedListNotifier* list) : QObject(host), host_(host), list_(list) {}

PagedListController<VipInfoModel>* VipListPageMixin::memberList(QObject* host,
                                                                PagedListController<VipInfoModel>::Fetch fetch)
{
    auto* list = new PagedListController<VipInfoModel>(
        std::move(fetch), [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list->setParent(host);
    return list;
}

QString VipListPageMixin::searchText() const
{
    return searchText_;
}

void VipListPageMixin::setSearchText(const QString& text)
{
    searchText_ = text;
    // Without a search field, or after it is gone, searchText_ alone carries the text;
    // buildSearchTitle gives it to a new field as its initial text.
    if (search_ && search_->text() != text)
        search_->setText(text);
}

QCoro::Task<JsonMap> VipListPageMixin::requestPage(int page)
{
    // If "Li" was searched and the user types "Lin" while scrolling, page 2 still asks for "Li";
    // "Lin" counts from the next page 1.
    if (page == 1)
        filter_.keyword = searchText_;
    // Built before the wait: the host may go while the answer travels.
    const JsonMap params = filter_.params(filter_.keyword, page);
    co_return co_await VipRequests::vipListPage(params);
}

QWidget* VipListPageMixin::buildSearchTitle(bool filterButton, bool scanButton)
{
    LegacySearchBar::Options o;
    o.hint = L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s);
    o.onSearch = [this](const QString& text) { searched(text); };
    if (scanButton)
        o.onScan = [this] {
            // The task holds a QPointer instead of this, so it does nothing if the mixin is gone
            // when it runs.
            launchDetached([self = QPointer<VipListPageMixin>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->scan();
            });
        };
    o.initialText = searchText_;
    search_ = new LegacySearchBar(o);
    search_->setObjectName(u"vip-list-search"_s);
    search_->field()->setAccessibleName(o.hint);
    if (search_->clearButton())
        search_->clearButton()->setToolTip(L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s));
    if (search_->scanButton())
        search_->scanButton()->setToolTip(
            L10n::text(u"扫码搜索会员"_s, u"掃碼搜尋會員"_s, u"Scan to search members"_s));
    // Keeps searchText_ current without a search, so a chip tap or a panel result also picks up
    // text that was typed but not submitted.
    connect(search_->field(), &QLineEdit::textChanged, this, [this](const QString& text) { searchText_ = text; });
    // Without the filter button the caller gets the search bar itself, not a row around it.
    if (!filterButton)
        return search_;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PageLayout::spacingOf(Gap::item));
    layout->addWidget(search_, 1);
    auto* button = new NavAction({.icon = Glyph::settings,
                                  .tooltip = L10n::text(u"筛选"_s, u"篩選"_s, u"Filter"_s),
                                  .onPressed = [this] { launchDetached([this] { return openFilterPanel(); }); }});
    button->setObjectName(u"vip-filter-image"_s);
    layout->addWidget(button);
    return row;
}

void VipListPageMixin::searched(const QString& text)
{
    // filter_.keyword is left as it was, so the check below can tell whether a search is in force:
    // after a search for "Li", emptying the field reloads the list.
    searchText_ = text;
    // Emptying a field whose text was never searched has nothing to undo.
    if (text.isEmpty() && filter_.keyword.isEmpty())
        return;
    refresh();
}

QWidget* VipListPageMixin::buildQuickBar(bool allChip, bool filterChip)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, Gap::section, Gap::item));
    layout->setSpacing(PageLayout::spacingOf(Gap::item));
    // syncChips takes position i in this list for quick chip i, so chips of an earlier bar must
    // not stay in front.
    quickChips_.clear();
    // The classic style gets no All chip even when asked for; there, tapping the selected chip
    // again is the way back to no quick condition.
    if (allChip && !UiStyleProbe::isClassic(host_)) {
        allChip_ = new FilterChip(L10n::text(u"全部"_s, u"全部"_s, u"All"_s), row);
        allChip_->setObjectName(u"vip-quick-all"_s);
        connect(allChip_, &QAbstractButton::clicked, this, [this] { tapQuick(-1); });
        layout->addWidget(allChip_);
    }
    for (int i = 0; i < VipListFilter::kQuickCount; ++i) {
        auto* chip = new FilterChip(VipListFilter::quickLabel(i), row);
        chip->setObjectName(u"vip-quick-"_s + QString::number(i));
        connect(chip, &QAbstractButton::clicked, this, [this, i] { tapQuick(i); });
        quickChips_ << chip;
        layout->addWidget(chip);
    }
    if (filterChip) {
        auto* chip = new FilterChip(L10n::text(u"筛选"_s, u"篩選"_s, u"Filter"_s), row);
        chip->setObjectName(u"vip-filter-image"_s);
        // This chip opens the panel and has no state to show. It also stays out of quickChips_, so
        // syncChips never checks it.
        chip->setCheckable(false);
        chip->setLeadingIcon(UiGlyphs::icon(Glyph::settings, UiColors::onSurfaceVariant(row), 16));
        connect(chip, &QAbstractButton::clicked, this, [this] {
            launchDetached([self = QPointer<VipListPageMixin>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openFilterPanel();
            });
        });
        layout->addWidget(chip);
    }
    // The row is stretched to the viewport's width; this takes up the spare space and keeps the
    // chips together at the leading edge.
    layout->addStretch(1);
    auto* viewport = new ChipsViewport(row);
    viewport->setObjectName(u"vip-quick-chips-viewport"_s);
    viewport->setFrameShape(QFrame::NoFrame);
    viewport->setWidgetResizable(true);
    // One row that scrolls sideways (wheel, or Tab to a chip out of view) without a bar over it.
    viewport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter may already hold conditions when the bar is built, so the chips start from it.
    syncChips();
    return viewport;
}

void VipListPageMixin::tapQuick(int index)
{
    filter_.tapQuick(index);
    // A checkable button flips its own check mark when clicked. Setting all chips from the filter
    // unchecks the one selected before, and keeps All checked when it is tapped twice.
    syncChips();
    refresh();
}

// Makes the chips show what filter_ holds. setChecked does not emit clicked, so this cannot start
// another tapQuick. Chips destroyed along with their bar have become null and are passed over.
void VipListPageMixin::syncChips()
{
    for (int i = 0; i < quickChips_.size(); ++i)
        if (quickChips_.at(i))
            quickChips_.at(i)->setChecked(filter_.quickIndex == i);
    // All follows the conditions and not quickIndex: after a panel result quickIndex is -1, yet
    // All must stay unchecked if the panel set something.
    if (allChip_)
        allChip_->setChecked(!filter_.hasActiveConditions());
}

QWidget* VipListPageMixin::buildEmpty(std::function<void()> onAdd)
{
    auto* view = new QWidget;
    view->setObjectName(u"vip-list-empty"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(PageLayout::marginsOf(Inset::dialog));
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    column->addStretch(1);
    column->addWidget(new EmptySearchArt, 0, Qt::AlignHCenter);
    // The new view has no parent yet, so the theme is taken from the host page.
    const AppTheme& t = AppTheme::of(host_);
    auto* heading =
        new QLabel(L10n::text(u"找不到相关会员信息"_s, u"找不到相關會員資料"_s, u"No matching members found"_s), view);
    heading->setObjectName(u"vip-empty-title"_s);
    heading->setAlignment(Qt::AlignCenter);
    UiText::apply(heading, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    column->addWidget(heading);
    auto* message =
        new QLabel(L10n::text(u"您可以选择添加会员。或者尝试其它的过滤条件"_s,
                              u"您可以新增會員，或嘗試其他篩選條件。"_s, u"Add a member or try different filters."_s),
                   view);
    message->setObjectName(u"vip-empty-message"_s);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    UiText::apply(message, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    column->addWidget(message);
    auto* add = new PaintedButton(
        L10n::text(u"点击添加会员"_s, u"點選新增會員"_s, u"Add a member"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    add->setObjectName(u"vip-empty-add"_s);
    // The view is the connection's context and onAdd is copied, so the button does not depend on
    // the mixin. With an empty onAdd it does nothing.
    connect(add, &QPushButton::clicked, view, [onAdd] {
        if (onAdd)
            onAdd();
    });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* VipListPageMixin::buildScanAction()
{
    const AppTheme& t = AppTheme::of(host_);
    auto* icon = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 22, .height = 22, .color = t.scheme.onSurface});
    auto* action =
        new NavAction({.iconView = icon,
                       .tooltip = L10n::text(u"扫码搜索会员"_s, u"掃碼搜尋會員"_s, u"Scan to search members"_s),
                       .onPressed = [this] {
                           launchDetached([self = QPointer<VipListPageMixin>(this)]() -> QCoro::Task<void> {
                               if (self)
                                   co_await self->scan();
                           });
                       }});
    action->setObjectName(u"vip-scan-action"_s);
    return action;
}

// Shows the panel, waits for its answer and applies it. No result leaves chips, conditions and
// list as they were, while a result with nothing chosen is applied like any other: it clears the
// conditions and reloads.
QCoro::Task<void> VipListPageMixin::openFilterPanel()
{
    QPointer<VipListPageMixin> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<VipFilterSelection>> shown = panel ? panel(host_) : showVipFilterPanel(host_);
    const std::optional<VipFilterSelection> result = co_await std::move(shown);
    // The mixin may be destroyed during the wait, so self is tested before any member is read. A
    // page that is hidden or disposed by now drops the answer.
    if (!self || !result || !host_ || !host_->isVisible() || disposed_)
        co_return;
    filter_.applyPanel(*result);
    syncChips();
    refresh();
}

// Searches for the scanned code as if it had been typed. The chip and panel conditions stay in
// force, so the code is looked up within them. The checks after the wait are those of
// openFilterPanel.
QCoro::Task<void> VipListPageMixin::scan()
{
    QPointer<VipListPageMixin> self = this;
    QCoro::Task<std::optional<QString>> scanning = scanner ? scanner(host_) : Scanner::scanBarCode(host_);
    const std::optional<QString> code = co_await std::move(scanning);
    if (!self || !code || !host_ || !host_->isVisible() || disposed_)
        co_return;
    // Must come before refresh(), because the page 1 request takes its keyword from searchText_.
    setSearchText(*code);
    refresh();
}

void VipListPageMixin::refresh()
{
    // The list is not owned here and may be destroyed first; list_ is then null.
    if (disposed_ || !list_)
        return;
    list_->reload();
}

void VipListPageMixin::dispose()
{
    // Nothing sets this back. A panel or scan still waiting sees it when it resumes and drops its
    // result.
    disposed_ = true;
    searchText_.clear();
}
