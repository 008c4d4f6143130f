/*
 * Lists shops and pops either the single tapped one or the list of marked ones, depending on
 * multiple_. The choice has no container of its own: it is the isChoose flag of each ShopModel,
 * which the load function sets for preselected shops and which the rows, chooseAll() and confirm()
 * read or write. Copies of a model share that flag, so code here may change it through a copy.
 * Changes made outside a row's own check box are followed by list_->notify(), so that listeners
 * learn of them.
 */
#include "features/pickers/choose_shop_info_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The accessible name of a row and its check box. Name "A" with note "B" gives "A，B", and one of
// them alone stands without the comma. With neither, the general prompt is used so that the name
// is not empty.
QString rowLabel(const ShopModel& shop)
{
    QStringList parts;
    if (!shop.NAME().isEmpty())
        parts << shop.NAME();
    if (!shop.REMARK().isEmpty())
        parts << shop.REMARK();
    if (parts.isEmpty())
        return L10n::text(u"选择门店"_s, u"選擇門店"_s, u"Select a store"_s);
    return parts.join(u"，"_s);
}

} // namespace

ChooseShopInfoPage::ChooseShopInfoPage(QList<ShopModel> preselected, bool multiple, QWidget* parent)
    : PickerPage(720, parent), preselected_(std::move(preselected)), multiple_(multiple)
{
    setObjectName(u"ChooseShopInfoPage"_s);
    // Page 1 marks the preselected shops; later pages reuse the preselected objects themselves.
    list_ = new PagedListController<ShopModel>(
        // The guard is a parameter so it lives in the coroutine frame: the lambda goes with the
        // page, and an answer may come after that.
        [self = QPointer<ChooseShopInfoPage>(this)](int page) {
            return [](QPointer<ChooseShopInfoPage> self, int page) -> QCoro::Task<PageResult<ShopModel>> {
                PageResult<ShopModel> result = co_await PickersRequests::shops(page);
                // The page may have been closed during the wait. The rows are then returned
                // unmarked, since preselected_ went with it.
                if (!self)
                    co_return result;
                for (ShopModel& shop : result.items) {
                    // Shops are matched by ID alone, and the first match ends the search, so a
                    // shop listed twice in preselected_ does no harm.
                    for (const ShopModel& chosen : self->preselected_) {
                        if (chosen.ID() != shop.ID())
                            continue;
                        // With shop 7 preselected, a shop 7 on page 1 keeps the server's fresh
                        // fields and gets the mark. On page 2 the whole record is replaced by the
                        // caller's object, so both its fields and its mark are whatever that
                        // object carries.
                        if (page == 1)
                            shop.setIsChoose(true);
                        else
                            shop = chosen;
                        break;
                    }
                }
                co_return result;
            }(self, page);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseShopInfoPage::~ChooseShopInfoPage()
{
    // Done before the base class deletes the controller, which is a child of the page.
    list_->dispose();
}

void ChooseShopInfoPage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-shop-list"_s);
    rows_ = view;
    bindPagedListRefresh(this, list_);

    QPointer<ChooseShopInfoPage> self = this;
    QWidget* actions = nullptr;
    // Multiple choice needs a confirming button plus select all and none. In single choice the tap
    // itself is the answer, so the bar only leads to the shop list.
    if (multiple_) {
        auto done = [self]() -> QCoro::Task<void> {
            if (self)
                self->confirm();
            co_return;
        };
        // Makes an action for a fixed state, so "select all" and "select none" share one body.
        auto all = [self](bool state) {
            return [self, state]() -> QCoro::Task<void> {
                if (self)
                    self->chooseAll(state);
                co_return;
            };
        };
        // The classic look draws the confirmation as a plain button.
        actions = new AdaptiveActions(
            {.label = L10n::text(u"确认选择"_s, u"確認選擇"_s, u"Confirm selection"_s),
             .action = done,
             .prominent = !UiStyleProbe::isClassic(nullptr)},
            {{.label = L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s), .action = all(true)},
             {.label = L10n::text(u"全不选"_s, u"全不選"_s, u"Select none"_s), .action = all(false)}});
    } else {
        actions = new AdaptiveActions({.label = L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
                                       .action = [self]() -> QCoro::Task<void> {
                                           if (!self)
                                               co_return;
                                           // On the root navigator: the shop list is a page of its own.
                                           QCoro::Task<PageResultValue> shown =
                                               PageRoutes::open(u"ShopInfoPage"_s, nullptr);
                                           // Waits until the opened page gives its result. Nothing
                                           // after this touches self, so the picker may be gone by
                                           // then.
                                           co_await std::move(shown);
                                       }});
    }
    actions->setObjectName(u"choose-shop-actions"_s);

    auto* add = NavAction::add([self] {
        if (!self)
            return;
        // The list loads again when the picker shows again.
        if (AppPage* page = PageRoutes::make(u"AddShopInfoPage"_s))
            AppNavigator::pushAdaptive(page, PresentKind::dialog, true, self);
    });
    add->setObjectName(u"choose-shop-add"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择门店"_s, u"選擇門店"_s, u"Select a store"_s);
    o.body = view;
    o.bottomBar = actions;
    o.actions = {add};
    NavScaffold::mount(this, o);
}

void ChooseShopInfoPage::viewWillAppear()
{
    list_->reload();
}

namespace {

// The store picture, the name and the note when the record carries one.
QWidget* shopContent(const ShopModel& shop, QWidget* trailing)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::item, content));
    row->addWidget(AppImages::image(u"sp店铺"_s, ImageOptions{.width = 40, .height = 40}));
    auto* column = new QVBoxLayout;
    column->setSpacing(PageLayout::spacingOf(Gap::hair, content));
    // The name (and its note) stand centred beside the picture, not at the top of the row.
    column->addStretch(1);
    auto* name = new SaRowText(shop.NAME(), SaRowText::Tone::title);
    name->setObjectName(u"choose-shop-name"_s);
    column->addWidget(name);
    // Tests whether the field is present, not whether it has text: a record with an empty REMARK
    // still gets the second line, while rowLabel() leaves it out.
    if (shop.has(u"REMARK"_s)) {
        auto* remark = new SaRowText(shop.REMARK(), SaRowText::Tone::muted);
        remark->setObjectName(u"choose-shop-remark"_s);
        column->addWidget(remark);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing);
    return content;
}

} // namespace

// Builds the row for one loaded shop. In multiple choice the row's tap toggles the box, and the
// box's toggled signal writes the mark into the model. In single choice the tap goes to tapRow(),
// and a mark from preselection shows as the selected state.
QWidget* ChooseShopInfoPage::cell(int index)
{
    const ShopModel shop = list_->items.at(index);
    QPointer<ChooseShopInfoPage> self = this;
    SaCell* row = nullptr;
    if (multiple_) {
        auto* box = new QCheckBox;
        // Set before toggled is connected, so building a row does not write the mark back into the
        // model.
        box->setChecked(shop.isChoose());
        // The row takes the click and toggles the box once; the box itself would toggle again.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        box->setObjectName(u"choose-shop-check-"_s + shop.ID());
        box->setAccessibleName(rowLabel(shop));
        // A copy of the model writes into the same shared map as the list's row.
        connect(box, &QCheckBox::toggled, this, [shop](bool on) { ShopModel(shop).setIsChoose(on); });
        // The raw pointer to the box is good for as long as the row, because the box is part of
        // the row's content.
        row = new SaCell(
            shopContent(shop, box), [box] { box->toggle(); }, true);
        row->setAccessibleDescription(shop.isChoose() ? L10n::text(u"已选中"_s, u"已選取"_s, u"Checked"_s)
                                                      : L10n::text(u"未选中"_s, u"未選取"_s, u"Not checked"_s));
    } else {
        // Captures the index instead of the shop, so tapRow() looks the record up at the moment of
        // the tap.
        row = new SaCell(shopContent(shop, nullptr), [self, index] {
            if (self)
                self->tapRow(index);
        });
        row->setSelected(shop.isChoose());
    }
    row->setAccessibleName(rowLabel(shop));
    row->setObjectName(u"choose-shop-row-"_s + shop.ID());
    return row;
}

void ChooseShopInfoPage::tapRow(int index)
{
    // The list may have become shorter since the row was built, so an index outside it is ignored.
    if (index < 0 || index >= list_->itemCount())
        return;
    ShopModel shop = list_->items.at(index);
    if (multiple_) {
        // Flips the mark through the local copy, which reaches the list's record as well. The
        // notify() is needed because no check box took part in the change.
        shop.setIsChoose(!shop.isChoose());
        list_->notify();
        return;
    }
    QPointer<ChooseShopInfoPage> self = this;
    // Popped in a later turn: the tap's own handler is still running.
    QMetaObject::invokeMethod(
        this, [self, shop] { AppNavigator::pop(self, QVariant::fromValue(shop)); }, Qt::QueuedConnection);
}

// Marks or unmarks the loaded shops only: with 20 of 50 loaded, "select all" marks 20. One
// notify() after the loop covers them all.
void ChooseShopInfoPage::chooseAll(bool state)
{
    for (ShopModel& shop : list_->items)
        shop.setIsChoose(state);
    list_->notify();
}

// Collects the marked shops in list order from the loaded rows; preselected_ is not consulted.
// With nothing marked it still pops a value, an empty list, which the caller can tell from leaving
// the page.
void ChooseShopInfoPage::confirm()
{
    QList<ShopModel> chosen;
    for (const ShopModel& shop : list_->items) {
        if (shop.isChoose())
            chosen << shop;
    }
    AppNavigator::pop(this, QVariant::fromValue(chosen));
}
