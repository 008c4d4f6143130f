#pragma once

// The shop's registration gift rules by period state (ongoing, not started, ended), beside the
// editor of the chosen one; the add action publishes a new one.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class RegGiftPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit RegGiftPage(QWidget* parent = nullptr);
    ~RegGiftPage() override;
    QString routeName() const override { return QStringLiteral("RegGiftPage"); }
    void viewWillAppear() override;

    int segment() const { return segment_; }
    PagedListController<RegGiftModel>* list() const { return list_; }
    ListDetailLayout* listDetail() const { return layout_; }
    void changeSegment(int index);
    QCoro::Task<void> openAdd();

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();
    void onDetailResult();
    void refreshAddReturnIfNeeded(int tick);

    int segment_ = 0;
    int appearTick_ = 0;
    int addSerial_ = 0;
    std::optional<int> pendingAddSerial_;
    std::optional<int> pendingAddTick_;
    bool addReturnRefreshed_ = false;
    std::optional<int> detailTick_;
    PagedListController<RegGiftModel>* list_ = nullptr;
    ListDetailLayoutController controller_;
    ListDetailLayout* layout_ = nullptr;
};
