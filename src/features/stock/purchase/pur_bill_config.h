#pragma once

// What differs between purchase-in and purchase-return bills (codes, hidden pay types, the
// supplier's balance rule, the line page), and the exact arithmetic both kinds share.

#include "core/model/json.h"
#include "core/utils/decimal.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppPage;

enum class PurBalanceRule {
    // current balance - total + paid
    minusTotalPlusPay,
    // current balance + total - received
    plusTotalMinusPay,
};

struct PurBillConfig
{
    bool isIn = true;
    std::optional<QStringList> hiddenPayTypeNames;
    QString detailCode;
    QString submitCode;
    QString holdCode;
    QString voidCode;
    // The permission the bill's writes need.
    QString purview;
    PurBalanceRule newBillRule = PurBalanceRule::minusTotalPlusPay;
    PurBalanceRule existingBillRule = PurBalanceRule::minusTotalPlusPay;
    std::function<AppPage*(const GoodsModel&)> linePage;

    static const PurBillConfig& inStock();
    static const PurBillConfig& outStock();
};

struct PurTotals
{
    int count = 0;
    Decimal qty;
    Decimal goodsMoney;
    Decimal totalMoney;
    Decimal balance;
};

// The leading number of a money text, exactly; blank or non-numeric text is 0.
Decimal purTextValue(const QString& text);

PurTotals purCalcTotal(const QString& favorText, const QList<GoodsModel>& lines, bool hasSupplier,
                       const QString& otherText, const QString& payText,
                       PurBalanceRule rule = PurBalanceRule::minusTotalPlusPay, const Json& supplierCurrMoney = Json());

// Raises the quantity of the line holding the same goods, else appends the record itself.
GoodsModel purAddGoods(QList<GoodsModel>& lines, GoodsModel goods);
// The "List" rows of the save request.
JsonList purGoodsList(const QList<GoodsModel>& lines);
// A line of a saved bill's "GOODSLIST" row.
GoodsModel purGoodsFromDetail(const JsonMap& row);
// A saved money value as it goes back into a field: "" for none, 12 not 12.0, 12.5.
QString purNumberString(const Json& value);
// A number as the request wants it: an integer when whole and below 2^53, else a real.
Json purRequestNumber(double value);
