#include "features/expense/money_item_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/hud.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/account/account_expense.h"
#include "features/expense/expense_requests.h"
#include "features/expense/money_item_pages.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/settings/widgets/settings_money_widgets.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString addText()
{
    return L10n::text(u"添加"_s, u"新增"_s, u"Add"_s);
}

bool wideWindow(const QWidget* w)
{
    return WindowClass::of(w).isWide();
}

QVariant identity(const QVariant& item)
{
    const std::optional<QString> id = AccountExpense::rawStr(item.value<MoneyItemModel>(), u"ID"_s);
    return id ? QVariant(*id) : QVariant();
}

} // namespace

MoneyItemPage::MoneyItemPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"MoneyItemPage"_s);
    QPointer<MoneyItemPage> self = this;
    list_ = new PagedListController<MoneyItemModel>([](int page) { return ExpenseRequests::fetchItems(page); },
                                                    [self](std::exception_ptr error) {
                                                        if (self)
                                                            Hud::message(PagedListNotifier::errorText(error));
                                                    });
    list_->setParent(this);
    setupContent();
}

MoneyItemPage::~MoneyItemPage()
{
    controller_.detach(layout_);
    list_->dispose();
}

void MoneyItemPage::setupContent()
{
    QPointer<MoneyItemPage> self = this;
    const auto add = [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openAdd();
            });
    };
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    o.listBuilder = [this, add](ListDetailLayout*) -> QWidget* {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* button = new PaintedButton(
            addText(), PaintedButton::textLook([](const QWidget* w) { return UiColors::primary(w); }));
        button->setIcon(UiGlyphs::icon(Glyph::add, UiColors::primary(button), 20));
        button->setToolTip(addText());
        button->setObjectName(u"money-item-add-strip"_s);
        QObject::connect(button, &QAbstractButton::clicked, box, add);
        strip_ = PageLayout::row({PageLayout::stretch(), button}, Gap::none, Inset::row);
        strip_->setFixedHeight(48);
        col->addWidget(strip_);
        auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
        view->setObjectName(u"money-item-list"_s);
        bindPagedListRefresh(this, list_);
        // Narrow windows keep the list in a body at most 960 wide.
        col->addWidget(new PageBody(view, 960), 1);
        return box;
    };
    o.itemIdentity = &identity;
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new MoneyItemFormPage(item.value<MoneyItemModel>());
    };
    layout_ = new ListDetailLayout(o, this);
    layout_->setObjectName(u"money-item-layout"_s);
    bindListDetailItems(layout_, list_);

    barAdd_ = NavAction::add(add);
    barAdd_->setObjectName(u"money-item-add-bar"_s);
    auto* fab = NavAction::add(add);
    fab->setObjectName(u"money-item-add"_s);
    fab->setToolTip(addText());
    fab_ = fab;
    NavScaffoldOptions s;
    s.title = L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense items"_s);
    s.body = layout_;
    s.floatingButton = fab_;
    s.actions = {barAdd_};
    NavScaffold::mount(this, s);
    placeActions();
}

void MoneyItemPage::placeActions()
{
    const WindowClass c = WindowClass::of(this);
    fab_->setVisible(c == WindowClass::compact);
    barAdd_->setVisible(c == WindowClass::medium);
    if (strip_)
        strip_->setVisible(c.isWide());
}

void MoneyItemPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeActions();
}

void MoneyItemPage::viewWillAppear()
{
    placeActions();
    reload();
}

void MoneyItemPage::reload()
{
    list_->reload();
}

SaCell* MoneyItemPage::cell(int index)
{
    const MoneyItemModel item = list_->items.at(index);
    QPointer<MoneyItemPage> self = this;
    auto* row = new SaCell(settingsRowContent(nullptr, item.NAME(), item.REMARK()), [self, item] {
        if (self)
            self->tapItem(item);
    });
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const QVariant id = identity(QVariant::fromValue(item));
    // The item whose editor stands beside the list is drawn marked.
    row->setSelected(wideWindow(this) && chosen.isValid() && id.isValid() && identity(chosen) == id);
    row->setAccessibleName(item.NAME());
    if (!item.REMARK().isEmpty())
        row->setAccessibleDescription(item.REMARK());
    row->setObjectName(u"money-item-row-"_s + item.ID());
    return row;
}

void MoneyItemPage::tapItem(const MoneyItemModel& item)
{
    if (wideWindow(this)) {
        layout_->select(QVariant::fromValue(item));
        return;
    }
    // Not waited for: the list reloads when it shows again.
    AppNavigator::pushAdaptive(new MoneyItemFormPage(item), PresentKind::dialog, true, this);
}

QCoro::Task<void> MoneyItemPage::openAdd()
{
    QPointer<MoneyItemPage> self = this;
    if (!wideWindow(this)) {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new MoneyItemFormPage, PresentKind::dialog, true, this);
        co_await std::move(shown);
        co_return;
    }
    const std::shared_ptr<AdaptivePagePaneHandle> pane = AppNavigator::pushAdaptivePane(new MoneyItemFormPage);
    if (pane) {
        QCoro::Task<PageResultValue> closing = pane->closed();
        co_await std::move(closing);
    }
    // While this page is covered its appearance reloads; beside the pane it does not appear again.
    if (self && !self->isVisible())
        co_return;
    if (self)
        self->reload();
}
