/*
 * Holds the rules of the targeted coupon, the member SMS and the gift forms: what may be sent,
 * what it counts up to and how it is worded. A check returns an MbCheckError whose simplified
 * Chinese message is the key for a text function, and the list builders turn members or gift lines
 * into request entries. Gift lines are shared pointers, so a change made here is seen by every
 * holder of the line. Checks and builders do not call each other, so the caller runs the check
 * first.
 */
#include "features/marketing/widgets/marketing_b_logic.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/print/legacy_format.h"
#include "core/utils/fmt.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include <QSet>
#include <cmath>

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
    // Null is turned away before the integer conversion, so a missing date stays none instead of
    // becoming some number.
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
    // For a count of 0 mbVipCountText returns an empty string whatever prompt it is given, so the
    // prompt is put in here.
    return text.isEmpty() ? L10n::text(u"请选择会员"_s, u"請選擇會員"_s, u"Select members"_s) : text;
}

// A missing end becomes an empty string and still reaches rangeText, which therefore has to cope
// with an empty begin, end or both.
QString mbActivityDateText(const Json& begin, const Json& end,
                           const std::function<QString(const QString&, const QString&)>& rangeText)
{
    const auto text = [](const Json& v) { return v.isNull() ? QString() : Fmt::longToDateStr(v); };
    return rangeText(text(begin), text(end));
}

// Keeps the order of the list: members with the IDs 5, none, 5, 7 come out as 5, none, 7.
QList<VipInfoModel> mbUniqueVips(const QList<VipInfoModel>& vips)
{
    QList<VipInfoModel> out;
    QSet<QString> seen;
    for (const VipInfoModel& v : vips) {
        // Members without an ID cannot be told apart, so they are neither compared nor remembered.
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
    // Recipients come first, so an empty selection is reported before any mistake in the amounts.
    if (recipients <= 0)
        return MbCheckError{u"请先选择会员"_s, true};
    if (J::integer(Json(money)) == 0)
        return MbCheckError{u"优惠金额不能为零"_s, true};
    if (J::integer(Json(limitMoney)) == 0)
        return MbCheckError{u"限定金额不能为零"_s, true};
    // Read once for both limits: 1 to 10 pass, 0 and 11 are refused with different messages.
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
        // Every member adds a map, even an empty one when no key was present, so the result is as
        // long as the input.
        out.append(Json(m));
    }
    return out;
}

} // namespace

JsonList mbLimitVipList(const QList<VipInfoModel>& vips)
{
    // Each pair names the key to send first and the member's own key second.
    return recipientMaps(vips,
                         {{u"MobileNo"_s, u"MOBILENO"_s},
                          {u"VipID"_s, u"ID"_s},
                          {u"MobileName"_s, u"NAME"_s},
                          {u"OpenID"_s, u"OPENID"_s}});
}

// A quantity of 3 for 20 members gives 60. No limit is applied here; the range 1 to 10 is held by
// mbCheckDirectCoupon.
qint64 mbDirectCouponQty(const QString& qty, qint64 recipients)
{
    return J::integer(Json(qty)) * recipients;
}

QString mbLocalizedCheck(const QString& key)
{
    // Built on the first call and kept. It holds the traditional Chinese and English texts side by
    // side and no chosen language, so a later language change still takes effect. The keys have to
    // match the messages of mbCheckDirectCoupon exactly.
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
    // The account is read only when there is one. A sign switched on but left empty is used as it
    // is and gives empty brackets, not the company name.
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

// Adding 69 before dividing rounds up. Content of 60 with a sign of 4 makes 60 + 4 + 7 = 71
// characters, so (71 + 69) / 70 = 2 messages each and 6 for three recipients; with content of 59
// the total is 70 and each costs one. QString::size counts UTF-16 units, so a character outside
// the basic plane, such as most emoji, counts as two. The sign is expected with its brackets, as
// mbSmsSign returns it.
MbSmsCount mbSmsCount(const QString& content, const QString& sign, qint64 recipients)
{
    MbSmsCount c;
    c.characters = content.size() + sign.size() + 7;
    c.billable = recipients * ((c.characters + 69) / 70);
    return c;
}

// ---- the gift rules --------------------------------------------------------------------------------

qint64 mbIncreaseQty(const Json& value)
{
    return J::integer(value) + 1;
}

qint64 mbDecreaseQty(const Json& value)
{
    // The result at 0 stays 0, a quantity that mbBuildCalcList leaves out of the request.
    return std::max<qint64>(0, J::integer(value) - 1);
}

// Blank texts are reported as a toast, wrong amounts as a message. The recharge amount has to be
// above zero, while the gift amounts may be zero.
std::optional<MbCheckError> mbCheckAddGift(const QString& addMoney, const QString& integral, const QString& money,
                                           const QString& title, const QString& content)
{
    if (LegacyFormat::blank(title))
        return MbCheckError{u"活动主题不能为空"_s, true};
    if (LegacyFormat::blank(content))
        return MbCheckError{u"活动内容不能为空"_s, true};
    if (J::dbl(Json(addMoney)) <= 0)
        return MbCheckError{u"充值金额不能小于等于零"_s, false};
    // One message covers both the gift balance and integral.
    if (J::dbl(Json(money)) < 0 || J::dbl(Json(integral)) < 0)
        return MbCheckError{u"赠送余额不能小于零"_s, false};
    return std::nullopt;
}

namespace {

// A count as the server sent it when it is a number, else read and kept whole where it is.
Json countOf(const Json& v)
{
    if (v.isNumber())
        return v;
    const double d = J::dbl(v);
    // The limit lies just under 2^53, about 9.007e15, up to which a double holds every whole
    // number exactly, so the cast loses nothing. Text "30" is sent as the integer 30, "1.5" as the
    // double 1.5.
    if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9e15)
        return Json(qint64(d));
    return Json(d);
}

} // namespace

// Takes a line of quantity 2 for 365 days, skips one of quantity 0 whatever its days, and stops at
// one of quantity 1 for 0 days. The lines gathered before the stop stay in the result, so a caller
// has to look at error before using them. Each pointer is dereferenced untested and must not be
// null.
MbCalcList mbBuildCalcList(const QList<MbGiftLine>& lines)
{
    MbCalcList out;
    for (const MbGiftLine& line : lines) {
        const JsonMap& m = *line;
        if (J::integer(m.value(u"QTY"_s)) < 1)
            continue;
        if (J::integer(m.value(u"DAYCOUNT"_s)) < 1) {
            out.error = J::str(m.value(u"GOODSNAME"_s)) + kMbDayCountTail;
            return out;
        }
        JsonMap entry;
        if (!m.value(u"GOODSID"_s).isNull())
            entry.insert(u"GoodsID"_s, J::str(m.value(u"GOODSID"_s)));
        if (!m.value(u"DAYCOUNT"_s).isNull())
            entry.insert(u"DayCount"_s, countOf(m.value(u"DAYCOUNT"_s)));
        if (!m.value(u"QTY"_s).isNull())
            entry.insert(u"Qty"_s, countOf(m.value(u"QTY"_s)));
        out.lines.append(entry);
    }
    return out;
}

MbGiftLine mbAddGoodsToGift(QList<MbGiftLine>& lines, const JsonMap& item)
{
    // An item without an identifier matches no line, so each time it is added it gets a line of
    // its own.
    const Json id = item.value(u"ID"_s);
    if (!id.isNull())
        for (const MbGiftLine& line : lines) {
            const Json goods = line->value(u"GOODSID"_s);
            // Identifiers are compared as text, the form in which a new line stores them.
            if (!goods.isNull() && J::str(goods) == J::str(id)) {
                line->insert(u"QTY"_s, J::integer(line->value(u"QTY"_s)) + 1);
                return line;
            }
        }
    // Null stays null instead of turning into text, which lets mbBuildCalcList leave out a missing
    // GoodsID.
    const auto text = [&item](const QString& key) {
        const Json v = item.value(key);
        return v.isNull() ? Json() : Json(J::str(v));
    };
    auto line = std::make_shared<JsonMap>();
    line->insert(u"GOODSID"_s, text(u"ID"_s));
    line->insert(u"GOODSCODE"_s, text(u"CODE"_s));
    line->insert(u"GOODSNAME"_s, text(u"NAME"_s));
    line->insert(u"DAYCOUNT"_s, 365);
    line->insert(u"QTY"_s, 1);
    // List and caller get the same object, so edits through the returned pointer reach the list.
    lines.append(line);
    return line;
}

QString mbAddGiftCheckText(const QString& key)
{
    if (key == u"活动主题不能为空"_s)
        return L10n::text(key, u"活動主題不能為空"_s, u"Activity title is required"_s);
    if (key == u"活动内容不能为空"_s)
        return L10n::text(key, u"活動內容不能為空"_s, u"Activity content is required"_s);
    if (key == u"充值金额不能小于等于零"_s)
        return L10n::text(key, u"充值金額不能小於等於零"_s, u"Recharge amount must be greater than zero"_s);
    if (key == u"赠送余额不能小于零"_s)
        return L10n::text(key, u"贈送餘額不能小於零"_s, u"Gift balance cannot be less than zero"_s);
    // These messages start with a goods name and cannot be matched whole. The fixed tail that
    // mbBuildCalcList appended is cut off, and the name left over is set into the translations.
    if (key.endsWith(kMbDayCountTail)) {
        const QString name = key.left(key.size() - kMbDayCountTail.size());
        return L10n::text(key, name + u"的有效天數不能小於等於零"_s,
                          u"Validity days for "_s + name + u" must be greater than zero"_s);
    }
    return key;
}

// The same rules as mbCheckAddGift without the recharge amount, which a registration has none of.
std::optional<MbCheckError> mbCheckRegGift(const QString& integral, const QString& money, const QString& title,
                                           const QString& content)
{
    if (LegacyFormat::blank(title))
        return MbCheckError{u"活动主题不能为空"_s, true};
    if (LegacyFormat::blank(content))
        return MbCheckError{u"活动内容不能为空"_s, true};
    if (J::dbl(Json(money)) < 0 || J::dbl(Json(integral)) < 0)
        return MbCheckError{u"赠送余额不能小于零"_s, false};
    return std::nullopt;
}

// The text follows from the toast flag and the title; error.message is not read. A toast with a
// filled title can only mean blank content, so the title passed has to be the one that was
// checked.
QString mbRegGiftCheckText(const MbCheckError& error, const QString& title)
{
    if (error.toast)
        return title.trimmed().isEmpty()
            ? L10n::text(u"活动主题不能为空"_s, u"活動主題不能為空"_s, u"Activity title is required"_s)
            : L10n::text(u"活动内容不能为空"_s, u"活動內容不能為空"_s, u"Activity content is required"_s);
    return L10n::text(u"赠送余额不能小于零"_s, u"贈送餘額不能小於零"_s, u"Gift balance cannot be less than zero"_s);
}
