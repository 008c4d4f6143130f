#include "features/pos/card_sale_pages.h"

#include "features/pos/widgets/pos_service_card_sale_view.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ServiceCardSalePage::ServiceCardSalePage(ServiceCardKind kind, VipInfoModel member, const QString& name,
                                         QWidget* parent)
    : AppPage(parent)
{
    setObjectName(name);
    form_ = new PosServiceCardSaleView(kind, std::move(member));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
}

CalcSalePage::CalcSalePage(VipInfoModel member, QWidget* parent)
    : ServiceCardSalePage(ServiceCardKind::calc, std::move(member), u"CalcSalePage"_s, parent)
{}

TimeSalePage::TimeSalePage(VipInfoModel member, QWidget* parent)
    : ServiceCardSalePage(ServiceCardKind::time, std::move(member), u"TimeSalePage"_s, parent)
{}
