#pragma once

// What the category pages and the unit pages have in common: a page over one paged list that
// loads again when it appears, the managed list beside the chosen record's edit page, the
// picker, and the add and edit forms' one-at-a-time save and confirmed delete.

#include "core/app/app_navigator.h"
#include "core/model/json.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_list_parts.h"

#include <QPointer>
#include <QVBoxLayout>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
struct NavScaffoldOptions;

// A page over the paged list of records M.
template <class M> class CategoryListPage : public AppPage, public PageLifecycle
{
public:
    ~CategoryListPage() override { list_->dispose(); }

protected:
    CategoryListPage(const QString& name, typename PagedListController<M>::Fetch fetch, QWidget* parent)
        : AppPage(parent), PageLifecycle(this)
    {
        setObjectName(name);
        list_ = new PagedListController<M>(std::move(fetch));
        list_->setParent(this);
    }

    void reload() { list_->reload(); }

    // The list beside the chosen record's edit page, which `detail` builds; `o` brings the rest.
    void setupListDetail(ListDetailLayout::Options o, std::function<AppPage*(const M&)> detail)
    {
        o.paneMode = true;
        o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<M>().ID()); };
        o.detailPageBuilder = [detail = std::move(detail)](const QVariant& item) -> AppPage* {
            return detail(item.value<M>());
        };
        layout_ = new ListDetailLayout(o, this);
        bindListDetailItems(layout_, list_);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(layout_);
    }

    bool isChosen(const M& record) const
    {
        const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
        return chosen.isValid() && chosen.value<M>().ID() == record.ID();
    }

    // A tap on a row opens that record beside the list.
    std::function<void()> chooser(const M& record)
    {
        return [self = QPointer<CategoryListPage>(this), record] {
            if (self)
                self->layout_->select(QVariant::fromValue(record));
        };
    }

    PagedListController<M>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
};

// What a picker shows besides its records.
struct ChooseCategoryOptions
{
    QString prefix; // of the object names: "<prefix>.list", "<prefix>.add", "<prefix>.row.<ID>"
    QString title;
    std::function<AppPage*()> makeAdd; // the add action's page
    std::function<AppPage*()> makeManage; // the edit-mode button's page
};

// Picks one record: pops the very record the list received, or nothing when closed otherwise.
template <class M> class ChooseCategoryPage : public CategoryListPage<M>
{
public:
    void viewWillAppear() override { this->reload(); }

protected:
    // `row` builds a record's row with the tap that picks it.
    using RowBuilder = std::function<QWidget*(const M&, std::function<void()> pick)>;

    ChooseCategoryPage(const QString& name, typename PagedListController<M>::Fetch fetch, ChooseCategoryOptions options,
                       RowBuilder row, QWidget* parent)
        : CategoryListPage<M>(name, std::move(fetch), parent), options_(std::move(options)), row_(std::move(row))
    {
        setupChooser();
    }

private:
    void setupChooser();
    QWidget* cell(int index)
    {
        // The very record of the answer goes back: JsonModel copies share their map.
        const M record = this->list_->items.at(index);
        QPointer<ChooseCategoryPage> self = this;
        auto pick = [self, record] {
            QMetaObject::invokeMethod(
                self.data(), [self, record] { AppNavigator::pop(self, QVariant::fromValue(record)); },
                Qt::QueuedConnection);
        };
        QWidget* widget = row_(record, pick);
        widget->setObjectName(options_.prefix + QStringLiteral(".row.") + record.ID());
        return widget;
    }

    ChooseCategoryOptions options_;
    RowBuilder row_;
};

namespace CategoryPageParts {
// The picker's scaffold: the list, an add action and the edit-mode button.
QWidget* chooserScaffold(AppPage* page, QWidget* list, const ChooseCategoryOptions& options);
} // namespace CategoryPageParts

template <class M> void ChooseCategoryPage<M>::setupChooser()
{
    auto* view = new PagedListView(this->list_, [this](int index) { return cell(index); });
    view->setObjectName(options_.prefix + QStringLiteral(".list"));
    bindPagedListRefresh(this, this->list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(CategoryPageParts::chooserScaffold(this, view, options_));
}

// An add or edit form: one save at a time, and a delete that asks first.
class CategoryFormPage : public AppPage
{
    Q_OBJECT
protected:
    // The forms of the goods catalogue's categories and units: checked when they open.
    explicit CategoryFormPage(QWidget* parent = nullptr);

    // Sends the write with `bar`'s button `button` held; success runs `then` with the answer, says
    // `done` and closes the page, a failure says why and lets the user try again.
    QCoro::Task<void> submit(QString code, JsonMap params, QString done, BottomButtonBar* bar, int button,
                             std::function<void(const Json& data)> then = {});
    // Asks, then sends the delete with `bar`'s first button held; the same ending as a save.
    QCoro::Task<void> confirmRemove(QString code, JsonMap params, BottomButtonBar* bar);
    // Whether a save may start: none is running and the name is not blank. A blank name shows
    // `blankText` under the field, says it, and puts the cursor there.
    bool nameReady(AppTextField* name, const QString& blankText);
    // The form's scaffold fills the page.
    void setScaffold(const NavScaffoldOptions& options);

    bool saving_ = false;
    bool deleting_ = false;
};
