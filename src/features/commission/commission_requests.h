#pragma once

// The commission area holds the commission settings (company rates, each item's rules, batch
// rules), the salespeople's split of a sale or top-up with its arithmetic, and their requests
// (this file).
//
// The server work of the commission pages: what is sent, under which names, and what comes back.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace CommissionRequests {

// The employees a salesperson split offers (every employee of the company).
inline const QString kSalerEmployeesCode = QStringLiteral("21002060701");

JsonMap salerEmployeesParams();
QList<EmployeeModel> salerEmployeesFrom(const Json& data);
QCoro::Task<QList<EmployeeModel>> salerEmployees();

// Commission settings: the two company rates and the rules of each goods item or service.
inline const QString kRatesCode = QStringLiteral("21002060611");
inline const QString kSaveRatesCode = QStringLiteral("21002060612");
inline const QString kItemListCode = QStringLiteral("21002060613_v1");
inline const QString kSaveItemCode = QStringLiteral("21002060614");
inline const QString kItemRulesCode = QStringLiteral("21002060615");
inline const QString kSaveBatchCode = QStringLiteral("21002060616");
inline const QString kScanCode = QStringLiteral("210020114");

struct Rates
{
    double addMoneyRate = 0;
    double fastPayRate = 0;
};
Rates ratesFrom(const Json& data);
QCoro::Task<Rates> rates();
// Both rates go every time, as two-decimal texts.
JsonMap saveRatesParams(const QString& addMoneyRate, const QString& fastPayRate);
QCoro::Task<void> saveRates(const QString& addMoneyRate, const QString& fastPayRate);

struct ItemQuery
{
    QString filter;
    int page = 1;
    int goodsMode = 0;
    bool isConfig = false;
};
JsonMap itemListParams(const ItemQuery& query);
// The rows of a list answer: its "PagaData" envelope, else "PageData".
PageResult<GoodsModel> itemsFrom(const Json& data);
QCoro::Task<PageResult<GoodsModel>> items(ItemQuery query);

// A scanned code looked up among the page's kind of items (GoodsMode 0 goods, 1 services).
JsonMap scanParams(const QString& code, int goodsMode, const QString& shopId);
QCoro::Task<PageResult<GoodsModel>> scan(QString code, int goodsMode, QString shopId);

// The goods mode goes only when the item has one.
JsonMap itemRulesParams(const GoodsModel& goods);
QList<GoodsCommissionModel> itemRulesFrom(const Json& data);
QCoro::Task<QList<GoodsCommissionModel>> itemRules(GoodsModel goods);

// One rule of the rules a save sends ("ConfigArr", and the batch's rules): name, kind, value.
JsonMap configItem(const QString& name, qint64 calcType, double value);
JsonMap saveItemParams(const GoodsModel& goods, const JsonList& rules);
QCoro::Task<void> saveItem(GoodsModel goods, JsonList rules);

JsonMap saveBatchParams(int scope, int goodsMode, const JsonList& rules);
QCoro::Task<void> saveBatch(int scope, int goodsMode, JsonList rules);

} // namespace CommissionRequests
