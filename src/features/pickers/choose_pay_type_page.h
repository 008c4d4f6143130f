#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/picker_page.h"
#include "shared/models/bill_models.h"

#include <QStringList>
#include <memory>
#include <optional>

class QButtonGroup;

// The pay-type picker over the company's pay types, leaving out the system types whose names are
// hidden; no row starts chosen. A tap pops that PayTypeModel; closing it any other way pops
// nothing. "+" adds a pay type, the bottom button opens the pay-type list.
class ChoosePayTypePage : public PickerPage
{
    Q_OBJECT
public:
    explicit ChoosePayTypePage(std::optional<QStringList> hiddenNames = std::nullopt, QWidget* parent = nullptr);
    ~ChoosePayTypePage() override;
    QString routeName() const override { return QStringLiteral("ChoosePayTypePage"); }
    void viewWillAppear() override;

    PagedListController<PayTypeModel>* list() const { return list_; }

private:
    void setupContent();
    QWidget* cell(int index);

    QStringList hidden_;
    // Server pages passed over because all their rows were hidden.
    std::shared_ptr<int> skipped_ = std::make_shared<int>(0);
    PagedListController<PayTypeModel>* list_ = nullptr;
    QButtonGroup* group_ = nullptr;
};
