#pragma once

// Where every member top-up starts: the shop's members, searched by name, phone, card or a
// scanned code; choosing one opens that member's top-up beside the list (over it on narrow
// windows).

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <QPointer>

class ListDetailLayout;
class VipListCell;
class VipListPageMixin;
class VipListView;

class VipAddPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipAddPage(QWidget* parent = nullptr);
    ~VipAddPage() override;
    QString routeName() const override { return QStringLiteral("VipAddPage"); }
    void viewWillAppear() override;

    // The member's top-up: the kind chooser in service shops, else the stored-value page.
    static AppPage* memberPage(const VipInfoModel& member);

private:
    void setupContent();
    QWidget* buildList(ListDetailLayout* layout);
    VipListCell* row(int index);
    QCoro::Task<PageResult<VipInfoModel>> fetch(int page);
    void refresh();

    PagedListController<VipInfoModel>* list_ = nullptr;
    VipListPageMixin* mixin_ = nullptr;
    QPointer<ListDetailLayout> layout_;
    QPointer<VipListView> view_;
    QString lastName_;
};
