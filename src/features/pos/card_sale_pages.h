#pragma once

// The two thin pages of a member's card use: the card-use form of their card kind as the whole page.

#include "core/ui/nav/app_page.h"
#include "features/pos/widgets/pos_service_card_sale.h"
#include "shared/models/vip_models.h"

class PosServiceCardSaleView;

class ServiceCardSalePage : public AppPage
{
    Q_OBJECT
public:
    PosServiceCardSaleView* form() const { return form_; }

protected:
    ServiceCardSalePage(ServiceCardKind kind, VipInfoModel member, const QString& name, QWidget* parent);

private:
    PosServiceCardSaleView* form_ = nullptr;
};

// Count cards: a number of uses.
class CalcSalePage : public ServiceCardSalePage
{
    Q_OBJECT
public:
    explicit CalcSalePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("CalcSalePage"); }
};

// Time cards: valid for a period, each use counted.
class TimeSalePage : public ServiceCardSalePage
{
    Q_OBJECT
public:
    explicit TimeSalePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("TimeSalePage"); }
};
