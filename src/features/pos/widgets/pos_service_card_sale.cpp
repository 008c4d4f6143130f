#include "features/pos/widgets/pos_service_card_sale.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace {

bool present(const Json& v)
{
    return !v.isNull();
}

} // namespace

QString ServiceCardSale::cardName(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc ? u"计次卡"_s : u"时段卡"_s;
}

QString ServiceCardSale::interfaceCode(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc ? u"210020507_v1"_s : u"210020511_v1"_s;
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

QString ServiceCardSale::commissionList(const std::optional<QList<JsonMap>>& rows)
{
    JsonList list;
    for (const JsonMap& rule : rows.value_or(QList<JsonMap>{})) {
        for (const JsonMap& share : J::mapList(rule.value(u"saleArr"_s))) {
            JsonMap entry;
            auto put = [&entry](const QString& key, const Json& v) {
                if (!v.isNull())
                    entry.insert(key, v);
            };
            put(u"EmpID"_s, share.value(u"ID"_s));
            put(u"Name"_s, rule.value(u"NAME"_s));
            if (present(rule.value(u"GOODSMODE"_s)))
                put(u"GoodsMode"_s, Json(J::integer(rule.value(u"GOODSMODE"_s))));
            if (present(rule.value(u"CALCTYPE"_s)))
                put(u"CalcType"_s, Json(J::integer(rule.value(u"CALCTYPE"_s))));
            if (present(rule.value(u"CALCVALUE"_s)))
                put(u"CalcValue"_s, tidyNum(J::dbl(rule.value(u"CALCVALUE"_s))));
            const Json money = share.value(u"MONEY"_s);
            put(u"Money"_s, money.isReal() ? tidyNum(money.realValue()) : money);
            list.append(Json(entry));
        }
    }
    return Json(list).encodeText();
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
    const qint64 n = J::integer(Json(text));
    if (n < 1)
        return std::nullopt;
    return n;
}

JsonMap ServiceCardSale::buildParams(const Bill& bill, const LoginModel& login)
{
    JsonMap p;
    if (const Json shop = login.raw(u"ShopID"_s); !shop.isNull())
        p.insert(u"ShopId"_s, J::str(shop));
    if (const Json vip = bill.member.raw(u"ID"_s); !vip.isNull())
        p.insert(u"VipId"_s, J::str(vip));
    p.insert(u"Remark"_s, bill.remark);
    p.insert(u"commissionList"_s, commissionList(bill.commissionRows));
    p.insert(u"IsSms"_s, bill.sms);
    p.insert(u"Qty"_s, J::integer(Json(bill.count)));
    if (bill.line && !bill.line->raw(u"ID"_s).isNull())
        p.insert(u"GoodsId"_s, bill.line->str(u"ID"_s));
    if (bill.kind == ServiceCardKind::calc)
        p.insert(u"ImageCount"_s, bill.photo ? 1 : 0);
    return p;
}
