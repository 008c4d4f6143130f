/*
 * Builds the parameter maps for member account changes, histories, repayments and the shop's
 * funding accounts, and turns answers into model rows. The builders send nothing themselves: the
 * fetching coroutines here pair a builder with Api::call and a reader, while the remaining maps
 * are for callers to send. The shop comes from the Session or from an argument, depending on the
 * request. Keys are inserted in the order the server expects, so keep that order when adding one.
 */
#include "features/account/account_requests.h"

#include "core/model/j.h"
#include "core/net/answer_parse_records.h"
#include "core/net/api.h"
#include "core/pay/pay_requests.h"
#include "core/print/legacy_format.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace {

// A scan payment's recorded repayment may be sent again from payment recovery.
[[maybe_unused]] const bool kReplayable =
    PayRequests::addReplayableBizInterfaces([] { return QStringList{AccountRequests::kRepayCode}; });

} // namespace

namespace AccountRequests {

namespace {

// An absent value leaves the key out, which is not the same as sending it empty: an optional that
// holds "" still inserts the key.
void putRaw(JsonMap& params, const QString& key, const std::optional<QString>& value)
{
    if (value)
        params.insert(key, *value);
}

// Common start of the five member change builders. The ids stay optional up to putRaw, so a
// missing one drops its key instead of going out as "".
JsonMap accountBase(const VipInfoModel& member)
{
    JsonMap params;
    putRaw(params, u"ShopId"_s, AccountExpense::rawStr(Session::instance().loginModelOrEmpty(), u"ShopID"_s));
    putRaw(params, u"VipId"_s, AccountExpense::rawStr(member, u"ID"_s));
    return params;
}

// Callers place this among their own keys: calcChangeParams, for one, adds "EndDate" and "Price"
// after it.
void putChange(JsonMap& params, const AccountChange& change)
{
    params.insert(u"Remark"_s, change.remark);
    // Sent as the integer 1 or 0, not as a JSON boolean.
    params.insert(u"IsSms"_s, qint64(change.sms ? 1 : 0));
}

// Shared by both member histories; M is the row model and must be constructible from a JsonMap.
template <typename M> PageResult<M> completePage(const Json& data, int loaded, int page)
{
    const PageData envelope = PageData::from(data);
    // With 40 rows loaded and a total of 40, page 3 returns an empty result and whatever rows the
    // answer carries are ignored; with a total of 45 they are taken. The page test keeps an empty
    // history (0 loaded, total 0) on the normal path for page 1, so its envelope still reaches the
    // caller.
    if (page > 1 && loaded == envelope.TotalNumber())
        return {};
    PageResult<M> result;
    for (const JsonMap& row : envelope.DataArr())
        result.items.append(M(row));
    result.pageData = envelope;
    return result;
}

} // namespace

JsonMap moneyChangeParams(const VipInfoModel& member, double money, const AccountChange& change)
{
    JsonMap params = accountBase(member);
    params.insert(u"Money"_s, money);
    putChange(params, change);
    return params;
}

JsonMap integralChangeParams(const VipInfoModel& member, qint64 integral, const AccountChange& change)
{
    JsonMap params = accountBase(member);
    params.insert(u"Integral"_s, integral);
    putChange(params, change);
    return params;
}

JsonMap calcChangeParams(const VipInfoModel& member, const VipInfoServiceModel& card, qint64 qty,
                         const AccountChange& change, std::optional<QDateTime> endDate, double price)
{
    JsonMap params = accountBase(member);
    putRaw(params, u"GoodsId"_s, AccountExpense::rawStr(card, u"GOODSID"_s));
    params.insert(u"Qty"_s, qty);
    putChange(params, change);
    // Without an end date the key is missing altogether; neither 0 nor null stands in for it.
    if (endDate)
        params.insert(u"EndDate"_s, endDate->toMSecsSinceEpoch());
    params.insert(u"Price"_s, price);
    return params;
}

JsonMap timeChangeParams(const VipInfoModel& member, const VipInfoServiceModel& card, const AccountChange& change,
                         const QDateTime& endDate)
{
    JsonMap params = accountBase(member);
    putRaw(params, u"GoodsId"_s, AccountExpense::rawStr(card, u"GOODSID"_s));
    putChange(params, change);
    // Epoch milliseconds, so one minute after the epoch is 60000. Unlike calcChangeParams, this
    // change cannot be built without an end date.
    params.insert(u"EndDate"_s, endDate.toMSecsSinceEpoch());
    return params;
}

JsonMap lossParams(const VipInfoModel& member, bool lift, const AccountChange& change)
{
    JsonMap params = accountBase(member);
    params.insert(u"Type"_s, qint64(lift ? 1 : 0));
    putChange(params, change);
    return params;
}

// Code and parameters are taken by value so that they live in the coroutine frame while the call
// is suspended. The answer is dropped; an exception from the call reaches whoever awaits this
// task.
QCoro::Task<void> sendAccountChange(QString code, JsonMap params)
{
    QCoro::Task<Json> call = Api::call(code, params);
    co_await std::move(call);
}

JsonMap integralMoneyParams(const VipInfoModel& member, int page, AccountHistory type)
{
    JsonMap params;
    putRaw(params, u"VipID"_s, AccountExpense::rawStr(member, u"ID"_s));
    params.insert(u"PN"_s, qint64(page));
    // The enum's number itself is sent, so renumbering AccountHistory would ask for a different
    // history.
    params.insert(u"Type"_s, qint64(type));
    return params;
}

PageResult<VipIntegralMoneyModel> integralMoneyFrom(const Json& data, int loaded, int page)
{
    return completePage<VipIntegralMoneyModel>(data, loaded, page);
}

// `loaded` is the row count the caller held when it asked; it is compared with the total only once
// the answer is in. The member is a copy because the coroutine may outlive the caller's record.
QCoro::Task<PageResult<VipIntegralMoneyModel>> vipbFetchIntegralMoney(int loaded, int page, AccountHistory type,
                                                                      VipInfoModel member)
{
    const JsonMap params = integralMoneyParams(member, page, type);
    QCoro::Task<Json> call = Api::call(kIntegralMoneyCode, params);
    const Json data = co_await std::move(call);
    co_return integralMoneyFrom(data, loaded, page);
}

JsonMap oweMoneyParams(const VipInfoModel& member, int page)
{
    JsonMap params;
    // Read once and sent under both spellings, "VipID" and "VipId"; a member without an id leaves
    // both out.
    const std::optional<QString> id = AccountExpense::rawStr(member, u"ID"_s);
    putRaw(params, u"VipID"_s, id);
    params.insert(u"PN"_s, qint64(page));
    putRaw(params, u"VipId"_s, id);
    return params;
}

PageResult<VipOweMoneyModel> oweMoneyFrom(const Json& data, int loaded, int page)
{
    return completePage<VipOweMoneyModel>(data, loaded, page);
}

QCoro::Task<PageResult<VipOweMoneyModel>> oweMoneyPage(int loaded, int page, VipInfoModel member)
{
    const JsonMap params = oweMoneyParams(member, page);
    QCoro::Task<Json> call = Api::call(kOweMoneyListCode, params);
    const Json data = co_await std::move(call);
    co_return oweMoneyFrom(data, loaded, page);
}

// The amount travels as text here, while moneyChangeParams sends a double.
JsonMap repayParams(const std::optional<QString>& clientSn, const QString& amount,
                    const std::optional<QString>& payTypeId, const QString& note, const VipInfoModel& member)
{
    JsonMap params;
    putRaw(params, u"VipId"_s, AccountExpense::rawStr(member, u"ID"_s));
    params.insert(u"Remark"_s, note);
    params.insert(u"Money"_s, amount);
    putRaw(params, u"PayTypeID"_s, payTypeId);
    putRaw(params, u"ShopID"_s, AccountExpense::rawStr(Session::instance().loginModelOrEmpty(), u"ShopID"_s));
    // Tests presence, not content: a serial number that is given but empty is still sent.
    if (clientSn)
        params.insert(u"client_sn"_s, *clientSn);
    return params;
}

QString loginShopId()
{
    return Session::instance().loginModelOrEmpty().str(u"ShopID"_s);
}

JsonMap balancesParams(const QString& shopId)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"Filter"_s, u""_s);
    return params;
}

QList<AccountModel> balancesFrom(const Json& data)
{
    return J::list<AccountModel>(J::map(data).value(u"List"_s));
}

QCoro::Task<QList<AccountModel>> fetchBalances()
{
    const JsonMap params = balancesParams(loginShopId());
    QCoro::Task<Json> call = Api::call(kBalancesCode, params);
    const Json data = co_await std::move(call);
    // A shop's accounts are few, but an answer is not bounded: a long one is read off the window's thread.
    const qsizetype rows = J::map(data).value(u"List"_s).listValue().size();
    // The closure owns a copy of the answer, so reading it on another thread does not depend on
    // this coroutine's locals.
    std::function<QList<AccountModel>()> make = [data] { return balancesFrom(data); };
    QCoro::Task<QList<AccountModel>> reading = AnswerParse::records(rows, std::move(make));
    co_return co_await std::move(reading);
}

std::optional<QString> firstMoneyCheck(const QString& accountId)
{
    if (LegacyFormat::blank(accountId))
        return u"资金账户不能为空"_s;
    return std::nullopt;
}

JsonMap firstMoneyParams(const QString& amount, const QString& accountId, const QString& shopId)
{
    JsonMap params;
    params.insert(u"PayTypeId"_s, accountId);
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"FirstMoney"_s, J::dbl(Json(amount)));
    return params;
}

std::optional<QString> moveMoneyCheck(const QString& inId, const QString& amount, const QString& outId)
{
    if (LegacyFormat::blank(outId))
        return u"请选择转出账户"_s;
    if (LegacyFormat::blank(inId))
        return u"请选择转入账户"_s;
    // An amount too small for a float counts as zero: "1e-50" is refused here, although as a
    // double it is not zero.
    if (f32(Json(amount)) == 0.0)
        return u"转账金额不能为零"_s;
    return std::nullopt;
}

JsonMap moveMoneyParams(const QString& inId, const QString& amount, const QString& outId, const QString& shopId)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"Money"_s, J::dbl(Json(amount)));
    params.insert(u"OutPaytypeId"_s, outId);
    params.insert(u"InPaytypeId"_s, inId);
    params.insert(u"Remark"_s, u""_s);
    return params;
}

JsonMap journalParams(const ReportQuery& query, bool accountMode, const QString& loginShopId,
                      const std::optional<QString>& payTypeId, const std::optional<QString>& shopId)
{
    JsonMap params;
    // Both conditions are needed: tab 4 without a chosen shop in its extras falls through to the
    // page's own mode. With extras of shop S2 and account P1, those two are sent even if the page
    // was opened for account P7.
    if (query.tab() == 4 && query.extra().contains(u"shopID"_s)) {
        params.insert(u"ShopId"_s, query.str(u"shopID"_s));
        params.insert(u"PayTypeId"_s, query.str(u"payTypeID"_s));
    } else if (accountMode) {
        putRaw(params, u"ShopId"_s, shopId);
        putRaw(params, u"PayTypeId"_s, payTypeId);
    } else {
        params.insert(u"ShopId"_s, loginShopId);
        params.insert(u"PayTypeId"_s, u""_s);
    }
    // The date range is added after the branches because it applies to all three.
    params.insert(u"BeginDate"_s, Fmt::dateToDateStr(query.begin()));
    params.insert(u"EndDate"_s, Fmt::dateToDateStr(query.end()));
    return params;
}

} // namespace AccountRequests
