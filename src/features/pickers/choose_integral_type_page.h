#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/picker_page.h"
#include "shared/models/vip_models.h"

class PagedListView;

// The points-type picker: the company's points types, page by page; the company's default is
// marked. A tap pops that IntegralTypeModel; closing it any other way pops nothing.
class ChooseIntegralTypePage : public PickerPage
{
    Q_OBJECT
public:
    explicit ChooseIntegralTypePage(QWidget* parent = nullptr);
    ~ChooseIntegralTypePage() override;
    QString routeName() const override { return QStringLiteral("ChooseIntegralTypePage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();

    PagedListController<IntegralTypeModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
};
