/*
 * Lets the user pick one shop or several from a paged list. The choice is kept in the shop models
 * themselves: the loader marks preselected shops as pages arrive, the check boxes and chooseAll()
 * change the marks, and confirm() collects the marked ones. With a single choice there is no
 * confirm step, and a tap pops that shop at once through tapRow(). So the caller receives a list
 * of shops in one mode and a single ShopModel in the other.
 */
#include "features/settings/choose_shop_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The text read out for a row: name "A" and remark "B" give "A，B", one of them alone stands by
// itself, and with neither the general prompt is used so that the label is never empty.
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
    : AppPage(parent), PageLifecycle(this), preselected_(std::move(preselected)), multiple_(multiple)
{
    setObjectName(u"ChooseShopInfoPage"_s);
    // Page 1 marks the preselected shops; later pages reuse the preselected objects themselves.
    list_ = new PagedListController<ShopModel>(
        // The guard is a parameter so it lives in the coroutine frame: the lambda goes with the
        // page, and an answer may come after that.
        [self = QPointer<ChooseShopInfoPage>(this)](int page) {
            return [](QPointer<ChooseShopInfoPage> self, int page) -> QCoro::Task<PageResult<ShopModel>> {
                PageResult<ShopModel> result = co_await SettingsRequests::shops(page);
                // With the page gone there is no preselection to apply, so the fetched shops are
                // returned as they came.
                if (!self)
                    co_return result;
                for (ShopModel& shop : result.items) {
                    // Shops are matched by ID and the first match ends the search. A preselected
                    // shop found on page 1 keeps its fetched fields and gets the mark; found on
                    // page 2 it is replaced by the caller's object, mark included.
                    for (const ShopModel& chosen : self->preselected_) {
                        if (chosen.ID() != shop.ID())
                            continue;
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
    // The controller is a child of the page and outlives this body, so it can still be disposed
    // here.
    list_->dispose();
}

void ChooseShopInfoPage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-shop-list"_s);
    rows_ = view;
    bindPagedListRefresh(this, list_);

    QPointer<ChooseShopInfoPage> self = this;
    // Stays null for a single choice, which leaves the page without a bottom bar.
    QWidget* actions = nullptr;
    if (multiple_) {
        auto done = [self]() -> QCoro::Task<void> {
            if (self)
                self->confirm();
            co_return;
        };
        // Builds the action for a given state, so that select all and select none share one body.
        auto all = [self](bool state) {
            return [self, state]() -> QCoro::Task<void> {
                if (self)
                    self->chooseAll(state);
                co_return;
            };
        };
        actions = new AdaptiveActions(
            {.label = L10n::text(u"确认选择"_s, u"確認選擇"_s, u"Confirm selection"_s),
             .action = done,
             .prominent = true},
            {{.label = L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s), .action = all(true)},
             {.label = L10n::text(u"全不选"_s, u"全不選"_s, u"Select none"_s), .action = all(false)}});
        actions->setObjectName(u"choose-shop-actions"_s);
    }

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择门店"_s, u"選擇門店"_s, u"Select a store"_s);
    o.body = view;
    o.bottomBar = actions;
    NavScaffold::mount(this, o);
}

void ChooseShopInfoPage::viewWillAppear()
{
    // Only the controller is needed here, so it is what the weak pointer watches.
    launchDetached([list = QPointer<PagedListController<ShopModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

// With several choices the row toggles a check box that writes to the model; with a single choice
// it calls tapRow().
QWidget* ChooseShopInfoPage::cell(int index)
{
    const ShopModel shop = list_->items.at(index);
    QPointer<ChooseShopInfoPage> self = this;
    auto* icon = AppImages::image(u"sp店铺"_s, ImageOptions{.width = 40, .height = 40});
    QString title = shop.NAME();
    if (shop.has(u"REMARK"_s))
        title += u'\n' + shop.REMARK();
    QWidget* row = nullptr;
    if (multiple_) {
        auto* box = new QCheckBox;
        // Set before toggled is connected, so showing the present mark does not write it back.
        box->setChecked(shop.isChoose());
        // The row takes the click and toggles the box once; the box itself would toggle again.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setObjectName(u"choose-shop-check-"_s + shop.ID());
        // A copy of the model writes into the same shared map as the list's row.
        connect(box, &QCheckBox::toggled, this, [shop](bool on) { ShopModel(shop).setIsChoose(on); });
        // One click runs through toggle() and the toggled signal to setIsChoose(), so box and
        // model change together and the list need not be notified.
        auto* labelled = new FormLabelRow(title, box, {.onTap = [box] { box->toggle(); }});
        row = labelled;
        box->setAccessibleName(rowLabel(shop));
    } else {
        row = new FormSelectRow(title, QString(),
                                {.onTap =
                                     [self, index] {
                                         // Passes the index and not the shop; tapRow() looks the
                                         // shop up again in the list as it is at that moment.
                                         if (self)
                                             self->tapRow(index);
                                     },
                                 .leading = icon});
        row->setAccessibleName(rowLabel(shop));
    }
    // The icon is used only in the single-choice row. Here it has no parent that would delete it.
    if (multiple_)
        icon->deleteLater();
    row->setObjectName(u"choose-shop-row-"_s + shop.ID());
    return row;
}

void ChooseShopInfoPage::tapRow(int index)
{
    // The index dates from when the row was built and the list may have shrunk since: index 9 with
    // five items left is ignored.
    if (index < 0 || index >= list_->itemCount())
        return;
    ShopModel shop = list_->items.at(index);
    if (multiple_) {
        shop.setIsChoose(!shop.isChoose());
        // The mark changed in the model only, so the listeners of the list must be told.
        list_->notify();
        return;
    }
    QPointer<ChooseShopInfoPage> self = this;
    // Popped in a later turn: the tap's own handler is still running.
    QMetaObject::invokeMethod(
        this, [self, shop] { AppNavigator::pop(self, QVariant::fromValue(shop)); }, Qt::QueuedConnection);
}

// Marks the shops loaded so far; those on pages fetched later come with the marks the loader gives
// them.
void ChooseShopInfoPage::chooseAll(bool state)
{
    for (ShopModel& shop : list_->items)
        shop.setIsChoose(state);
    // The check boxes are not touched directly; the notification lets the view catch up with the
    // models.
    list_->notify();
}

// Returns the marked shops in list order. With none marked it pops an empty list, which the caller
// can tell apart from a page closed without an answer.
void ChooseShopInfoPage::confirm()
{
    QList<ShopModel> chosen;
    for (const ShopModel& shop : list_->items) {
        if (shop.isChoose())
            chosen << shop;
    }
    AppNavigator::pop(this, QVariant::fromValue(chosen));
}
