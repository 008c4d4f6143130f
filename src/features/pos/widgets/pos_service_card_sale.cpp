/*
 * Turns a member's card item into a sale line for one use, and maps the card kind to the name,
 * completion mode and service type handed on with the sale. The functions keep no state: the
 * caller owns the line and later changes its quantity.
 */
#include "features/pos/widgets/pos_service_card_sale.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

QString ServiceCardSale::cardName(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc ? u"计次卡"_s : u"时段卡"_s;
}

int ServiceCardSale::completeMode(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc ? 3 : 4;
}

int ServiceCardSale::serviceType(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc ? 0 : 1;
}

bool ServiceCardSale::usesCountPrice(ServiceCardKind kind, const LoginModel& login)
{
    return kind == ServiceCardKind::calc && J::boolean(login.CompanyConfig().raw(u"ISCALCCOUNTPRICE"_s));
}

GoodsModel ServiceCardSale::newGoods(const JsonMap& cardItem, bool countPrice)
{
    // An item without the chosen price gives a line priced 0, so DISCOUNTPRICE is computed from a
    // number and not from null.
    Json price = cardItem.value(countPrice ? u"CALCPRICE"_s : u"PRICE"_s);
    if (price.isNull())
        price = Json(posF32(0.0));
    JsonMap m;
    m.insert(u"ID"_s, cardItem.value(u"GOODSID"_s));
    m.insert(u"NAME"_s, cardItem.value(u"GOODSNAME"_s));
    m.insert(u"GOODSMODE"_s, 1);
    m.insert(u"PRICE"_s, price);
    m.insert(u"SALEQTY"_s, 1);
    m.insert(u"DISCOUNTRATE"_s, posF32(1.0));
    m.insert(u"DISCOUNTPRICE"_s, posFloatValue(price));
    return GoodsModel(m);
}

QString ServiceCardSale::commissionText(const std::optional<QList<JsonMap>>& rows, const QString& placeholder)
{
    const auto format = [](const QString& name, const QString& amount) {
        return L10n::text(name + u":"_s + amount + u"元"_s, name + u":"_s + amount + u"元"_s,
                          name + u": "_s + amount + u" yuan"_s);
    };
    return PosRetailCalc::commissionText(rows, format, placeholder);
}

std::optional<qint64> ServiceCardSale::useCount(const QString& text)
{
    // Zero and negative results both become none, so callers test a single optional; 1 is the
    // lowest count that passes.
    const qint64 n = J::integer(Json(text));
    if (n < 1)
        return std::nullopt;
    return n;
}
