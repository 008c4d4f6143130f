/*
 * Sums quantities and points over an exchange cart, keeps a line's place in it in step with its
 * quantity, and splits a width between grid and pane, with no state kept between calls.
 */
#include "features/pos/vip_exchange_cart.h"

#include "core/model/j.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

VipbCartTotal vipbCartTotal(const QList<GoodsModel>& lines)
{
    VipbCartTotal total;
    for (const GoodsModel& line : lines) {
        const qint64 q = J::integer(line.raw(u"SALEQTY"_s));
        total.count += q;
        total.points += q * J::integer(line.raw(u"GIFTINTEGRAL"_s));
    }
    return total;
}

void vipbUpdateExchangeCart(QList<GoodsModel>& cart, const GoodsModel& line)
{
    const QString id = line.str(u"ID"_s);
    auto sameId = [&id](const GoodsModel& m) { return m.str(u"ID"_s) == id; };
    if (J::integer(line.raw(u"SALEQTY"_s)) != 0) {
        // A line already in the cart is left as it is: its new quantity counts through the shared
        // goods record, not through a write here.
        if (std::none_of(cart.cbegin(), cart.cend(), sameId)) {
            GoodsModel entry = line;
            entry.setDISCOUNTRATE(Json(1.0));
            cart.append(entry);
        }
        return;
    }
    cart.removeIf(sameId);
}

VipbExchangeLayout vipbExchangeLayout(double width, WindowClass windowClass)
{
    const double w = std::isfinite(width) ? width : 1200.0;
    VipbExchangeLayout out;
    out.wide = w >= 840 && windowClass.isWide();
    out.paneWidth = std::clamp(0.38 * w, 360.0, 400.0);
    // Width 1000 gives a 380 pane and a share of 0.62; at 300 the 360 minimum exceeds the width,
    // so 0.62 stands in for a negative share.
    out.goodsShare = w > out.paneWidth ? 1.0 - out.paneWidth / w : 0.62;
    return out;
}
