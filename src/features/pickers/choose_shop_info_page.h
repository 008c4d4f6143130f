#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/picker_page.h"
#include "shared/models/shop_model.h"

class QVBoxLayout;

// The shop picker over the company's shops. Multiple choice: confirming pops the marked shops as
// a QList<ShopModel> (possibly empty). Single choice: a tap pops that ShopModel. Leaving it any
// other way pops nothing.
class ChooseShopInfoPage : public PickerPage
{
    Q_OBJECT
public:
    ChooseShopInfoPage(QList<ShopModel> preselected, bool multiple, QWidget* parent = nullptr);
    ~ChooseShopInfoPage() override;
    QString routeName() const override { return QStringLiteral("ChooseShopInfoPage"); }
    void viewWillAppear() override;

    PagedListController<ShopModel>* list() const { return list_; }
    void tapRow(int index);
    void chooseAll(bool state);
    void confirm();

private:
    void setupContent();
    QWidget* cell(int index);

    QList<ShopModel> preselected_;
    bool multiple_;
    PagedListController<ShopModel>* list_ = nullptr;
    QWidget* rows_ = nullptr;
};
