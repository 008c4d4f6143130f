#pragma once

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class PagedListView;

// The count-recharge rule picker: the company's rules, page by page. A tap pops that
// AddCalcCountSetModel; closing it any other way pops nothing.
class ChooseAddCalcCountSetPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseAddCalcCountSetPage(QWidget* parent = nullptr);
    ~ChooseAddCalcCountSetPage() override;
    QString routeName() const override { return QStringLiteral("ChooseAddCalcCountSetPage"); }
    void viewWillAppear() override;
    QSize sizeHint() const override { return QSize(560, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

private:
    void setupContent();
    QWidget* cell(int index);

    PagedListController<AddCalcCountSetModel>* list_ = nullptr;
};
