/*
 * Fetches the rows the pickers show and formats some of their values. Each request comes in three
 * parts: one function builds the parameters, one turns the answer into a page of models, and a
 * coroutine joins the two around the call, so the first two work without a network. Pay types also
 * have a fetch that walks over server pages whose rows are all hidden, with its position kept in a
 * counter the caller holds between calls.
 */
#include "features/pickers/pickers_requests.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/utils/fmt.h"

using namespace Qt::StringLiterals;

namespace {

// Rates are kept as single-precision numbers by the server's other clients; showing the double
// as sent would print 0.949999988 for a stored 0.95.
double singlePrecision(double x)
{
    // 0.95 and 0.949999988 round to the same float, so both go on as one double; the caller's
    // rounding then shows 0.95.
    return double(float(x));
}

} // namespace

namespace PickersRequests {

JsonMap discountTypesParams()
{
    JsonMap params;
    params.insert(u"Name"_s, QString());
    return params;
}

PageResult<DiscountModel> discountTypesFrom(const Json& data)
{
    // Only `items` is filled; `pageData` stays as constructed, since this answer is read without
    // paging.
    PageResult<DiscountModel> result;
    for (const JsonMap& row : J::mapList(J::map(data).value(u"List"_s)))
        result.items.append(DiscountModel(row));
    return result;
}

QCoro::Task<PageResult<DiscountModel>> discountTypes(int)
{
    const Json data = co_await Api::call(kDiscountTypesCode, discountTypesParams());
    co_return discountTypesFrom(data);
}

QString discountRateValue(const Json& rate)
{
    // A rate no figure stands for, as number or as text, is the dash rather than 0.00.
    if (Fmt::isNoFigure(rate))
        return Fmt::fixed(rate, 2);
    return Fmt::fixed(singlePrecision(J::dbl(rate)), 2);
}

JsonMap integralTypesParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<IntegralTypeModel> integralTypesFrom(const Json& data)
{
    return PageResult<IntegralTypeModel>::fromData(data);
}

QCoro::Task<PageResult<IntegralTypeModel>> integralTypes(int page)
{
    const Json data = co_await Api::call(kIntegralTypesCode, integralTypesParams(page));
    co_return integralTypesFrom(data);
}

QString integralRateText(double rate)
{
    // As a double, the float nearest 0.1 is 0.10000000149; six significant digits cut that tail
    // off and leave 0.1.
    return L10n::text(u"积分系数="_s, u"積分係數="_s, u"Points multiplier="_s) + Fmt::shownG(singlePrecision(rate), 6);
}

// ---- Shops of the company ----------------------------------------------------------------------

JsonMap shopsParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<ShopModel> shopsFrom(const Json& data)
{
    return PageResult<ShopModel>::fromData(data);
}

QCoro::Task<PageResult<ShopModel>> shops(int page)
{
    const Json data = co_await Api::call(kShopsCode, shopsParams(page));
    co_return shopsFrom(data);
}

// ---- Pay accounts -------------------------------------------------------------------------------

JsonMap payTypesParams(int page)
{
    JsonMap params;
    params.insert(u"Name"_s, QString());
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<PayTypeModel> payTypesFrom(const Json& data, const QStringList& hiddenNames)
{
    PageResult<PayTypeModel> result = PageResult<PayTypeModel>::fromData(data);
    // A row goes only when both tests hold, so an account that is not a system type stays even
    // under a hidden name. `pageData` is left alone, and payTypesSkippingHidden() relies on it.
    result.items.removeIf([&](const PayTypeModel& t) { return t.ISSYS() && hiddenNames.contains(t.NAME()); });
    return result;
}

QCoro::Task<PageResult<PayTypeModel>> payTypes(int page, QStringList hiddenNames)
{
    const Json data = co_await Api::call(kPayTypesCode, payTypesParams(page));
    co_return payTypesFrom(data, hiddenNames);
}

// ---- Count-recharge rules ------------------------------------------------------------------------

JsonMap calcCountSetsParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<AddCalcCountSetModel> calcCountSetsFrom(const Json& data)
{
    return PageResult<AddCalcCountSetModel>::fromData(data);
}

QCoro::Task<PageResult<AddCalcCountSetModel>> calcCountSets(int page)
{
    QCoro::Task<Json> call = Api::call(kCalcCountSetsCode, calcCountSetsParams(page));
    const Json data = co_await std::move(call);
    co_return calcCountSetsFrom(data);
}

QString calcCountSetDetail(const AddCalcCountSetModel& rule)
{
    const QString qty = Fmt::zi(rule.raw(u"QTY"_s));
    const QString days = Fmt::zi(rule.raw(u"DAYCOUNT"_s));
    // Only the English text depends on the count: a DAYCOUNT of 1 gives "day", any other number
    // "days".
    return L10n::text(u"充值次数:%1 有效天数:%2天"_s.arg(qty, days), u"儲值次數:%1 有效天數:%2天"_s.arg(qty, days),
                      u"Recharge count: %1; valid for %2 %3"_s.arg(
                          qty, days, J::integer(rule.raw(u"DAYCOUNT"_s)) == 1 ? u"day"_s : u"days"_s));
}

QCoro::Task<PageResult<PayTypeModel>> payTypesSkippingHidden(int page, QStringList hiddenNames,
                                                             std::shared_ptr<int> skipped)
{
    if (page <= 1)
        *skipped = 0;
    // With one server page passed over so far, list page 2 asks for server page 3.
    int serverPage = page + *skipped;
    for (;;) {
        const Json data = co_await Api::call(kPayTypesCode, payTypesParams(serverPage));
        PageResult<PayTypeModel> result = payTypesFrom(data, hiddenNames);
        // Another page is asked for only while the answer carries paging, its page lies before the
        // last one and it brought rows; an empty page ends the walk whatever the page count says.
        const bool serverHasMore = result.pageData && result.pageData->PageNumber() > 0
            && result.pageData->PN() < result.pageData->PageNumber() && !result.pageData->DataArr().isEmpty();
        if (!result.items.isEmpty() || !serverHasMore)
            co_return result;
        // Both grow together, so `serverPage` stays `page + *skipped`. If server page 1 is all
        // hidden, list page 1 returns server page 2 with `skipped` at 1, and list page 2 starts at
        // server page 3.
        ++*skipped;
        ++serverPage;
    }
}

} // namespace PickersRequests
