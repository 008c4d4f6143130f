#pragma once

// The shop's member management: the members searched, filtered and paged with their total, an
// add action, and the chosen member's detail beside the list (over it on narrow windows).

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <QPointer>

class ListDetailLayout;
class QLabel;
class VipListCell;
class VipListPageMixin;
class VipListView;

class VipInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipInfoPage(QWidget* parent = nullptr);
    ~VipInfoPage() override;
    QString routeName() const override { return QStringLiteral("VipInfoPage"); }
    void viewWillAppear() override;

    // The footer: "位" while only page 1 is loaded, "个" once a later page is.
    static QString totalText(const Json& total, bool laterPage);

private:
    void setupContent();
    QWidget* buildHeader();
    QWidget* buildList();
    VipListCell* row(int index);
    QCoro::Task<PageResult<VipInfoModel>> fetch(int page);
    void addMember();
    void updateTotal();

    PagedListController<VipInfoModel>* list_ = nullptr;
    VipListPageMixin* mixin_ = nullptr;
    QPointer<ListDetailLayout> layout_;
    QPointer<VipListView> view_;
    QPointer<QLabel> footer_;
    QPointer<QLabel> summary_;
    // The count as the server sent it; null until an answer came.
    Json totalAnswer_;
    bool laterPage_ = false;
    int reloads_ = 0;
};
