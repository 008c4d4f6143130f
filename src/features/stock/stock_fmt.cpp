// Stock number texts and the localisation of the fixed label texts of stock and supplier code.

#include "features/stock/stock_fmt.h"

#include "core/l10n/message_text.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Widening back to double is exact, so the result still carries the float's rounding: 16777217
// lies halfway between two floats and comes back as 16777216.
double StockOtherFmt::f32(const Json& value)
{
    // Rounded to nearest, ties to even; out of range becomes infinite.
    return double(static_cast<float>(J::dbl(value)));
}

QString StockOtherFmt::f2(const Json& value)
{
    // The test sees the raw value, before the 32-bit step. That step can decide the last digit:
    // 2.675 becomes about 2.67499995 and shows as 2.67.
    return Fmt::isNoFigure(value) ? kNoFigure : Fmt::fixed(Json(f32(value)), 2);
}

QString StockOtherFmt::sum(const Decimal& value)
{
    // Works on the exact decimal, so ties are real ones and go to the even digit: 2.675 gives 2.68
    // and 2.665 gives 2.66.
    return value.toFixed(2, Decimal::Rounding::HalfEven);
}

QString StockOtherFmt::g(const Json& value)
{
    // A screen's text: what no figure stands for, before or after the 32-bit step, is the dash.
    return Fmt::isNoFigure(value) ? kNoFigure : Fmt::shownG(Json(f32(value)), 6);
}

namespace {

struct PrefixRow
{
    StockOtherLegacyPrefix value;
    const char* name;
    // The spellings looked for at the start of a text. Several may lead to one label:
    // goodsStockCost accepts both the wide ￥ and the narrow ¥.
    QStringList keys;
    // These replace the matched key and may differ from it: the row number key has no trailing
    // space, but its labels do.
    QString zh, zhHant, en;
};

const QList<PrefixRow>& prefixes()
{
    using P = StockOtherLegacyPrefix;
    // The order serves two purposes: rowOf() uses the enum value as an index, and the display text
    // takes the first row that matches. A new prefix must go at the same position in the enum and
    // here. The list is built on first use and then kept, so references to its rows stay valid.
    static const QList<PrefixRow> rows = {
        {P::previousQuantity,
         "previousQuantity",
         {u"原有数量:"_s},
         u"原有数量:"_s,
         u"原有數量:"_s,
         u"Previous quantity:"_s},
        {P::profitLossQuantity,
         "profitLossQuantity",
         {u"盈亏数量:"_s},
         u"盈亏数量:"_s,
         u"盈虧數量:"_s,
         u"Profit/loss quantity:"_s},
        {P::totalQuantity, "totalQuantity", {u"合计数量:"_s}, u"合计数量:"_s, u"合計數量:"_s, u"Total quantity:"_s},
        {P::countedQuantity,
         "countedQuantity",
         {u"盘点数量:"_s},
         u"盘点数量:"_s,
         u"盤點數量:"_s,
         u"Counted quantity:"_s},
        {P::stockQuantity, "stockQuantity", {u"库存数量:"_s}, u"库存数量:"_s, u"庫存數量:"_s, u"Stock quantity:"_s},
        {P::lastTransaction,
         "lastTransaction",
         {u"最近交易日期:"_s},
         u"最近交易日期:"_s,
         u"最近交易日期:"_s,
         u"Last transaction:"_s},
        {P::supplierCode, "supplierCode", {u"供应商编码:"_s}, u"供应商编码:"_s, u"供應商編碼:"_s, u"Supplier code:"_s},
        {P::phone, "phone", {u"联系电话:"_s}, u"联系电话:"_s, u"聯繫電話:"_s, u"Phone:"_s},
        {P::paymentAccount, "paymentAccount", {u"支付账户:"_s}, u"支付账户:"_s, u"支付賬戶:"_s, u"Payment account:"_s},
        {P::goodsStockCost,
         "goodsStockCost",
         {u"库存成本￥"_s, u"库存成本¥"_s},
         u"库存成本￥"_s,
         u"庫存成本￥"_s,
         u"Stock cost ¥"_s},
        {P::stockCost, "stockCost", {u"库存成本:"_s}, u"库存成本:"_s, u"庫存成本:"_s, u"Stock cost:"_s},
        {P::storeStock, "storeStock", {u"店铺库存:"_s}, u"店铺库存:"_s, u"店鋪庫存:"_s, u"Shop stock:"_s},
        {P::contact, "contact", {u"联系人:"_s}, u"联系人:"_s, u"聯繫人:"_s, u"Contact:"_s},
        {P::quantity, "quantity", {u"数量:"_s}, u"数量:"_s, u"數量:"_s, u"Quantity:"_s},
        {P::rowNumber, "rowNumber", {u"行号"_s}, u"行号 "_s, u"行號 "_s, u"Row "_s},
        {P::disabled, "disabled", {u"停用"_s}, u"停用"_s, u"停用"_s, u"Disabled"_s},
        {P::enabled, "enabled", {u"启用"_s}, u"启用"_s, u"啟用"_s, u"Enabled"_s},
        {P::noValue, "noValue", {u"无"_s}, u"无"_s, u"無"_s, u"None"_s},
    };
    return rows;
}

const PrefixRow& rowOf(StockOtherLegacyPrefix p)
{
    // Looks up by position alone, so a row out of step with the enum would give another prefix's
    // label without any error.
    return prefixes().at(int(p));
}

} // namespace

QString toString(StockOtherLegacyPrefix prefix)
{
    // Gives a fixed identifier such as _StockOtherLegacyPrefix.phone, whatever the language.
    return u"_StockOtherLegacyPrefix."_s + QString::fromLatin1(rowOf(prefix).name);
}

QString stockOtherPrefixLabel(StockOtherLegacyPrefix prefix, const S& set)
{
    const PrefixRow& r = rowOf(prefix);
    return set.pick(r.zh, r.zhHant, r.en);
}

// Tries the special forms first and the plain prefixes last. The totals line needs this order: it
// also starts with the totalQuantity key, and the loop would translate only that beginning and
// leave the cost label in Chinese.
QString stockOtherDisplayText(const S& set, const QString& text)
{
    const QString row = stockOtherPrefixLabel(StockOtherLegacyPrefix::rowNumber, set);
    // Skips the two characters and the space, since the label brings its own space: "行号 5" becomes
    // "Row 5". The prefix loop would leave two spaces.
    if (text.startsWith(u"行号 "))
        return row + text.mid(3);
    // With no number to follow, the label's trailing space is cut off.
    if (text == u"行号")
        return row.trimmed();

    // The first group is lazy and ends at the first cost label. "合计数量:12 库存成本¥30" becomes "Total
    // quantity:12 · Stock cost ¥30" in English. Only the narrow ¥ matches here.
    static const QRegularExpression totalLine(u"^合计数量:(.*?) 库存成本¥(.*)$"_s);
    if (const auto m = totalLine.match(text); m.hasMatch()) {
        const QString q = m.captured(1), c = m.captured(2);
        return set.pick(u"合计数量:"_s + q + u" 库存成本¥"_s + c, u"合計數量:"_s + q + u" 庫存成本¥"_s + c,
                        u"Total quantity:"_s + q + u" · Stock cost ¥"_s + c);
    }
    static const QRegularExpression zeroStock(u"^共有(.*)个商品零库存$"_s);
    if (const auto m = zeroStock.match(text); m.hasMatch()) {
        // The parsed number is used for both the shown digits and the plural, so the two cannot
        // disagree: 1 gives "1 zero-stock product" and 3 gives "3 zero-stock products".
        const qint64 n = J::integer(Json(m.captured(1)));
        const QString num = QString::number(n);
        return set.pick(u"共有"_s + num + u"个商品零库存"_s, u"共有"_s + num + u"個商品零庫存"_s,
                        num + l10n_text::plural(n, u" zero-stock product", u" zero-stock products").toString());
    }
    // Shares its opening with the pattern above; the anchored ending tells the two sentences
    // apart.
    static const QRegularExpression alerts(u"^共有(.*)个商品库存预警$"_s);
    if (const auto m = alerts.match(text); m.hasMatch()) {
        const qint64 n = J::integer(Json(m.captured(1)));
        const QString num = QString::number(n);
        return set.pick(u"共有"_s + num + u"个商品库存预警"_s, u"共有"_s + num + u"個商品庫存預警"_s,
                        num + l10n_text::plural(n, u" stock alert", u" stock alerts").toString());
    }
    if (text == u"加载中...")
        return set.pick(u"加载中..."_s, u"載入中..."_s, u"Loading..."_s);
    for (const PrefixRow& r : prefixes()) {
        for (const QString& key : r.keys) {
            // Matches at the start only, so "盘点数量:5" is not caught by the shorter key "数量:". What
            // follows the key is kept as it is: "数量:5" becomes "Quantity:5".
            if (text.startsWith(key))
                return set.pick(r.zh, r.zhHant, r.en) + text.mid(key.size());
        }
    }
    // Text that matches nothing, the empty string included, comes back as it was, so callers may
    // pass text of any kind.
    return text;
}

QString stockOtherDisplayText(const QWidget* context, const QString& text)
{
    return stockOtherDisplayText(S::of(context), text);
}
