// One consent-proof upload against the loopback server: the service's configuration, the storage
// POST (the loopback server stands in for the storage host the policy accepted) and the
// registration of the stored file.

#include "core/app/deploy_settings.h"
#include "features/sms_group/sms_group_flow.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_sign/sms_validators.h"
#include "support/loopback_fixture.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the consent-proof uploader through its real sequence: ask for a configuration, poll until
// it is ready, post the file to storage, then register it. The server's handler logs each action
// and builds its answer from the fixture's fields, so a test picks the host, the storage status
// and the poll that succeeds before it starts the upload. Waiting and host resolution are replaced
// through the uploader's options, which makes polling instant and keeps the traffic local.
// Failures are compared by their error kind, together with proof that the later steps did not run.
class MaterialUploadTest : public LoopbackTest
{
protected:
    static inline const QString kSuffix = u".oss.example.com"_s;

    // The configured suffix has to be in place before an upload, as the host policy judges by it.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        DeploySettings::override(DeploySettings::kObjectStorageHostSuffix, kSuffix);
        server.on(SmsGroupApi::kMaterialCode, [this](const LoopbackRequest& r) {
            const QString action = r.param(u"Action"_s);
            actions << action;
            if (action == u"REQUEST_UPLOAD_CONFIG")
                return result(JsonMap{{u"MaterialId"_s, u"M7"_s}});
            if (action == u"GET_UPLOAD_CONFIG") {
                ++polls;
                // A readyAfter of 0 means never ready. With 3, polls 1 and 2 answer pending and
                // poll 3 delivers the host and the form fields.
                const bool ready = readyAfter > 0 && polls >= readyAfter;
                JsonMap c{{u"Status"_s, ready ? u"CONFIG_READY"_s : u"CONFIG_PENDING"_s}};
                if (ready) {
                    c.insert(u"host"_s, host);
                    c.insert(u"policy"_s, u"P"_s);
                    c.insert(u"signature"_s, u"G"_s);
                    c.insert(u"accessKeyId"_s, u"AK"_s);
                    c.insert(u"objectKey"_s, u"consent/M7"_s);
                }
                return result(c);
            }
            return result(JsonMap{});
        });
        server.onPath("POST", u"/"_s, [this](const LoopbackRequest&) { return LoopbackReply::raw("", storageStatus); });
    }
    static LoopbackReply result(const JsonMap& r) { return LoopbackReply::ok(JsonMap{{u"Result"_s, r}}); }

    // The real policy decides; an accepted host is then reached at the loopback server.
    SmsGroupMaterialUploader uploader()
    {
        SmsGroupMaterialUploader::Options o;
        o.gateway = std::make_shared<SmsGroupApi>();
        // Records the requested wait and returns at once, so thirty waits of a second cost no time
        // and can still be counted.
        o.delay = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            waits << int(ms.count());
            co_return;
        };
        const QString loopback = server.baseUrl() + u"/"_s;
        // Only the address is exchanged, and only after the real policy has said yes; a refused
        // host stays refused and gets no loopback address.
        o.hostPolicy = [loopback](const QString& h) -> std::optional<QUrl> {
            if (!SmsOssHostPolicy::resolve(h))
                return std::nullopt;
            return QUrl(loopback);
        };
        return SmsGroupMaterialUploader(o);
    }
    // Returns the kind of a client error, or an empty value when the task succeeds. Other
    // exceptions pass through and fail the test rather than being taken for a result.
    template <typename T> std::optional<SmsClientError> clientError(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const SmsClientException& e) {
            return e.kind();
        }
        return std::nullopt;
    }
    // Storage posts go to the root path, which tells them apart from the API requests in the same
    // log.
    QList<LoopbackRequest> storagePosts() const
    {
        QList<LoopbackRequest> out;
        for (const LoopbackRequest& r : server.requests())
            if (r.path == u"/")
                out << r;
        return out;
    }

    QStringList actions;
    QList<int> waits;
    int polls = 0;
    int readyAfter = 1;
    int storageStatus = 204;
    QString host = u"https://bucket.oss.example.com"_s;
};

} // namespace

TEST_F(MaterialUploadTest, AJpegIsRequestedAsJpgPolledAtOnceStoredAndRegistered)
{
    const QByteArray bytes(1000, 'j');
    // The extension is sent in its normal form, jpg for JPEG, while the file name keeps its
    // spelling.
    const QString id = awaitTask(uploader().upload(bytes, u"scan.JPEG"_s, u"scan"_s, {}));
    EXPECT_EQ(id, u"M7"_s);
    EXPECT_EQ(actions, (QStringList{u"REQUEST_UPLOAD_CONFIG"_s, u"GET_UPLOAD_CONFIG"_s, u"REGISTER"_s}));
    // Indexes follow the actions checked above: 0 asks for the configuration, 1 polls, 2
    // registers.
    const QList<LoopbackRequest> calls = server.requestsFor(SmsGroupApi::kMaterialCode);
    EXPECT_EQ(calls[0].param(u"FileExt"_s), u"jpg"_s);
    EXPECT_EQ(calls[0].param(u"FileName"_s), u"scan.JPEG"_s);
    EXPECT_EQ(calls[0].param(u"Name"_s), u"scan"_s);
    EXPECT_EQ(calls[0].param(u"FileSize"_s), u"1000"_s);
    EXPECT_TRUE(waits.isEmpty()) << "ready on the first poll: no wait";
    ASSERT_EQ(storagePosts().size(), 1);
    // The file must be the last part of the form, because object storage ignores fields that come
    // after it.
    EXPECT_EQ(storagePosts().first().parts.last().fileName, u"scan.JPEG"_s);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The registration carries the SHA-256 of the very bytes uploaded, as 64 lowercase hex digits.
    EXPECT_EQ(calls[2].param(u"DeclaredHash"_s), digest);
    EXPECT_EQ(calls[2].param(u"DeclaredHash"_s).size(), 64);
    EXPECT_EQ(calls[2].param(u"DeclaredHash"_s), calls[2].param(u"DeclaredHash"_s).toLower());
    EXPECT_EQ(calls[2].param(u"FileKey"_s), u"consent/M7"_s);
    EXPECT_EQ(calls[2].param(u"MaterialId"_s), u"M7"_s);
}

TEST_F(MaterialUploadTest, AHostOutsideTheSuffixStopsBeforeAnyByteIsSent)
{
    // Contains the accepted suffix but does not end with it, so a mere substring test would let it
    // through.
    host = u"https://bucket.oss.example.com.evil.net"_s;
    EXPECT_EQ(clientError(uploader().upload("pdf", u"a.pdf"_s, u"a"_s, {})), SmsClientError::unsafeUploadHost);
    EXPECT_TRUE(storagePosts().isEmpty());
    EXPECT_FALSE(actions.contains(u"REGISTER"_s));
    EXPECT_EQ(SmsGroupTexts::error(L10n::current(),
                                   std::make_exception_ptr(SmsClientException(SmsClientError::unsafeUploadHost))),
              u"上传地址不安全，已停止上传，请重试或联系客服"_s);
}

TEST_F(MaterialUploadTest, StorageAnswering201IsAFailedUploadAndNothingIsRegistered)
{
    // Although 201 is a success code in HTTP, the uploader does not count it as a stored file. The
    // post was made once and is not repeated.
    storageStatus = 201;
    EXPECT_EQ(clientError(uploader().upload("png", u"a.png"_s, u"a"_s, {})), SmsClientError::uploadFailed);
    EXPECT_EQ(storagePosts().size(), 1);
    EXPECT_FALSE(actions.contains(u"REGISTER"_s));
}

TEST_F(MaterialUploadTest, NeverReadyMeansThirtyPollsAndThirtyWaits)
{
    readyAfter = 0;
    EXPECT_EQ(clientError(uploader().upload("png", u"a.png"_s, u"a"_s, {})), SmsClientError::uploadConfigTimeout);
    EXPECT_EQ(polls, 30);
    // As many waits as polls: the last unsuccessful poll is followed by a wait too, before the
    // upload gives up.
    EXPECT_EQ(waits, QList<int>(30, 1000));
    EXPECT_TRUE(storagePosts().isEmpty());

    actions.clear();
    polls = 0;
    // Ready on the third poll, so only the two pending ones are followed by a wait.
    readyAfter = 3;
    waits.clear();
    awaitTask(uploader().upload("png", u"a.png"_s, u"a"_s, {}));
    EXPECT_EQ(waits, QList<int>(2, 1000));
}

TEST_F(MaterialUploadTest, FilesOutsideTheRulesAreRefusedBeforeAnythingIsSent)
{
    // The limit is 5 × 1024 × 1024 = 5242880 bytes, itself allowed. The empty a.exe breaks two
    // rules and reports its extension, so that is checked before the size.
    struct Case
    {
        QString name;
        qint64 size;
        std::optional<SmsClientError> problem;
    } cases[] = {
        {u"a.pdf"_s, 5242880, std::nullopt},
        {u"a.pdf"_s, 5242881, SmsClientError::tooLarge},
        {u"a.pdf"_s, 0, SmsClientError::emptyFile},
        {u"a.exe"_s, 0, SmsClientError::badExtension},
        {u"noext"_s, 10, SmsClientError::badExtension},
        {u"ends."_s, 10, SmsClientError::badExtension},
        {u"a.gif"_s, 10, SmsClientError::badExtension},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsGroupMaterialUploader::check(c.name, c.size), c.problem) << c.name.toStdString() << c.size;
    // Shows that upload() applies the same check itself, before the first request, and does not
    // rely on its caller.
    EXPECT_EQ(clientError(uploader().upload(QByteArray(5242881, 'x'), u"big.pdf"_s, u"big"_s, {})),
              SmsClientError::tooLarge);
    EXPECT_TRUE(actions.isEmpty());
    // Only the last extension is cut off. A name that is nothing but an extension stays whole, as
    // cutting it would leave an empty one.
    EXPECT_EQ(SmsGroupMaterialUploader::displayName(u"a.b.pdf"_s), u"a.b"_s);
    EXPECT_EQ(SmsGroupMaterialUploader::displayName(u".pdf"_s), u".pdf"_s);
}
