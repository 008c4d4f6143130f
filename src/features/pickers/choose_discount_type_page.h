#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/picker_page.h"
#include "shared/models/vip_models.h"

class AppSearchField;
class PagedListView;

// The discount-type picker: the company's discount types, filtered as the user types. A tap pops
// that DiscountModel; closing it any other way pops nothing.
class ChooseDiscountTypePage : public PickerPage
{
    Q_OBJECT
public:
    explicit ChooseDiscountTypePage(QWidget* parent = nullptr);
    ~ChooseDiscountTypePage() override;
    QString routeName() const override { return QStringLiteral("ChooseDiscountTypePage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    void rebuild();
    void reload();

    PagedListController<DiscountModel>* list_ = nullptr;
    AppSearchField* search_ = nullptr;
    QWidget* rows_ = nullptr;
    int announcedLoads_ = 0;
};
