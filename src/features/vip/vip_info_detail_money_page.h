#pragma once

// The changes of a member's stored-value balance, page by page; read only.

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class AccountHistoryBody;

class VipInfoDetailMoneyPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipInfoDetailMoneyPage(VipInfoModel member, QWidget* parent = nullptr);
    ~VipInfoDetailMoneyPage() override;
    QString routeName() const override { return QStringLiteral("VipInfoDetailMoneyPage"); }
    void viewWillAppear() override;

    // "+" for zero and gains; a loss keeps its own "-".
    static QString signedChange(const Json& money);
    // What a screen reader hears for one row.
    static QString rowSemanticLabel(const VipIntegralMoneyModel& row);

private:
    void setupContent();
    QWidget* card(int index) const;

    VipInfoModel member_;
    PagedListController<VipIntegralMoneyModel>* list_ = nullptr;
};
