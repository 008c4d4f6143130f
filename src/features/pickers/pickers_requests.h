#pragma once

// The pickers area holds the choosers other areas take: pay type, discount type, points type,
// count-card rule and shop. Each opens the settings pages it chooses from by their route names, so
// this area never includes settings; settings builds on it instead.
//
// The server requests the pickers fetch their rows with (the settings lists read the same ones):
// interface codes, parameters in the server's order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/bill_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace PickersRequests {

// ---- Discount types: the whole list in one answer ----------------------------------------------

inline const QString kDiscountTypesCode = QStringLiteral("21002060201");

JsonMap discountTypesParams();
// The rows of the answer's "List", without a paging envelope.
PageResult<DiscountModel> discountTypesFrom(const Json& data);
// The page number is ignored: there is only one page.
QCoro::Task<PageResult<DiscountModel>> discountTypes(int page);
// The rate as shown: through single precision, then two decimals ("0.95").
QString discountRateValue(const Json& rate);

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
// The picker's fetch: a fetched page whose rows are all hidden would end the list although the
// server has more, so it asks for the following pages until one keeps a row. `skipped` carries
// how many server pages were passed over, so the next request continues after them; page 1
// starts it again.
QCoro::Task<PageResult<PayTypeModel>> payTypesSkippingHidden(int page, QStringList hiddenNames,
                                                             std::shared_ptr<int> skipped);

// ---- Count-recharge rules: paged, for the count-card top-up's picker -------------------------------

inline const QString kCalcCountSetsCode = QStringLiteral("21002061201");

JsonMap calcCountSetsParams(int page);
PageResult<AddCalcCountSetModel> calcCountSetsFrom(const Json& data);
QCoro::Task<PageResult<AddCalcCountSetModel>> calcCountSets(int page);
// "充值次数:10 有效天数:30天" in the current language.
QString calcCountSetDetail(const AddCalcCountSetModel& rule);

} // namespace PickersRequests
