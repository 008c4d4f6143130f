#pragma once

// The shop's discount activities in two tabs, in progress and expired, beside the details of the
// chosen one; publishing a new one from the add action, Ctrl+N or the empty view.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <qcoro/qcorotask.h>

class DiscountActivityPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit DiscountActivityPage(QWidget* parent = nullptr);
    ~DiscountActivityPage() override;
    QString routeName() const override { return QStringLiteral("DiscountActivityPage"); }
    void viewWillAppear() override;

    int tab() const { return tab_; }
    PagedListController<DiscountActivityModel>* list() const { return list_; }
    void changeSegment(int index);
    QCoro::Task<void> openAdd();
    // The row's state label: stopped first, then expired, else running.
    static QString stateText(const DiscountActivityModel& activity);

private:
    void setupContent();
    // The segment bar fits the list side beside a detail.
    double segmentWidth() const;
    QWidget* cell(int index);
    void reload();

    int tab_ = 0;
    bool addOpen_ = false;
    PagedListController<DiscountActivityModel>* list_ = nullptr;
    ListDetailLayoutController controller_;
    ListDetailLayout* layout_ = nullptr;
};
