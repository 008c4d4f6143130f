#pragma once

// The arithmetic of stock-count and transfer bills: quantities and prices pass through single
// precision like the server's, lines merge by goods identifier, and lines become request rows.

#include "core/model/json.h"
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
    qint64 count = 0;
    double oldQty = 0;
    double newQty = 0;
    double newMoney = 0;
    double diffQty = 0;
    double diffMoney = 0;

    static const StockCheckTotals zero;
    static StockCheckTotals calc(const StockBillGoods::Lines& lines);
};

struct StockTransferTotals
{
    qint64 count = 0;
    double qty = 0;
    double money = 0;

    static StockTransferTotals calc(const StockBillGoods::Lines& lines);
};
