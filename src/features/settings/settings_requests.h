#pragma once

// The settings area holds the pickers of the business settings (pay types, discount and points
// types, count-card top-up settings, shops) and their requests (this file).
//
// The server requests of the business settings pages: interface codes, parameters in the
// server's order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/bill_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace SettingsRequests {

// ---- Discount types: the whole list in one answer ----------------------------------------------

inline const QString kDiscountTypesCode = QStringLiteral("21002060201");

JsonMap discountTypesParams();
// The rows of the answer's "List", without a paging envelope.
PageResult<DiscountModel> discountTypesFrom(const Json& data);
// The page number is ignored: there is only one page.
QCoro::Task<PageResult<DiscountModel>> discountTypes(int page);
// The rate as shown: through single precision, then two decimals ("0.95").
QString discountRateValue(double rate);

// ---- Points types: paged -------------------------------------------------------------------------

inline const QString kIntegralTypesCode = QStringLiteral("21002060401_v1");

JsonMap integralTypesParams(int page);
PageResult<IntegralTypeModel> integralTypesFrom(const Json& data);
QCoro::Task<PageResult<IntegralTypeModel>> integralTypes(int page);
// "积分系数=0.1": the rate through single precision with six significant digits.
QString integralRateText(double rate);

// ---- Shops of the company: paged, for the shop picker -------------------------------------------

inline const QString kShopsCode = QStringLiteral("21002060901_v1");

JsonMap shopsParams(int page);
PageResult<ShopModel> shopsFrom(const Json& data);
QCoro::Task<PageResult<ShopModel>> shops(int page);

// ---- Pay accounts: paged, for the pay-account picker of the purchase bills ----------------------

inline const QString kPayTypesCode = QStringLiteral("21002060306_v2");

JsonMap payTypesParams(int page);
// Every row but the system types whose NAME is hidden.
PageResult<PayTypeModel> payTypesFrom(const Json& data, const QStringList& hiddenNames);
QCoro::Task<PageResult<PayTypeModel>> payTypes(int page, QStringList hiddenNames);
// ---- Count-recharge rules: paged, for the count-card top-up's picker -------------------------------

inline const QString kCalcCountSetsCode = QStringLiteral("21002061201");

JsonMap calcCountSetsParams(int page);
PageResult<AddCalcCountSetModel> calcCountSetsFrom(const Json& data);
QCoro::Task<PageResult<AddCalcCountSetModel>> calcCountSets(int page);
// "充值次数:10 有效天数:30天" in the current language.
QString calcCountSetDetail(const AddCalcCountSetModel& rule);

} // namespace SettingsRequests
