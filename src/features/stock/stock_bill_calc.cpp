/*
 * Turns the goods lines of count and transfer bills into stored figures, request rows and bill
 * totals. The StockFloat functions come first in every path: they round a value to single
 * precision and then write it as a JSON number or an exact decimal. addCheck sets a line's
 * quantities, costs and difference, checkList and transferList turn the lines into rows, and the
 * two calc functions multiply and add decimals. No state is kept between calls, so the results
 * depend on the lines passed in.
 */
#include "features/stock/stock_bill_calc.h"

#include "core/model/j.h"
#include "core/report/report_query.h"
#include "core/utils/fmt.h"
#include "features/commission/commission_calc.h"
#include "shared/sale/pos_retail_calc.h"

#include <QDebug>
#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

double StockFloat::r(double value)
{
    return posF32(value);
}

double StockFloat::f(const Json& value)
{
    return r(J::dbl(value));
}

Json StockFloat::box(double value)
{
    const double a = r(value);
    // This test comes before the whole-number test because trunc leaves an infinity equal to
    // itself, and an infinity or NaN cannot be cast to an integer.
    if (!std::isfinite(a))
        return Json(qint64(0));
    // Below 1e15 a whole double is exact and fits qint64, so the cast loses nothing: 12.0 goes out
    // as 12. Larger whole values take the floatNumber path.
    if (std::trunc(a) == a && std::fabs(a) < 1e15)
        return Json(qint64(a));
    return Json(floatNumber(a));
}

Decimal StockFloat::exact(const Json& value)
{
    // Going through box gives the decimal its short form; converting the widened double directly
    // would bring in the digits that single precision adds. The second rounding inside box changes
    // nothing, since the value is a single already.
    return Fmt::toDecimal(box(f(value)));
}

Json StockFloat::boxSum(const Decimal& sum, int decimals)
{
    // In box's forms: a whole sum as an integer, else the exact decimal.
    const Decimal r = sum.rounded(decimals);
    // This limit of 10^18 stays below the qint64 maximum of about 9.22 * 10^18, so toInt64 cannot
    // overflow. The test looks at the rounded sum: 11.999 with two decimals becomes 12.00 and is
    // written as the integer 12.
    constexpr qint64 kWholeLimit = 1'000'000'000'000'000'000LL;
    if (r == r.truncated() && r.abs() < Decimal(kWholeLimit))
        return Json(r.toInt64());
    return Json(r);
}

namespace {

bool hasValue(const GoodsModel& m, const QString& key)
{
    return m.has(key);
}

void fillFrom(GoodsModel& line, const QString& key, const QString& from)
{
    // A value the line already has wins; the fallback is only copied in when the key is missing.
    if (!hasValue(line, key))
        line.set(key, line.raw(from));
}

// Leaves a key out of the row instead of sending it as null. Zeros stay.
JsonMap dropNull(const JsonMap& in)
{
    JsonMap out;
    for (const auto& [key, value] : in)
        if (!value.isNull())
            out.insert(key, value);
    return out;
}

Json diffOf(const GoodsModel& line)
{
    // Both sides are rounded to single before the subtraction and the result is rounded again by
    // box: NEWQTY 5 and OLDQTY 7.5 give -2.5.
    return StockFloat::box(StockFloat::f(line.raw(u"NEWQTY"_s)) - StockFloat::f(line.raw(u"OLDQTY"_s)));
}

} // namespace

std::optional<GoodsModel> StockBillGoods::find(const Lines& lines, const GoodsModel& goods)
{
    // Goods without an ID match nothing, and lines without one are passed over below, so two such
    // goods are not merged.
    if (!hasValue(goods, u"ID"_s))
        return std::nullopt;
    const QString id = goods.ID();
    for (const auto& line : lines) {
        if (hasValue(line, u"ID"_s) && line.ID() == id)
            return line;
    }
    return std::nullopt;
}

void StockBillGoods::addCheck(Lines& lines, const GoodsModel& goods)
{
    if (auto line = find(lines, goods)) {
        // NEWQTY has to be set first, because diffOf reads it back from the line.
        line->set(u"NEWQTY"_s, StockFloat::box(StockFloat::f(line->raw(u"NEWQTY"_s)) + 1));
        line->set(u"DIFFQTY"_s, diffOf(*line));
        return;
    }
    GoodsModel line = goods;
    // Both quantities start from the book stock, so a fresh line has a difference of 0 unless the
    // goods came with its own OLDQTY or NEWQTY. DIFFQTY must follow these two fills.
    fillFrom(line, u"OLDQTY"_s, u"STOCKQTY"_s);
    fillFrom(line, u"NEWQTY"_s, u"STOCKQTY"_s);
    line.set(u"DIFFQTY"_s, diffOf(line));
    fillFrom(line, u"OLDCOSTPRICE"_s, u"COSTPRICE"_s);
    fillFrom(line, u"NEWCOSTPRICE"_s, u"COSTPRICE"_s);
    lines.append(line);
}

QString StockBillGoods::idList(const Lines& lines)
{
    QStringList parts;
    for (const auto& line : lines) {
        const QString id = line.ID();
        // A quote or comma inside an id would split the list apart on the server.
        if (hasValue(line, u"ID"_s) && !ReportQuery::isPlainShopId(id)) {
            // A rejected identifier is logged and skipped, and the rest of the list is still
            // built.
            qWarning().noquote() << "stock bill: goods id left out of the list:" << id;
            continue;
        }
        parts.append(u'\'' + id + u'\'');
    }
    return parts.join(u',');
}

qint64 StockBillGoods::produceDateMs(const GoodsModel& line)
{
    const Json v = line.raw(u"PRODUCEDATE"_s);
    // A missing date becomes 0, which is not null, so dropNull keeps ProduceDate in the request
    // rows.
    if (v.isNull())
        return 0;
    return J::integer(v);
}

QList<JsonMap> StockBillGoods::checkList(const Lines& lines)
{
    QList<JsonMap> rows;
    rows.reserve(lines.size());
    for (const auto& line : lines) {
        JsonMap row;
        row.insert(u"GoodsID"_s, line.raw(u"ID"_s));
        row.insert(u"OldQty"_s, line.raw(u"OLDQTY"_s));
        row.insert(u"NewQty"_s, line.raw(u"NEWQTY"_s));
        // The difference is worked out again from the two quantities instead of being read from
        // DIFFQTY, so it agrees with them even if the stored one is behind.
        row.insert(u"DiffQty"_s,
                   StockFloat::box(StockFloat::r(J::dbl(line.raw(u"NEWQTY"_s)))
                                   - StockFloat::r(J::dbl(line.raw(u"OLDQTY"_s)))));
        row.insert(u"OldCostPrice"_s, line.raw(u"OLDCOSTPRICE"_s));
        row.insert(u"NewCostPrice"_s, line.raw(u"NEWCOSTPRICE"_s));
        row.insert(u"ProduceDate"_s, Json(produceDateMs(line)));
        rows.append(dropNull(row));
    }
    return rows;
}

QList<JsonMap> StockBillGoods::transferList(const Lines& lines)
{
    QList<JsonMap> rows;
    rows.reserve(lines.size());
    for (const auto& line : lines) {
        JsonMap row;
        row.insert(u"GoodsID"_s, line.raw(u"ID"_s));
        row.insert(u"Qty"_s, line.raw(u"SALEQTY"_s));
        row.insert(u"Price"_s, line.raw(u"COSTPRICE"_s));
        row.insert(u"ProduceDate"_s, Json(produceDateMs(line)));
        rows.append(dropNull(row));
    }
    return rows;
}

const StockCheckTotals StockCheckTotals::zero{};

StockCheckTotals StockCheckTotals::calc(const StockBillGoods::Lines& lines)
{
    using F = StockFloat;
    StockCheckTotals t;
    t.count = lines.size();
    for (const auto& line : lines) {
        // Each figure becomes a decimal before any arithmetic, so no rounding error builds up over
        // the lines. A line going from 10 to 8 at a new cost of 3 adds 24 to newMoney and -2 to
        // diffQty.
        const Decimal f1 = F::exact(line.raw(u"OLDQTY"_s));
        const Decimal f2 = F::exact(line.raw(u"NEWQTY"_s));
        const Decimal c1 = F::exact(line.raw(u"OLDCOSTPRICE"_s));
        const Decimal c2 = F::exact(line.raw(u"NEWCOSTPRICE"_s));
        t.oldQty += f1;
        t.newQty += f2;
        t.newMoney += c2 * f2;
        const Decimal d = f2 - f1;
        t.diffQty += d;
        if (!d.isZero())
            t.diffMoney += (c2 - c1) * d;
    }
    return t;
}

StockTransferTotals StockTransferTotals::calc(const StockBillGoods::Lines& lines)
{
    using F = StockFloat;
    StockTransferTotals t;
    t.count = lines.size();
    for (const auto& line : lines) {
        // Three pieces at 43.2 add exactly 129.6 to the money, because exact yields 43.2 and not
        // the widened single.
        const Decimal q = F::exact(line.raw(u"SALEQTY"_s));
        const Decimal c = F::exact(line.raw(u"COSTPRICE"_s));
        t.qty += q;
        t.money += c * q;
    }
    return t;
}
