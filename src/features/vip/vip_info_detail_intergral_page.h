#pragma once

// The changes of a member's points, page by page; read only.

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class VipInfoDetailIntergralPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipInfoDetailIntergralPage(VipInfoModel member, QWidget* parent = nullptr);
    ~VipInfoDetailIntergralPage() override;
    QString routeName() const override { return QStringLiteral("VipInfoDetailIntergralPage"); }
    void viewWillAppear() override;

    // The whole change with its sign: "+0", "+12", "-2".
    static QString signedChange(const Json& points);
    static QString rowSemanticLabel(const VipIntegralMoneyModel& row);

private:
    void setupContent();
    QWidget* card(int index) const;

    VipInfoModel member_;
    PagedListController<VipIntegralMoneyModel>* list_ = nullptr;
};
