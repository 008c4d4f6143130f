/*
 * Holds the two fixed descriptions of a purchase bill, one for receipts and one for returns, and
 * the calculations both share. Lines are GoodsModel records whose quantity sits under SALEQTY:
 * adding goods and reading a saved bill write that key, while the totals and the save rows read
 * it. Sums are kept in Decimal, and numbers become plain JSON values only when a request row is
 * built.
 */
#include "features/stock/purchase/pur_bill_config.h"

#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/utils/fmt.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_requests.h"

#include <cmath>

using namespace Qt::StringLiterals;

const PurBillConfig& PurBillConfig::inStock()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for any caller.
    static const PurBillConfig config{
        .isIn = true,
        .hiddenPayTypeNames = QStringList{u"余额支付"_s, u"欠款"_s, u"扫码支付"_s},
        .detailCode = StockRequests::kPurInDetailCode,
        .submitCode = StockRequests::kPurInSaveCode,
        .holdCode = StockRequests::kPurInSaveCode,
        .voidCode = StockRequests::kPurInVoidCode,
        .purview = PermissionCodes::kPurchaseIn,
        .newBillRule = PurBalanceRule::minusTotalPlusPay,
        .existingBillRule = PurBalanceRule::minusTotalPlusPay,
        .linePage = [](const GoodsModel& line) -> AppPage* { return new PurInGoodsPage(line); },
    };
    return config;
}

const PurBillConfig& PurBillConfig::outStock()
{
    // A held return saved again keeps its own code: the purchase-in code would refile it as a
    // purchase-in bill.
    static const PurBillConfig config{
        .isIn = false,
        .hiddenPayTypeNames = std::nullopt,
        .detailCode = StockRequests::kPurOutDetailCode,
        .submitCode = StockRequests::kPurOutSaveCode,
        .holdCode = StockRequests::kPurOutSaveCode,
        .voidCode = StockRequests::kPurOutVoidCode,
        .purview = PermissionCodes::kPurchaseReturn,
        .newBillRule = PurBalanceRule::plusTotalMinusPay,
        .existingBillRule = PurBalanceRule::minusTotalPlusPay,
        .linePage = [](const GoodsModel& line) -> AppPage* { return new PurOutGoodsPage(line); },
    };
    return config;
}

Decimal purTextValue(const QString& text)
{
    return Decimal::fromDouble(J::dbl(Json(text)));
}

// For lines of 2 at 10 and 1 at 5, goodsMoney is 25; a favor of 3 and an other of 2 make
// totalMoney 24. With 20 paid and a current balance of 100, minusTotalPlusPay gives 100 - 24 + 20
// = 96 and plusTotalMinusPay gives 104.
PurTotals purCalcTotal(const QString& favorText, const QList<GoodsModel>& lines, bool hasSupplier,
                       const QString& otherText, const QString& payText, PurBalanceRule rule,
                       const Json& supplierCurrMoney)
{
    PurTotals t;
    for (const GoodsModel& line : lines) {
        const Decimal qty = Fmt::toDecimal(line.raw(u"SALEQTY"_s));
        t.qty += qty;
        t.goodsMoney += Fmt::toDecimal(line.raw(u"PURPRICE"_s)) * qty;
    }
    t.count = int(lines.size());
    t.totalMoney = t.goodsMoney - purTextValue(favorText) + purTextValue(otherText);
    const Decimal pay = purTextValue(payText);
    // Without a supplier there is no balance to start from, so t.balance keeps its default value.
    if (hasSupplier) {
        const Decimal current = Fmt::toDecimal(supplierCurrMoney);
        t.balance =
            rule == PurBalanceRule::minusTotalPlusPay ? current - t.totalMoney + pay : current + t.totalMoney - pay;
    }
    return t;
}

// Returns a copy of the line as it now stands in the list; changing the returned record does not
// change the list.
GoodsModel purAddGoods(QList<GoodsModel>& lines, GoodsModel goods)
{
    // A record without an ID cannot be matched, so it is appended as a new line each time.
    if (goods.has(u"ID"_s)) {
        // IDs are compared as text, whatever JSON type each side holds.
        const QString id = J::str(goods.raw(u"ID"_s));
        for (GoodsModel& line : lines) {
            if (!line.has(u"ID"_s) || J::str(line.raw(u"ID"_s)) != id)
                continue;
            // A matching line without a quantity counts as holding none, so it becomes 1.
            const Decimal qty =
                line.has(u"SALEQTY"_s) ? Fmt::toDecimal(line.raw(u"SALEQTY"_s)) + Decimal(1) : Decimal(1);
            line.set(u"SALEQTY"_s, qty.toDouble());
            return line;
        }
    }
    // Any quantity the record brought along is replaced: a new line starts at 1.
    goods.set(u"SALEQTY"_s, 1.0);
    lines.append(goods);
    return goods;
}

Json purRequestNumber(double value)
{
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    // 3.0 goes out as 3, while 2.5 stays a real. The finite and size tests also keep the cast to
    // qint64 within its range.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kExactIntegers)
        return Json(qint64(value));
    return Json(value);
}

JsonList purGoodsList(const QList<GoodsModel>& lines)
{
    JsonList out;
    for (const GoodsModel& line : lines) {
        JsonMap row;
        if (line.has(u"ID"_s))
            row.insert(u"GoodsID"_s, line.raw(u"ID"_s));
        if (line.has(u"SALEQTY"_s))
            row.insert(u"Qty"_s, purRequestNumber(line.dbl(u"SALEQTY"_s)));
        if (line.has(u"PURPRICE"_s))
            row.insert(u"Price"_s, purRequestNumber(line.dbl(u"PURPRICE"_s)));
        // Unlike the keys above, which are left out when the line lacks them, the date is sent in
        // every row, with 0 for none.
        row.insert(u"ProduceDate"_s, line.has(u"PRODUCEDATE"_s) ? line.integer(u"PRODUCEDATE"_s) : qint64(0));
        out.append(Json(row));
    }
    return out;
}

// Renames the saved row's keys to those of picked goods, so GOODSID becomes ID and QTY becomes
// SALEQTY. Loaded and newly added lines can then go through purCalcTotal() and purGoodsList()
// alike.
GoodsModel purGoodsFromDetail(const JsonMap& row)
{
    return GoodsModel(JsonMap{{u"ID"_s, row.value(u"GOODSID"_s)},
                              {u"CODE"_s, row.value(u"GOODSCODE"_s)},
                              {u"NAME"_s, row.value(u"GOODSNAME"_s)},
                              {u"PURPRICE"_s, row.value(u"PRICE"_s)},
                              {u"PRODUCEDATE"_s, row.value(u"PRODUCEDATE"_s)},
                              {u"SALEQTY"_s, row.value(u"QTY"_s)}});
}

QString purNumberString(const Json& value)
{
    if (value.isNull())
        return {};
    return J::str(Json(J::dbl(value)));
}
