#pragma once

// A managed list of records: the paged list beside the chosen record's edit page, an add page in
// the right pane (or a dialog where the layout has none), and a reload whenever the page appears
// with no form of its own on the way back. A page declares only what differs: its route, title,
// object-name prefix, fetch, row, edit and add pages, and the list side around the rows.

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/detached_task.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <functional>
#include <optional>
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
        dialogUnlessWide, // as a dialog on compact and medium windows, beside the list on wide ones
    };
    // Where the add page opens when the layout has no right pane.
    enum class AddFallback { dialog, push, side };
    // When the editor beside the list reloads it.
    enum class EditorReload {
        onClose, // when it closes; the list waits for that rather than reloading on appear
        onSubpageReturn, // when a page it opened returns; its close and an appear ignore it
        onCloseAndSubpageReturn, // both
        never, // neither: the editor tells the page itself when the list is out of date
    };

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
        QString listName; // the rows' object name; "<keyPrefix>-list" when empty
        // The view of the rows, given the list and each row's builder (a grid of cards); a
        // PagedListView when not given.
        std::function<QWidget*(PagedListController<M>* list, std::function<QWidget*(int)> cell)> rows;
        // The view of a list without rows, which may offer the add; overrides emptyView.
        std::function<QWidget*(std::function<void()> onAdd)> empty;
        std::function<QWidget*()> emptyDetail; // the right pane while nothing is chosen
        // What stands around the list-detail layout (a scaffold with the page's own bar and add
        // buttons); the layout alone when not given.
        std::function<QWidget*(ListDetailLayout* layout, std::function<void()> onAdd)> frame;
        // Moves the selection mark over the rows already built; without it every row is built again.
        std::function<void()> markSelection;
        // While it does not hold, neither an appearance nor a closed editor reloads (a page the
        // editor opened is still up).
        std::function<bool()> mayReload;
        EditorReload editorReload = EditorReload::onClose;
        // Every appearance reloads, a form open or not; a form closing then reloads only when the
        // list has not appeared since it opened.
        bool appearAlwaysReloads = false;
        // The page's own list (its filters, its failure notice), which the page disposes as well;
        // one made from `fetch` when not given.
        PagedListController<M>* controller = nullptr;
        // The list's width beside the editor on expanded and large windows; the layout's own when unset.
        std::optional<double> expandedListWidth;
        std::optional<double> largeListWidth;
        // Runs each time the layout has been handed the list's rows.
        std::function<void()> afterItems;
        // While it does not hold, an appearance does not reload (a shop that reloads only on asking).
        std::function<bool()> appearReloads;
        // What the add page closed with; when given, it decides about the reload instead of the close.
        std::function<void(const PageResultValue& result)> added;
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
        ++appears_;
        // An add or edit page on its way back reloads when it closes.
        if ((spec_.appearAlwaysReloads || (!adding_ && !detailOpen_)) && mayReload()
            && (!spec_.appearReloads || spec_.appearReloads()))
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
        const PresentKind kind = spec_.addFallback == AddFallback::side ? PresentKind::side : PresentKind::dialog;
        const std::function<QCoro::Task<PageResultValue>()> fallback = [self, added, push,
                                                                        kind]() -> QCoro::Task<PageResultValue> {
            if (!added || !self)
                co_return PageResultValue();
            if (push)
                co_return co_await AppNavigator::push(added, self);
            co_return co_await AppNavigator::pushAdaptive(added, kind, true, self);
        };
        QCoro::Task<void> open = whileOpen(
            &ManagedListPage::adding_,
            [this, page, fallback] {
                return spec_.addInPane ? controller_.openInRightPane(page, fallback) : fallback();
            },
            spec_.added);
        co_await std::move(open);
    }

    // Opens `record`'s editor: beside the list, or as a dialog on the window classes the page names.
    QCoro::Task<void> choose(M record)
    {
        const WindowClass c = WindowClass::of(this);
        const bool inPlace = spec_.choose == Choose::inPlace
            || (spec_.choose == Choose::dialogUnlessWide ? c.isWide() : c != WindowClass::medium);
        if (inPlace) {
            detailOpen_ = reloadsOnEditorClose();
            detailAppears_ = appears_;
            layout_->select(QVariant::fromValue(record));
            co_return;
        }
        // A second tap while the dialog opens or is open is no second dialog.
        if (detailOpen_)
            co_return;
        detailOpen_ = true;
        // An editor that never reloads the list on its close does not in a dialog either.
        std::function<void(const PageResultValue&)> closedWith;
        if (spec_.editorReload == EditorReload::never)
            closedWith = [](const PageResultValue&) {};
        QCoro::Task<void> open = whileOpen(
            &ManagedListPage::detailOpen_,
            [this, record] { return AppNavigator::pushAdaptive(spec_.edit(record), PresentKind::dialog, true, this); },
            closedWith);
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
        if (spec_.controller) {
            list_ = spec_.controller;
        } else {
            list_ = new PagedListController<M>(spec_.fetch);
            list_->setParent(this);
        }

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
            const auto cellAt = [this](int index) { return cell(index); };
            QWidget* empty = spec_.empty ? spec_.empty(add) : spec_.emptyView ? new EmptyView : nullptr;
            QWidget* view = spec_.rows ? spec_.rows(list_, cellAt) : new PagedListView(list_, cellAt, empty);
            view->setObjectName(spec_.listName.isEmpty() ? spec_.keyPrefix + QStringLiteral("-list") : spec_.listName);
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
        o.emptyDetail = spec_.emptyDetail;
        o.expandedListWidth = spec_.expandedListWidth;
        o.largeListWidth = spec_.largeListWidth;
        o.onDetailClosed = [self](const PageResultValue&) {
            if (!self || self->adding_ || !self->detailOpen_)
                return;
            self->detailOpen_ = false;
            if (!self->appearedSince(self->detailAppears_) && self->mayReload())
                self->reload();
        };
        if (spec_.editorReload == EditorReload::onSubpageReturn
            || spec_.editorReload == EditorReload::onCloseAndSubpageReturn)
            o.onDetailSubpageReturn = [self] {
                if (self && self->mayReload())
                    self->reload();
            };
        layout_ = new ListDetailLayout(o, this);
        bindListDetailItems<M>(layout_, list_, spec_.afterItems, spec_.markSelection);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(spec_.frame ? spec_.frame(layout_, add) : layout_);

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
    bool mayReload() const { return !spec_.mayReload || spec_.mayReload(); }
    bool reloadsOnEditorClose() const
    {
        return spec_.editorReload == EditorReload::onClose
            || spec_.editorReload == EditorReload::onCloseAndSubpageReturn;
    }

    // Waits for a form this page opened; however it ends, the page's flag for it drops and the list
    // reloads, while the page stands; with `result` a form that closed hands what it closed with
    // there instead.
    QCoro::Task<void> whileOpen(bool ManagedListPage::*flag, std::function<QCoro::Task<PageResultValue>()> open,
                                std::function<void(const PageResultValue&)> result = {})
    {
        QPointer<ManagedListPage> self = this;
        const int opened = appears_;
        const auto closed = [self, flag, opened] {
            if (!self)
                return;
            self->*flag = false;
            if (!self->appearedSince(opened))
                self->reload();
        };
        PageResultValue value;
        try {
            QCoro::Task<PageResultValue> shown = open();
            value = co_await std::move(shown);
        } catch (...) {
            closed();
            throw;
        }
        if (!result) {
            closed();
            co_return;
        }
        if (!self)
            co_return;
        self->*flag = false;
        result(value);
    }

    // True when an appearance since `appears` has reloaded the list already.
    bool appearedSince(int appears) const { return spec_.appearAlwaysReloads && appears_ != appears; }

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
    int appears_ = 0; // how often the page appeared
    int detailAppears_ = 0; // appears_ when the editor beside the list opened
};
