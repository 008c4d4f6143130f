// The group-SMS gateway against the loopback server: what each call sends and how answers and
// refusals come back.

#include "features/sms_group/sms_group_requests.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Scripts a reply first, awaits a gateway call, then reads the recorded request or the exception.
// result() wraps a map in the Result envelope these answers arrive in.
class SmsGroupApiTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        ASSERT_TRUE(useSmsTls());
    }
    static LoopbackReply result(const JsonMap& r) { return LoopbackReply::ok(JsonMap{{u"Result"_s, r}}); }
    // The call's own parameters in the order the requests unit builds them.
    static QStringList own(const LoopbackRequest& r)
    {
        // Drops the four parameters that do not belong to the call and sorts the rest, so names
        // are compared against sorted() without regard to order. The order itself is pinned by the
        // keys() of the static parameter builders.
        QStringList keys = r.paramNames();
        for (const char* k : {"InterfaceCode", "appid", "timestamp", "signature"})
            keys.removeAll(QString::fromLatin1(k));
        keys.sort();
        return keys;
    }
    static QStringList sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }
    // Turns an expected refusal into a value. Another exception type passes through to the test;
    // if nothing is thrown, the test is marked as failed and an empty exception is returned so
    // that it can run on.
    template <typename T> SmsSignException signError(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const SmsSignException& e) {
            return e;
        }
        ADD_FAILURE() << "expected an SmsSignException";
        return SmsSignException({}, {});
    }
    SmsGroupApi api;
};

} // namespace

// An unset field and an empty one differ: the empty body and list here are sent as an empty
// Content and [], while the RETRY change below, with nothing set, leaves both out. An empty
// template or sign id is dropped.
TEST_F(SmsGroupApiTest, ASubmitWithNothingSendsOnlyActionContentAndAnEmptyList)
{
    server.on(SmsGroupApi::kTemplateCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"TemplateId"_s, u"T1"_s}});
    });
    SmsGroupTemplateChange change{QString(), QString(), QStringList()};
    awaitTask(api.maintainTemplate(u"SUBMIT"_s, QString(), change));
    const LoopbackRequest r = server.requestsFor(SmsGroupApi::kTemplateCode).first();
    EXPECT_TRUE(r.signatureValid);
    EXPECT_EQ(own(r), sorted({u"Action"_s, u"Content"_s, u"MaterialIds"_s}));
    EXPECT_EQ(r.param(u"Action"_s), u"SUBMIT"_s);
    EXPECT_EQ(r.param(u"Content"_s), QString());
    EXPECT_EQ(r.param(u"MaterialIds"_s), u"[]"_s);

    EXPECT_EQ(
        SmsGroupApi::maintainParams(u"SAVE"_s, u"T1"_s, {u"正文"_s, u"S1"_s, QStringList{u"ab"_s, u"c"_s}}).keys(),
        (QStringList{u"Action"_s, u"TemplateId"_s, u"Content"_s, u"SignId"_s, u"MaterialIds"_s}));
    EXPECT_EQ(SmsGroupApi::maintainParams(u"RETRY"_s, u"T1"_s, {}).keys(), (QStringList{u"Action"_s, u"TemplateId"_s}));
}

// Pages count from 1, and listMaterials takes no page argument, so it asks for the first 50
// proofs.
TEST_F(SmsGroupApiTest, MaterialsAreListedFromTheFirstPageOfFifty)
{
    server.on(SmsGroupApi::kMaterialCode, [](const LoopbackRequest&) {
        return result(JsonMap{{u"Items"_s, JsonList{JsonMap{{u"Id"_s, u"M1"_s}, {u"Status"_s, u"UPLOADED"_s}}}}});
    });
    const SmsGroupMaterialPage page = awaitTask(api.listMaterials());
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_TRUE(page.items.first().selectable());
    const LoopbackRequest r = server.requestsFor(SmsGroupApi::kMaterialCode).first();
    EXPECT_EQ(own(r), sorted({u"Action"_s, u"PN"_s, u"PageSize"_s}));
    EXPECT_EQ(r.param(u"Action"_s), u"LIST"_s);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(r.param(u"PageSize"_s), u"50"_s);
}

// Three shapes of failure: a leading [CODE] is split off into code(), an HTTP 500 with no body
// gives no code but still a message, and a text without brackets is kept whole as the message.
TEST_F(SmsGroupApiTest, RefusalsCarryTheServiceCodeAndTransportFailuresNone)
{
    server.once(SmsGroupApi::kTemplatesCode, LoopbackReply::fail(u"[SMS_GROUP_EMPTY] 没有会员"_s));
    const SmsSignException refused = signError(api.listTemplates());
    EXPECT_EQ(refused.code(), u"SMS_GROUP_EMPTY"_s);
    EXPECT_EQ(refused.message(), u"没有会员"_s);

    server.once(SmsGroupApi::kTemplatesCode, LoopbackReply::raw("", 500));
    const SmsSignException lost = signError(api.listTemplates());
    EXPECT_TRUE(lost.code().isEmpty());
    EXPECT_FALSE(lost.message().isEmpty());

    server.once(SmsGroupApi::kTemplatesCode, LoopbackReply::fail(u"服务器异常"_s));
    EXPECT_EQ(signError(api.listTemplates()).message(), u"服务器异常"_s);
}

TEST_F(SmsGroupApiTest, AnUploadRequestGivesTheMaterialIdentifier)
{
    // A numeric 0 is a present identifier and comes back as text; the empty result further down
    // has none and is an invalid answer.
    server.once(SmsGroupApi::kMaterialCode, result(JsonMap{{u"MaterialId"_s, 0}}));
    EXPECT_EQ(awaitTask(api.requestUploadConfig(u"jpg"_s, u"scan.JPEG"_s, 1000, u"scan"_s)), u"0"_s);
    EXPECT_EQ(SmsGroupApi::uploadRequestParams(u"jpg"_s, u"scan.JPEG"_s, 1000, u"scan"_s).keys(),
              (QStringList{u"Action"_s, u"Name"_s, u"FileName"_s, u"FileExt"_s, u"FileSize"_s}));
    server.once(SmsGroupApi::kMaterialCode, result(JsonMap{}));
    try {
        awaitTask(api.requestUploadConfig(u"jpg"_s, u"a.jpg"_s, 1, u"a"_s));
        ADD_FAILURE() << "a missing identifier is an invalid answer";
    } catch (const SmsClientException& e) {
        EXPECT_EQ(e.kind(), SmsClientError::invalidResponse);
    }
}

// The picked request has S1 in its fourth field and yet sends no parameter for it. Member ids
// travel as one JSON text, ["v1"], and not as a list value.
TEST(SmsGroupPrecheckParams, ShopOnlyForAllAndMembersOnlyForPicked)
{
    SmsGroupPrecheckRequest all{u"T1"_s, SmsGroupMode::now, SmsGroupSelectMode::all, QString(), {}};
    EXPECT_EQ(SmsGroupApi::precheckParams(all).keys(), (QStringList{u"TemplateId"_s, u"Mode"_s, u"SelectMode"_s}));
    SmsGroupPrecheckRequest picked{u"T1"_s, SmsGroupMode::presubmit, SmsGroupSelectMode::picked, u"S1"_s, {u"v1"_s}};
    const JsonMap p = SmsGroupApi::precheckParams(picked);
    EXPECT_EQ(p.keys(), (QStringList{u"TemplateId"_s, u"Mode"_s, u"SelectMode"_s, u"MemberIds"_s}));
    EXPECT_EQ(p.value(u"Mode"_s).stringValue(), u"PRESUBMIT"_s);
    EXPECT_EQ(p.value(u"MemberIds"_s).stringValue(), u"[\"v1\"]"_s);
}

// One first call plus three retries makes 4 calls, with a 2500 ms wait ahead of each retry. The
// injected wait records the time instead of sleeping, so the test does not take those 7.5 seconds.
TEST(SmsGroupRetry, DatabaseRefusalsAreTriedThreeTimesMoreWhileThePageIsShown)
{
    int calls = 0;
    QList<int> waits, retries;
    const std::function<QCoro::Task<int>()> failing = [&calls]() -> QCoro::Task<int> {
        ++calls;
        // The unreachable co_return below makes this lambda a coroutine, so the throw surfaces
        // when the task is awaited and not when the function is called.
        throw SmsSignException(u"SMS_DATABASE_ERROR"_s, u"忙"_s);
        co_return 0;
    };
    const std::function<QCoro::Task<void>(int)> wait = [&waits](int ms) -> QCoro::Task<void> {
        waits << ms;
        co_return;
    };
    EXPECT_THROW(awaitTask(retryOnDatabaseError<int>(
                     failing, [] { return true; }, [&](int n) { retries << n; }, wait)),
                 SmsSignException);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(waits, (QList<int>{2500, 2500, 2500}));
    EXPECT_EQ(retries, (QList<int>{1, 2, 3}));

    calls = 0;
    bool shown = true;
    // The page closes during the first wait. It has to be checked after the wait, or a second call
    // would go out; the caller still gets the failure of the first.
    const std::function<QCoro::Task<void>(int)> closeWhileWaiting = [&shown](int) -> QCoro::Task<void> {
        shown = false;
        co_return;
    };
    EXPECT_THROW(awaitTask(retryOnDatabaseError<int>(
                     failing, [&] { return shown; }, {}, closeWhileWaiting)),
                 SmsSignException);
    EXPECT_EQ(calls, 1) << "no call after the page closed during the wait";

    calls = 0;
    // A different service code is not retried, so the error passes on after one call.
    const std::function<QCoro::Task<int>()> other = [&calls]() -> QCoro::Task<int> {
        ++calls;
        throw SmsSignException(u"SMS_GROUP_EMPTY"_s, {});
        co_return 0;
    };
    EXPECT_THROW(awaitTask(retryOnDatabaseError<int>(
                     other, [] { return true; }, {}, wait)),
                 SmsSignException);
    EXPECT_EQ(calls, 1);

    int tries = 0;
    // One failure and then success: the second call's value comes back and the earlier error does
    // not reach the caller.
    const std::function<QCoro::Task<int>()> second = [&tries]() -> QCoro::Task<int> {
        if (++tries < 2)
            throw SmsSignException(u"SMS_DATABASE_ERROR"_s, {});
        co_return 42;
    };
    EXPECT_EQ(awaitTask(retryOnDatabaseError<int>(
                  second, [] { return true; }, {}, wait)),
              42);
}
