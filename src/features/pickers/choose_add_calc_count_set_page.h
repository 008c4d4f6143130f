#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/picker_page.h"
#include "shared/models/vip_models.h"

#include <QPointer>

class AppSearchField;
class EmptyView;
class PagedListView;

// The count-recharge rule picker: the company's rules, page by page, narrowed by the search text
// over the rows already loaded. A tap pops that AddCalcCountSetModel; closing it any other way
// pops nothing.
class ChooseAddCalcCountSetPage : public PickerPage
{
    Q_OBJECT
public:
    explicit ChooseAddCalcCountSetPage(QWidget* parent = nullptr);
    ~ChooseAddCalcCountSetPage() override;
    QString routeName() const override { return QStringLiteral("ChooseAddCalcCountSetPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    void applyFilter();

    PagedListController<AddCalcCountSetModel>* list_ = nullptr;
    AppSearchField* search_ = nullptr;
    PagedListView* view_ = nullptr;
    EmptyView* noMatch_ = nullptr;
    // The built rows by index, to show or hide them as the search text changes.
    QList<QPointer<QWidget>> rows_;
};
