// The signature feature's pure rules: the service's error messages, the validators and the
// upload-host policy, the contract read from the service, the view of an application and the texts.

#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "features/sms_sign/sms_sign_contract.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_models.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The parse result is dereferenced unchecked, so the text passed in must be valid JSON.
Json parsed(const char* text)
{
    return *Json::parse(QByteArrayView(text));
}

const S& zh()
{
    // The local static loads the language set on first use and keeps it for the rest of the run,
    // so the returned reference stays valid across tests.
    static auto s = LanguageScope::setOf(S::Kind::Zh);
    return *s;
}
const S& hant()
{
    static auto s = LanguageScope::setOf(S::Kind::ZhHant);
    return *s;
}
const S& en()
{
    static auto s = LanguageScope::setOf(S::Kind::En);
    return *s;
}

} // namespace

TEST(SmsSignException, ReadsTheBracketedCodeOfAScriptMessage)
{
    // An empty code marks a text that does not start, after optional blanks, with an upper-case
    // code in brackets. Such a text must come back unchanged, blanks included, whereas the
    // sentence after a real code is trimmed.
    struct Case
    {
        const char* name;
        QString text;
        QString code, message;
    } cases[] = {
        {"code, line break, sentence", u"[SMS_CAPABILITY_STALE]\n  请重新打开申请 "_s, u"SMS_CAPABILITY_STALE"_s,
         u"请重新打开申请"_s},
        {"blanks around the whole", u"  [SMS_GROUP_EMPTY] 没有会员  "_s, u"SMS_GROUP_EMPTY"_s, u"没有会员"_s},
        {"lower-case code", u" [sms_group_empty] x "_s, QString(), u" [sms_group_empty] x "_s},
        {"plain sentence kept untrimmed", u" 服务器异常 "_s, QString(), u" 服务器异常 "_s},
        {"code not at the start", u"错误 [SMS_X] y"_s, QString(), u"错误 [SMS_X] y"_s},
    };
    for (const Case& c : cases) {
        const SmsSignException e = SmsSignException::fromScriptMessage(c.text);
        EXPECT_EQ(e.code(), c.code) << c.name;
        EXPECT_EQ(e.message(), c.message) << c.name;
        // A script message brings no HTTP status, so the field must stay unset and not become 0.
        EXPECT_FALSE(e.statusCode().has_value()) << c.name;
    }
    // An expired capability and a slot conflict are separate conditions, so one code must not
    // trigger the other's handling.
    EXPECT_TRUE(SmsSignException(u"SMS_CAPABILITY_EXPIRED"_s, {}).isCapabilityProblem());
    EXPECT_FALSE(SmsSignException(u"SMS_SLOT_STATE_INVALID"_s, {}).isCapabilityProblem());
    EXPECT_TRUE(SmsSignException(u"SMS_SLOT_STATE_INVALID"_s, {}, 409).isRegisterConflict());
    EXPECT_EQ(SmsSignException(u"SMS_A"_s, u"m"_s).toString(), u"SmsSignException(SMS_A, m)"_s);
    EXPECT_EQ(SmsClientException(SmsClientError::uploadFailed).toString(),
              u"SmsClientException(SmsClientError.uploadFailed)"_s);
}

TEST(SmsValidators, UploadHostMustBeABareHttpsHostUnderTheSuffix)
{
    const QString suffix = u".oss.example.com"_s;
    struct Case
    {
        const char* name;
        QString host;
        QString accepted; // empty: refused
    } cases[] = {
        {"no scheme", u"bucket.oss.example.com"_s, {}},
        {"plain web scheme", u"http://bucket.oss.example.com"_s, {}},
        {"user name", u"https://me@bucket.oss.example.com"_s, {}},
        {"bare query mark", u"https://bucket.oss.example.com/?"_s, {}},
        {"bare fragment mark", u"https://bucket.oss.example.com/#"_s, {}},
        {"port 8443", u"https://bucket.oss.example.com:8443"_s, {}},
        {"another path", u"https://bucket.oss.example.com/up"_s, {}},
        {"the bare domain", u"https://oss.example.com"_s, {}},
        {"the suffix itself as host", u"https://.oss.example.com"_s, {}},
        {"a look-alike domain", u"https://evil-oss.example.com"_s, {}},
        {"upper-case bucket, port 443, root path", u"  https://MyBucket.oss.example.com:443/ "_s,
         u"https://mybucket.oss.example.com/"_s},
        {"no path", u"https://b.oss.example.com"_s, u"https://b.oss.example.com/"_s},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = SmsValidators::ossHost(c.host, suffix);
        EXPECT_EQ(url.has_value(), !c.accepted.isEmpty()) << c.name;
        // EXPECT_EQ above does not stop the test, so the URL is dereferenced only when there is
        // one and one was expected.
        if (url && !c.accepted.isEmpty()) {
            EXPECT_EQ(url->toString(), c.accepted) << c.name;
        }
    }
}

// A suffix without its dot would let "evilexample.com" pass for "example.com"; such a setting,
// and an empty one, refuses every host instead.
TEST(SmsValidators, ASuffixWithoutDotAndLabelRefusesEveryHost)
{
    // Each malformed suffix is tried with a host that merely ends in the same letters and with a
    // real subdomain; both must be refused, so a bad setting closes uploads and does not widen
    // them.
    for (const QString& suffix : {u"example.com"_s, u"."_s, u""_s, u".."_s, u".example..com"_s})
        for (const QString& host : {u"https://evilexample.com"_s, u"https://a.example.com"_s})
            EXPECT_FALSE(SmsValidators::ossHost(host, suffix).has_value())
                << suffix.toStdString() << " " << host.toStdString();
    // The counter-check: a well-formed suffix still works, and its case does not matter.
    EXPECT_TRUE(SmsValidators::ossHost(u"https://a.example.com"_s, u".Example.COM"_s).has_value());
}

TEST(SmsValidators, ExtensionsMaterialsNamesAndScenes)
{
    // The extension is what follows the last dot, in lower case: "archive.tar.GZ" gives "gz". A
    // leading dot counts, so ".png" gives "png", while a closing dot gives nothing.
    struct Ext
    {
        QString name, ext;
    } exts[] = {{u"photo.JPG"_s, u"jpg"_s}, {u".png"_s, u"png"_s}, {u"archive.tar.GZ"_s, u"gz"_s},
                {u"ends."_s, {}},           {u"none"_s, {}},       {u""_s, {}}};
    for (const Ext& e : exts)
        EXPECT_EQ(SmsValidators::extensionOf(e.name), e.ext) << e.name.toStdString();

    const SmsSignContract& c = SmsSignContract::defaults();
    // This file is wrong twice, by extension and by size 0, which fixes the order of the checks.
    EXPECT_EQ(SmsValidators::material(c, u"x.exe"_s, 0), SmsMaterialIssue::badExtension) << "the extension first";
    EXPECT_EQ(SmsValidators::material(c, u"x.png"_s, 0), SmsMaterialIssue::emptyFile);
    // The default limit is 5 * 1024 * 1024 = 5242880 bytes and is inclusive: one byte more is
    // refused.
    EXPECT_EQ(SmsValidators::material(c, u"x.png"_s, 5242881), SmsMaterialIssue::tooLarge);
    EXPECT_EQ(SmsValidators::material(c, u"x.png"_s, 5242880), std::nullopt);

    // Names are trimmed before they are judged, so three blanks are empty and not too long or
    // short, and "小店" in blanks passes with its two characters. One character is below the minimum
    // of 2, and the last name has 13, one above the maximum of 12. "MyTest" is refused like
    // "mytest", so forbidden words are found inside a name and in either case.
    struct Name
    {
        QString name;
        std::optional<SmsSignNameIssue> issue;
    } names[] = {
        {u"   "_s, SmsSignNameIssue::empty},
        {u"  小店  "_s, std::nullopt},
        {u"小"_s, SmsSignNameIssue::length},
        {u"😀😀"_s, SmsSignNameIssue::characters}, // two code points: long enough, but not allowed
        {u"小店!"_s, SmsSignNameIssue::characters},
        {u"mytest"_s, SmsSignNameIssue::forbiddenWord},
        {u"MyTest"_s, SmsSignNameIssue::forbiddenWord},
        {u"一二三四五六七八九十一二三"_s, SmsSignNameIssue::length},
    };
    for (const Name& n : names)
        EXPECT_EQ(SmsValidators::signName(n.name, c), n.issue) << n.name.toStdString();

    // The scene is trimmed too: blanks alone count as empty, and 201 characters exceed the default
    // limit.
    EXPECT_TRUE(SmsValidators::usageSceneValid(u" 会员营销 "_s, c));
    EXPECT_FALSE(SmsValidators::usageSceneValid(u"  "_s, c));
    EXPECT_FALSE(SmsValidators::usageSceneValid(QString(201, u'字'), c));
}

// A pattern the service sends that does not compile would refuse every name; the default holds.
TEST(SmsSignContract, ABrokenNamePatternFallsBackToTheDefault)
{
    // The bracket in "^[a-z" is never closed, so the expression cannot compile.
    const SmsSignContract broken = SmsSignContract::fromJson(parsed(R"({"signNameRules":{"pattern":"^[a-z"}})"));
    EXPECT_EQ(SmsValidators::signName(u"小店"_s, broken), std::nullopt);
    // The fallback still has to check names: accepting everything would be as wrong as refusing
    // everything.
    EXPECT_EQ(SmsValidators::signName(u"小店!"_s, broken), SmsSignNameIssue::characters);
    // This pattern is valid and excludes Chinese, so "小店", which the default accepts, is now
    // refused. That shows the service's rule is really in use.
    const SmsSignContract own = SmsSignContract::fromJson(parsed(R"({"signNameRules":{"pattern":"^[a-z]+$"}})"));
    EXPECT_EQ(SmsValidators::signName(u"小店"_s, own), SmsSignNameIssue::characters) << "a valid pattern is used";
    EXPECT_EQ(SmsValidators::signName(u"shop"_s, own), std::nullopt);
}

TEST(SmsSignContract, EachRuleFallsBackOnItsOwn)
{
    // Good, odd and unusable values are mixed on purpose, so that one bad entry cannot reset its
    // neighbours. The maxBytes text "1048576" is read as a number, 3.9 is cut to 3, and "x" leaves
    // the default maximum of 12. Extensions lose their dot and capitals, as they are compared with
    // the lower-case result of extensionOf().
    const SmsSignContract c = SmsSignContract::fromJson(parsed(R"({
        "authorizationLetterTemplateUrl": "  https://t.example/letter  ",
        "agencyAuthorization": {"currentVersion": "v2", "acceptedVersions": ["v1", "v2"], "termsUrl": ""},
        "materialRules": {"allowedExtensions": [".PDF", "Jpg"], "maxBytes": "1048576"},
        "signNameRules": {"minLength": 3.9, "maxLength": "x", "forbiddenWords": ["foo"], "pattern": "  "},
        "usageSceneRules": {"maxLength": 80}})"));
    EXPECT_EQ(c.authorizationLetterTemplateUrl, u"https://t.example/letter"_s);
    // An empty address becomes "no value", so callers need to test for one case only.
    EXPECT_EQ(c.termsUrl, std::nullopt);
    // Accepted because the current version "v2" is itself in the list of accepted versions.
    EXPECT_TRUE(c.termsVersionAccepted());
    EXPECT_EQ(c.allowedExtensions, (QStringList{u"pdf"_s, u"jpg"_s}));
    EXPECT_EQ(c.maxBytes, 1048576);
    EXPECT_EQ(c.signNameMinLength, 3);
    EXPECT_EQ(c.signNameMaxLength, 12);
    EXPECT_EQ(c.forbiddenWords, QStringList{u"foo"_s});
    // A pattern of blanks counts as not given; used as it stands, it would match hardly any name.
    EXPECT_EQ(c.signNamePattern, SmsSignContract::kDefaultSignNamePattern);
    EXPECT_EQ(c.usageSceneMaxLength, 80);

    // Text that is no number keeps the default size, unlike the numeric text above.
    const SmsSignContract word = SmsSignContract::fromJson(parsed(R"({"materialRules":{"maxBytes":"many"}})"));
    EXPECT_EQ(word.maxBytes, 5242880);
    // Even a contract that is not an object gives usable rules instead of an exception.
    EXPECT_EQ(SmsSignContract::fromJson(Json(u"x"_s)).allowedExtensions, SmsSignContract::defaults().allowedExtensions);
}

TEST(SmsSignModels, ApplicationsAndSlotsAreReadLeniently)
{
    // An application needs a non-empty text as its ID: the number 7 is not converted, and an empty
    // ID means no application.
    EXPECT_FALSE(SmsSignOverview::fromJson(parsed(R"({"Result":{"application":{"applyId":7}}})")).application);
    EXPECT_FALSE(SmsSignOverview::fromJson(parsed(R"({"Result":{"application":{"applyId":""}}})")).application);
    // The version is read from text, but the flag is not: "true" in quotes stays false. Actions
    // given as a single text and not a list leave the list empty, so no action is offered by
    // mistake.
    const auto app = SmsApplication::tryParse(parsed(
        R"({"applyId":"A1","version":"3","requiresNewApplication":"true","availableActions":"EDIT","reason":""})"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->version, 3);
    EXPECT_FALSE(app->requiresNewApplication) << "only the JSON true counts";
    EXPECT_TRUE(app->availableActions.isEmpty());
    EXPECT_EQ(app->reason, std::nullopt);

    // The explicit hasApplication false wins over the ID that stands beside it.
    EXPECT_FALSE(SmsSignDetail::fromJson(parsed(R"({"Result":{"hasApplication":false,"applyId":"A1"}})")).application);
    // Entries that are no object or have no code are skipped without losing the rest; the slot
    // that is kept gets an empty text for what its entry left out.
    const SmsMaterialSlots found = smsMaterialSlotsOf(parsed(R"([{"code":"BUSINESS_LICENSE"}, 5, {"status":"OK"}])"));
    EXPECT_EQ(found, (SmsMaterialSlots{{u"BUSINESS_LICENSE"_s, QString()}}));
    // Reading is lenient for displays but not for a saved draft: an answer with the ID alone
    // throws, so an incomplete reply is not taken for a successful save.
    EXPECT_THROW(SmsDraftResult::fromJson(parsed(R"({"Result":{"applyId":"A1"}})")), SmsClientException);
}

TEST(SmsSignView, FollowsTheApplicationsStateInOrder)
{
    auto app = [](const char* json) { return SmsApplication::tryParse(parsed(json)); };
    // Expected views are filled by position, so a flag inserted in the middle of SmsSignView would
    // shift every row. Flags left out take that type's defaults. In the processing rows the flag
    // after the notice is set where CANCEL_AND_RESTART is available and not set in the row without
    // actions; a draft with the same action does not set it.
    struct Case
    {
        const char* name;
        std::optional<SmsApplication> application;
        SmsSignView view;
    } cases[] = {
        {"none", std::nullopt, {SmsSignNotice::noApplication, false, true}},
        {"draft",
         app(R"({"applyId":"a","status":"DRAFT","availableActions":["EDIT","CANCEL_AND_RESTART"]})"),
         {SmsSignNotice::draft, false, false, true, true}},
        {"processing, may cancel",
         app(R"({"applyId":"a","status":"PROCESSING","stage":"SIGN_REVIEW","availableActions":["CANCEL_AND_RESTART"]})"),
         {SmsSignNotice::signReview, true, false, false, true, true}},
        {"processing, odd stage",
         app(R"({"applyId":"a","status":"PROCESSING","stage":"X"})"),
         {SmsSignNotice::unknown, false, false, false, false, true}},
        {"carrier expired before the flag",
         app(R"({"applyId":"a","status":"NEEDS_CORRECTION","reason":"运营商报备已过期，请联系客服","requiresNewApplication":true,"availableActions":["CANCEL_AND_RESTART"]})"),
         {SmsSignNotice::carrierExpired, false, false, false, true, false, true}},
        {"needs a new application",
         app(R"({"applyId":"a","status":"NEEDS_CORRECTION","requiresNewApplication":true})"),
         {SmsSignNotice::requiresNewApplication, false, false, false, false, false, true}},
        {"correction without reason",
         app(R"({"applyId":"a","status":"NEEDS_CORRECTION","availableActions":["EDIT"]})"),
         {SmsSignNotice::needsCorrectionNoReason, false, false, true}},
        {"other status",
         app(R"({"applyId":"a","status":"ODD","availableActions":["CREATE","REFRESH"]})"),
         {SmsSignNotice::unknown, false, true, false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsSignView::from(c.application), c.view) << c.name;
}

TEST(SmsSignTexts, ErrorsInTheThreeLanguages)
{
    // The texts take an exception_ptr, so one function can word errors of unrelated types; this
    // wraps a client error without throwing it.
    auto client = [](SmsClientError kind) { return std::make_exception_ptr(SmsClientException(kind)); };
    SmsSignContract tenMiB;
    tenMiB.maxBytes = 10 * 1048576;
    // A limit of one byte shows that the size never reads as 0 MB.
    SmsSignContract oneByte;
    oneByte.maxBytes = 1;
    SmsSignContract oneExt;
    oneExt.allowedExtensions = {u"pdf"_s};
    const SmsSignContract& d = SmsSignContract::defaults();
    EXPECT_EQ(SmsSignTexts::error(zh(), client(SmsClientError::tooLarge), tenMiB), u"文件超过 10 MB 上限"_s);
    EXPECT_EQ(SmsSignTexts::error(en(), client(SmsClientError::tooLarge), oneByte), u"The file is larger than 1 MB"_s);
    SmsSignContract oneMore;
    // One byte over 5 MiB: the size is rounded up to whole megabytes, so 5242881 / 1048576 =
    // 5.000001 is shown as 6.
    oneMore.maxBytes = 5242881;
    EXPECT_EQ(SmsSignTexts::error(hant(), client(SmsClientError::tooLarge), oneMore), u"檔案超過 6 MB 上限"_s);
    EXPECT_EQ(SmsSignTexts::error(zh(), client(SmsClientError::badExtension), d),
              u"不支持的文件格式，仅支持 jpg / jpeg / png / gif"_s);
    EXPECT_EQ(SmsSignTexts::formats(oneExt), u"pdf"_s);
    // Without a message from the service there is nothing to show but the general sentence; the
    // code alone is not displayed.
    EXPECT_EQ(SmsSignTexts::error(zh(), std::make_exception_ptr(SmsSignException(u"SMS_X"_s, QString())), d),
              u"操作失败，请稍后重试"_s);
    // The message of an ApiException is shown as it came, even when the interface is in another
    // language.
    EXPECT_EQ(SmsSignTexts::error(en(), std::make_exception_ptr(ApiException(u"网络错误"_s)), d), u"网络错误"_s);
    // An exception of a foreign type gets the general sentence, and its internal text "x" stays
    // hidden.
    EXPECT_EQ(SmsSignTexts::error(en(), std::make_exception_ptr(std::runtime_error("x")), d),
              u"The operation failed. Please try again later."_s);
    // Unknown stages and statuses show the raw value in brackets, which stay even when the value
    // is empty. An unknown slot name is returned as it is.
    EXPECT_EQ(SmsSignTexts::stage(zh(), QString()), u"未知阶段（）"_s);
    EXPECT_EQ(SmsSignTexts::status(en(), u"ODD"_s), u"Unknown status (ODD)"_s);
    EXPECT_EQ(SmsSignTexts::slotName(hant(), u"AUTHORIZATION_LETTER"_s), u"委託授權書"_s);
    EXPECT_EQ(SmsSignTexts::slotName(zh(), u"OTHER"_s), u"OTHER"_s);
    // The bounds 2 and 12 come from the contract passed in, so the sentence follows the rules the
    // service sends.
    EXPECT_EQ(SmsSignTexts::signNameIssue(en(), SmsSignNameIssue::length, d),
              u"The signature name must be 2 to 12 characters"_s);
}

TEST(SmsSignTexts, NoticesNameTheSignatureAndAppendTheSlowHint)
{
    // A default view means no application, and its notice names the platform signature passed as
    // the last argument.
    SmsSignView none;
    EXPECT_EQ(
        SmsSignTexts::notice(en(), none, {}, {}, u"Shop"_s),
        u"The platform signature \"Shop\" is in use. You can apply for your own company signature so messages show your company name."_s);
    EXPECT_EQ(SmsSignTexts::notice(zh(), none, {}, {}, u"小店"_s),
              u"当前使用平台签名“小店”。可以申请企业自有签名，短信显示您自己的公司签名。"_s);
    // The second field is the slow flag: it appends the cancel hint to the usual notice, after a
    // blank, and does not replace it.
    SmsSignView slow{SmsSignNotice::queued, true};
    EXPECT_EQ(SmsSignTexts::notice(zh(), slow, {}, {}, {}),
              u"已提交，正在排队处理。 处理时间较长，可以作废后重新申请。"_s);
    SmsSignView again{SmsSignNotice::requiresNewApplication};
    // The fourth argument replaces the whole sentence when a new application is required.
    EXPECT_EQ(SmsSignTexts::notice(zh(), again, {}, u"请重新申请"_s, {}), u"请重新申请"_s);
    // The reason, by contrast, is set into the middle of a translated sentence and is not
    // translated itself.
    SmsSignView correct{SmsSignNotice::needsCorrection};
    EXPECT_EQ(SmsSignTexts::notice(hant(), correct, u"照片模糊"_s, {}, {}),
              u"審核未通過：照片模糊。請修改後重新提交。"_s);
}
