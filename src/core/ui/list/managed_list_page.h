#pragma once

// A managed list of records: the paged list beside the chosen record's edit page, an add page in
// the right pane (or a dialog where the layout has none), and a reload whenever the page appears
// with no form of its own on the way back. A page declares only what differs: its route, title,
// object-name prefix, fetch, row, edit and add pages, and the list side around the rows.

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <functional>
#include <qcoro/qcorotask.h>

// What the list side around the rows is given to build its title bar and add controls.
struct ManagedListSide
{
    QString title;
    QString keyPrefix;
    QWidget* list = nullptr; // the paged rows, named "<keyPrefix>-list"
    std::function<void()> onRefresh;
    std::function<void()> onAdd;
};

template <class M> class ManagedListPage : public AppPage, public PageLifecycle
{
public:
    // Where a tapped record's editor opens.
    enum class Choose {
        inPlace, // beside the list (a page of its own on compact windows)
        dialogOnMedium, // as a dialog on medium windows, else in place
    };
    // Where the add page opens when the layout has no right pane.
    enum class AddFallback { dialog, push };

    struct Spec
    {
        QString route; // the object name and the route
        QString title;
        QString keyPrefix; // "<keyPrefix>-list" for the rows
        typename PagedListController<M>::Fetch fetch;
        // The row of the record at `index`: `chosen` when its editor stands beside the list; `tap`
        // opens that editor.
        std::function<QWidget*(const M& record, int index, bool chosen, std::function<void()> tap)> row;
        // Tells records apart; their ID when not given.
        std::function<QVariant(const M&)> identity;
        std::function<AppPage*(const M&)> edit;
        std::function<AppPage*()> add;
        // The list side around the rows.
        std::function<QWidget*(ManagedListSide)> side;
        Choose choose = Choose::dialogOnMedium;
        AddFallback addFallback = AddFallback::dialog;
        bool emptyView = false; // the plain empty view when the list has no rows
        bool addInPane = true; // off: the add page is always the fallback
    };

    ~ManagedListPage() override
    {
        controller_.detach(layout_);
        list_->dispose();
    }

    QString routeName() const override { return spec_.route; }

    void viewWillAppear() override
    {
        if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        // An add or edit page on its way back reloads when it closes.
        if (!adding_ && !detailOpen_)
            reload();
    }

    PagedListController<M>* list() const { return list_; }
    ListDetailLayout* layout() const { return layout_; }

    // One add page at a time: in the right pane where the layout has one, else the fallback (a
    // dialog, a page of its own on compact windows).
    QCoro::Task<void> openAdd()
    {
        if (adding_)
            co_return;
        adding_ = true;
        QPointer<ManagedListPage> self = this;
        AppPage* page = spec_.add();
        QPointer<AppPage> added = page;
        const bool push = spec_.addFallback == AddFallback::push;
        const std::function<QCoro::Task<PageResultValue>()> fallback = [self, added,
                                                                        push]() -> QCoro::Task<PageResultValue> {
            if (!added || !self)
                co_return PageResultValue();
            if (push)
                co_return co_await AppNavigator::push(added, self);
            co_return co_await AppNavigator::pushAdaptive(added, PresentKind::dialog, true, self);
        };
        QCoro::Task<void> open = whileOpen(&ManagedListPage::adding_, [this, page, fallback] {
            return spec_.addInPane ? controller_.openInRightPane(page, fallback) : fallback();
        });
        co_await std::move(open);
    }

    // Opens `record`'s editor: beside the list, or as a dialog on the window classes the page names.
    QCoro::Task<void> choose(M record)
    {
        if (spec_.choose == Choose::inPlace || WindowClass::of(this) != WindowClass::medium) {
            detailOpen_ = true;
            layout_->select(QVariant::fromValue(record));
            co_return;
        }
        // A second tap while the dialog opens or is open is no second dialog.
        if (detailOpen_)
            co_return;
        detailOpen_ = true;
        QCoro::Task<void> open = whileOpen(&ManagedListPage::detailOpen_, [this, record] {
            return AppNavigator::pushAdaptive(spec_.edit(record), PresentKind::dialog, true, this);
        });
        co_await std::move(open);
    }

protected:
    explicit ManagedListPage(QWidget* parent) : AppPage(parent), PageLifecycle(this) {}

    // Builds the page from `spec`; the derived page calls it from its constructor, so the side and
    // row builders may use its members.
    void setup(Spec spec)
    {
        spec_ = std::move(spec);
        setObjectName(spec_.route);
        // It holds the keys for its shortcuts, but it is no Tab stop: a stop there shows nothing.
        setFocusPolicy(Qt::ClickFocus);
        list_ = new PagedListController<M>(spec_.fetch);
        list_->setParent(this);

        QPointer<ManagedListPage> self = this;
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
            auto* view = new PagedListView(
                list_, [this](int index) { return cell(index); }, spec_.emptyView ? new EmptyView : nullptr);
            view->setObjectName(spec_.keyPrefix + QStringLiteral("-list"));
            bindPagedListRefresh(this, list_);
            return spec_.side({.title = spec_.title,
                               .keyPrefix = spec_.keyPrefix,
                               .list = view,
                               .onRefresh = [this] { reload(); },
                               .onAdd = add});
        };
        if (!spec_.identity) {
            if constexpr (requires(const M& record) { record.ID(); })
                spec_.identity = [](const M& record) { return QVariant(record.ID()); };
        }
        o.itemIdentity = [identity = spec_.identity](const QVariant& item) { return identity(item.value<M>()); };
        o.detailPageBuilder = [edit = spec_.edit](const QVariant& item) -> AppPage* { return edit(item.value<M>()); };
        o.onDetailClosed = [self](const PageResultValue&) {
            if (!self || self->adding_ || !self->detailOpen_)
                return;
            self->detailOpen_ = false;
            self->reload();
        };
        layout_ = new ListDetailLayout(o, this);
        bindListDetailItems(layout_, list_);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(layout_);

        // F5, Ctrl+R and Meta+R come with the list's refresh binding.
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::META | Qt::Key_N)}) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, this, add);
        }
    }

    void reload() { list_->reload(); }

    bool isChosen(const M& record) const
    {
        const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
        return chosen.isValid() && spec_.identity(chosen.value<M>()) == spec_.identity(record);
    }

private:
    // Waits for a form this page opened; however it ends, the page's flag for it drops and the list
    // reloads, while the page stands.
    QCoro::Task<void> whileOpen(bool ManagedListPage::*flag, std::function<QCoro::Task<PageResultValue>()> open)
    {
        QPointer<ManagedListPage> self = this;
        const auto closed = [self, flag] {
            if (!self)
                return;
            self->*flag = false;
            self->reload();
        };
        try {
            QCoro::Task<PageResultValue> shown = open();
            co_await std::move(shown);
        } catch (...) {
            closed();
            throw;
        }
        closed();
    }

    QWidget* cell(int index)
    {
        const M record = list_->items.at(index);
        QPointer<ManagedListPage> self = this;
        return spec_.row(record, index, isChosen(record), [self, record] {
            if (self)
                launchDetached([self, record]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->choose(record);
                });
        });
    }

    Spec spec_;
    PagedListController<M>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    ListDetailLayoutController controller_;
    bool adding_ = false;
    bool detailOpen_ = false;
};
