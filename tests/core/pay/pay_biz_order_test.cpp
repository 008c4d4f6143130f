/*
 * Pins down how recorded payment orders become display texts, list request parameters, replay
 * parameters and application events. Most tests walk a table of inputs and expected results, and
 * those that read translated words do so under a Language object, because the functions look the
 * words up in the current language. Record literals pass through one parsing helper, and expected
 * times are formatted in the machine's own time zone. The request tests also check key order,
 * since the encoded text follows it. The event tests must run the Qt event loop before they look
 * at what arrived, because delivery is deferred.
 */
#include "core/pay/pay_biz_order.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_json.h"
#include "support/language_scope.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Language = LanguageScope;

// The order matters: the three-element arrays in the case tables below are indexed with the same
// k, so slot 0 is Zh, 1 is ZhHant and 2 is En.
constexpr S::Kind kKinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};

// Text that does not parse becomes a null Json before mapValue is called, so a typo in a literal
// does not stop the test here but shows up as odd results in the check that uses it.
JsonMap record(const char* json)
{
    return Json::parse(QString::fromUtf8(json)).value_or(Json()).mapValue();
}

// Formats in the local time zone, as the display functions are expected to, so the expected texts
// hold whatever zone the tests run in. A fixed text such as "2023-11-14 22:13:20" would match only
// in UTC.
QString localText(qint64 ms, const char* pattern = "yyyy-MM-dd HH:mm:ss")
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QString::fromLatin1(pattern));
}

} // namespace

// Each value goes to all three lookups, so a row proves both the match and the fallbacks. "wechat"
// is a channel, yet as a payment status it reads as pending and as a sync status as not synced.
// Null and the number 1 take the fallback in all three, and letter case is ignored.
TEST(PayBizOrderTexts, StatusWordsInAnyCase)
{
    struct Case
    {
        Json value;
        const char* pay[3];
        const char* sync[3];
        const char* channel[3];
    } cases[] = {
        {Json(u"PAID"_s),
         {"已支付", "已付款", "Paid"},
         {"未同步", "未同步", "Not synced"},
         {"未确定", "未確定", "Unknown"}},
        {Json(u"failed"_s),
         {"支付失败", "付款失敗", "Failed"},
         {"未同步", "未同步", "Not synced"},
         {"未确定", "未確定", "Unknown"}},
        {Json(u"Synced"_s),
         {"待确认", "待確認", "Pending"},
         {"已同步", "已同步", "Synced"},
         {"未确定", "未確定", "Unknown"}},
        {Json(u"wechat"_s),
         {"待确认", "待確認", "Pending"},
         {"未同步", "未同步", "Not synced"},
         {"微信", "微信", "WeChat"}},
        {Json(u"AliPay"_s),
         {"待确认", "待確認", "Pending"},
         {"未同步", "未同步", "Not synced"},
         {"支付宝", "支付寶", "Alipay"}},
        {Json(), {"待确认", "待確認", "Pending"}, {"未同步", "未同步", "Not synced"}, {"未确定", "未確定", "Unknown"}},
        {Json(1), {"待确认", "待確認", "Pending"}, {"未同步", "未同步", "Not synced"}, {"未确定", "未確定", "Unknown"}},
    };
    for (int k = 0; k < 3; ++k) {
        // Declared inside the loop body so that the language is in force for every lookup of this
        // pass, and the next pass starts with its own.
        Language lang(kKinds[k]);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value.encodeText().toStdString() + " in set " + std::to_string(k));
            EXPECT_EQ(PayBizOrder::payStatusText(c.value), QString::fromUtf8(c.pay[k]));
            EXPECT_EQ(PayBizOrder::syncStatusText(c.value), QString::fromUtf8(c.sync[k]));
            EXPECT_EQ(PayBizOrder::channelText(c.value), QString::fromUtf8(c.channel[k]));
        }
    }
}

// The name depends on how the text begins: "210020503_v4" and "210020501_v3" share one name, and a
// bare "210020112" matches without any suffix. A leading "x" spoils the match, and the number
// 210020503 does not count even though its digits fit, because only text is matched.
TEST(PayBizOrderTexts, BusinessNameByInterfacePrefix)
{
    struct Case
    {
        Json value;
        const char* names[3];
    } cases[] = {
        {Json(u"210020503_v4"_s), {"快速消费", "快速消費", "Quick sale"}},
        {Json(u"210020501_v3"_s), {"快速消费", "快速消費", "Quick sale"}},
        {Json(u"210020505_v5"_s), {"商品消费", "商品消費", "Product sale"}},
        {Json(u"210020502_v4"_s), {"商品消费", "商品消費", "Product sale"}},
        {Json(u"210020111_1"_s), {"储值卡充值", "儲值卡充值", "Stored-value card recharge"}},
        {Json(u"210020112"_s), {"计次卡充值", "計次卡充值", "Count-based card recharge"}},
        {Json(u"210020113_v2"_s), {"时段卡充值", "時段卡充值", "Time-based card recharge"}},
        {Json(u"210020153"_s), {"还款", "還款", "Repayment"}},
        {Json(u"210020511_v1"_s), {"其他业务", "其他業務", "Other business"}},
        {Json(u"x210020503"_s), {"其他业务", "其他業務", "Other business"}},
        {Json(210020503), {"其他业务", "其他業務", "Other business"}},
        {Json(), {"其他业务", "其他業務", "Other business"}},
    };
    for (int k = 0; k < 3; ++k) {
        Language lang(kKinds[k]);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value.encodeText().toStdString() + " in set " + std::to_string(k));
            EXPECT_EQ(PayBizOrder::bizName(c.value), QString::fromUtf8(c.names[k]));
        }
    }
}

// Amounts come as text, real, integer, Decimal, truth value or null, and each ends with exactly
// two decimals. Text gives its leading number, so "12.5元" is 12.50 and "abc" is 0.00. Ties round
// away from zero: 2.345 becomes 2.35 and -2.345 becomes -2.35. A negative that rounds to nothing
// loses its sign, so -0.004 reads 0.00.
TEST(PayBizOrderTexts, AmountWithTwoDecimals)
{
    struct Case
    {
        Json value;
        const char* text;
    } cases[] = {
        {Json(u" 12.5 "_s), "12.50"},
        {Json(12.345), "12.35"},
        {Json(), "0.00"},
        {Json(u"12.5元"_s), "12.50"},
        {Json(u"2.345"_s), "2.35"},
        {Json(u"-0.004"_s), "0.00"},
        {Json(u"abc"_s), "0.00"},
        {Json(true), "1.00"},
        {Json(7), "7.00"},
        {Json(*Decimal::parse(u"-2.345")), "-2.35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.encodeText().toStdString());
        EXPECT_EQ(PayBizOrder::amountText(c.value), QString::fromLatin1(c.text));
    }
}

// Numbers up to and including 100000000000 count as seconds and larger ones as milliseconds, so
// 1700000000 and 1700000000000 name the same moment. The function's own key order decides, not the
// record's: created_at beats updated_at though it is written second. A key that is present but
// null ends the search with "--" and does not fall through to pay_time. True counts as 1, hence
// one second after the epoch, and 1e300 fits no date.
TEST(PayBizOrderTexts, DisplayTimeFromTheFirstTimeKey)
{
    const qint64 ms = 1700000000000;
    struct Case
    {
        const char* name;
        const char* record;
        QString expected;
    } cases[] = {
        {"seconds", R"({"create_time":1700000000})", localText(ms)},
        {"milliseconds", R"({"create_time":1700000000000})", localText(ms)},
        {"fraction of a second", R"({"pay_time":1700000000.999})", localText(ms)},
        {"milliseconds as a real", R"({"updatedAt":1700000000999.0})", localText(ms)},
        {"the threshold itself is seconds", R"({"paidAt":100000000000})", localText(100000000000LL * 1000)},
        {"first key of the list wins", R"({"updated_at":1,"created_at":1700000000})", localText(ms)},
        {"present but none", R"({"created_at":null,"pay_time":1700000000})", u"--"_s},
        {"no time key", R"({"time":1700000000})", u"--"_s},
        {"text as it is", R"({"order_time":"2024-05-01 10:00:00"})", u"2024-05-01 10:00:00"_s},
        {"empty text", R"({"createdAt":""})", u"--"_s},
        {"truth value", R"({"createTime":true})", localText(1000)},
        {"beyond any date", R"({"payTime":1e300})", u"--"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PayBizOrder::displayTime(record(c.record)), c.expected);
    }
}

// The gaps between the parts of a detail line are full-width spaces, in the English text too, so
// an ordinary space typed there makes the comparison fail.
TEST(PayBizOrderTexts, TitleAndDetailLines)
{
    const JsonMap order = record(R"({"client_sn":"SN1","biz_interface":"210020503_v4","channel":"wechat",
        "amount":"12.5","pay_status":"paid","sync_status":"unsynced","created_at":"2024-05-01 10:00:00"})");
    struct Case
    {
        S::Kind kind;
        const char* title;
        const char* untitled;
        const char* detail;
    } cases[] = {
        {S::Kind::Zh, "商户支付单号：SN1", "支付补单记录",
         "业务：快速消费　支付渠道：微信\n金额：12.50　支付：已支付　同步：未同步\n时间：2024-05-01 10:00:00"},
        {S::Kind::ZhHant, "商戶付款單號：SN1", "付款補單記錄",
         "業務：快速消費　付款管道：微信\n金額：12.50　付款：已付款　同步：未同步\n時間：2024-05-01 10:00:00"},
        {S::Kind::En, "Merchant payment order: SN1", "Payment recovery record",
         "Business: Quick sale　channel: WeChat\nAmount: 12.50　payment: Paid　sync: Not synced\n"
         "Time: 2024-05-01 10:00:00"},
    };
    for (const auto& c : cases) {
        Language lang(c.kind);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(PayBizOrder::titleText(order), QString::fromUtf8(c.title));
        // A null serial counts as missing, so the title falls back to the general heading instead
        // of showing an empty number.
        EXPECT_EQ(PayBizOrder::titleText(record(R"({"client_sn":null})")), QString::fromUtf8(c.untitled));
        EXPECT_EQ(PayBizOrder::detailText(order), QString::fromUtf8(c.detail));
    }
}

// Fields of the answer's "obj" replace those of the row, and fields it lacks keep the row's value.
// In the first case the amount turns from 10 into "10.005", shown as 10.01, while the channel
// stays Alipay. The bill number comes from biz_result, which may be a map or JSON text, inside
// "obj" or beside it when the inner one is null. BillID wins over bill_id, and a null billId is
// passed over for bill_id 42. Without a bill number the last line is left out.
TEST(PayBizOrderTexts, DetailAlertMergesTheAnswer)
{
    const JsonMap row = record(R"({"client_sn":"SN1","biz_interface":"210020505_v5","channel":"alipay",
        "amount":10,"pay_status":"PENDING","created_at":"2024-05-01 10:00:00"})");
    struct Case
    {
        const char* name;
        S::Kind kind;
        const char* answer;
        const char* expected;
    } cases[] = {
        {"answer over the row, bill from the result", S::Kind::Zh,
         R"({"obj":{"pay_status":"PAID","sync_status":"SYNCED","amount":"10.005",
                    "biz_result":"{\"BillID\":\"B-7\",\"bill_id\":\"other\"}"}})",
         "商户单号：SN1\n业务：商品消费\n渠道：支付宝\n金额：10.01\n时间：2024-05-01 10:00:00\n"
         "支付状态：已支付\n同步状态：已同步\n业务单号：B-7"},
        {"result beside the order, serial from the answer", S::Kind::En,
         R"({"obj":{"client_sn":"SN2","biz_result":null},"biz_result":{"billId":null,"bill_id":42}})",
         "Merchant order: SN2\nBusiness: Product sale\nChannel: Alipay\nAmount: 10.00\nTime: 2024-05-01 10:00:00\n"
         "Payment status: Pending\nSync status: Not synced\nBusiness order: 42"},
        {"no bill, answer not a map", S::Kind::ZhHant, R"([1])",
         "商戶單號：SN1\n業務：商品消費\n管道：支付寶\n金額：10.00\n時間：2024-05-01 10:00:00\n"
         "付款狀態：待確認\n同步狀態：未同步"},
        {"obj not a map, bad result text", S::Kind::Zh, R"({"obj":"x","biz_result":"{bad"})",
         "商户单号：SN1\n业务：商品消费\n渠道：支付宝\n金额：10.00\n时间：2024-05-01 10:00:00\n"
         "支付状态：待确认\n同步状态：未同步"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Language lang(c.kind);
        // An answer that fails to parse is passed on as null, so a bad literal would be tested as
        // an answer that carries nothing.
        const Json answer = Json::parse(QString::fromUtf8(c.answer)).value_or(Json());
        EXPECT_EQ(PayBizOrder::detailAlertText(row, answer), QString::fromUtf8(c.expected));
    }
    // The row itself is left as it was.
    EXPECT_EQ(row.value(u"pay_status"_s), Json(u"PENDING"_s));

    // With neither a row nor an answer the text is still built, and the missing serial shows as
    // "--".
    Language en(S::Kind::En);
    EXPECT_TRUE(PayBizOrder::detailAlertText(JsonMap(), Json()).startsWith(u"Merchant order: --\n"_s));
}

// The position of a label is the index that listParams takes: for payment 1 is PENDING, 2 PAID and
// 3 FAILED, for sync 1 is UNSYNCED and 2 SYNCED, and 0 adds no filter. Reordering the labels
// without the codes would filter by the wrong status.
TEST(PayBizOrderTexts, FilterLabels)
{
    struct Case
    {
        S::Kind kind;
        QStringList pay;
        QStringList sync;
    } cases[] = {
        {S::Kind::Zh, {u"全部"_s, u"待确认"_s, u"已支付"_s, u"支付失败"_s}, {u"全部"_s, u"未同步"_s, u"已同步"_s}},
        {S::Kind::ZhHant, {u"全部"_s, u"待確認"_s, u"已付款"_s, u"付款失敗"_s}, {u"全部"_s, u"未同步"_s, u"已同步"_s}},
        {S::Kind::En, {u"All"_s, u"Pending"_s, u"Paid"_s, u"Failed"_s}, {u"All"_s, u"Not synced"_s, u"Synced"_s}},
    };
    for (const auto& c : cases) {
        Language lang(c.kind);
        EXPECT_EQ(PayBizOrder::payStatusLabels(), c.pay);
        EXPECT_EQ(PayBizOrder::syncStatusLabels(), c.sync);
    }
}

// An order can be synced when it is paid and not yet marked synced, and a missing sync_status
// counts as not synced. It needs a query while its payment is neither PAID nor FAILED, so a
// missing status or an unfamiliar one such as REFUNDED asks for a query too. The two flags are
// never both true in these rows. A numeric serial becomes text, and a null one becomes empty.
TEST(PayBizOrderRecord, SerialAndWhatTheRecoveryPageMayDo)
{
    struct Case
    {
        const char* record;
        const char* serial;
        bool canSync;
        bool needsQuery;
    } cases[] = {
        {R"({"client_sn":"SN1","pay_status":"PAID","sync_status":"UNSYNCED"})", "SN1", true, false},
        {R"({"client_sn":123,"pay_status":"paid"})", "123", true, false},
        {R"({"pay_status":"Paid","sync_status":"synced"})", "", false, false},
        {R"({"client_sn":null,"pay_status":"FAILED"})", "", false, false},
        {R"({"pay_status":"PENDING"})", "", false, true},
        {R"({})", "", false, true},
        {R"({"pay_status":"REFUNDED","sync_status":"UNSYNCED"})", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const JsonMap r = record(c.record);
        EXPECT_EQ(PayBizOrder::clientSnOf(r), QString::fromLatin1(c.serial));
        EXPECT_EQ(PayBizOrder::canSync(r), c.canSync);
        EXPECT_EQ(PayBizOrder::needsQuery(r), c.needsQuery);
    }
}

TEST(PayBizOrderRequests, ListParametersInOrder)
{
    // Empty texts and index 0 leave their keys out altogether instead of sending empty values. The
    // arguments run serial, first day, page, payment index, shop, sync index, last day; several
    // are plain texts or integers, so a swapped pair would still compile.
    EXPECT_EQ(PayJson::encode(PayBizOrder::listParams(u""_s, u""_s, 1, 0, u"S1"_s, 2, u""_s)),
              uR"({"page_no":1,"page_size":20,"shop_id":"S1","sync_status":"SYNCED"})"_s);

    // With every filter set, this shows the full key order. Serial and dates carry stray spaces
    // here, which must be trimmed before they are used.
    const JsonMap full = PayBizOrder::listParams(u"  SN9 "_s, u"2024-03-05"_s, 3, 2, u"S1"_s, 1, u" 2024-03-06 "_s);
    EXPECT_EQ(full.keys(),
              (QStringList{u"page_no"_s, u"page_size"_s, u"shop_id"_s, u"client_sn"_s, u"pay_status"_s,
                           u"sync_status"_s, u"from_time"_s, u"to_time"_s}));
    EXPECT_EQ(full.value(u"page_no"_s), Json(3));
    EXPECT_EQ(full.value(u"client_sn"_s), Json(u"SN9"_s));
    EXPECT_EQ(full.value(u"pay_status"_s), Json(u"PAID"_s));
    EXPECT_EQ(full.value(u"sync_status"_s), Json(u"UNSYNCED"_s));
    // The days are sent as local milliseconds that take in both ends: from_time is the first
    // millisecond of its day and to_time the last one of its day.
    EXPECT_EQ(localText(full.value(u"from_time"_s).intValue(), "yyyy-MM-dd HH:mm:ss.zzz"),
              u"2024-03-05 00:00:00.000"_s);
    EXPECT_EQ(localText(full.value(u"to_time"_s).intValue(), "yyyy-MM-dd HH:mm:ss.zzz"), u"2024-03-06 23:59:59.999"_s);

    // An index outside the label list adds no filter: 4 is one past the last payment index, 3 one
    // past the last sync index, and -1 lies below both. The same call passes a blank serial and
    // two malformed dates, which drop out in the same way without failing the request.
    struct Case
    {
        int pay;
        int sync;
        const char* text;
    } indexes[] = {
        {1, 0, R"({"page_no":2,"page_size":20,"shop_id":"S1","pay_status":"PENDING"})"},
        {3, 1, R"({"page_no":2,"page_size":20,"shop_id":"S1","pay_status":"FAILED","sync_status":"UNSYNCED"})"},
        {4, 3, R"({"page_no":2,"page_size":20,"shop_id":"S1"})"},
        {-1, -1, R"({"page_no":2,"page_size":20,"shop_id":"S1"})"},
    };
    for (const auto& c : indexes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PayJson::encode(PayBizOrder::listParams(u" "_s, u"2024-1-31"_s, 2, c.pay, u"S1"_s, c.sync, u"x"_s)),
                  QString::fromLatin1(c.text));
    }
}

// After trimming, the text must have the form of four, two and two digits with dashes, so
// "2024-1-31" and "2024-12-31 10:00" give nothing. Parts out of range carry over: February 2024
// has 29 days, so "2024-02-30" is March 1, month 13 is the next January, month 00 the December
// before, and day 00 the last day of the previous month.
TEST(PayBizOrderRequests, ListDatesRollOverLikeACalendar)
{
    struct Case
    {
        const char* text;
        std::optional<const char*> day; // the local day it stands for
    } cases[] = {
        {"2024-12-31", "2024-12-31"}, {" 2024-12-31\t", "2024-12-31"}, {"2024-02-30", "2024-03-01"},
        {"2023-02-29", "2023-03-01"}, {"2024-13-01", "2025-01-01"},    {"2024-00-10", "2023-12-10"},
        {"2024-03-00", "2024-02-29"}, {"2024-12-32", "2025-01-01"},    {"2024-1-31", std::nullopt},
        {"2024/12/31", std::nullopt}, {"24-12-31", std::nullopt},      {"2024-12-31 10:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const auto from = PayBizOrder::fromTimeMs(text);
        const auto to = PayBizOrder::toTimeMs(text);
        // These stop the test on a mismatch, because the values are dereferenced below and an
        // empty optional must not be.
        ASSERT_EQ(from.has_value(), c.day.has_value());
        ASSERT_EQ(to.has_value(), c.day.has_value());
        if (!c.day)
            continue;
        const QString day = QString::fromLatin1(*c.day);
        EXPECT_EQ(localText(*from, "yyyy-MM-dd HH:mm:ss.zzz"), day + u" 00:00:00.000"_s);
        EXPECT_EQ(localText(*to, "yyyy-MM-dd HH:mm:ss.zzz"), day + u" 23:59:59.999"_s);
        // One millisecond after the end is midnight, so two neighbouring days leave no gap and do
        // not overlap.
        EXPECT_EQ(localText(*to + 1, "yyyy-MM-dd HH:mm:ss.zzz").right(12), u"00:00:00.000"_s);
    }
}

// The year is padded to four digits as well, so 987 becomes "0987". A date with a time gives only
// its day, even one second before midnight.
TEST(PayBizOrderRequests, DateTextPadsEveryPart)
{
    EXPECT_EQ(PayBizOrder::dateText(QDate(2024, 3, 5)), u"2024-03-05"_s);
    EXPECT_EQ(PayBizOrder::dateText(QDate(987, 11, 22)), u"0987-11-22"_s);
    EXPECT_EQ(PayBizOrder::dateText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), u"2024-12-31"_s);
}

// A replay sends the recorded parameters again under a new serial. Null values at the top level
// are dropped, lists and maps become JSON text, and scalars keep their type. The old client_sn is
// taken out before the new one is added, which is why the key comes last although it was recorded
// first.
TEST(PayBizOrderRequests, ReplayParametersAreFlatAndEndWithTheSerial)
{
    JsonMap recorded;
    recorded.insert(u"client_sn"_s, u"old"_s);
    recorded.insert(u"VipID"_s, 12);
    recorded.insert(u"goodsdetail"_s, JsonList{JsonMap{{u"Qty"_s, 2.0}, {u"x"_s, nullptr}}, 1.5});
    recorded.insert(u"Remark"_s, nullptr);
    recorded.insert(u"extra"_s, JsonMap{{u"k"_s, u"v"_s}});
    recorded.insert(u"Money"_s, *Decimal::parse(u"12.50"));
    recorded.insert(u"IsSms"_s, true);

    const JsonMap replay = PayBizOrder::replayParams(recorded, u"SN-NEW"_s);
    EXPECT_EQ(replay.keys(),
              (QStringList{u"VipID"_s, u"goodsdetail"_s, u"extra"_s, u"Money"_s, u"IsSms"_s, u"client_sn"_s}));
    // Only nulls at the top level are dropped: the one inside the list survives in the text. The
    // real 2.0 is written as 2, following the number rules of the pay encoder.
    EXPECT_EQ(replay.value(u"goodsdetail"_s), Json(uR"([{"Qty":2,"x":null},1.5])"_s));
    EXPECT_EQ(replay.value(u"extra"_s), Json(uR"({"k":"v"})"_s));
    EXPECT_EQ(replay.value(u"VipID"_s), Json(12));
    EXPECT_EQ(replay.value(u"Money"_s), Json(*Decimal::parse(u"12.50")));
    EXPECT_EQ(replay.value(u"IsSms"_s), Json(true));
    EXPECT_EQ(replay.value(u"client_sn"_s), Json(u"SN-NEW"_s));
    // The recorded map is not changed.
    EXPECT_EQ(recorded.value(u"client_sn"_s), Json(u"old"_s));
    // Turning the list into text must happen in the new map, or the recorded request could not be
    // replayed from its original values a second time.
    EXPECT_TRUE(recorded.value(u"goodsdetail"_s).isList());

    // With nothing recorded, the serial alone still makes a valid set of parameters.
    EXPECT_EQ(PayJson::encode(PayBizOrder::replayParams(JsonMap(), u"S"_s)), uR"({"client_sn":"S"})"_s);
}

TEST(PayBizOrderEvents, SynchronisedOrdersAreAnnouncedOnTheApplicationBus)
{
    QStringList heard;
    std::vector<std::optional<QString>> raw;
    auto sub = PayBizOrder::onDidSync([&heard](const QString& sn) { heard.append(sn); });
    // Listens to the bus directly, so it sees every post under this name, including those that
    // onDidSync filters out. The spelled-out name also pins the one notifyDidSync uses.
    auto rawSub = AppEvents::on(u"PayBizOrderDidSyncNotification"_s,
                                [&raw](const std::optional<QString>& sn) { raw.push_back(sn); });

    PayBizOrder::notifyDidSync(u""_s);
    PayBizOrder::notifyDidSync(u"SN1"_s);
    EXPECT_TRUE(heard.isEmpty()); // delivered in a later turn, never inside the post
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{u"SN1"_s}));
    // One entry after two notifications shows that the empty serial was not posted at all, rather
    // than filtered by the listener.
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0], std::optional<QString>(u"SN1"_s));

    // Another poster's event without a serial is not handed on as an empty serial.
    AppEvents::post(u"PayBizOrderDidSyncNotification"_s);
    // After the cancel, SN2 no longer reaches this subscription. The raw listener still receives
    // it, which makes three in total: SN1, the post without a payload, and SN2.
    sub.cancel();
    PayBizOrder::notifyDidSync(u"SN2"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{u"SN1"_s}));
    EXPECT_EQ(raw.size(), 3u);
}

// The same event may carry a map instead of a plain serial. Its client_sn is handed on as text, so
// the number 42 arrives as "42", and serials arrive in the order they were posted.
TEST(PayBizOrderEvents, AMapPayloadHandsOnItsClientSerial)
{
    QStringList heard;
    auto sub = PayBizOrder::onDidSync([&heard](const QString& sn) { heard.append(sn); });
    AppEvents::post(u"PayBizOrderDidSyncNotification"_s, JsonMap{{u"client_sn"_s, u"SN7"_s}});
    AppEvents::post(u"PayBizOrderDidSyncNotification"_s, JsonMap{{u"client_sn"_s, qint64(42)}});
    // A map without a serial is no sync of any order.
    AppEvents::post(u"PayBizOrderDidSyncNotification"_s, JsonMap{{u"bill"_s, u"B1"_s}});
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{u"SN7"_s, u"42"_s}));
}
