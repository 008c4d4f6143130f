#pragma once

// The shop's recharge gift rules by period state (ongoing, not started, ended), beside the editor
// of the chosen one; the add action publishes a new one.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AddGiftPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit AddGiftPage(QWidget* parent = nullptr);
    ~AddGiftPage() override;
    QString routeName() const override { return QStringLiteral("AddGiftPage"); }
    void viewWillAppear() override;

    int segment() const { return segment_; }
    PagedListController<AddGiftModel>* list() const { return list_; }
    ListDetailLayout* listDetail() const { return layout_; }
    void changeSegment(int index);
    QCoro::Task<void> openAdd();

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();
    void onDetailResult();

    int segment_ = 0;
    int appearTick_ = 0;
    bool addOpen_ = false;
    std::optional<int> detailTick_;
    PagedListController<AddGiftModel>* list_ = nullptr;
    ListDetailLayoutController controller_;
    ListDetailLayout* layout_ = nullptr;
};
