#include "features/marketing/widgets/marketing_b_logic.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include <QSet>

using namespace Qt::StringLiterals;

QDateTime mbAddCalendar(const QDateTime& t, int months, int years)
{
    return MarketingA::addCalendar(t, months, years);
}

std::optional<qint64> mbDateMs(const std::optional<QDateTime>& t)
{
    return MarketingA::dateMs(t);
}

std::optional<QDateTime> mbDate(const Json& value)
{
    if (value.isNull())
        return std::nullopt;
    return Fmt::longToDate(Json(J::integer(value)));
}

QString mbVipCountText(qint64 count, const std::function<QString(qint64)>& countText, const QString& emptyText)
{
    Q_UNUSED(emptyText);
    // The empty text is the caller's subtitle for none; the count text itself is empty then.
    return count == 0 ? QString() : countText(count);
}

QString mbSelectedVipsText(qint64 count)
{
    const QString text = mbVipCountText(
        count, [](qint64 n) { return L10n::current().p5MarketingBSelectedVipCount(n); },
        L10n::text(u"请选择会员"_s, u"請選擇會員"_s, u"Select members"_s));
    return text.isEmpty() ? L10n::text(u"请选择会员"_s, u"請選擇會員"_s, u"Select members"_s) : text;
}

QString mbActivityDateText(const Json& begin, const Json& end,
                           const std::function<QString(const QString&, const QString&)>& rangeText)
{
    const auto text = [](const Json& v) { return v.isNull() ? QString() : Fmt::longToDateStr(v); };
    return rangeText(text(begin), text(end));
}

QList<VipInfoModel> mbUniqueVips(const QList<VipInfoModel>& vips)
{
    QList<VipInfoModel> out;
    QSet<QString> seen;
    for (const VipInfoModel& v : vips) {
        if (v.has(u"ID"_s)) {
            const QString id = v.ID();
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        out.append(v);
    }
    return out;
}

std::optional<MbCheckError> mbCheckDirectCoupon(const QString& limitMoney, const QString& money, const QString& qty,
                                                qint64 recipients)
{
    if (recipients <= 0)
        return MbCheckError{u"请先选择会员"_s, true};
    if (J::integer(Json(money)) == 0)
        return MbCheckError{u"优惠金额不能为零"_s, true};
    if (J::integer(Json(limitMoney)) == 0)
        return MbCheckError{u"限定金额不能为零"_s, true};
    const qint64 n = J::integer(Json(qty));
    if (n < 1)
        return MbCheckError{u"发行数量不能小等于零"_s, true};
    if (n > 10)
        return MbCheckError{u"每次发行数量不能大于10张"_s, true};
    return std::nullopt;
}

namespace {

// The keys of a member written as text, each only when the member holds a value for it.
JsonList recipientMaps(const QList<VipInfoModel>& vips, const QList<std::pair<QString, QString>>& keys)
{
    JsonList out;
    for (const VipInfoModel& v : vips) {
        JsonMap m;
        for (const auto& [to, from] : keys)
            if (v.has(from))
                m.insert(to, v.str(from));
        out.append(Json(m));
    }
    return out;
}

} // namespace

JsonList mbLimitVipList(const QList<VipInfoModel>& vips)
{
    return recipientMaps(vips,
                         {{u"MobileNo"_s, u"MOBILENO"_s},
                          {u"VipID"_s, u"ID"_s},
                          {u"MobileName"_s, u"NAME"_s},
                          {u"OpenID"_s, u"OPENID"_s}});
}

qint64 mbDirectCouponQty(const QString& qty, qint64 recipients)
{
    return J::integer(Json(qty)) * recipients;
}

QString mbLocalizedCheck(const QString& key)
{
    static const QHash<QString, std::pair<QString, QString>> texts = {
        {u"请先选择会员"_s, {u"請先選擇會員"_s, u"Select at least one member first"_s}},
        {u"优惠金额不能为零"_s, {u"優惠金額不能為零"_s, u"Discount amount cannot be zero"_s}},
        {u"限定金额不能为零"_s, {u"限定金額不能為零"_s, u"Minimum spend cannot be zero"_s}},
        {u"发行数量不能小等于零"_s, {u"發行數量不能小於等於零"_s, u"Quantity must be greater than zero"_s}},
        {u"每次发行数量不能大于10张"_s,
         {u"每次發行數量不能大於10張"_s, u"Issue no more than 10 coupons per member at a time"_s}},
    };
    const auto it = texts.constFind(key);
    return it == texts.constEnd() ? key : L10n::text(key, it->first, it->second);
}

QString mbSmsSign(const std::optional<CompanyAccountModel>& account, const QString& companyName)
{
    const QString inner = account && account->IsUseSign() ? account->SmsSign() : companyName;
    return u"【"_s + inner + u"】"_s;
}

QString mbSmsNotice()
{
    return L10n::current().p5MarketingBSmsNotice(u"Tessaro"_s);
}

JsonList mbSmsMobileList(const QList<VipInfoModel>& vips)
{
    return recipientMaps(vips, {{u"MobileNo"_s, u"MOBILENO"_s}, {u"MobileName"_s, u"NAME"_s}});
}

MbSmsCount mbSmsCount(const QString& content, const QString& sign, qint64 recipients)
{
    MbSmsCount c;
    c.characters = content.size() + sign.size() + 7;
    c.billable = recipients * ((c.characters + 69) / 70);
    return c;
}
