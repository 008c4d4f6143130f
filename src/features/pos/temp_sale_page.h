#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <qcoro/qcorotask.h>

class PagedListView;

// The shop's held sales, page by page, fresh each time the list comes into view. A tap reopens
// the held sale in the checkout.
class TempSalePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit TempSalePage(QWidget* parent = nullptr);
    ~TempSalePage() override;
    QString routeName() const override { return QStringLiteral("TempSalePage"); }
    void viewWillAppear() override;
    // As a dialog the list takes all the height the frame allows, whatever its rows need.
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

    // What a screen reader reads for one held sale.
    static QString summary(const TempSaleModel& sale);

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();
    QCoro::Task<void> open(TempSaleModel row);

    PagedListController<TempSaleModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
    bool opening_ = false;
};
