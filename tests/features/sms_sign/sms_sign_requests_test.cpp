// The signature gateway against the loopback server behind TLS (the client trusts its certificate
// for the SMS host only), and the object-storage form upload.

#include "core/app/deploy_settings.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_flow.h"
#include "features/sms_sign/sms_sign_requests.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the gateway tests: SetUp() puts the SMS host of the loopback server behind TLS, and
// two helpers turn the exception a call throws into a value to compare. The service's refusals and
// transport failures arrive as SmsSignException, what the client itself rejects as
// SmsClientException, so choosing a helper already asserts who refused.
class SmsSignApiTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base set-up has to be called by hand.
        LoopbackTest::SetUp();
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so no test goes
        // on without the certificate.
        ASSERT_TRUE(useSmsTls()) << "openssl could not make the test certificate";
    }
    // Runs the task to its end and hands back the exception by value. An exception of another type
    // passes through and fails the test.
    template <typename T> SmsSignException signError(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const SmsSignException& e) {
            return e;
        }
        // ADD_FAILURE() is used because ASSERT macros need a void function. The empty exception
        // returned next lets the caller's remaining checks run.
        ADD_FAILURE() << "expected an SmsSignException";
        return SmsSignException({}, {});
    }
    // A task that finishes normally gives nullopt, which equals no error kind, so the caller's
    // EXPECT_EQ fails without a message of its own.
    template <typename T> std::optional<SmsClientError> clientError(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const SmsClientException& e) {
            return e.kind();
        }
        return std::nullopt;
    }
    static LoopbackReply result(const Json& r) { return LoopbackReply::ok(JsonMap{{u"Result"_s, r}}); }
    // The session endpoint is matched by its full path, unlike the signed calls, which are
    // registered by their code.
    QString session() const { return u"/prod-api"_s + SmsSignApi::kSessionPath; }
};

} // namespace

TEST_F(SmsSignApiTest, SignedCallsGoOverTlsAndReadTheirAnswers)
{
    // This handler stays in place for later calls, while once() further down answers a single one.
    server.on(SmsSignApi::kOverviewCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"activeSignName"_s, u"平台签名"_s},
                              {u"application"_s, JsonMap{{u"applyId"_s, u"A1"_s}, {u"status"_s, u"DRAFT"_s}}}});
    });
    SmsSignApi api;
    const SmsSignOverview o = awaitTask(api.overview());
    EXPECT_EQ(o.activeSignName, u"平台签名"_s);
    ASSERT_TRUE(o.application);
    EXPECT_EQ(o.application->applyId, u"A1"_s);
    ASSERT_EQ(server.requestsFor(SmsSignApi::kOverviewCode).size(), 1);
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kOverviewCode).first().signatureValid);

    // The one-off failure is taken ahead of the handler registered above; otherwise the second
    // overview() would succeed again. Its text is split into the bracketed code and the sentence,
    // without the blank between them.
    server.once(SmsSignApi::kOverviewCode, LoopbackReply::fail(u"[SMS_NOT_ADMIN] 仅管理员"_s));
    const SmsSignException refused = signError(api.overview());
    EXPECT_EQ(refused.code(), u"SMS_NOT_ADMIN"_s);
    EXPECT_EQ(refused.message(), u"仅管理员"_s);
}

TEST_F(SmsSignApiTest, AnotherCertificateOrAPlainAddressIsRefused)
{
    // Without the pin the self-signed certificate is not trusted: a transport failure, empty code.
    DeploySettings::override(DeploySettings::kSmsServerCertificate, QString());
    // The handler would answer if a request came through, so the empty request list below shows
    // that the call failed before anything was sent.
    server.on(SmsSignApi::kDetailCode, [](const LoopbackRequest&) { return result(JsonMap()); });
    const SmsSignException e = signError(SmsSignApi().detail());
    EXPECT_TRUE(e.code().isEmpty());
    EXPECT_FALSE(e.message().isEmpty());
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kDetailCode).isEmpty());

    // The result is insecureEndpoint and not a transport failure, so the address is judged by its
    // form and no connection error to port 1 gets in the way.
    EXPECT_EQ(clientError(SmsSignApi(u"http://localhost:1/prod-api"_s).detail()), SmsClientError::insecureEndpoint);
    EXPECT_EQ(clientError(SmsSignApi(u"not an address"_s).overview()), SmsClientError::insecureEndpoint);
}

TEST_F(SmsSignApiTest, StrictCallsNeedAnObjectResult)
{
    // The reply succeeds, but its Result is a text and not an object, which must not pass for a
    // completed cancellation.
    server.once(SmsSignApi::kCancelCode, LoopbackReply::ok(JsonMap{{u"Result"_s, u"done"_s}}));
    EXPECT_EQ(clientError(SmsSignApi().cancel(u"A1"_s, 2, u"k"_s)), SmsClientError::invalidResponse);
    server.on(SmsSignApi::kSubmitCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"currentStage"_s, u"QUEUED"_s}});
    });
    // The last argument is the administrator's code. Left empty, it drops out of the request
    // altogether, as the missing AdminVerifyCode below shows. The answer is the bare currentStage.
    EXPECT_EQ(awaitTask(SmsSignApi().submit(u"A1"_s, 4, u"key"_s, u"v2"_s, QString())), u"QUEUED"_s);
    const LoopbackRequest r = server.requestsFor(SmsSignApi::kSubmitCode).first();
    EXPECT_FALSE(r.hasParam(u"AdminVerifyCode"_s));
    // The caller passes no such argument: submit() adds the acceptance itself, next to the terms
    // version it was given.
    EXPECT_EQ(r.param(u"AgencyAuthorizationAccepted"_s), u"true"_s);
    EXPECT_EQ(r.param(u"ExpectedVersion"_s), u"4"_s);
}

TEST(SmsSignApiParams, InTheServicesOrder)
{
    // The lists are compared in order, so a moved name fails as much as a missing one. An empty
    // application ID is left out, while version 0 is still sent.
    EXPECT_EQ(SmsSignApi::saveDraftParams(QString(), 0, u"k"_s, u"小店"_s, u"营销"_s).keys(),
              (QStringList{u"SignName"_s, u"UsageScene"_s, u"ExpectedVersion"_s, u"IdempotencyKey"_s}));
    EXPECT_EQ(SmsSignApi::saveDraftParams(u"A"_s, 1, u"k"_s, u"n"_s, u"s"_s).keys().first(), u"ApplyID"_s);
    EXPECT_EQ(SmsSignApi::submitParams(u"A"_s, 1, u"k"_s, u"v"_s, u"1234"_s).keys(),
              (QStringList{u"ApplyID"_s, u"AdminVerifyCode"_s, u"AgencyAuthTermsVersion"_s,
                           u"AgencyAuthorizationAccepted"_s, u"ExpectedVersion"_s, u"IdempotencyKey"_s}));
}

TEST_F(SmsSignApiTest, TheSessionEndpointCarriesTheCapabilityAndJudgesTheStatus)
{
    server.onPath("GET", session(), [](const LoopbackRequest&) {
        return LoopbackReply::json(JsonMap{{u"status"_s, u"READY"_s}, {u"host"_s, u"https://b.oss.x"_s}});
    });
    const SmsUploadConfig config = awaitTask(SmsSignApi().readUploadConfig(u"cap-1"_s, u"BUSINESS_LICENSE"_s));
    EXPECT_EQ(config.status, u"READY"_s);
    // The registration handler ignores its request, so the capability header is checked on the
    // recorded one.
    const LoopbackRequest get = server.requests().last();
    EXPECT_EQ(get.header(SmsSignApi::kCapabilityHeader), "cap-1");

    // A 409 counts as a register conflict here together with the service's code. The HTML reply
    // below has the same status but yields no code, and so is no conflict.
    server.once(session(),
                LoopbackReply::json(JsonMap{{u"code"_s, u"SMS_SLOT_STATE_INVALID"_s}, {u"message"_s, u"槽位"_s}}, 409));
    const SmsSignException conflict = signError(SmsSignApi().registerMaterial(u"cap"_s, u"h"_s, u"k"_s, u"S"_s));
    EXPECT_EQ(conflict.statusCode(), 409);
    EXPECT_TRUE(conflict.isRegisterConflict());
    server.once(session(), LoopbackReply::raw("<html>", 409));
    const SmsSignException plain = signError(SmsSignApi().registerMaterial(u"cap"_s, u"h"_s, u"k"_s, u"S"_s));
    EXPECT_TRUE(plain.code().isEmpty());
    EXPECT_FALSE(plain.isRegisterConflict());
    // A 200 with an empty body is the client's invalidResponse, since there is no configuration to
    // read from it.
    server.once(session(), LoopbackReply::raw("", 200));
    EXPECT_EQ(clientError(SmsSignApi().readUploadConfig(u"cap"_s, u"S"_s)), SmsClientError::invalidResponse);
}

namespace {

class OssUploadTest : public LoopbackTest
{
protected:
    // No host is set, because upload() takes the address separately. The Chinese file name checks
    // that non-ASCII names survive the form encoding.
    SmsUploadConfig config() const
    {
        SmsUploadConfig c;
        c.status = u"READY"_s;
        c.objectKey = u"consent/a.pdf"_s;
        c.accessKeyId = u"AK"_s;
        c.policy = u"POLICY"_s;
        c.signature = u"SIG"_s;
        c.fileName = u"同意书.pdf"_s;
        return c;
    }
    // The closing slash makes the request path "/", which is what the handler in the test is
    // registered for.
    QUrl address() const { return QUrl(server.baseUrl() + u"/"_s); }
};

} // namespace

TEST_F(OssUploadTest, PostsThePolicyFormInOrderAndJudgesTheStatus)
{
    int status = 204;
    // The handler captures status by reference, so the loop below changes the next reply just by
    // assigning to it.
    server.onPath("POST", u"/"_s, [&status](const LoopbackRequest&) { return LoopbackReply::raw("", status); });
    HttpSmsOssUploader uploader;
    QList<double> progress;
    awaitTask(uploader.upload("%PDF-1.4", config(), address(), [&](double f) { progress << f; }));
    const LoopbackRequest r = server.requests().last();
    QStringList names;
    for (const auto& p : r.parts)
        names << p.name;
    // Object storage expects the file as the last form field, so the order of the names matters
    // and not just their presence.
    EXPECT_EQ(names, (QStringList{u"key"_s, u"OSSAccessKeyId"_s, u"policy"_s, u"Signature"_s, u"file"_s}));
    EXPECT_EQ(r.parts.at(0).data, "consent/a.pdf");
    EXPECT_EQ(r.parts.at(4).fileName, u"同意书.pdf"_s);
    EXPECT_EQ(r.parts.at(4).contentType, "application/pdf");
    EXPECT_EQ(r.parts.at(4).data, "%PDF-1.4");
    // Guards the last() call below, which needs a non-empty list.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);

    // Even 201, a success in HTTP terms, is refused, as is a redirect. These uploads also pass an
    // empty progress callback, which must be accepted.
    for (int refused : {201, 403, 302}) {
        status = refused;
        try {
            awaitTask(uploader.upload("x", config(), address(), {}));
            ADD_FAILURE() << refused << " must fail";
        } catch (const SmsClientException& e) {
            EXPECT_EQ(e.kind(), SmsClientError::uploadFailed) << refused;
        }
    }
    // With the server gone there is no status to judge, yet the caller sees the same uploadFailed
    // kind.
    server.stop();
    try {
        awaitTask(uploader.upload("x", config(), address(), {}));
        ADD_FAILURE() << "a refused connection must fail";
    } catch (const SmsClientException& e) {
        EXPECT_EQ(e.kind(), SmsClientError::uploadFailed);
    }
}

TEST(OssUploadForm, ContentTypeFollowsTheExtension)
{
    // The extension is matched regardless of case, and a name without one falls back to the
    // general binary type.
    struct Case
    {
        QString name;
        QByteArray type;
    } cases[] = {{u"a.JPEG"_s, "image/jpeg"}, {u"a.jpg"_s, "image/jpeg"},      {u"a.png"_s, "image/png"},
                 {u"a.gif"_s, "image/gif"},   {u"a.pdf"_s, "application/pdf"}, {u"a"_s, "application/octet-stream"}};
    for (const Case& c : cases)
        EXPECT_EQ(HttpSmsOssUploader::contentTypeOf(c.name), c.type) << c.name.toStdString();
}
