// The demo's own signature, send records and merchant account: the retail draft that reaches the
// confirmation step without storage, a submission approved over a few overview reads, fifty
// records of both kinds, and a profile kept on the company with its logo served back.

#include "core/platform/server_image.h"
#include "demo_fixture.h"
#include "features/me/me_requests.h"
#include "features/sms_records/sms_records_requests.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_flow.h"
#include "features/sms_sign/sms_sign_requests.h"
#include "features/sms_sign/sms_validators.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fixture of these tests: once the base fixture is set up, it turns on the TLS connection the SMS
// calls use and points the storage host suffix at the running demo. The tests then sign in
// themselves and drive the same request classes and flow the client uses.
class DemoSmsSignTest : public DemoTest
{
protected:
    void SetUp() override
    {
        // Runs first, because the lines below use what the base fixture provides, demo among it. A
        // failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without TLS.
        DemoTest::SetUp();
        ASSERT_TRUE(useSmsTls());
        // Taken from the running demo, so that the upload hosts it hands out can pass
        // SmsOssHostPolicy.
        DeploySettings::override(DeploySettings::kObjectStorageHostSuffix, demo->smsStorageHostSuffix());
    }
};

} // namespace

TEST_F(DemoSmsSignTest, TheRetailDraftIsSubmittedWithoutStorageAndApprovedAfterTheReview)
{
    signInRetail();
    const SmsSignOverview first = awaitTask(SmsSignApi().overview());
    EXPECT_EQ(first.activeSignName, u"演示便利店"_s);
    // ASSERT rather than EXPECT, since the following lines dereference the optional application.
    ASSERT_TRUE(first.application);
    EXPECT_EQ(first.application->status, u"DRAFT"_s);
    EXPECT_TRUE(first.application->can(u"EDIT"_s));
    EXPECT_TRUE(first.contract.termsVersionAccepted());
    const SmsSignDetail detail = awaitTask(SmsSignApi().detail());
    ASSERT_TRUE(detail.application) << "the continue button opens the wizard on it";
    EXPECT_EQ(detail.application->applyId, first.application->applyId);
    // Every slot has to be registered already: this test uploads nothing, and the flow's
    // allMaterialsRegistered() is expected to hold right after the basics are saved.
    for (const QString& code : kSmsMaterialSlotCodes)
        EXPECT_EQ(detail.materialSlots.value(code), u"REGISTERED"_s) << code.toStdString();

    // The flow goes on from the draft the overview returned, with its id, contract and version. It
    // is given an uploader, yet the test reaches submission without calling an upload.
    SmsSignApplyFlow flow(first.application->applyId, first.contract, std::make_shared<SmsSignApi>(),
                          std::make_shared<HttpSmsOssUploader>(), first.application->version);
    SmsSignForm& f = flow.form();
    // One period without an end date serves the licence, the authorization letter and both
    // identity cards.
    const SmsPeriod ok{QDate(2023, 1, 1), std::nullopt, true};
    f.signName = detail.signName;
    f.usageScene = detail.usageScene;
    f.enterpriseName = u"演示便利店有限公司"_s;
    f.unifiedSocialCreditCode = u"91350100M000100Y43"_s;
    f.businessLicenseValidityPeriod = f.authorizationLetterValidityPeriod = ok;
    f.legalRepresentative = {u"陈一"_s, SmsIdType::identityCard, u"350100199001010011"_s, ok};
    f.qualificationAdmin = {u"陈二"_s, SmsIdType::identityCard, u"350100199001010022"_s, ok};
    // The steps run in the order of the wizard: the basics are saved, the materials checked, the
    // phone code requested, and only then is the application submitted with a code.
    awaitTask(flow.saveBasics());
    EXPECT_TRUE(flow.allMaterialsRegistered());
    EXPECT_EQ(awaitTask(flow.requestPhoneCode()), u"SENT"_s);
    EXPECT_EQ(awaitTask(flow.submit(true, u"123456"_s)), u"QUEUED"_s);

    QStringList statuses;
    // Each overview read may move the review on, so there is no sleep between reads. The cap of
    // eight turns a review that never ends into a failed check instead of a hang. As the first
    // status must be PROCESSING and the last AVAILABLE, at least two reads are needed.
    for (int i = 0; i < 8; ++i) {
        const SmsSignOverview o = awaitTask(SmsSignApi().overview());
        statuses << o.application->status;
        if (o.application->status == u"AVAILABLE")
            break;
    }
    EXPECT_EQ(statuses.first(), u"PROCESSING"_s);
    EXPECT_EQ(statuses.last(), u"AVAILABLE"_s);
}

TEST_F(DemoSmsSignTest, ASessionCallKnowsItsCompanyByTheCapability)
{
    signInRetail();
    // A capability the server did not issue must be refused, which shows that the successful read
    // below depends on the one from the saved draft.
    EXPECT_THROW(awaitTask(SmsSignApi().readUploadConfig(u"not-a-capability"_s, u"BUSINESS_LICENSE"_s)),
                 SmsSignException);
    // The application id and version 1 are written out rather than read from an overview, so this
    // test relies on the seeded draft keeping both.
    const SmsDraftResult draft =
        awaitTask(SmsSignApi().saveDraft(u"AP9001-0"_s, 1, u"k1"_s, u"演示便利店"_s, u"会员通知"_s));
    const SmsUploadConfig config =
        awaitTask(SmsSignApi().readUploadConfig(draft.capability, u"AUTHORIZATION_LETTER"_s));
    EXPECT_EQ(config.status, u"READY"_s);
    // The object key ends in the slot code that was asked for, which ties the upload to that one
    // material.
    EXPECT_TRUE(config.objectKey.endsWith(u"/AUTHORIZATION_LETTER"_s));
    EXPECT_TRUE(SmsOssHostPolicy::resolve(config.host).has_value()) << config.host.toStdString();
}

TEST_F(DemoSmsSignTest, FiftyRecordsOfBothKindsPageAndFilter)
{
    signInRetail();
    SmsRecordsApi records;
    SmsRecordQuery q = SmsRecordQuery::initial(QDateTime::currentDateTime());
    // Widened to 92 days before its end, the range has to take in all fifty seeded records.
    q.begin = q.end.addDays(-92);
    const SmsRecordPage all = awaitTask(records.list(q, 1));
    EXPECT_EQ(all.total, 50);
    // A page holds 20 of the 50 records, so 30 remain and hasMore() must be true.
    EXPECT_EQ(all.items.size(), 20);
    EXPECT_TRUE(all.hasMore());
    q.kind = u"GROUP"_s;
    const SmsRecordPage group = awaitTask(records.list(q, 1));
    // Strictly between 0 and 50: the filter finds something and also leaves something out, so both
    // kinds are present.
    EXPECT_GT(group.total, 0);
    EXPECT_LT(group.total, 50);
    for (const SmsRecord& r : group.items)
        EXPECT_TRUE(r.isGroup() && !r.batchId.isEmpty());
    // Cleared so that the status filter covers failed records of both kinds, not just the group
    // ones.
    q.kind.clear();
    q.status = u"FAILED"_s;
    for (const SmsRecord& r : awaitTask(records.list(q, 1)).items)
        EXPECT_TRUE(r.refunded);
}

TEST_F(DemoSmsSignTest, TheMerchantProfileIsKeptForTheNextSignInAndItsLogoServed)
{
    signInRetail();
    const CompanyAccountModel before = awaitTask(MeRequests::companyAccount(u"9001"_s));
    EXPECT_EQ(before.linker(), u"陈店长"_s);
    EXPECT_EQ(before.tradename(), u"便利店"_s);
    EXPECT_EQ(before.str(u"ShopNumber"_s), u"2"_s);
    EXPECT_EQ(before.ShopList().size(), 2);
    EXPECT_EQ(before.str(u"SmsSign"_s), u"演示便利店"_s);
    EXPECT_EQ(before.integer(u"SMSNumber"_s), 1736);

    // A copy of the profile as read, with only the trade id changed. The four edited texts travel
    // separately in the first argument of the save.
    CompanyAccountModel record = before;
    record.setTradeid(u"204"_s);
    awaitTask(MeRequests::saveCompanyInfo({u"演示鲜果店"_s, u"周经理"_s, u"0591-1"_s, u"福州"_s}, record));
    const CompanyAccountModel after = awaitTask(MeRequests::companyAccount(u"9001"_s));
    EXPECT_EQ(after.linker(), u"周经理"_s);
    // The trade was set as id 204 and is read back as its name.
    EXPECT_EQ(after.tradename(), u"水果生鲜"_s);
    EXPECT_EQ(after.name(), u"演示鲜果店"_s);
    // A second login shows that the new name reached the company itself, since the sign-in answer
    // carries it as well as the profile.
    const LoginModel again(J::map(awaitTask(Api::login(u"18800000001"_s, u"admin"_s, u"demo123"_s))));
    EXPECT_EQ(again.CompanyName(), u"演示鲜果店"_s);

    // The logo is drawn and encoded in memory, so the test needs no image file.
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    awaitTask(ServerImage::upload(png, u"headimage"_s, u"9001"_s));
    QNetworkAccessManager network;
    // Declared after the network manager and therefore destroyed before it. The manager is the
    // parent of its replies, so the opposite order would delete the reply twice.
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(ServerImage::url(u"headimage"_s, u"9001"_s)))));
    // The reply only makes progress while events are processed, which qWaitFor does until it
    // finishes or five seconds pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Decoding the body proves that an image came back, without requiring the same bytes that were
    // uploaded.
    EXPECT_FALSE(QImage::fromData(reply->readAll()).isNull());
}
