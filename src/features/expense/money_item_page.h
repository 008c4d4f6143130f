#pragma once

// The management list of the expense items, reached from the picker: a tapped item opens its
// editor, beside the list on wide windows and as a dialog on narrow ones.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <qcoro/qcorotask.h>

class NavAction;
class SaCell;

class MoneyItemPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit MoneyItemPage(QWidget* parent = nullptr);
    ~MoneyItemPage() override;
    QString routeName() const override { return QStringLiteral("MoneyItemPage"); }
    // Every appearance reloads from the first page.
    void viewWillAppear() override;

    QCoro::Task<void> openAdd();
    void tapItem(const MoneyItemModel& item);
    PagedListController<MoneyItemModel>* list() const { return list_; }
    ListDetailLayout* layout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void placeActions();
    void reload();
    SaCell* cell(int index);

    PagedListController<MoneyItemModel>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    ListDetailLayoutController controller_;
    QWidget* strip_ = nullptr;
    QWidget* fab_ = nullptr;
    NavAction* barAdd_ = nullptr;
};
