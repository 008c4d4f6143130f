// The application's form types and the flow behind the wizard, against the loopback server behind
// TLS: what each operation sends, when the draft is saved again, how keys survive an undecided
// failure, and how the upload configuration and the registration conflict are followed.

#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_flow.h"
#include "features/sms_sign/sms_sign_form.h"
#include "features/sms_sign/sms_sign_requests.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "support/loopback_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

TEST(SmsPeriodTest, CompletenessOrderExpiryAndWireForm)
{
    // The clock stands in the middle of the afternoon on purpose: a period ending on 10 June is
    // still valid at 15:00 that day, and one ending on 9 June has expired.
    const QDateTime now(d(2024, 6, 10), QTime(15, 0));
    // Completeness asks only whether the dates needed are there: a reversed period is complete,
    // has a wire form and is caught by endsBeforeStart alone. A long-term period needs just its
    // start, and 2099-12-31 stands for its end.
    const struct
    {
        const char* name;
        SmsPeriod period;
        bool complete, endsBefore, expired;
        QString wire;
    } cases[] = {
        {"empty", {}, false, false, false, {}},
        {"long term without start", {std::nullopt, std::nullopt, true}, false, false, false, {}},
        {"long term from 1 March 2024",
         {d(2024, 3, 1), std::nullopt, true},
         true,
         false,
         false,
         u"2024-03-01~2099-12-31"_s},
        {"end equals start", {d(2024, 6, 10), d(2024, 6, 10), false}, true, false, false, u"2024-06-10~2024-06-10"_s},
        {"end the day before start",
         {d(2024, 6, 10), d(2024, 6, 9), false},
         true,
         true,
         true,
         u"2024-06-10~2024-06-09"_s},
        {"ended yesterday", {d(2020, 1, 1), d(2024, 6, 9), false}, true, false, true, u"2020-01-01~2024-06-09"_s},
        {"ends today", {d(2020, 1, 1), d(2024, 6, 10), false}, true, false, false, u"2020-01-01~2024-06-10"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.period.isComplete(), c.complete);
        EXPECT_EQ(c.period.endsBeforeStart(), c.endsBefore);
        EXPECT_EQ(c.period.isExpired(now), c.expired);
        if (c.complete) {
            EXPECT_EQ(c.period.toWire(), c.wire);
        } else {
            // Asking an incomplete period for its wire form is a programming error, so it throws a
            // logic_error and does not return an empty text that could be sent.
            try {
                (void)c.period.toWire();
                ADD_FAILURE() << "an incomplete period has no wire form";
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "period incomplete");
            }
        }
    }
    // A tick and its clearing keep an end picked before; a picked date is never cleared.
    const SmsPeriod picked{d(2024, 1, 1), d(2025, 1, 1), false};
    // An empty argument to copyWith means "keep the old value". While ticked, the wire form ends
    // in 2099 although the end of 1 January 2025 is still held; clearing the tick brings that end
    // back.
    const SmsPeriod ticked = picked.copyWith(std::nullopt, std::nullopt, true);
    EXPECT_EQ(ticked.toWire(), u"2024-01-01~2099-12-31"_s);
    EXPECT_EQ(ticked.copyWith(std::nullopt, std::nullopt, false), picked);
    EXPECT_EQ(picked.copyWith(std::nullopt).start, d(2024, 1, 1));
}

TEST(SmsSignFormTest, TheSnapshotHasTwelveTrimmedMembersOrRefusesTheForm)
{
    // The sign's name and usage scene are left empty here: they are no part of the snapshot and
    // must not make it fail.
    SmsSignForm f;
    const SmsPeriod ok{d(2024, 1, 1), std::nullopt, true};
    f.enterpriseName = u"  小店有限公司 "_s;
    f.unifiedSocialCreditCode = u"91350100M000100Y43"_s;
    f.businessLicenseValidityPeriod = ok;
    f.legalRepresentative = {u"张三"_s, SmsIdType::passport, u"E123"_s, ok};
    f.qualificationAdmin = {u"李四"_s, SmsIdType::identityCard, u"110"_s, {d(2024, 1, 1), d(2030, 1, 1), false}};
    f.authorizationLetterValidityPeriod = ok;
    const JsonMap s = f.toSnapshotJson();
    // The order of the keys is compared too. Each person is spread over four members, and a period
    // becomes one text.
    EXPECT_EQ(s.keys(),
              (QStringList{u"enterpriseName"_s, u"unifiedSocialCreditCode"_s, u"businessLicenseValidityPeriod"_s,
                           u"legalRepresentativeName"_s, u"legalRepresentativeIdType"_s,
                           u"legalRepresentativeIdNumber"_s, u"legalRepresentativeIdValidityPeriod"_s,
                           u"qualificationAdminName"_s, u"qualificationAdminIdType"_s, u"qualificationAdminIdNumber"_s,
                           u"qualificationAdminIdValidityPeriod"_s, u"authorizationLetterValidityPeriod"_s}));
    EXPECT_EQ(s.value(u"enterpriseName"_s).stringValue(), u"小店有限公司"_s);
    EXPECT_EQ(s.value(u"legalRepresentativeIdType"_s).stringValue(), u"PASSPORT"_s);
    EXPECT_EQ(s.value(u"qualificationAdminIdValidityPeriod"_s).stringValue(), u"2024-01-01~2030-01-01"_s);

    // Each case spoils one thing in a copy of the valid form, so the refusal can have no other
    // cause. The long name is 500 characters plus an emoji, which is one code point but two
    // QChars: 501 code points, while size() gives 502.
    const struct
    {
        const char* name;
        std::function<void(SmsSignForm&)> spoil;
    } spoilt[] = {
        {"blank name of a person", [](SmsSignForm& x) { x.legalRepresentative.name = u"   "_s; }},
        {"reversed period",
         [](SmsSignForm& x) {
             x.authorizationLetterValidityPeriod = {d(2024, 2, 1), d(2024, 1, 1)};
         }},
        {"501 code points", [](SmsSignForm& x) { x.enterpriseName = QString(500, u'企') + u"😀"_s; }},
    };
    for (const auto& c : spoilt) {
        SCOPED_TRACE(c.name);
        SmsSignForm g = f;
        c.spoil(g);
        try {
            (void)g.toSnapshotJson();
            ADD_FAILURE() << "the form should be refused";
        } catch (const SmsClientException& e) {
            EXPECT_EQ(e.kind(), SmsClientError::formInvalid);
        }
    }
}

namespace {

// A server that answers the signature calls as one application whose draft and slots it keeps.
class SmsSignFlowTest : public LoopbackTest
{
protected:
    // The handlers read the fixture's fields at the time of the call, so a test can change the
    // registered slots, the contract or the token's life between two operations.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        ASSERT_TRUE(useSmsTls()) << "openssl could not make the test certificate";
        server.on(SmsSignApi::kSaveDraftCode, [this](const LoopbackRequest&) {
            JsonList slotList;
            for (const QString& code : kSmsMaterialSlotCodes)
                slotList.append(JsonMap{{u"code"_s, code},
                                        {u"status"_s, registered.contains(code) ? u"REGISTERED"_s : u"REQUIRED"_s}});
            // Every saved draft gives out a new token, cap-1, cap-2 and so on, so a test can tell
            // from a session call which draft its token came from. The version stays 3, whatever
            // number was sent.
            return result(JsonMap{{u"applyId"_s, u"A1"_s},
                                  {u"version"_s, qint64(3)},
                                  {u"qualificationSessionCapability"_s, u"cap-"_s + QString::number(++drafts)},
                                  {u"capabilityExpiresAtMillis"_s, now + expiresIn},
                                  {u"materialSlots"_s, slotList},
                                  {u"contract"_s, contract}});
        });
        // Unlike the draft's reply, which lists all slots with their status, the detail names just
        // the registered ones; a slot that is absent counts as not registered.
        server.on(SmsSignApi::kDetailCode, [this](const LoopbackRequest&) {
            JsonList slotList;
            for (const QString& code : registered)
                slotList.append(JsonMap{{u"code"_s, code}, {u"status"_s, u"REGISTERED"_s}});
            return result(
                JsonMap{{u"application"_s, JsonMap{{u"applyId"_s, u"A1"_s}}}, {u"materialSlots"_s, slotList}});
        });
        // The session path is one address with three uses: POST takes the snapshot, PUT asks for a
        // configuration or registers a file, and GET reads the configuration, which is ready at
        // the first read unless a test replaces this.
        server.onPath("POST", session(), [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
        server.onPath("PUT", session(), [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap()); });
        server.onPath("GET", session(), [](const LoopbackRequest&) {
            return LoopbackReply::json(JsonMap{{u"status"_s, u"READY"_s},
                                               {u"host"_s, u"bucket.oss.example.com"_s},
                                               {u"objectKey"_s, u"q/A1/BUSINESS_LICENSE.png"_s}});
        });
    }

    static LoopbackReply result(const Json& r) { return LoopbackReply::ok(JsonMap{{u"Result"_s, r}}); }
    static QString session() { return u"/prod-api"_s + SmsSignApi::kSessionPath; }

    // The fake uploader stores every file at once.
    struct Uploads : SmsOssUploader
    {
        QList<SmsUploadConfig> sent;
        QCoro::Task<void> upload(QByteArray, SmsUploadConfig config, QUrl, Progress progress) override
        {
            progress(0.37);
            sent.append(config);
            co_return;
        }
    };

    // Builds the flow of a new application with a filled form. Clock, delay and host lookup are
    // replaced, so that expiry depends on the fixture's time and no real waiting happens. Flows
    // made in one test share the uploader, the server's records and the draft counter.
    std::unique_ptr<SmsSignApplyFlow> makeFlow()
    {
        auto flow = std::make_unique<SmsSignApplyFlow>(std::nullopt, SmsSignContract::defaults(),
                                                       std::make_shared<SmsSignApi>(), uploads, 0);
        flow->setClock([this] { return now; });
        // The delay returns at once and is merely counted, so a test can check how often the flow
        // waited without spending that time.
        flow->setDelay([this](std::chrono::milliseconds) -> QCoro::Task<void> {
            ++waits;
            co_return;
        });
        flow->setHostResolver(
            [](const QString&) { return std::optional<QUrl>(QUrl(u"https://bucket.oss.example.com/"_s)); });
        fill(flow->form());
        return flow;
    }

    // Fills what the draft and the snapshot need. A long-term period has no end that could pass,
    // so the form does not depend on the day the test runs.
    static void fill(SmsSignForm& f)
    {
        const SmsPeriod ok{QDate(2024, 1, 1), std::nullopt, true};
        f.signName = u"小店"_s;
        f.usageScene = u"会员通知"_s;
        f.enterpriseName = u"小店有限公司"_s;
        f.unifiedSocialCreditCode = u"91350100M000100Y43"_s;
        f.businessLicenseValidityPeriod = ok;
        f.legalRepresentative = {u"张三"_s, SmsIdType::identityCard, u"110"_s, ok};
        f.qualificationAdmin = {u"李四"_s, SmsIdType::identityCard, u"120"_s, ok};
        f.authorizationLetterValidityPeriod = ok;
    }

    // Snapshot, configuration and registration calls share one path, so they are told apart by
    // their method.
    QList<LoopbackRequest> sessionCalls(const QByteArray& method) const
    {
        QList<LoopbackRequest> out;
        for (const LoopbackRequest& r : server.requests())
            if (r.path == session() && r.method == method)
                out.append(r);
        return out;
    }

    // Runs the task to its end and hands back what it threw, or null when it succeeded. A test can
    // therefore check the pointer as a truth value or rethrow it to look at the type.
    template <typename T> std::exception_ptr failureOf(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // A fixed time in milliseconds. It stands still during a test, so a token with the default ten
    // minutes does not run out on the way.
    qint64 now = 1'700'000'000'000;
    qint64 expiresIn = 10 * 60 * 1000;
    int drafts = 0;
    int waits = 0;
    // Codes of the slots the server holds as registered. A test fills it beforehand or from a
    // handler, and both the draft's and the detail's replies follow it.
    QSet<QString> registered;
    JsonMap contract;
    std::shared_ptr<Uploads> uploads = std::make_shared<Uploads>();
};

} // namespace

TEST_F(SmsSignFlowTest, ANewApplicationSavesItsDraftOnceWhileTheTokenHolds)
{
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    // Nothing was changed since the first save and the token has ten minutes left, so this call
    // needs no new draft. The snapshot is still sent again, which is why two POSTs are expected
    // below.
    awaitTask(flow->saveBasics());
    const QList<LoopbackRequest> draftCalls = server.requestsFor(SmsSignApi::kSaveDraftCode);
    ASSERT_EQ(draftCalls.size(), 1) << "unchanged details and a valid token skip the second draft";
    const LoopbackRequest& draft = draftCalls.first();
    // A new application has no id yet, so the parameter is left out, and the version expected by
    // the first draft is 0.
    EXPECT_FALSE(draft.hasParam(u"ApplyID"_s));
    EXPECT_EQ(draft.param(u"SignName"_s), u"小店"_s);
    EXPECT_EQ(draft.param(u"UsageScene"_s), u"会员通知"_s);
    EXPECT_EQ(draft.param(u"ExpectedVersion"_s), u"0"_s);
    // The pattern is that of a random UUID: the third group begins with 4, the version, and the
    // fourth with 8, 9, a or b, the variant.
    static const QRegularExpression v4(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    EXPECT_TRUE(v4.match(draft.param(u"IdempotencyKey"_s)).hasMatch())
        << draft.param(u"IdempotencyKey"_s).toStdString();
    const QList<LoopbackRequest> snapshots = sessionCalls("POST");
    ASSERT_EQ(snapshots.size(), 2);
    // The snapshot travels as a JSON body with its twelve members, under the token of the one
    // draft.
    const Json body = *Json::parse(QByteArrayView(snapshots.first().body));
    EXPECT_EQ(body.mapValue().size(), 12);
    EXPECT_EQ(snapshots.first().header(SmsSignApi::kCapabilityHeader), "cap-1");
    EXPECT_EQ(flow->applyId(), u"A1"_s);
    EXPECT_EQ(flow->version(), 3);
}

TEST_F(SmsSignFlowTest, ATokenCloseToItsExpiryIsRenewedBeforeTheNextSessionCall)
{
    // The token has 20 s left when it is issued, less than the margin of 30 s, so it counts as
    // invalid from the start.
    expiresIn = 20'000; // within the 30 s margin
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    EXPECT_FALSE(flow->capabilityValid());
    awaitTask(flow->uploadMaterial(u"BUSINESS_LICENSE"_s, QByteArray("\x89PNG data"), u"licence.png"_s));
    // A lower bound, not an exact count: the renewed token also has just 20 s, so further session
    // calls of the same upload may renew it again.
    EXPECT_GE(server.requestsFor(SmsSignApi::kSaveDraftCode).size(), 2) << "the upload renewed the token first";
    EXPECT_EQ(flow->slot(u"BUSINESS_LICENSE"_s).status, u"REGISTERED"_s);
}

TEST_F(SmsSignFlowTest, AnUndecidedDraftFailureKeepsItsKeyAndACodedOneSpendsIt)
{
    auto flow = makeFlow();
    // An empty 502 does not tell whether the draft was stored. The retry therefore repeats the
    // key, so that the service can recognise the same request and need not store a second one.
    server.once(SmsSignApi::kSaveDraftCode, LoopbackReply::raw("", 502));
    EXPECT_TRUE(failureOf(flow->saveBasics()));
    awaitTask(flow->saveBasics());
    QList<LoopbackRequest> calls = server.requestsFor(SmsSignApi::kSaveDraftCode);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).param(u"IdempotencyKey"_s), calls.at(1).param(u"IdempotencyKey"_s));

    // A new flow starts here, but the server's list of requests goes on: entries 0 and 1 belong to
    // the first flow, 2 and 3 to this one.
    auto coded = makeFlow();
    // A coded refusal is a decided answer, so the next attempt is a new request and needs a new
    // key.
    server.once(SmsSignApi::kSaveDraftCode, LoopbackReply::fail(u"[SMS_SIGN_NAME_TAKEN] 已被使用"_s));
    EXPECT_TRUE(failureOf(coded->saveBasics()));
    awaitTask(coded->saveBasics());
    calls = server.requestsFor(SmsSignApi::kSaveDraftCode);
    ASSERT_EQ(calls.size(), 4);
    EXPECT_NE(calls.at(2).param(u"IdempotencyKey"_s), calls.at(3).param(u"IdempotencyKey"_s));
}

TEST_F(SmsSignFlowTest, AnExpiredConfigurationIsRequestedAgainOnce)
{
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    // The two one-time replies are used up in order: the first answers the PUT that asks for a
    // configuration, the second the GET that reads it. They are set after saveBasics because its
    // snapshot goes to the same path and would take the first.
    server.once(session(), LoopbackReply::json(JsonMap())); // the request
    server.once(
        session(),
        LoopbackReply::json(JsonMap{{u"code"_s, u"SMS_UPLOAD_CONFIG_EXPIRED"_s}, {u"message"_s, u"过期"_s}}, 410));
    awaitTask(flow->uploadMaterial(u"BUSINESS_LICENSE"_s, QByteArray("\x89PNG data"), u"licence.png"_s));
    // Registration is a PUT as well, so the calls are counted by the operation named in their
    // body. Two requests for a configuration, the first and its repeat, must lead to one upload.
    int requests = 0;
    for (const LoopbackRequest& r : sessionCalls("PUT"))
        requests += r.body.contains("REQUEST_UPLOAD_CONFIG");
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(flow->slot(u"BUSINESS_LICENSE"_s).status, u"REGISTERED"_s);
    ASSERT_EQ(uploads->sent.size(), 1);
}

TEST_F(SmsSignFlowTest, ARegistrationConflictCountsAsDoneWhenTheDetailShowsTheSlot)
{
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    // The request, then the registration refused as already used, while the service has it.
    server.onPath("PUT", session(), [this](const LoopbackRequest& r) {
        if (r.body.contains("REGISTER_MATERIAL")) {
            registered.insert(u"AUTHORIZATION_LETTER"_s);
            return LoopbackReply::json(JsonMap{{u"code"_s, u"SMS_UPLOAD_CONFIG_USED"_s}, {u"message"_s, u"已使用"_s}},
                                       409);
        }
        return LoopbackReply::json(JsonMap());
    });
    awaitTask(flow->uploadMaterial(u"AUTHORIZATION_LETTER"_s, QByteArray("GIF89a"), u"letter.gif"_s));
    EXPECT_EQ(flow->slot(u"AUTHORIZATION_LETTER"_s).status, u"REGISTERED"_s);
    // The phase goes back to idle, so the conflict leaves no trace of a failure on the slot.
    EXPECT_EQ(flow->slot(u"AUTHORIZATION_LETTER"_s).phase, SmsSlotPhase::idle);

    // Without the slot in the detail the conflict is the upload's failure.
    const std::exception_ptr failed =
        failureOf(flow->uploadMaterial(u"BUSINESS_LICENSE"_s, QByteArray("\x89PNG"), u"b.png"_s));
    ASSERT_TRUE(failed);
    EXPECT_EQ(flow->slot(u"BUSINESS_LICENSE"_s).phase, SmsSlotPhase::failed);
    EXPECT_FALSE(flow->slot(u"BUSINESS_LICENSE"_s).isRegistered());
}

TEST_F(SmsSignFlowTest, AConfigurationThatNeverGetsReadyTimesOutAfterThirtyReads)
{
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    // The read succeeds each time but the configuration stays pending, so it is the flow's own
    // limit that must end the loop.
    server.onPath("GET", session(), [](const LoopbackRequest&) {
        return LoopbackReply::json(JsonMap{{u"status"_s, u"PENDING"_s}});
    });
    const std::exception_ptr failed =
        failureOf(flow->uploadMaterial(u"BUSINESS_LICENSE"_s, QByteArray("x"), u"a.jpg"_s));
    ASSERT_TRUE(failed);
    // Rethrown to look at its type and kind: any other exception, such as one from the network,
    // fails the test.
    try {
        std::rethrow_exception(failed);
    } catch (const SmsClientException& e) {
        EXPECT_EQ(e.kind(), SmsClientError::uploadConfigTimeout);
    } catch (...) {
        ADD_FAILURE() << "expected the time-out";
    }
    EXPECT_EQ(sessionCalls("GET").size(), 30);
    // One wait goes with each read, 30 of both; the replaced delay keeps the test from really
    // waiting.
    EXPECT_EQ(waits, 30);
}

TEST_F(SmsSignFlowTest, SubmitNeedsTheTermsAndSendsTheAcceptedVersion)
{
    // Set before the draft is saved, since the flow takes the state of its slots from the draft's
    // reply. Without this the submission could be refused for missing proofs and not for the
    // terms.
    registered = QSet<QString>(kSmsMaterialSlotCodes.begin(), kSmsMaterialSlotCodes.end());
    server.on(SmsSignApi::kSubmitCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"currentStage"_s, u"QUEUED"_s}});
    });
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    ASSERT_TRUE(flow->allMaterialsRegistered());
    // The default contract accepts no terms version: refused before anything is sent.
    EXPECT_TRUE(failureOf(flow->submit(true, u"1234"_s)));
    EXPECT_TRUE(server.requestsFor(SmsSignApi::kSubmitCode).isEmpty());

    // The contract comes with the draft's reply, so it must be set before the second flow saves;
    // the first flow keeps the contract it was given.
    contract = JsonMap{{u"agencyAuthorization"_s,
                        JsonMap{{u"currentVersion"_s, u"v2"_s}, {u"acceptedVersions"_s, JsonList{u"v2"_s}}}}};
    auto accepting = makeFlow();
    awaitTask(accepting->saveBasics());
    EXPECT_TRUE(failureOf(accepting->submit(false, u"1234"_s))) << "an unticked box sends nothing";
    // The spaces around the code are trimmed before it is sent, as the parameter below shows. The
    // result is the stage named in the reply.
    EXPECT_EQ(awaitTask(accepting->submit(true, u" 1234 "_s)), u"QUEUED"_s);
    const QList<LoopbackRequest> sent = server.requestsFor(SmsSignApi::kSubmitCode);
    // One request in total: neither the flow without a terms version nor the unticked box reached
    // the server.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().param(u"AgencyAuthorizationAccepted"_s), u"true"_s);
    EXPECT_EQ(sent.first().param(u"AgencyAuthTermsVersion"_s), u"v2"_s);
    EXPECT_EQ(sent.first().param(u"AdminVerifyCode"_s), u"1234"_s);
    EXPECT_FALSE(accepting->capability()) << "a submitted application's token is spent";
}

TEST_F(SmsSignFlowTest, TheSessionReadNamesItsSlotAndADraftWithoutTokenIsInvalid)
{
    auto flow = makeFlow();
    awaitTask(flow->saveBasics());
    // Read through the API directly, with the flow's token but without its loop, so the last GET
    // is this one.
    awaitTask(SmsSignApi().readUploadConfig(flow->capability().value_or(QString()), u"BUSINESS_LICENSE"_s));
    const QList<LoopbackRequest> reads = sessionCalls("GET");
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().query, u"slotCode=BUSINESS_LICENSE"_s);
    EXPECT_EQ(reads.last().header(SmsSignApi::kCapabilityHeader), "cap-1");

    // The reply names the application but holds no token. Without a token no session call could
    // follow, so the save must fail even though the service answered with success.
    server.once(SmsSignApi::kSaveDraftCode, result(JsonMap{{u"applyId"_s, u"A1"_s}}));
    auto other = makeFlow();
    const std::exception_ptr failed = failureOf(other->saveBasics());
    ASSERT_TRUE(failed);
    // The failure has to reach the user as a message about wrong data from the service, not as a
    // network error or an empty text.
    EXPECT_EQ(SmsSignTexts::error(*TestMessageSet::of(S::Kind::Zh), failed, SmsSignContract::defaults()),
              u"服务返回的数据不正确，请稍后重试"_s);
}
