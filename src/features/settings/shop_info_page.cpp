/*
 * Shows the store records as a managed list and lets the user add, edit or delete one. The list
 * page only supplies callbacks to ManagedListPage: a row opens the edit page with its shop, the
 * add action opens an empty form. Both form pages lay out the sections of a ShopInfoForm, ask it
 * to validate, take the parameters from it and leave sending to RecordWrite. The edit page carries
 * its actions twice, in a row for wide windows and in a bottom bar for narrower ones, and has to
 * keep both sets in the same state.
 */
#include "features/settings/shop_info_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_b_shop.h"
#include "features/settings/widgets/settings_b_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
// The pickers open the list to manage and the add form by name.
[[maybe_unused]] const bool kShopInfoPageRoute =
    PageRoutes::add(u"ShopInfoPage"_s, [](const JsonMap&) -> AppPage* { return new ShopInfoPage; });
// The constant exists for its initialiser, which registers the route during static initialisation.
// The edit page has no route here: it needs a ShopModel and is built by the list's edit callback.
[[maybe_unused]] const bool kAddShopInfoPageRoute =
    PageRoutes::add(u"AddShopInfoPage"_s, [](const JsonMap&) -> AppPage* { return new AddShopInfoPage; });
} // namespace

namespace {

// The two sections side by side where there is room for two tiles of 360, else one above the other.
QWidget* formGrid(ShopInfoForm* form)
{
    // Two tiles and the gap between them take 360 + 24 + 360 = 744.
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 24, .runSpacing = 24});
    for (QWidget* section : form->sections())
        grid->addTile(section);
    return grid;
}

// An empty list: the notice and a button that adds a shop.
QWidget* emptyShops(std::function<void()> onAdd)
{
    auto* view = new EmptyView(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
    view->setObjectName(u"shop-info-empty"_s);
    auto* add = new PaintedButton(
        L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }), view);
    add->setObjectName(u"shop-info-empty-add"_s);
    add->setMinimumSize(64, 48);
    // The callback is moved into the connection because the parameter is gone once this function
    // returns. With the view as context, the connection ends when the view is destroyed.
    QObject::connect(add, &QPushButton::clicked, view, [onAdd = std::move(onAdd)] { onAdd(); });
    // The cast is unchecked and relies on EmptyView using a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    // Both inserts go before the layout's last item, which therefore stays last. The count is read
    // again for the second one: with 4 items the spacing goes to index 3, the count becomes 5, and
    // the button goes to index 4, right after the spacing.
    column->insertSpacing(column->count() - 1, PageLayout::spacingOf(Gap::section, view));
    column->insertWidget(column->count() - 1, add, 0, Qt::AlignHCenter);
    return view;
}

} // namespace

// ---- ShopInfoPage -------------------------------------------------------------------------------

ShopInfoPage::ShopInfoPage(QWidget* parent) : ManagedListPage(parent)
{
    // Designated initialisers must follow the order in which the options are declared, so a new
    // one has to be put in its declared place or the code won't compile.
    setup({.route = u"ShopInfoPage"_s,
           .title = L10n::text(u"门店档案"_s, u"門店檔案"_s, u"Store profiles"_s),
           .keyPrefix = u"shop-info"_s,
           .fetch = [](int page) { return PickersRequests::shops(page); },
           .row = [](const ShopModel& shop, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new SbShopCell(shop, std::move(tap));
               // Selection is drawn only when the row is built, so a change of selection shows
               // once the row callback runs again or the cell is updated.
               row->setSelected(chosen);
               row->setObjectName(u"shop-info-row-"_s + shop.ID());
               return row;
           },
           .edit = [](const ShopModel& shop) -> AppPage* { return new EditShopInfoPage(shop); },
           .add = []() -> AppPage* { return new AddShopInfoPage; },
           .side = [](ManagedListSide side) -> QWidget* {
               auto* add = NavAction::add(side.onAdd);
               add->setObjectName(u"shop-info-add"_s);
               NavScaffoldOptions s;
               s.title = side.title;
               s.body = new PageBody(side.list, 960);
               s.actions = {add};
               return new NavScaffold(s);
           },
           .choose = Choose::inPlace,
           .addFallback = AddFallback::side,
           .addInPane = false,
           .empty = &emptyShops,
           // A region chooser the edit form opened closing is no reason to load the list again.
           .mayReload = [] { return ShopInfoForm::openRegionChoosers() == 0; },
           .editorReload = EditorReload::onCloseAndSubpageReturn});
}

// ---- AddShopInfoPage ----------------------------------------------------------------------------

AddShopInfoPage::AddShopInfoPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddShopInfoPage"_s);
    // No shop means an empty form. It must exist before setupContent(), which places its sections.
    form_ = new ShopInfoForm({}, std::nullopt, this);
    setupContent();
}

void AddShopInfoPage::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    for (QWidget* section : form_->sections())
        column->addWidget(section);
    // The stretch takes the spare height, so a short form stays at the top.
    column->addStretch(1);
    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"shop-info-add-save"_s);
    mountEditForm(this, L10n::text(u"添加门店"_s, u"新增門店"_s, u"Add store"_s), content, bar_);
}

QCoro::Task<void> AddShopInfoPage::save()
{
    // The flag is tested first, so a second press during a save neither validates again nor sends
    // another request.
    if (saving_ || !form_->validate())
        co_return;
    // An empty text, not none: in ShopFields "" stands for a new shop, while none would leave
    // "ShopID" out.
    const JsonMap params = form_->params(QString());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveShopCode,
        .params = params,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditShopInfoPage ---------------------------------------------------------------------------

EditShopInfoPage::EditShopInfoPage(ShopModel shop, QWidget* parent)
    : RecordEditPage(parent), shop_(std::move(shop)), id_(saRaw(shop_, u"ID"_s))
{
    // id_ is read from the member shop_, since the parameter has already been moved from. Members
    // are initialised in declaration order, so shop_ must stay declared before id_.
    setObjectName(u"EditShopInfoPage"_s);
    form_ = new ShopInfoForm({}, shop_, this);
    setupContent();
}

void EditShopInfoPage::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::section, content));
    column->addWidget(formGrid(form_));

    // Wide windows: the two buttons under the form at its end; narrower ones: the bottom bar.
    wideActions_ = new QWidget;
    wideActions_->setObjectName(u"shop-info-wide-actions"_s);
    auto* row = new QHBoxLayout(wideActions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::item, wideActions_));
    row->addStretch(1);
    // The delete runs as a detached task that does not keep the page alive. The guarded pointer
    // turns null when the page is destroyed, and it is tested both on the click and inside the
    // task.
    QPointer<EditShopInfoPage> self = this;
    // A record without an ID gets no delete button here, and the bar below is then built with save
    // alone. wideDelete_ is therefore tested before use elsewhere.
    if (id_) {
        wideDelete_ = new PaintedButton(
            L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s),
            PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; },
                                        [](const QWidget* w) { return AppTheme::of(w).scheme.error; }));
        wideDelete_->setObjectName(u"shop-info-delete"_s);
        wideDelete_->setMinimumSize(120, 48);
        connect(wideDelete_, &QPushButton::clicked, this, [self] {
            if (self)
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->remove();
                });
        });
        row->addWidget(wideDelete_);
    }
    wideSave_ = wideSaveButton(this, u"shop-info-save"_s, [this] { return save(); });
    row->addWidget(wideSave_);
    column->addWidget(wideActions_);
    column->addStretch(1);

    // The form of the bar fixes the button indexes used later: in the pair, delete is 0 and save
    // is 1; alone, save is 0.
    if (id_)
        bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    else
        bar_ = BottomButtonBar::single(
            CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"shop-info-edit-bar"_s);

    body_ = mountEditForm(this, L10n::text(u"编辑门店"_s, u"編輯門店"_s, u"Edit store"_s), content, bar_);
    // Comes last because it uses wideActions_, bar_ and the body that mountEditForm() has just
    // returned.
    showActions();
}

// Fits the page to the current window class. It only sets visibility, margins and body width and
// adds no widgets, so it can be run again whenever the width changes.
void EditShopInfoPage::showActions()
{
    const WindowClass windowClass = WindowClass::of(this);
    const bool wide = windowClass.isWide();
    wideActions_->setVisible(wide);
    // The buttons end where the cards above them end, never on the pane's edge.
    const int cardSide = UiStyleProbe::isClassic(this) ? 0 : windowClass.sidePadding();
    // The larger of the two wins: a side padding of 24 with a card gap of 16 gives 24, and the
    // classic style, with 0, falls back to the gap of 16.
    const int side = std::max(cardSide, PageLayout::spacingOf(Gap::card, this));
    wideActions_->layout()->setContentsMargins(side, 0, side, PageLayout::spacingOf(Gap::card, this));
    // The opposite of the wide row's visibility, so one set of buttons is offered at a time.
    bar_->setVisible(!wide);
    PageBody::fitToWindow(body_, this);
}

// Switches both save buttons, also the hidden one, because the window may change its width while
// the request is running.
void EditShopInfoPage::setSaving(bool on)
{
    saving_ = on;
    wideSave_->setEnabled(!on);
    // With an ID the bar is the pair and save is button 1; without one it is the only button, 0.
    bar_->setButtonEnabled(id_ ? 1 : 0, !on);
}

void EditShopInfoPage::setDeleting(bool on)
{
    deleting_ = on;
    if (wideDelete_)
        wideDelete_->setEnabled(!on);
    // Without an ID button 0 is save, which a delete must not touch.
    if (id_)
        bar_->setButtonEnabled(0, !on);
}

QCoro::Task<void> EditShopInfoPage::save()
{
    if (saving_ || !form_->validate())
        co_return;
    // Passes the optional as it is, so a shop loaded without an ID is sent without one, not as a
    // new shop's "".
    const JsonMap params = form_->params(id_);
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveShopCode,
        .params = params,
        .busy = [this](bool on) { setSaving(on); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditShopInfoPage::remove()
{
    // Without its ID the delete would name nothing.
    if (deleting_ || !id_)
        co_return;
    // The check above makes reading *id_ valid here. The request is complete before the question
    // is put, and removeAsked() takes it over together with the question.
    RecordWrite::Request write{
        .code = SettingsRequests::kDeleteShopCode,
        .params = SettingsRequests::deleteParams(*id_),
        .busy = [this](bool on) { setDeleting(on); },
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully."_s),
    };
    const QString question = L10n::text(u"您是否要删除?"_s, u"您是否要刪除？"_s, u"Do you want to delete it?"_s);
    co_await RecordWrite::removeAsked(this, question, std::move(write));
}
