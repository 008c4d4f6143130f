#pragma once

// The shop's discounted goods in two tabs, in force and expired, beside the editor of the chosen
// entry; a row's picture opens the item's pictures full screen.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/app_tokens.h"
#include "shared/models/marketing_models.h"

class DiscountGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit DiscountGoodsPage(QWidget* parent = nullptr);
    ~DiscountGoodsPage() override;
    QString routeName() const override { return QStringLiteral("DiscountGoodsPage"); }
    void viewWillAppear() override;

    int tab() const { return tab_; }
    PagedListController<DiscountGoodsModel>* list() const { return list_; }
    void changeSegment(int index);
    // The placeholder of a row's picture: a service's or a product's.
    static QString placeholderOf(const DiscountGoodsModel& entry);
    // Rich text of spans, the coloured ones in their colour.
    static QString spansHtml(const QList<TextSpan>& spans);

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();

    int tab_ = 0;
    PagedListController<DiscountGoodsModel>* list_ = nullptr;
    ListDetailLayoutController controller_;
    ListDetailLayout* layout_ = nullptr;
};
