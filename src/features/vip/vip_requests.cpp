/*
 * Builds the parameter maps of the member requests, sends them through Api and turns the answers
 * into models, texts or optionals. Builders and answer readers are plain functions; the coroutines
 * beside them only join the two around a co_await, so both halves can be run without a server. The
 * signed-in shop is read from Session when a map is built, so a map kept for later still carries
 * the shop of that moment. Absent values are treated per key: some are left out, some go as null,
 * 0 or empty text. Key spelling also varies between requests (ShopId, ShopID, VipId, VipID), so a
 * key must not be copied from one builder to another.
 */
#include "features/vip/vip_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"

using namespace Qt::StringLiterals;

namespace {

// A record value as text: absent stays absent, anything else through the lenient conversion.
Json textOrAbsent(const Json& value)
{
    // The null test comes before the conversion: insertPresent drops only null, so a null turned
    // into text here would be sent.
    return value.isNull() ? Json() : Json(J::str(value));
}

// Keeps the value's own type, unlike putPresent further down, which sends text. Wrap the value in
// textOrAbsent where the server expects text.
void insertPresent(JsonMap& params, const QString& key, const Json& value)
{
    if (!value.isNull())
        params.insert(key, value);
}

} // namespace

namespace VipRequests {

JsonMap vipFilterListParams(const VipListFilter& filter, const QString& keywordText, int page)
{
    JsonMap p;
    p.insert(u"Name"_s, keywordText);
    // The login is optional here, so both the login and its shop are tested before the conversion
    // to text.
    const std::optional<LoginModel> login = Session::instance().loginModel();
    // No login, or a login without a shop: the key still goes, as null.
    if (login && login->has(u"ShopID"_s) && !login->raw(u"ShopID"_s).isNull())
        p.insert(u"ShopId"_s, J::str(login->raw(u"ShopID"_s)));
    else
        p.insert(u"ShopId"_s, Json());
    p.insert(u"VipFlag"_s, filter.vipFlag);
    p.insert(u"DiscountTypeName"_s, filter.discountTypeName);
    p.insert(u"birthday"_s, qint64(filter.birthday));
    p.insert(u"PayCount"_s, qint64(filter.payCount));
    p.insert(u"LossVip"_s, qint64(filter.lossVip));
    p.insert(u"wxVip"_s, qint64(filter.wxVip));
    p.insert(u"PN"_s, qint64(page));
    // The same for every call; no condition of the filter changes it.
    p.insert(u"Status"_s, qint64(-1));
    return p;
}

JsonMap vipListParams(const QString& keyword, int page)
{
    // A default filter carries no conditions, so the plain list takes its keys from the same place
    // as the filtered one instead of spelling them again.
    return VipListFilter().params(keyword, page);
}

PageResult<VipInfoModel> vipListFrom(const Json& data)
{
    return PageResult<VipInfoModel>::fromData(data);
}

QCoro::Task<PageResult<VipInfoModel>> vipList(QString keyword, int page)
{
    const JsonMap params = vipListParams(keyword, page);
    const Json data = co_await Api::call(kVipListCode, params);
    co_return vipListFrom(data);
}

// Takes finished parameters and returns the whole answer map, where vipList keeps only the page of
// members. The map is taken by value because the coroutine frame must own it across the
// suspension.
QCoro::Task<JsonMap> vipListPage(JsonMap params)
{
    const Json data = co_await Api::call(kVipListCode, params);
    co_return J::map(data);
}

JsonMap vipFilterOptionsParams()
{
    // The same shop text as the list's "ShopId", under the key this interface spells its own way.
    return JsonMap{{u"ShopID"_s, VipListFilter().params(QString(), 1).value(u"ShopId"_s)}};
}

VipFilterOptions vipFilterOptionsFromAnswer(const Json& data)
{
    const JsonMap answer = J::map(data);
    // Both option lists arrive in one answer, each under its own key and with its own field name
    // for the rows.
    return {vipFilterOptionsFrom(answer.value(u"TagsList"_s), u"VIPFLAG"_s),
            vipFilterOptionsFrom(answer.value(u"DiscountTypeList"_s), u"DISCOUNTTYPENAME"_s)};
}

QCoro::Task<VipFilterOptions> vipFilterOptions()
{
    const Json data = co_await Api::call(kVipFilterOptionsCode, vipFilterOptionsParams());
    co_return vipFilterOptionsFromAnswer(data);
}

PageResult<VipFlagModel> vipFlagsFrom(const Json& data)
{
    // Only the items are filled; the other fields of the result keep their defaults, since this
    // answer has no paging data to set them from.
    PageResult<VipFlagModel> result;
    for (const JsonMap& row : J::mapList(J::map(data).value(u"List"_s)))
        result.items.append(VipFlagModel(row));
    return result;
}

// The page number is ignored: asking for page 2 sends the same empty parameters and brings the
// whole list again.
QCoro::Task<PageResult<VipFlagModel>> vipFlags(int)
{
    const Json data = co_await Api::call(kVipFlagsCode, JsonMap());
    co_return vipFlagsFrom(data);
}

JsonMap registrationCodeParams()
{
    JsonMap params;
    // Unlike the member list, which sends a null shop, this request leaves the key out when the
    // login has none.
    insertPresent(params, u"ShopID"_s, textOrAbsent(Session::instance().loginModelOrEmpty().raw(u"ShopID"_s)));
    return params;
}

std::optional<QString> registrationCodeFrom(const JsonMap& answer)
{
    const Json code = answer.value(u"BarCode"_s);
    // Only a null code counts as none. An empty text is still returned as a value, so callers that
    // need a drawable code have to test for that themselves.
    if (code.isNull())
        return std::nullopt;
    return J::str(code);
}

QCoro::Task<std::optional<QString>> registrationCode()
{
    const JsonMap answer = co_await Api::callMap(kShopQrCode, registrationCodeParams());
    co_return registrationCodeFrom(answer);
}

QString newCardNumberFrom(const JsonMap& answer)
{
    return J::str(answer.value(u"Code"_s));
}

QCoro::Task<QString> newCardNumber()
{
    const JsonMap answer = co_await Api::callMap(kNewCardNumberCode, JsonMap());
    co_return newCardNumberFrom(answer);
}

qint64 epochMillis(const QDateTime& date)
{
    // toMSecsSinceEpoch already drops the microseconds Qt does not keep; floor stays floor.
    return date.toMSecsSinceEpoch();
}

JsonMap addVipParams(const NewVip& vip)
{
    JsonMap params;
    params.insert(u"Code"_s, vip.code);
    params.insert(u"Name"_s, vip.name);
    params.insert(u"Sex"_s, qint64(vip.sex));
    params.insert(u"PhoneNo"_s, vip.phone);
    params.insert(u"Address"_s, vip.address);
    insertPresent(params, u"LevelID"_s, Json(vip.discountId));
    // Without a birthday 0 is sent, whereas editVipParams leaves the key out. Dates before 1970
    // are negative: midnight UTC on 31 December 1969 gives -86400000.
    params.insert(u"BirthDate"_s, vip.birthday ? epochMillis(*vip.birthday) : qint64(0));
    params.insert(u"WeChat"_s, vip.wechat);
    params.insert(u"EMail"_s, vip.email);
    // No password goes as empty text, so this key is in the map either way.
    params.insert(u"Passwd"_s, vip.password.value_or(QString()));
    params.insert(u"VipFlag"_s, vip.tag);
    params.insert(u"Remark"_s, vip.remark);
    // NewVip has no field for the deposit or the four extra fields, so they go with fixed values.
    params.insert(u"DepositMoney"_s, qint64(0));
    for (const QString& key : {u"EXFIELD1"_s, u"EXFIELD2"_s, u"EXFIELD3"_s, u"EXFIELD4"_s})
        params.insert(key, QString());
    insertPresent(params, u"ShopID"_s, textOrAbsent(Session::instance().loginModelOrEmpty().raw(u"ShopID"_s)));
    params.insert(u"QQ"_s, vip.qq);
    return params;
}

QCoro::Task<void> addVip(NewVip vip)
{
    // The answer is dropped; the caller learns only that the call has finished. editVip and
    // deleteVip work the same way.
    co_await Api::call(kAddVipCode, addVipParams(vip));
}

// Merges two sources: what the user could change comes from the edit, the rest from the record as
// it was loaded. A stale record therefore sends stale values back. Several keys differ from
// addVipParams for the same data, such as VipCode for Code and MobileNo for PhoneNo.
JsonMap editVipParams(const VipInfoModel& record, const VipEdit& edit)
{
    JsonMap params;
    params.insert(u"VipFlag"_s, edit.tag);
    insertPresent(params, u"VipID"_s, textOrAbsent(record.raw(u"ID"_s)));
    params.insert(u"VipCode"_s, edit.code);
    params.insert(u"VipName"_s, edit.name);
    params.insert(u"address"_s, edit.address);
    params.insert(u"Sex"_s, qint64(edit.sex));
    if (edit.birthday)
        params.insert(u"BirthDate"_s, epochMillis(*edit.birthday));
    // Goes as an integer, not as text like the ids, and is left out when the record has no end
    // date.
    if (!record.raw(u"INVALIDDATE"_s).isNull())
        params.insert(u"InvalidDate"_s, J::integer(record.raw(u"INVALIDDATE"_s)));
    params.insert(u"MobileNo"_s, edit.phone);
    // The member's own shop: a member kept by another shop of the company stays there.
    insertPresent(params, u"ShopID"_s, textOrAbsent(record.raw(u"SHOPID"_s)));
    insertPresent(params, u"IDCardNo"_s, textOrAbsent(record.raw(u"IDCARDNO"_s)));
    insertPresent(params, u"LevelID"_s, Json(edit.discountId));
    // VipEdit has no password, so the stored value is passed back as it is, or left out when the
    // record has none.
    insertPresent(params, u"Password"_s, textOrAbsent(record.raw(u"PASSWORD"_s)));
    // Sent with the type the record holds, without the text conversion used for the ids;
    // DepositMoney below is handled alike.
    insertPresent(params, u"Status"_s, record.raw(u"STATUS"_s));
    insertPresent(params, u"ShareVipID"_s, textOrAbsent(record.raw(u"SHAREVIPID"_s)));
    insertPresent(params, u"SaleEmpID"_s, textOrAbsent(record.raw(u"SALEEMPID"_s)));
    params.insert(u"EMail"_s, edit.email);
    params.insert(u"Remark"_s, edit.remark);
    params.insert(u"PayType"_s, QString());
    for (const QString& key : {u"ExField1"_s, u"ExField3"_s, u"ExField2"_s})
        params.insert(key, QString());
    params.insert(u"IsForever"_s, record.ISFOREVER());
    insertPresent(params, u"DepositMoney"_s, record.raw(u"DEPOSITMONEY"_s));
    params.insert(u"QQ"_s, edit.qq);
    params.insert(u"WeChat"_s, edit.wechat);
    return params;
}

QCoro::Task<void> editVip(VipInfoModel record, VipEdit edit)
{
    co_await Api::call(kEditVipCode, editVipParams(record, edit));
}

JsonMap deleteVipParams(const VipInfoModel& record)
{
    JsonMap params;
    insertPresent(params, u"VipID"_s, textOrAbsent(record.raw(u"ID"_s)));
    return params;
}

QCoro::Task<void> deleteVip(VipInfoModel record)
{
    co_await Api::call(kDeleteVipCode, deleteVipParams(record));
}

} // namespace VipRequests

// ---- Member reload ------------------------------------------------------------------------------

#include "core/model/j.h"

namespace VipRequests {

JsonMap vipReloadParams(const Json& id)
{
    JsonMap params;
    if (!id.isNull())
        params.insert(u"ID"_s, J::str(id));
    return params;
}

std::optional<VipInfoModel> vipReloadFrom(const Json& data)
{
    const Json obj = J::map(data).value(u"obj"_s);
    // A null, a list or a plain value under "obj" gives none. An empty map still gives a model,
    // just one without values.
    if (!obj.isMap())
        return std::nullopt;
    return VipInfoModel(obj.mapValue());
}

QCoro::Task<std::optional<VipInfoModel>> reloadVip(Json id)
{
    const JsonMap params = vipReloadParams(id);
    // A QCoro task starts running when it is created, so the request is already under way here;
    // the await below only waits for its result.
    QCoro::Task<Json> call = Api::call(kVipReloadCode, params);
    const Json data = co_await std::move(call);
    co_return vipReloadFrom(data);
}

JsonMap wechatQrcodeQuery(const LoginModel& login, const VipInfoModel& member)
{
    // A null value drops its key in the loop below, the others go as text. A member with ID "15"
    // and a null NAME gives VipID "15" and no VipName, while BarCodeType is sent each time.
    const std::pair<QString, Json> entries[] = {
        {u"CompanyID"_s, login.raw(u"CompanyID"_s)}, {u"CompanyName"_s, login.raw(u"CompanyName"_s)},
        {u"ShopID"_s, login.raw(u"ShopID"_s)},       {u"VipID"_s, member.raw(u"ID"_s)},
        {u"VipName"_s, member.raw(u"NAME"_s)},       {u"BarCodeType"_s, u"2"_s},
    };
    JsonMap query;
    for (const auto& [key, value] : entries)
        if (!value.isNull())
            query.insert(key, J::str(value));
    return query;
}

std::optional<QString> wechatQrFrom(const Json& answer)
{
    if (!answer.isMap())
        return std::nullopt;
    const Json code = answer.mapValue().value(u"data"_s);
    // Stricter than registrationCodeFrom: a number is not converted, and a text shorter than two
    // characters counts as no code. "" and "a" give none, "ab" is returned.
    if (code.isString() && code.stringValue().size() >= 2)
        return code.stringValue();
    return std::nullopt;
}

} // namespace VipRequests

// ---- Points exchange ------------------------------------------------------------------------------

namespace VipRequests {

// The goods lines travel as one JSON text inside the map, not as a nested list, while the SMS
// choice and the points keep their own types.
JsonMap exchangeParams(const VipInfoModel& member, const ExchangeForm& form)
{
    JsonMap params;
    const Json shop = Session::instance().loginModelOrEmpty().raw(u"ShopID"_s);
    if (!shop.isNull())
        params.insert(u"ShopId"_s, J::str(shop));
    if (!member.raw(u"ID"_s).isNull())
        params.insert(u"VipId"_s, J::str(member.raw(u"ID"_s)));
    params.insert(u"Remark"_s, form.remark);
    params.insert(u"goodsdetail"_s, form.goodsDetail);
    params.insert(u"IsSms"_s, form.sms);
    params.insert(u"PayIntegral"_s, form.payIntegral);
    return params;
}

QString exchangeBillIdFrom(const Json& data)
{
    return J::str(J::map(data).value(u"BillId"_s));
}

QCoro::Task<QString> exchange(JsonMap params)
{
    QCoro::Task<Json> call = Api::call(kExchangeCode, params);
    const Json data = co_await std::move(call);
    co_return exchangeBillIdFrom(data);
}

} // namespace VipRequests

// ---- Member detail: WeChat link, payment password, record lists ---------------------------------

namespace VipRequests {

namespace {

// Does in one step what insertPresent with textOrAbsent does above: null is left out, anything
// else goes as text.
void putPresent(JsonMap& params, const QString& key, const Json& value)
{
    if (!value.isNull())
        params.insert(key, J::str(value));
}

} // namespace

JsonMap unlinkWxParams(const VipInfoModel& member)
{
    JsonMap params;
    putPresent(params, u"ID"_s, member.raw(u"ID"_s));
    putPresent(params, u"OldOpenID"_s, member.raw(u"OPENID"_s));
    return params;
}

QCoro::Task<void> unlinkWx(VipInfoModel member)
{
    QCoro::Task<Json> call = Api::call(kUnlinkWxCode, unlinkWxParams(member));
    co_await std::move(call);
}

JsonMap payPasswordParams(const VipInfoModel& member, bool on, const std::optional<QString>& md5Pass)
{
    JsonMap params;
    // The switch goes as the word "true" or "false", not as a boolean like IsSms in
    // exchangeParams.
    params.insert(u"IsUsePasswd"_s, on ? u"true"_s : u"false"_s);
    putPresent(params, u"VipId"_s, member.raw(u"ID"_s));
    // Tests whether a digest was given, not what it holds: an empty text inside the optional is
    // still sent.
    if (md5Pass)
        params.insert(u"Md5Pass"_s, *md5Pass);
    return params;
}

QCoro::Task<void> setPayPassword(JsonMap params)
{
    QCoro::Task<Json> call = Api::call(kPayPasswordCode, params);
    co_await std::move(call);
}

// Sends nothing itself: it pairs the interface code with its parameters for the report code to
// run. The shop is read on each call, so build a new request rather than keeping one across a
// change of shop.
ReportRequest memberRecordsRequest(const QString& code, const Json& vipId)
{
    JsonMap params;
    putPresent(params, u"VipId"_s, vipId);
    putPresent(params, u"ShopId"_s, Session::instance().loginModelOrEmpty().raw(u"ShopID"_s));
    return {code, params};
}

} // namespace VipRequests
