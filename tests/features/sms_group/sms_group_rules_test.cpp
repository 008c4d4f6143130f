// Group SMS without a server: the records' defaults, the counting and content checks, the texts
// and the identifier lists.

#include "core/net/api_exception.h"
#include "features/sms_group/sms_group_calc.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "support/language_scope.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Issue = SmsGroupContentIssue;

namespace {

// For literals known to be valid JSON: the optional is dereferenced unchecked, which is undefined
// when parsing gives no value.
Json parsed(const char* text)
{
    return *Json::parse(QByteArrayView(text));
}

// The three sets are built on the first call and live until the program ends, so the returned
// reference stays good across tests. A kind other than Zh or ZhHant gives English.
const S& set(S::Kind kind)
{
    static const auto zh = LanguageScope::setOf(S::Kind::Zh), hant = LanguageScope::setOf(S::Kind::ZhHant),
                      en = LanguageScope::setOf(S::Kind::En);
    return kind == S::Kind::Zh ? *zh : kind == S::Kind::ZhHant ? *hant : *en;
}

std::exception_ptr refusal(const QString& code, const QString& message = {})
{
    return std::make_exception_ptr(SmsSignException(code, message));
}

} // namespace

// An answer without Result falls back field by field instead of failing. The same 500, 10 and
// 08:00 to 19:50 turn up again in the checks and messages tested further down.
TEST(SmsGroupRecords, ATemplateListWithoutResultHasTheDefaults)
{
    const SmsGroupTemplateList l = SmsGroupTemplateList::fromJson(parsed(R"({"Other":1})"));
    EXPECT_TRUE(l.templates.isEmpty());
    EXPECT_EQ(l.savedCount, 0);
    EXPECT_EQ(l.maxCount, 10);
    EXPECT_EQ(l.materialMax, 5);
    EXPECT_EQ(l.rules.maxLength, 500);
    EXPECT_EQ(l.rules.suffixText, u"拒收请回复R"_s);
    EXPECT_TRUE(l.rules.forbiddenRules.isEmpty());
    EXPECT_EQ(l.submitStart, u"08:00"_s);
    EXPECT_EQ(l.submitEnd, u"19:50"_s);
    EXPECT_EQ(l.activeSignId, std::nullopt);
    EXPECT_FALSE(l.hasActiveSign());
}

TEST(SmsGroupRecords, ValuesAreReadLeniently)
{
    // Text is trimmed and read as a number, and 12.9 is cut to 12, not rounded. Unreadable text
    // and null fall back to 10, while -3 is taken as it is.
    struct Case
    {
        const char* result;
        qint64 maxCount;
    } counts[] = {{R"({"MaxCount":"12"})", 12},
                  {R"({"MaxCount":12.9})", 12},
                  {R"({"MaxCount":"abc"})", 10},
                  {R"({"MaxCount":null})", 10},
                  {R"({"MaxCount":" -3 "})", -3}};
    for (const Case& c : counts) {
        const QByteArray data = "{\"Result\":" + QByteArray(c.result) + "}";
        EXPECT_EQ(SmsGroupTemplateList::fromJson(*Json::parse(QByteArrayView(data))).maxCount, c.maxCount) << c.result;
    }
    // An empty Start falls back by itself while End keeps 20:00. Flags are stricter than numbers:
    // the number 1 is true, the text 1 is not. A null id becomes the text null, and the stray 3
    // still takes a place in the list, hence size 2.
    const SmsGroupTemplateList l = SmsGroupTemplateList::fromJson(parsed(
        R"({"Result":{"SubmitWindow":{"Start":"","End":"20:00"},"ActiveSignId":"","ActiveSignName":"小店",
            "Templates":[{"Id":7,"CanSend":1,"CanDelete":"1","AuditReason":"","MaterialIds":["m1",null]}, 3]}})"));
    EXPECT_EQ(l.submitStart, u"08:00"_s);
    EXPECT_EQ(l.submitEnd, u"20:00"_s);
    EXPECT_FALSE(l.hasActiveSign()) << "an empty sign id is no sign, whatever the name";
    ASSERT_EQ(l.templates.size(), 2);
    EXPECT_EQ(l.templates[0].id, u"7"_s);
    EXPECT_TRUE(l.templates[0].canSend);
    EXPECT_FALSE(l.templates[0].canDelete) << "the text 1 is not true";
    EXPECT_EQ(l.templates[0].auditReason, std::nullopt);
    EXPECT_EQ(l.templates[0].materialIds, (QStringList{u"m1"_s, u"null"_s}));
    EXPECT_EQ(l.templates[1].id, QString()) << "an element that is not a map reads as defaults";
}

TEST(SmsGroupRecords, PrecheckBatchesAndTimes)
{
    const SmsGroupPrecheck p = SmsGroupPrecheck::fromJson(parsed(
        R"({"Result":{"Excluded":{"NO_MOBILE":"3","OTHER":5},"ServerTime":"2024-05-01 19:30:00","SubmitDeadline":"19:50"}})"));
    // A precheck has a fixed row of five reasons in which OTHER has no place, so the total is 3
    // and not 8. The batch below keeps both reasons it was sent.
    EXPECT_EQ(p.excluded.size(), 5);
    EXPECT_EQ(p.excluded.first(), (std::pair{u"NO_MOBILE"_s, qint64(3)}));
    EXPECT_EQ(p.excludedTotal(), 3);
    // From 19:30 to 19:50 is 20 minutes, which still counts as near; one second earlier does not.
    // An unreadable deadline is not near either.
    EXPECT_TRUE(p.nearDeadline());
    SmsGroupPrecheck early = p;
    early.serverTime = u"2024-05-01 19:29:59"_s;
    EXPECT_FALSE(early.nearDeadline());
    early.submitDeadline = u"soon"_s;
    EXPECT_FALSE(early.nearDeadline());

    const SmsGroupBatch b = SmsGroupBatch::fromJson(parsed(
        R"({"Status":"WITHDRAWN","TotalSegments":120,"FailedCount":3,"RefundedSegments":120,"Excluded":{"NO_MOBILE":"3","OTHER":5}})"));
    EXPECT_EQ(b.excluded.size(), 2);
    // What is owed depends on the status: WITHDRAWN gives back the 120 total segments, DONE the 3
    // of FailedCount. So 120 of 120 is finished, while 0 of 3 is still refunding.
    EXPECT_EQ(b.refundTarget(), 120);
    EXPECT_FALSE(b.refunding());
    SmsGroupBatch done = b;
    done.status = u"DONE"_s;
    done.refundedSegments = 0;
    EXPECT_EQ(done.refundTarget(), 3);
    EXPECT_TRUE(done.refunding());

    SmsGroupBatch queued = SmsGroupBatch::fromJson(
        parsed(R"({"Status":"QUEUED","ReleaseTime":"2024-05-02 08:00:00","RecipientCount":10,"SubmittedCount":0})"));
    const QDate day(2024, 5, 2);
    EXPECT_FALSE(queued.continuesNextDay(QDateTime(day, QTime(10, 0)), u"08:00"_s, u"19:50"_s))
        << "released inside the window";
    // With no release time the clock decides: 20:10 is past the window's end, so the queue runs
    // into the next day, and 10:00 is inside it. A DONE batch does not continue, even at 21:00.
    queued.releaseTime = QString();
    EXPECT_TRUE(queued.continuesNextDay(QDateTime(day, QTime(20, 10)), u"08:00"_s, u"19:50"_s));
    EXPECT_FALSE(queued.continuesNextDay(QDateTime(day, QTime(10, 0)), u"08:00"_s, u"19:50"_s));
    EXPECT_FALSE(done.continuesNextDay(QDateTime(day, QTime(21, 0)), u"08:00"_s, u"19:50"_s));

    // Minutes since midnight: 8 * 60 + 5 = 485 and 18 * 60 + 30 = 1110. A date in front and a
    // trailing blank are accepted, a PM suffix is not.
    EXPECT_EQ(minutesOfDay(u"8:05 "_s), 485);
    EXPECT_EQ(minutesOfDay(u"2024-05-01 18:30:00"_s), 1110);
    EXPECT_EQ(minutesOfDay(u"08:30 PM"_s), std::nullopt);
    EXPECT_EQ(SmsGroupBatchItem::fromJson(parsed(R"({"Mobile":{"a":1}})")).mobile, QString());
    EXPECT_FALSE(SmsGroupBatchPage::fromJson(parsed(R"({"Result":{"Page":2,"TotalPages":2,"Items":[{}]}})")).hasMore());
    // By number there is another page, but an empty one ends the paging, which keeps a caller from
    // asking on for nothing.
    EXPECT_FALSE(SmsGroupBatchPage::fromJson(parsed(R"({"Result":{"Page":1,"TotalPages":2,"Items":[]}})")).hasMore());
}

TEST(SmsGroupRecords, UnsubscribeNumbers)
{
    // Blanks, hyphens and a +86 are taken out. Without the plus, 86 stays and the number is
    // refused, as are one that starts with 12 and one of 10 digits.
    EXPECT_EQ(normalizeUnsubMobile(u" +86 138-0013-8000 "_s), u"13800138000"_s);
    for (const QString& bad : {u"8613800138000"_s, u"12800138000"_s, u"1380013800"_s})
        EXPECT_EQ(normalizeUnsubMobile(bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(validateUnsub(u"13800138000"_s, QString(200, u'字')), std::nullopt);
    EXPECT_EQ(validateUnsub(u"13800138000"_s, QString(201, u'字')), SmsGroupUnsubIssue::remarkTooLong);
    EXPECT_EQ(validateUnsub(u"123"_s, QString(201, u'字')), SmsGroupUnsubIssue::mobileInvalid);
}

TEST(SmsGroupCalc, CountsCharactersAndSegments)
{
    const QString ending = u"拒收请回复R"_s;
    EXPECT_EQ(SmsGroupCalc::count(u"小店"_s, QString(), ending), (SmsGroupCount{10, 1}));
    // One segment holds 70 characters; a longer message is cut into parts of 67. So 71 needs 2,
    // 134 = 2 * 67 still needs 2, and 135 needs 3.
    struct Case
    {
        int total; // signature "ab", brackets and the ending included
        qint64 segments;
    } cases[] = {{70, 1}, {71, 2}, {134, 2}, {135, 3}};
    for (const Case& c : cases) {
        // Takes off ab (2), the brackets (2) and the ending (6), so the whole message adds up to
        // the wanted total: 70 leaves 60 body characters.
        const QString body(c.total - 2 - 2 - 6, u'字');
        EXPECT_EQ(SmsGroupCalc::count(u"ab"_s, body, ending), (SmsGroupCount{c.total, c.segments})) << c.total;
    }
    // An emoji takes two UTF-16 units in a QString, so adding up size() would give 12; the count
    // here is 2 + 2 + 1 + 6 = 11.
    EXPECT_EQ(SmsGroupCalc::count(u"ab"_s, u"😀"_s, ending).charCount, 11) << "an emoji is one character";
    EXPECT_EQ(SmsGroupCalc::preview(u"小店"_s, u"周末8折"_s, ending), u"【小店】周末8折拒收请回复R"_s);
}

// The length rule adds the ending: 494 + 6 = 500 passes, 495 makes 501. Issues can come together
// and their order matters to the comparison: a phone number is a contact too. 10000 is a contact
// but no phone, shop.COM matches despite its capitals, and my.company passes although it contains
// .com.
TEST(SmsGroupCalc, ContentIssues)
{
    const SmsGroupRules rules;
    struct Case
    {
        QString body;
        QList<Issue> issues;
    } cases[] = {
        {QString(), {Issue::empty}},
        {u"\u3000\u3000"_s, {Issue::empty}},
        {QString(494, u'字'), {}},
        {QString(495, u'字'), {Issue::tooLong}},
        {u"联系 020-12345678"_s, {Issue::phone, Issue::contact}},
        {u"13800138000"_s, {Issue::phone, Issue::contact}},
        {u"加VX abcde"_s, {Issue::contact}},
        {u"关注微信：abc12345"_s, {Issue::contact}},
        {u"满10000减500"_s, {Issue::contact}},
        {u"看 shop.COM"_s, {Issue::url}},
        {u"去 www.x 看"_s, {Issue::url}},
        {u"my.company 好"_s, {}},
        {u"你好 ${name}"_s, {Issue::variable}},
        {u"【活动】"_s, {Issue::brackets}},
        {u"[ok]"_s, {Issue::brackets}},
        {u"a|#|b"_s, {Issue::separator}},
        {u"第一行\n第二行"_s, {Issue::newline}},
        {u"😀"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsGroupCalc::issues(c.body, rules), c.issues) << c.body.toStdString();
}

// Numbers in a message come from the caller, 8 here, or else from the defaults. For
// TEMPLATE_INVALID a prefix already in the service text is not said twice. INVALID_REQUEST adds
// that text in full-width brackets and leaves them out when there is none. Without a code the text
// stands alone.
TEST(SmsGroupTexts, ServiceCodesWithTheirValues)
{
    const S& zh = set(S::Kind::Zh);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(u"SMS_GROUP_TEMPLATE_FULL"_s), {8}),
              u"最多保存 8 条模板，请先删除不用的模板"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(u"SMS_GROUP_TEMPLATE_FULL"_s)),
              u"最多保存 10 条模板，请先删除不用的模板"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(u"SMS_GROUP_OUT_OF_WINDOW"_s)),
              u"群发只能在每天 08:00\u201319:50 发送，请明天 08:00 后再发，或者用新模板预提交"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(u"SMS_GROUP_TEMPLATE_INVALID"_s, u"模板不符合规则: 含有网址"_s)),
              u"模板不符合规则：含有网址"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(u"SMS_GROUP_TEMPLATE_INVALID"_s, u"含有网址"_s)),
              u"模板不符合规则：含有网址"_s);
    EXPECT_FALSE(SmsGroupTexts::error(zh, refusal(u"SMS_INVALID_REQUEST"_s)).contains(u"（）"_s));
    EXPECT_TRUE(SmsGroupTexts::error(set(S::Kind::En), refusal(u"SMS_INVALID_REQUEST"_s, u"材料已失效"_s))
                    .endsWith(u"（材料已失效）"_s));
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(QString(), u"请求超时。"_s)), u"请求超时。"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, refusal(QString())), u"操作失败，请稍后重试"_s);
    EXPECT_EQ(SmsGroupTexts::error(set(S::Kind::ZhHant), refusal(u"SMS_DATABASE_ERROR"_s)), u"系統繁忙，請稍後重試"_s);
    EXPECT_EQ(SmsGroupTexts::error(zh, std::make_exception_ptr(ApiException(u"网络不通"_s))), u"网络不通"_s);
}

TEST(SmsGroupTexts, ClientErrorsNameTheProofRules)
{
    auto client = [](SmsClientError kind) { return std::make_exception_ptr(SmsClientException(kind)); };
    struct Case
    {
        SmsClientError kind;
        S::Kind language;
        QString text;
    } cases[] = {
        {SmsClientError::badExtension, S::Kind::Zh, u"不支持的文件格式，仅支持 jpg / jpeg / png / pdf"_s},
        {SmsClientError::badExtension, S::Kind::En,
         u"Unsupported file format. Only jpg / jpeg / png / pdf are supported."_s},
        {SmsClientError::tooLarge, S::Kind::ZhHant, u"檔案超過 5 MB 上限"_s},
        {SmsClientError::uploadConfigTimeout, S::Kind::Zh, u"准备上传超时，请重试"_s},
        {SmsClientError::unsafeUploadHost, S::Kind::Zh, u"上传地址不安全，已停止上传，请重试或联系客服"_s},
        {SmsClientError::uploadFailed, S::Kind::En, u"Upload failed. Check your network and retry."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsGroupTexts::error(set(c.language), client(c.kind)), c.text)
            << smsClientErrorName(c.kind).toStdString();
}

TEST(SmsGroupTexts, StatesIssuesAndConfirmations)
{
    const S& zh = set(S::Kind::Zh);
    const S& en = set(S::Kind::En);
    // A known code wins over the text sent with it; an unknown one shows that text, and without a
    // text the code itself.
    EXPECT_EQ(SmsGroupTexts::status(zh, u"REJECTED"_s, u"x"_s), u"已驳回"_s);
    EXPECT_EQ(SmsGroupTexts::status(zh, u"ODD"_s, u"奇怪"_s), u"奇怪"_s);
    EXPECT_EQ(SmsGroupTexts::batchStatus(en, u"ODD"_s, QString()), u"ODD"_s);
    EXPECT_EQ(SmsGroupTexts::batchStatus(zh, u"QUEUED"_s, QString()), u"排队"_s);
    SmsGroupBatchItem failed;
    failed.status = u"FAILED"_s;
    EXPECT_EQ(SmsGroupTexts::itemStatus(zh, failed), u"失败"_s);
    // The flag stays set when the status turns to SUCCESS below, yet the refund is no longer
    // mentioned there.
    failed.refunded = true;
    EXPECT_EQ(SmsGroupTexts::itemStatus(zh, failed), u"失败，已退还"_s);
    failed.status = u"SUCCESS"_s;
    EXPECT_EQ(SmsGroupTexts::itemStatus(zh, failed), u"成功"_s);

    SmsGroupRules rules;
    EXPECT_EQ(SmsGroupTexts::issue(zh, Issue::tooLong, rules), u"正文加结尾不能超过 500 字"_s);
    EXPECT_EQ(SmsGroupTexts::issue(en, Issue::separator, rules), u"The body cannot contain \"|#|\""_s);

    SmsGroupConfirmResult r;
    r.batchId = u"B1"_s;
    r.recipientCount = 12;
    EXPECT_EQ(SmsGroupTexts::confirmed(zh, r), u"已提交，12 位会员排队发送（批次 B1）"_s);
    r.status = u"WAIT_TEMPLATE"_s;
    EXPECT_EQ(SmsGroupTexts::confirmed(zh, r), u"已预提交，模板审核通过后自动发送（批次 B1）"_s);
    // A replay takes precedence over the status: WAIT_TEMPLATE is still set, yet the message says
    // that nothing was charged twice.
    r.replayed = true;
    r.statusText = u"排队"_s;
    EXPECT_EQ(SmsGroupTexts::confirmed(zh, r), u"这个批次已经确认过，没有重复扣费（批次 B1，状态：排队）"_s);

    EXPECT_EQ(SmsGroupTexts::unsubError(zh, refusal(u"SMS_UNSUB_DAILY"_s)), u"今日次数已用完，请明天再登记"_s);
    // With no code to go by, this text is recognised and turned into the daily message. The group
    // code below gets its usual group text.
    EXPECT_EQ(SmsGroupTexts::unsubError(zh, refusal(QString(), u"登记次数超限"_s)), u"今日次数已用完，请明天再登记"_s);
    EXPECT_EQ(SmsGroupTexts::unsubError(zh, refusal(u"SMS_GROUP_EMPTY"_s)), u"没有可发送的会员，请调整选择"_s);
}

// Identifiers travel as hand-built text: quotes are taken out, and what JSON escapes is escaped,
// so no identifier can end the list early or add an element of its own.
TEST(SmsGroupIdList, KeepsItsFormAndCannotBeBrokenApart)
{
    EXPECT_EQ(smsGroupIdList({}), u"[]"_s);
    EXPECT_EQ(smsGroupIdList({u"ab"_s, u"c"_s}), u"[\"ab\",\"c\"]"_s);
    EXPECT_EQ(smsGroupIdList({u"a\"b"_s}), u"[\"ab\"]"_s);
    const QStringList hostile = {u"x\\"_s, u"a\\\",\"b"_s, u"line\nbreak"_s, u"中文"_s};
    // Parsing the list back proves its form: four ids in, four out. The second loses its quotes
    // and has its backslash escaped, so it comes back as one element instead of two.
    const std::optional<Json> back = Json::parse(smsGroupIdList(hostile));
    ASSERT_TRUE(back && back->isList()) << smsGroupIdList(hostile).toStdString();
    ASSERT_EQ(back->listValue().size(), hostile.size());
    EXPECT_EQ(back->listValue().at(0).stringValue(), u"x\\"_s);
    EXPECT_EQ(back->listValue().at(1).stringValue(), u"a\\,b"_s) << "the quotes are gone, the rest kept";
    EXPECT_EQ(back->listValue().at(2).stringValue(), u"line\nbreak"_s);
    EXPECT_EQ(back->listValue().at(3).stringValue(), u"中文"_s);
}
