#pragma once

// The shop's discounted goods in two tabs, in force and expired, beside the editor of the chosen
// entry; a row's picture opens the item's pictures full screen.

#include "core/ui/list/managed_list_page.h"
#include "core/ui/theme/app_tokens.h"
#include "shared/models/marketing_models.h"

class DiscountGoodsPage : public ManagedListPage<DiscountGoodsModel>
{
    Q_OBJECT
public:
    explicit DiscountGoodsPage(QWidget* parent = nullptr);

    int tab() const { return tab_; }
    void changeSegment(int index);
    // The placeholder of a row's picture: a service's or a product's.
    static QString placeholderOf(const DiscountGoodsModel& entry);
    // Rich text of spans, the coloured ones in their colour.
    static QString spansHtml(const QList<TextSpan>& spans);

private:
    QWidget* side(ManagedListSide side);
    QWidget* row(const DiscountGoodsModel& entry, bool chosen, std::function<void()> tap);

    int tab_ = 0;
};
