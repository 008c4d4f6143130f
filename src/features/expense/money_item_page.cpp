/*
 * Sets up the managed list of expense items by handing the shared list base a bundle of callbacks
 * that load, draw, edit and add items. The base comes back to side() for the pane around the list
 * and to frame() for the page's bar, and both keep pointers to the add controls they create.
 * placeActions() reads the window's width class and shows the add control that suits it, again on
 * every resize and appearance.
 */
#include "features/expense/money_item_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/account/account_expense.h"
#include "features/expense/expense_requests.h"
#include "features/expense/money_item_pages.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString addText()
{
    return L10n::text(u"添加"_s, u"新增"_s, u"Add"_s);
}

// An item without an "ID" gives an invalid QVariant. The row builder tests isValid(), so such an
// item is not drawn marked even when it is the chosen one.
QVariant identity(const MoneyItemModel& item)
{
    const std::optional<QString> id = AccountExpense::rawStr(item, u"ID"_s);
    return id ? QVariant(*id) : QVariant();
}

} // namespace

MoneyItemPage::MoneyItemPage(QWidget* parent) : ManagedListPage(parent)
{
    setup({.route = u"MoneyItemPage"_s,
           .title = L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense items"_s),
           .keyPrefix = u"money-item"_s,
           .fetch = [](int page) { return ExpenseRequests::fetchItems(page); },
           .row = [this](const MoneyItemModel& item, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new SaCell(settingsRowContent(nullptr, item.NAME(), item.REMARK()), std::move(tap));
               // The item whose editor stands beside the list is drawn marked.
               row->setSelected(chosen && WindowClass::of(this).isWide() && identity(item).isValid());
               row->setAccessibleName(item.NAME());
               if (!item.REMARK().isEmpty())
                   row->setAccessibleDescription(item.REMARK());
               row->setObjectName(u"money-item-row-"_s + item.ID());
               return row;
           },
           .identity = &identity,
           .edit = [](const MoneyItemModel& item) -> AppPage* { return new MoneyItemFormPage(item); },
           .add = []() -> AppPage* { return new MoneyItemFormPage; },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::dialogUnlessWide,
           .frame = [this](ListDetailLayout* layout, std::function<void()> add) { return frame(layout, add); }});
    layout()->setObjectName(u"money-item-layout"_s);
    // frame() must have filled fab_ and barAdd_ by now, because placeActions() uses them
    // unchecked; only strip_ may still be null.
    placeActions();
}

// Wide windows add from a strip above the list; narrow ones keep the list in a body at most 960 wide.
QWidget* MoneyItemPage::side(ManagedListSide side)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* button =
        new PaintedButton(addText(), PaintedButton::textLook([](const QWidget* w) { return UiColors::primary(w); }));
    button->setIcon(UiGlyphs::icon(Glyph::add, UiColors::primary(button), 20));
    button->setToolTip(addText());
    button->setObjectName(u"money-item-add-strip"_s);
    // The box is the connection's context object, so the handler is dropped together with the
    // pane.
    QObject::connect(button, &QAbstractButton::clicked, box, side.onAdd);
    strip_ = PageLayout::row({PageLayout::stretch(), button}, Gap::none, Inset::row);
    strip_->setFixedHeight(48);
    col->addWidget(strip_);
    col->addWidget(new PageBody(side.list, 960), 1);
    return box;
}

// The page's own bar: the add button floats on compact windows and stands in the bar on medium ones.
QWidget* MoneyItemPage::frame(ListDetailLayout* layout, const std::function<void()>& add)
{
    // Two separate add actions, because a widget has one parent and can't stand in the bar and
    // float over the list at once. Both run the same callback, and placeActions() picks between
    // them.
    barAdd_ = NavAction::add(add);
    barAdd_->setObjectName(u"money-item-add-bar"_s);
    auto* fab = NavAction::add(add);
    fab->setObjectName(u"money-item-add"_s);
    fab->setToolTip(addText());
    fab_ = fab;
    NavScaffoldOptions s;
    s.title = L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense items"_s);
    s.body = layout;
    s.floatingButton = fab_;
    s.actions = {barAdd_};
    return new NavScaffold(s);
}

void MoneyItemPage::placeActions()
{
    const WindowClass c = WindowClass::of(this);
    // Compact shows the floating button, medium the bar button and wide the strip, so the three
    // conditions have to stay exclusive to keep a single way to add.
    fab_->setVisible(c == WindowClass::compact);
    barAdd_->setVisible(c == WindowClass::medium);
    if (strip_)
        strip_->setVisible(c.isWide());
}

void MoneyItemPage::resizeEvent(QResizeEvent* event)
{
    ManagedListPage::resizeEvent(event);
    placeActions();
}

void MoneyItemPage::viewWillAppear()
{
    // The width class may have changed while the page was hidden, so the controls are placed
    // before the base does its own work.
    placeActions();
    ManagedListPage::viewWillAppear();
}
