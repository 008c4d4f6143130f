/*
 * Makes the card-use form the whole content of a page; the two concrete pages differ only in the
 * card kind and object name they pass to the shared base.
 */
#include "features/pos/card_sale_pages.h"

#include "core/ui/adaptive/page_layout.h"
#include "features/pos/widgets/pos_service_card_sale_view.h"

using namespace Qt::StringLiterals;

ServiceCardSalePage::ServiceCardSalePage(ServiceCardKind kind, VipInfoModel member, const QString& name,
                                         QWidget* parent)
    : AppPage(parent)
{
    setObjectName(name);
    form_ = new PosServiceCardSaleView(kind, std::move(member));
    // Without gap or inset, the form reaches the page's edges.
    PageLayout::column({form_}, PageLayout::Gap::none, PageLayout::Inset::none, this);
}

CalcSalePage::CalcSalePage(VipInfoModel member, QWidget* parent)
    : ServiceCardSalePage(ServiceCardKind::calc, std::move(member), u"CalcSalePage"_s, parent)
{}

TimeSalePage::TimeSalePage(VipInfoModel member, QWidget* parent)
    : ServiceCardSalePage(ServiceCardKind::time, std::move(member), u"TimeSalePage"_s, parent)
{}
