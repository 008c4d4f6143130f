#pragma once

// The management list of the expense items, reached from the picker: a tapped item opens its
// editor, beside the list on wide windows and as a dialog on narrow ones.

#include "core/ui/list/managed_list_page.h"
#include "shared/models/bill_models.h"

class NavAction;

class MoneyItemPage : public ManagedListPage<MoneyItemModel>
{
    Q_OBJECT
public:
    explicit MoneyItemPage(QWidget* parent = nullptr);
    // Every appearance reloads from the first page.
    void viewWillAppear() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* side(ManagedListSide side);
    QWidget* frame(ListDetailLayout* layout, const std::function<void()>& add);
    void placeActions();

    QWidget* strip_ = nullptr;
    QWidget* fab_ = nullptr;
    NavAction* barAdd_ = nullptr;
};
