#pragma once

#include "core/model/json.h"
#include "core/utils/decimal.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <tuple>

class S;

// Cart money (prices, totals, discounts, commissions, points) is exact decimal: what the cashier
// keyed is what is charged, booked and printed, at any size. The single-precision helpers remain
// for figures that are only shown the way the server rounds them.

// The value read leniently as a real, rounded to the nearest single and widened back exactly.
double f32(const Json& value);
// The same rounding for a number at hand.
double posF32(double value);
// posF32 of the value read leniently.
double posFloatValue(const Json& value);
// A price, amount or rate as exact money: texts as written, reals through their shortest text.
Decimal posMoney(const Json& value);
// posMoney with two decimals, ties to even.
QString posMoneyText(const Json& value);
// A finite real without fraction as an integer, anything else as the real itself.
Json tidyNum(double value);
// A raw server value as request text: null stays null (where J::str alone would give ""),
// everything else is J::str's text.
std::optional<QString> posRetailRawStr(const Json& value);

// A cart line's commission rows, held beside the line object and never inside its map: they are
// not sent with the map, not copied with it, and vanish with the line. Each row is the map of a
// goods commission rule (CALCTYPE, CALCVALUE, NAME, saleArr, empArr ...).
std::optional<QList<JsonMap>> xgxzGoodsDataArr(const GoodsModel& line);
// Attaches the rows to that line object, replacing earlier ones; none detaches them.
void setXgxzGoodsDataArr(const GoodsModel& line, std::optional<QList<JsonMap>> rows);

class PosRetailCalc
{
public:
    using Cart = QList<GoodsModel>;

    struct Totals
    {
        qint64 count = 0;
        Decimal due; // amount after line discounts
        Decimal full; // amount at retail prices
    };

    struct SaleAmounts
    {
        QString discountMoney;
        QString points;
        QString amountDue;
        // The typed discount money was more than the amount and was cut to it.
        bool discountCapped = false;
    };

    using CommissionFormatter = std::function<QString(const QString& employee, const QString& money)>;

    static Totals totals(const Cart& cart);
    // Keeps the cart in step with a line whose SALEQTY was just written; true when lines left it.
    static bool cartChanged(Cart& cart, const GoodsModel& line);
    // What a line lacks before it is sold: no quantity yet, the retail price, no discount.
    static void fillSaleDefaults(GoodsModel& line);
    static void setGoodsDiscount(const Cart& lines, const Json& rate);
    static double discountPrice(const Json& price, const Json& rate);
    static void recalcCommission(const GoodsModel& line);
    static qint64 getIntegral(const Decimal& amount, const Json& rate);
    static QString getIntegralText(const QString& amount, const Json& rate);

    // The amount due never goes below zero: a coupon beyond the bill covers it, it does not make
    // a refund; discount money beyond what is left to pay is cut to it (discountCapped).
    static SaleAmounts goodsSale(bool autoRoundDown, const Cart& lines, const Json& couponMoney,
                                 const QString& discountMoney, const Json& integralRate, bool companyRoundDown);
    static SaleAmounts fastSale(bool autoRoundDown, const Json& couponMoney, const QString& discountMoney,
                                const Json& discountRate, const Json& integralRate, bool companyRoundDown,
                                const Decimal& amount);

    // Why a keypad amount cannot go to a quick sale (below zero, not finite, beyond nine integer
    // digits); empty when it can. A quick sale books a sale, never a refund.
    static QString quickSaleProblem(const std::optional<Decimal>& amount);
    // The "goodsdetail" parameter of a goods sale.
    static QString goodsDetail(const Cart& lines);
    static JsonList saleArr(const GoodsModel& line);
    static QString commissionText(const std::optional<QList<JsonMap>>& rows, const CommissionFormatter& format,
                                  const QString& fallback);
    // One element of a held sale's "Commission" list.
    static JsonMap commissionDictionary(const JsonMap& row);
    // The "GoodsList" of a held sale: each line with its commission rows as their own JSON text.
    static QString tempGoodsList(const Cart& lines);
};

class GoodsText
{
public:
    static double f32(const Json& value) { return ::f32(value); }

    static bool isGoods(const GoodsModel& goods);
    static QString price(const GoodsModel& goods);
    // Why the goods cannot go into a sale (a price that is no amount: "abc", "NaN", 1e308);
    // empty when it can.
    static QString saleProblem(const GoodsModel& goods);
    // Chinese only; the localized forms below serve every message set.
    static QString detail(const GoodsModel& goods);
    static QString localizedDetail(const GoodsModel& goods, const S& set);
    static QString localizedStock(const GoodsModel& goods, const S& set);
    static QString localizedRetailPrice(const GoodsModel& goods, const S& set);
    static QString localizedGiftIntegral(const GoodsModel& goods, const S& set);
};
