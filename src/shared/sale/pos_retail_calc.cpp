/*
 * Works out what a sale costs and turns a cart into the texts that are sent, held or shown. Cart
 * lines are priced by discountPrice and summed by totals; goodsSale and fastSale then take off the
 * coupon and the discount and derive the points. Commission rows live outside the lines, in a
 * static side table, and have to be recalculated after a price or quantity changes, before saleArr
 * or goodsDetail reads them. Sums run in exact Decimal and become two-decimal text at the end,
 * while some commission figures pass through single precision.
 */
#include "shared/sale/pos_retail_calc.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"

#include <QHash>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The single-precision rounding below serves the pages that show figures the way the server
// rounds them; money that is charged never takes it.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "single rounding needs IEEE-754 single and double precision");

namespace {

// Round to the nearest single, ties to even; past the single range the value becomes an infinity.
float toSingle(double x)
{
    // Singles lie 1/64 apart from 131,072 on, so 131,072.01 becomes 131,072.015625 and shows as
    // 131,072.02.
    return static_cast<float>(x);
}
// A coupon or a discount larger than the bill leaves nothing to pay, never a negative amount.
Decimal notBelowZero(const Decimal& x)
{
    return x.sign() > 0 ? x : Decimal();
}

// Rounded once, here at the end, as Fmt::fixed rounds: half to even on the exact value.
QString asText(const Decimal& x)
{
    // On a tie the even cent wins: 0.125 gives 0.12 and 0.135 gives 0.14.
    return x.toFixed(2, Decimal::Rounding::HalfEven);
}

// Discount money takes at most what is left to pay; more would book a discount nobody received.
void capDiscount(PosRetailCalc::SaleAmounts& out, const Decimal& afterCoupon)
{
    // With 30.00 left, a discount of 50.00 becomes 30.00 and is flagged as capped; one of exactly
    // 30.00 passes unflagged.
    if (posMoney(Json(out.discountMoney)) > afterCoupon) {
        out.discountMoney = asText(afterCoupon);
        out.discountCapped = true;
    }
}

// Treats an absent key and a null alike, so the builders below leave the key out instead of
// writing a null.
bool hasValue(const JsonMap& map, const QString& key)
{
    const Json* v = map.find(key);
    return v && !v->isNull();
}

// The side table of commission rows, keyed by line identity without keeping lines alive. A line
// that has gone leaves its entry behind until a look-up at its address meets it or the table is
// swept, which happens each time it has doubled: a repricing looks every line up and must not walk
// the whole table for each.
struct SideEntry
{
    // Expires when the line's values are gone, which tells a live entry from one whose address was
    // merely used again.
    std::weak_ptr<const void> owner;
    QList<JsonMap> rows;
};

struct SideTable
{
    QHash<const void*, SideEntry> entries;
    qsizetype sweepAt = 64;
};

SideTable& sideTable()
{
    static SideTable table;
    return table;
}

const void* addressOf(const GoodsModel& line)
{
    // The locked pointer lasts only for this expression. The address serves as a key and must not
    // be dereferenced.
    return line.values().weakIdentity().lock().get();
}

void sweepWhenGrown(SideTable& table)
{
    if (table.entries.size() < table.sweepAt)
        return;
    table.entries.removeIf([](const auto& it) { return it.value().owner.expired(); });
    // The next sweep waits until the table holds twice the survivors, and at least 64: 50 left
    // gives 100, 20 left gives 64. The cost of a walk is thus spread over many inserts.
    table.sweepAt = std::max<qsizetype>(64, 2 * table.entries.size());
}

} // namespace

double posF32(double value)
{
    // Widening back to double is exact, so the result still carries the single's rounding.
    return double(toSingle(value));
}

double f32(const Json& value)
{
    return posF32(J::dbl(value));
}

double posFloatValue(const Json& value)
{
    return posF32(J::dbl(value));
}

// The sums below read prices, coupons, rates and discounts through this, so that they meet as
// Decimal and not as binary fractions.
Decimal posMoney(const Json& value)
{
    return Fmt::toDecimal(value);
}

QString posMoneyText(const Json& value)
{
    return asText(posMoney(value));
}

// Keeps null apart from an empty text, which J::str alone would return as a plain string.
std::optional<QString> posRetailRawStr(const Json& value)
{
    if (value.isNull())
        return std::nullopt;
    return J::str(value);
}

Json tidyNum(double value)
{
    // Whole numbers become JSON integers, so 5.0 is written as 5 while 5.5 stays a double. The
    // bound is 2 to the 63rd, beyond which the cast to qint64 would overflow; infinities and NaN
    // fail the first test and stay doubles.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2233720368547758e18)
        return Json(qint64(value));
    return Json(value);
}

// No value means that no rows were set for the line, which callers treat differently from an empty
// list. The look-up goes by the identity of the line's values and not by its ID, so two lines with
// the same ID can have different rows.
std::optional<QList<JsonMap>> xgxzGoodsDataArr(const GoodsModel& line)
{
    SideTable& table = sideTable();
    const auto it = table.entries.find(addressOf(line));
    if (it == table.entries.end())
        return std::nullopt;
    // An entry of a line that has gone, whose address a new line now has.
    if (it->owner.expired()) {
        // Dropping the entry here keeps the new line from inheriting another line's commission.
        table.entries.erase(it);
        return std::nullopt;
    }
    return it->rows;
}

// Replaces the line's rows, or forgets them when none are passed. Sweeping comes first, so the
// table is trimmed before it grows.
void setXgxzGoodsDataArr(const GoodsModel& line, std::optional<QList<JsonMap>> rows)
{
    SideTable& table = sideTable();
    sweepWhenGrown(table);
    const JsonMap map = line.values();
    const void* address = addressOf(line);
    if (rows)
        table.entries.insert(address, SideEntry{map.weakIdentity(), std::move(*rows)});
    else
        table.entries.remove(address);
}

PosRetailCalc::Totals PosRetailCalc::totals(const Cart& cart)
{
    // Exact: a line of 131,072.01 must not become 131,072.02 on its way to the sheet.
    Totals t;
    // Two pieces priced 12.00 and discounted to 9.90 add 19.80 to due, 24.00 to full and 2 to
    // count; count is the number of pieces, not of lines.
    for (const GoodsModel& line : cart) {
        const qint64 n = line.integer(u"SALEQTY"_s);
        t.due += posMoney(line.raw(u"DISCOUNTPRICE"_s)) * Decimal(n);
        t.full += posMoney(line.raw(u"PRICE"_s)) * Decimal(n);
        t.count += n;
    }
    return t;
}

// Fills only keys the line lacks, so a discount already given survives a second call. The rate of
// 1 means full price.
void PosRetailCalc::fillSaleDefaults(GoodsModel& line)
{
    if (!line.has(u"SALEQTY"_s))
        line.setSALEQTY(0);
    if (!line.has(u"DISCOUNTPRICE"_s))
        line.setDISCOUNTPRICE(line.raw(u"PRICE"_s));
    if (!line.has(u"DISCOUNTRATE"_s))
        line.setDISCOUNTRATE(1);
}

// Call it after the line's quantity has changed. True means the quantity was 0 and lines with that
// ID were removed; false covers both a line just added and one already there, which is left as it
// is and not replaced.
bool PosRetailCalc::cartChanged(Cart& cart, const GoodsModel& line)
{
    // Taken as a copy, so the comparison in removeIf does not depend on `line`, which may itself
    // be an element of the cart.
    const QString id = line.ID();
    if (line.integer(u"SALEQTY"_s) != 0) {
        const bool inCart =
            std::any_of(cart.cbegin(), cart.cend(), [&id](const GoodsModel& g) { return g.ID() == id; });
        if (!inCart)
            cart.append(line);
        return false;
    }
    cart.removeIf([&id](const GoodsModel& g) { return g.ID() == id; });
    return true;
}

// The cart is const and nothing is returned: the new prices reach the caller only through the
// values a copied GoodsModel shares with its original. Lines marked ISNODISCOUNT keep their price
// and rate.
void PosRetailCalc::setGoodsDiscount(const Cart& lines, const Json& rate)
{
    for (GoodsModel line : lines) {
        if (line.ISNODISCOUNT())
            continue;
        line.set(u"DISCOUNTRATE"_s, rate);
        line.set(u"DISCOUNTPRICE"_s, discountPrice(line.raw(u"PRICE"_s), rate));
        // Has to follow the new DISCOUNTPRICE, from which percent commissions are worked out.
        recalcCommission(line);
    }
}

// The rate is a fraction, not a percentage: 19.99 at 0.9 is 17.991 and gives 17.99.
double PosRetailCalc::discountPrice(const Json& price, const Json& rate)
{
    // The nearest double of the exact cents: read back through its shortest text it is those cents.
    return (posMoney(price) * posMoney(rate)).rounded(2).toDouble();
}

// Writes each salesperson's MONEY into the line's commission rows; a line without rows is left
// alone. The rows are not stored again, so this relies on a copied JsonMap sharing its content
// with the one in the side table.
void PosRetailCalc::recalcCommission(const GoodsModel& line)
{
    const auto rows = xgxzGoodsDataArr(line);
    if (!rows)
        return;
    const Decimal price = posMoney(line.raw(u"DISCOUNTPRICE"_s));
    const Decimal qty(line.integer(u"SALEQTY"_s));
    for (JsonMap row : *rows) {
        const Decimal value = posMoney(row.value(u"CALCVALUE"_s));
        // Percent rows take a share of the line amount, fixed rows an amount per use; each
        // salesperson's part of it is rounded once, at the end.
        const bool percent = J::integer(row.value(u"CALCTYPE"_s)) == 0;
        const Decimal base = percent ? price * qty * value : value * qty;
        // CALCVALUE and RATE are both percentages in a percent row, hence 100 times 100. Price 50,
        // quantity 2, value 10 and RATE 60 give 60,000 / 10,000 = 6.00. In a fixed row only RATE
        // is one: value 5, quantity 2 and RATE 60 give 600 / 100 = 6.00.
        const Decimal divisor(percent ? 10000 : 100);

        const Json stored = row.value(u"saleArr"_s);
        const QList<JsonMap> entries = J::mapList(stored);
        JsonList written;
        for (JsonMap entry : entries) {
            // Shares are rounded one by one and need not add up to the whole: 1.00 split at 33.3,
            // 33.3 and 33.4 gives 0.33 three times, 0.99 together.
            const Decimal share = Decimal::divide(posMoney(entry.value(u"RATE"_s)) * base, divisor, 2);
            entry.insert(u"MONEY"_s, share.toDouble());
            written.append(entry);
        }
        // A row whose saleArr is absent or null stays that way and does not gain an empty list.
        if (!stored.isNull() && row.contains(u"saleArr"_s))
            row.insert(u"saleArr"_s, written);
    }
}

qint64 PosRetailCalc::getIntegral(const Decimal& amount, const Json& rate)
{
    return (amount * posMoney(rate)).toInt64();
}

// Keeps two decimals where getIntegral returns whole points: 99.90 at a rate of 0.1 gives 9.99.
QString PosRetailCalc::getIntegralText(const QString& amount, const Json& rate)
{
    return asText(posMoney(Json(amount)) * posMoney(rate));
}

// Lines of 100.75 with a coupon of 20.50 leave 80.25. With both round-down flags set the discount
// becomes 0.25, the amount due 80.00, and at a rate of 0.1 the points 8.00.
PosRetailCalc::SaleAmounts PosRetailCalc::goodsSale(bool autoRoundDown, const Cart& lines, const Json& couponMoney,
                                                    const QString& discountMoney, const Json& integralRate,
                                                    bool companyRoundDown)
{
    const Decimal afterCoupon = notBelowZero(totals(lines).due - posMoney(couponMoney));
    SaleAmounts out;
    out.discountMoney = discountMoney;
    // Both switches have to be on. The odd cents then replace the discount passed in; they are not
    // added to it.
    if (autoRoundDown && companyRoundDown)
        out.discountMoney = asText(afterCoupon - afterCoupon.truncated());
    capDiscount(out, afterCoupon);
    out.amountDue = asText(notBelowZero(afterCoupon - posMoney(Json(out.discountMoney))));
    // Points come from the amount actually due, after coupon, discount and rounding down.
    out.points = getIntegralText(out.amountDue, integralRate);
    return out;
}

PosRetailCalc::SaleAmounts PosRetailCalc::fastSale(bool autoRoundDown, const Json& couponMoney,
                                                   const QString& discountMoney, const Json& discountRate,
                                                   const Json& integralRate, bool companyRoundDown,
                                                   const Decimal& amount)
{
    // The rate applies before the coupon: 50.00 at 0.9 with a coupon of 5.00 leaves 40.00, not
    // 40.50.
    const Decimal base = (amount * posMoney(discountRate)).rounded(2);
    const Decimal afterCoupon = notBelowZero(base - posMoney(couponMoney));
    SaleAmounts out;
    out.discountMoney = discountMoney;
    // Below 1 the round-down discount is 0.00, so a sale of 0.80 still costs 0.80 instead of
    // nothing; goodsSale has no such limit.
    if (autoRoundDown && companyRoundDown)
        out.discountMoney = afterCoupon >= Decimal(1) ? asText(afterCoupon - afterCoupon.truncated()) : u"0.00"_s;
    capDiscount(out, afterCoupon);
    out.amountDue = asText(notBelowZero(afterCoupon - posMoney(Json(out.discountMoney))));
    out.points = getIntegralText(out.amountDue, integralRate);
    return out;
}

// An empty text means the amount can be used. Zero and 999,999,999.99 pass; a missing amount and
// 1,000,000,000 are out of range.
QString PosRetailCalc::quickSaleProblem(const std::optional<Decimal>& amount)
{
    if (!amount || *amount >= Decimal(1'000'000'000))
        return L10n::text(u"金额超出范围"_s, u"金額超出範圍"_s, u"The amount is out of range"_s);
    if (amount->sign() < 0)
        return L10n::text(u"快速销售金额不能为负数"_s, u"快速銷售金額不能為負數"_s,
                          u"A quick sale amount cannot be negative"_s);
    return QString();
}

// Price is the discounted unit price and PayPrice the line's amount, both as text: two pieces at
// 9.90 give "9.90" and "19.80". tempGoodsList uses the same two keys for other values, so the
// texts are not interchangeable.
QString PosRetailCalc::goodsDetail(const Cart& lines)
{
    JsonList out;
    for (const GoodsModel& line : lines) {
        const JsonMap values = line.values();
        const Decimal p = posMoney(values.value(u"DISCOUNTPRICE"_s));
        const Decimal q(line.integer(u"SALEQTY"_s));
        JsonMap item;
        if (hasValue(values, u"ID"_s))
            item.insert(u"GoodsId"_s, line.ID());
        if (hasValue(values, u"SALEQTY"_s))
            item.insert(u"Qty"_s, values.value(u"SALEQTY"_s));
        item.insert(u"Price"_s, asText(p));
        item.insert(u"PayPrice"_s, asText(q * p));
        if (hasValue(values, u"DISCOUNTRATE"_s))
            item.insert(u"Discount"_s, values.value(u"DISCOUNTRATE"_s));
        item.insert(u"SaleArr"_s, saleArr(line));
        out.append(item);
    }
    return Json(out).encodeText();
}

// Flattens the rows into one item per row and salesperson: two rows with two people each give four
// items, and a row without salespeople gives none. Money is taken as recalcCommission left it.
JsonList PosRetailCalc::saleArr(const GoodsModel& line)
{
    JsonList out;
    const auto rows = xgxzGoodsDataArr(line);
    if (!rows)
        return out;
    for (const JsonMap& row : *rows) {
        for (const JsonMap& entry : J::mapList(row.value(u"saleArr"_s))) {
            JsonMap item;
            if (hasValue(entry, u"ID"_s))
                item.insert(u"EmpID"_s, J::str(entry.value(u"ID"_s)));
            if (hasValue(row, u"NAME"_s))
                item.insert(u"Name"_s, J::str(row.value(u"NAME"_s)));
            item.insert(u"GoodsMode"_s, J::integer(row.value(u"GOODSMODE"_s)));
            item.insert(u"CalcType"_s, J::integer(row.value(u"CALCTYPE"_s)));
            item.insert(u"CalcValue"_s, tidyNum(f32(row.value(u"CALCVALUE"_s))));
            if (hasValue(entry, u"MONEY"_s))
                item.insert(u"Money"_s, entry.value(u"MONEY"_s));
            out.append(item);
        }
    }
    return out;
}

// Joins each row's name with its formatted salespeople, with a space between rows. Rows without
// salespeople are skipped; if nothing remains, the fallback is shown, as it is without rows.
QString PosRetailCalc::commissionText(const std::optional<QList<JsonMap>>& rows, const CommissionFormatter& format,
                                      const QString& fallback)
{
    if (!rows)
        return fallback;
    QString text;
    for (const JsonMap& row : *rows) {
        const QList<JsonMap> entries = J::mapList(row.value(u"saleArr"_s));
        if (entries.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += J::str(row.value(u"NAME"_s));
        for (const JsonMap& entry : entries) {
            const QString part =
                format(J::str(entry.value(u"NAME"_s)), Fmt::shownG(Json(f32(entry.value(u"MONEY"_s))), 6));
            text += part;
        }
    }
    return text.isEmpty() ? fallback : text;
}

// Copies a fixed set of keys, so others in the row are dropped. Names and ids are left out when
// null, the numeric fields are written regardless, and MONEY and RATE keep their stored values
// without single rounding.
JsonMap PosRetailCalc::commissionDictionary(const JsonMap& row)
{
    JsonMap out;
    for (const QString& key : {u"GOODSID"_s, u"NAME"_s, u"UNITNAME"_s})
        if (hasValue(row, key))
            out.insert(key, J::str(row.value(key)));
    out.insert(u"GOODSMODE"_s, J::integer(row.value(u"GOODSMODE"_s)));
    out.insert(u"PRICE"_s, tidyNum(f32(row.value(u"PRICE"_s))));
    out.insert(u"PURPRICE"_s, tidyNum(f32(row.value(u"PURPRICE"_s))));
    out.insert(u"CALCTYPE"_s, J::integer(row.value(u"CALCTYPE"_s)));
    out.insert(u"CALCVALUE"_s, tidyNum(f32(row.value(u"CALCVALUE"_s))));
    out.insert(u"SORTINDEX"_s, J::integer(row.value(u"SORTINDEX"_s)));
    out.insert(u"isEdit"_s, J::boolean(row.value(u"isEdit"_s)));
    if (hasValue(row, u"saleArr"_s)) {
        JsonList sales;
        for (const JsonMap& entry : J::mapList(row.value(u"saleArr"_s))) {
            JsonMap sale;
            for (const QString& key : {u"ID"_s, u"NAME"_s})
                if (hasValue(entry, key))
                    sale.insert(key, J::str(entry.value(key)));
            for (const QString& key : {u"MONEY"_s, u"RATE"_s})
                if (hasValue(entry, key))
                    sale.insert(key, entry.value(key));
            sales.append(sale);
        }
        out.insert(u"saleArr"_s, sales);
    }
    if (hasValue(row, u"empArr"_s))
        out.insert(u"empArr"_s, J::fromMaps(J::mapList(row.value(u"empArr"_s))));
    return out;
}

// Here Price is the undiscounted PRICE and PayPrice the unit DISCOUNTPRICE.
QString PosRetailCalc::tempGoodsList(const Cart& lines)
{
    // Values go as the line stores them: the held sale must reopen with exactly these prices.
    const std::pair<QString, QString> keys[] = {{u"SALEQTY"_s, u"Qty"_s},
                                                {u"PRICE"_s, u"Price"_s},
                                                {u"DISCOUNTPRICE"_s, u"PayPrice"_s},
                                                {u"DISCOUNTRATE"_s, u"Discount"_s}};
    JsonList out;
    for (const GoodsModel& line : lines) {
        const JsonMap values = line.values();
        JsonMap item;
        if (hasValue(values, u"ID"_s))
            item.insert(u"GoodsId"_s, J::str(values.value(u"ID"_s)));
        for (const auto& [from, to] : keys)
            if (hasValue(values, from))
                item.insert(to, values.value(from));
        JsonList rows;
        if (const auto commission = xgxzGoodsDataArr(line))
            for (const JsonMap& row : *commission)
                rows.append(commissionDictionary(row));
        // The rows go in as encoded text inside the outer JSON, so a reader has to decode this
        // field a second time. A line without rows gets the text of an empty list.
        item.insert(u"Commission"_s, Json(rows).encodeText());
        out.append(item);
    }
    return Json(out).encodeText();
}

// Mode 0 is stocked goods; for other modes the detail texts show a duration instead of the stock.
bool GoodsText::isGoods(const GoodsModel& goods)
{
    return goods.GOODSMODE() == 0;
}

namespace {

// The retail price text, or the empty value for a price that is no amount.
QString priceText(const GoodsModel& goods)
{
    const Json price = goods.raw(u"PRICE"_s);
    return J::amount(price) ? posMoneyText(price) : Fmt::kNoAmount;
}

} // namespace

QString GoodsText::price(const GoodsModel& goods)
{
    return u"￥"_s + priceText(goods);
}

// An empty text means the item can be sold. Both prices have to be valid amounts, because totals
// sums the one and the other.
QString GoodsText::saleProblem(const GoodsModel& goods)
{
    for (const QString& key : {u"PRICE"_s, u"DISCOUNTPRICE"_s}) {
        if (!J::amount(goods.raw(key)))
            return L10n::text(u"该商品价格无效，不能销售"_s, u"該商品價格無效，不能銷售"_s,
                              u"This item has no valid price and cannot be sold"_s);
    }
    return QString();
}

// The labels are fixed Chinese whatever the language; localizedDetail is the variant that follows
// the given S.
QString GoodsText::detail(const GoodsModel& goods)
{
    if (isGoods(goods))
        return u"库存:"_s + Fmt::shownInteger(goods.raw(u"STOCKQTY"_s));
    return u"时长:"_s + Fmt::zi(goods.raw(u"SERVICEMINUTE"_s)) + u"分钟"_s;
}

QString GoodsText::localizedDetail(const GoodsModel& goods, const S& set)
{
    if (isGoods(goods))
        return localizedStock(goods, set);
    const QString minutes = Fmt::zi(goods.raw(u"SERVICEMINUTE"_s));
    return set.pick(u"时长:"_s + minutes + u"分钟"_s, u"時長:"_s + minutes + u"分鐘"_s,
                    u"Duration: "_s + minutes + u" min"_s);
}

// Does not look at the mode, so the caller decides whether a stock figure makes sense for the
// item.
QString GoodsText::localizedStock(const GoodsModel& goods, const S& set)
{
    const QString stock = Fmt::shownInteger(goods.raw(u"STOCKQTY"_s));
    return set.pick(u"库存:"_s + stock, u"庫存:"_s + stock, u"Stock: "_s + stock);
}

QString GoodsText::localizedRetailPrice(const GoodsModel& goods, const S& set)
{
    const QString price = priceText(goods);
    return set.pick(u"零售价￥"_s + price, u"零售價￥"_s + price, u"Retail price ¥"_s + price);
}

QString GoodsText::localizedGiftIntegral(const GoodsModel& goods, const S& set)
{
    const QString points = Fmt::zi(goods.raw(u"GIFTINTEGRAL"_s));
    return set.pick(u"所需积分"_s + points, u"所需積分"_s + points, u"Required points: "_s + points);
}
