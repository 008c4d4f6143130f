#pragma once

// The arithmetic of stock-count and transfer bills: each stored quantity and price passes through
// single precision like the server's, the totals add those values exactly, lines merge by goods
// identifier, and lines become request rows.

#include "core/model/json.h"
#include "core/utils/decimal.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>

class StockFloat
{
public:
    // Nearest single, widened back exactly (the cart's posF32).
    static double r(double value);
    // r of the value read leniently.
    static double f(const Json& value);
    // The number written into a request: an integer when integral, else the shortest decimal
    // naming the same single; NaN and the infinities as 0.
    static Json box(double value);
    // The stored value as its single, taken at the shortest decimal that names it (what box
    // sends): 43.2 adds as 43.2, not as 43.2000007629.
    static Decimal exact(const Json& value);
    // A bill total written into a request: the exact sum rounded once to the given decimals, an
    // integer when whole.
    static Json boxSum(const Decimal& sum, int decimals);
};

class StockBillGoods
{
public:
    using Lines = QList<GoodsModel>;

    // The first line naming the same goods (identifiers compared as text); none without an ID.
    static std::optional<GoodsModel> find(const Lines& lines, const GoodsModel& goods);
    // Raises a line already there by one, else appends the goods with its book figures filled in.
    static void addCheck(Lines& lines, const GoodsModel& goods);
    // '101','205' of the lines whose identifiers can be quoted safely; others are left out.
    static QString idList(const Lines& lines);
    static QList<JsonMap> checkList(const Lines& lines);
    static QList<JsonMap> transferList(const Lines& lines);
    static qint64 produceDateMs(const GoodsModel& line);
};

struct StockCheckTotals
{
    // Exact at any size: a single running sum would read 320,000,000 - 36 as 319,999,968.
    qint64 count = 0;
    Decimal oldQty;
    Decimal newQty;
    Decimal newMoney;
    Decimal diffQty;
    Decimal diffMoney;

    static const StockCheckTotals zero;
    static StockCheckTotals calc(const StockBillGoods::Lines& lines);
};

struct StockTransferTotals
{
    qint64 count = 0;
    Decimal qty;
    Decimal money;

    static StockTransferTotals calc(const StockBillGoods::Lines& lines);
};
