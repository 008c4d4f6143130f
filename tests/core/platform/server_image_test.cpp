/*
 * Covers how a picture is addressed, compressed, uploaded and shown. ServerImage keeps a version
 * for each picture and one change counter for the whole process; a successful upload raises both,
 * the version appears in the address as ?v=n, and an open ServerImageView follows it. Tests that
 * touch this state or the DeploySettings overrides reset them, since they would carry over into
 * the next test. Uploads go first to a recording function in place of the network, and later to a
 * loopback server that takes the multipart request apart.
 */
#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/photo_work.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "photo_samples.h"

#include "frame_probe.h"
#include "loopback_fixture.h"
#include "picture_limit_scope.h"
#include "trickling_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace samples;

namespace {

// Sets only the two parts the address is built from and leaves the other options at their
// defaults.
ServerImageView::Options imageOf(const QString& folder, const QString& name)
{
    ServerImageView::Options o;
    o.folder = folder;
    o.name = name;
    return o;
}

class ServerImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests expect versions and the change counter to start at 0, whatever ran before.
        ServerImage::resetForTests();
        // The .test domain is reserved and names no real host, so a request that went past the
        // fake upload would find no server.
        DeploySettings::override(DeploySettings::kBusinessServerBase, QStringLiteral("https://shop.example.test:8443"));
    }
    void TearDown() override
    {
        ServerImage::resetForTests();
        DeploySettings::clearOverrides();
    }

    struct Sent
    {
        QByteArray bytes;
        JsonMap fields;
        QString fileName;
    };
    // A fake upload that records what it was given and answers with the given JSON.
    void answerWith(Json answer)
    {
        // The answer is copied into the lambda, because the parameter is gone by the time an
        // upload runs. The lambda also holds this, so the fixture must outlive its use.
        ServerImage::setUploader([this, answer](QByteArray b, JsonMap f, QString n) -> QCoro::Task<Json> {
            sent.push_back({b, f, n});
            co_return answer;
        });
    }
    std::vector<Sent> sent;
};

// Success is a Json and not a bool, since tests pass true, false, 0 and the text 1. Without a
// message the key is left out altogether, which is not the same as an empty one.
JsonMap envelope(Json success, std::optional<QString> message = std::nullopt)
{
    JsonMap m;
    m.insert(QStringLiteral("success"), success);
    if (message)
        m.insert(QStringLiteral("message"), *message);
    return m;
}

} // namespace

TEST_F(ServerImageTest, AddressCarriesTheVersionOfUploadsInThisRun)
{
    const QString plain = QStringLiteral("https://shop.example.test:8443/resources/goodsimage/G001.png");
    EXPECT_EQ(ServerImage::url(QStringLiteral("goodsimage"), QStringLiteral("G001")), plain);
    answerWith(envelope(true));
    const QByteArray picture = encode(solid(40, 40, Qt::green), "png");
    awaitTask(ServerImage::upload(picture, QStringLiteral("goodsimage"), QStringLiteral("G001")));
    // A new query makes a new address, so a cache that goes by address cannot answer with the old
    // picture.
    EXPECT_EQ(ServerImage::url(QStringLiteral("goodsimage"), QStringLiteral("G001")), plain + QStringLiteral("?v=1"));
    awaitTask(ServerImage::upload(picture, QStringLiteral("goodsimage"), QStringLiteral("G001")));
    EXPECT_EQ(ServerImage::url(QStringLiteral("goodsimage"), QStringLiteral("G001")), plain + QStringLiteral("?v=2"));
    // Other pictures keep their own count.
    EXPECT_EQ(ServerImage::url(QStringLiteral("goodsimage"), QStringLiteral("G001D1")),
              QStringLiteral("https://shop.example.test:8443/resources/goodsimage/G001D1.png"));
    // Counts the uploads of all pictures together: 2 here, although G001D1 still has no version.
    EXPECT_EQ(ServerImage::changes()->value(), 2);
}

TEST_F(ServerImageTest, PathSegmentsArePercentEncoded)
{
    // The name has to stay one path segment. Its slashes become %2F, so the dots cannot climb a
    // folder, and with %3F and %23 neither a query nor a fragment begins.
    EXPECT_EQ(ServerImage::url(QStringLiteral("billimage"), QStringLiteral("a b/../c?d#e")),
              QStringLiteral("https://shop.example.test:8443/resources/billimage/a%20b%2F..%2Fc%3Fd%23e.png"));
}

TEST_F(ServerImageTest, UploadSendsTheCompressedPictureWithItsFields)
{
    // The text 1 counts as success, just as true does.
    answerWith(envelope(QStringLiteral("1")));
    // Made before the upload, because a spy sees only signals sent after it exists.
    QSignalSpy changed(ServerImage::changes(), &ChangeCounter::valueChanged);
    const QByteArray png = encode(halves(60, 30), "png");
    awaitTask(ServerImage::upload(png, QStringLiteral("empimage"), QStringLiteral("E7")));
    ASSERT_EQ(sent.size(), 1u);
    // The name ends in .png although the bytes sent are JPEG, as checked below; the ending matches
    // the address the picture is later fetched from.
    EXPECT_EQ(sent[0].fileName, QStringLiteral("E7.png"));
    // The list comparison minds the order: name comes before filePath, which is not alphabetical,
    // so the map must keep the order of insertion.
    EXPECT_EQ(sent[0].fields.keys(), (QStringList{QStringLiteral("name"), QStringLiteral("filePath")}));
    EXPECT_EQ(J::str(sent[0].fields.value(QStringLiteral("name"))), QStringLiteral("E7.png"));
    EXPECT_EQ(J::str(sent[0].fields.value(QStringLiteral("filePath"))), QStringLiteral("empimage"));
    // Works because compress() gives the same bytes for the same input.
    EXPECT_EQ(sent[0].bytes, ServerImage::compress(png));
    EXPECT_TRUE(isJpeg(sent[0].bytes));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ServerImageTest, FailedUploadsLeaveTheVersionAlone)
{
    struct Case
    {
        const char* label;
        Json answer;
        // The server's own message when it sent one, otherwise a general text.
        QString error;
    } cases[] = {
        {"failure envelope with message", envelope(false, QStringLiteral("文件太大")), QStringLiteral("文件太大")},
        {"failure envelope without message", envelope(0), QStringLiteral("服务器异常")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        answerWith(c.answer);
        try {
            awaitTask(ServerImage::upload("not a picture", QStringLiteral("typeimage"), QStringLiteral("T1")));
            // Reached only when nothing was thrown; without this line a missing failure would go
            // unnoticed.
            ADD_FAILURE() << "expected a failure";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_EQ(ServerImage::version(QStringLiteral("typeimage"), QStringLiteral("T1")), 0);
    }
    ServerImage::setUploader([](QByteArray, JsonMap, QString) -> QCoro::Task<Json> {
        // The co_return after the throw is never reached, but makes the lambda a coroutine, so the
        // exception travels in the task and is not thrown at the call.
        throw ApiException(QStringLiteral("请求超时。"));
        co_return Json();
    });
    ServerImage::uploadInBackground("x", QStringLiteral("typeimage"), QStringLiteral("T1"));
    // A background upload gives nothing to wait for, so the event loop is turned 50 times to let
    // it run to its end. The exception must stay inside it.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ServerImage::version(QStringLiteral("typeimage"), QStringLiteral("T1")), 0);
    EXPECT_EQ(ServerImage::changes()->value(), 0);
}

TEST_F(ServerImageTest, AnswersWithoutAFailureEnvelopeCount)
{
    // The first two answers have no success key at all. Only a success value that says failure
    // counts as one, so all three raise the version, to 3.
    for (const Json& answer : {Json(QStringLiteral("ok")), Json(JsonMap{}), Json(envelope(true))}) {
        answerWith(answer);
        awaitTask(ServerImage::upload("x", QStringLiteral("headimage"), QStringLiteral("C1")));
    }
    EXPECT_EQ(ServerImage::version(QStringLiteral("headimage"), QStringLiteral("C1")), 3);
}

TEST(ServerImageCompress, SmallPicturesBecomeQualityFiftyJpegs)
{
    const QImage image = halves(120, 80);
    const QByteArray out = ServerImage::compress(encode(image, "png"));
    EXPECT_TRUE(isJpeg(out));
    EXPECT_LE(out.size(), ServerImage::kMaxBytes);
    // Equality with a direct encoding fixes the quality at 50. The next check shows that quality
    // does change the bytes of this picture, so the equality means something.
    EXPECT_EQ(out, PhotoWork::encodeJpeg(QImage::fromData(encode(image, "png")), 50));
    EXPECT_NE(out, PhotoWork::encodeJpeg(QImage::fromData(encode(image, "png")), 90));
    EXPECT_EQ(QImage::fromData(out).size(), QSize(120, 80));
}

TEST(ServerImageCompress, LargeResultsAreScaledIntoTheBoxKeepingTheirShape)
{
    struct Case
    {
        QSize picture;
        // The longer side becomes 500 and the other follows in proportion: 1600 x 800 times
        // 500/1600 gives 500 x 250.
        QSize expected;
    } cases[] = {{{1600, 800}, {500, 250}}, {{700, 1400}, {250, 500}}, {{900, 900}, {500, 500}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.width());
        // Noise compresses badly, which is what makes the first JPEG too large; a plain picture of
        // this size could stay under the limit.
        const QByteArray source = encode(noise(c.picture.width(), c.picture.height()), "png");
        // Makes sure of the starting condition: below the limit nothing would be scaled, and the
        // size check would say nothing about the box.
        ASSERT_GT(PhotoWork::encodeJpeg(QImage::fromData(source), 50).size(), ServerImage::kMaxBytes);
        const QByteArray out = ServerImage::compress(source);
        ASSERT_TRUE(isJpeg(out));
        EXPECT_EQ(QImage::fromData(out).size(), c.expected);
    }
}

TEST(ServerImageCompress, BytesThatAreNoPictureAreKept)
{
    const QByteArray text("%PDF-1.4 not an image");
    EXPECT_EQ(ServerImage::compress(text), text);
    EXPECT_EQ(ServerImage::compress(QByteArray()), QByteArray());
}

class ServerImageUploadTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // No uploader is set after this reset, so uploads take the network path to the loopback
        // server.
        ServerImage::resetForTests();
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp: the image state goes while the loopback server is
        // still there.
        ServerImage::resetForTests();
        LoopbackTest::TearDown();
    }
};

TEST_F(ServerImageUploadTest, GoesToTheServerAsMultipartWithTheFilePartLast)
{
    // The reply must be registered before the upload sends its request.
    server.onPath("POST", QStringLiteral("/toFileUpload/oneFileUpload"),
                  [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    const QByteArray text("not a picture at all");
    awaitTask(ServerImage::upload(text, QStringLiteral("goodsimage"), QStringLiteral("G9")));
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackRequest& r = server.requests().first();
    // Stops on a wrong count, because the parts are read by index below. A receiver that reads in
    // order has both fields in hand before the file's bytes arrive.
    ASSERT_EQ(r.parts.size(), 3);
    EXPECT_EQ(r.parts[0].name, QStringLiteral("name"));
    EXPECT_EQ(r.parts[0].data, QByteArray("G9.png"));
    EXPECT_EQ(r.parts[1].name, QStringLiteral("filePath"));
    EXPECT_EQ(r.parts[1].data, QByteArray("goodsimage"));
    EXPECT_EQ(r.parts[2].name, QStringLiteral("file"));
    EXPECT_EQ(r.parts[2].fileName, QStringLiteral("G9.png"));
    // The type is image/jpeg whatever the bytes are; here they are plain text under a .png name.
    EXPECT_EQ(r.parts[2].contentType, QByteArray("image/jpeg"));
    // Bytes that are no picture go up unchanged.
    EXPECT_EQ(r.parts[2].data, text);
    EXPECT_EQ(ServerImage::version(QStringLiteral("goodsimage"), QStringLiteral("G9")), 1);
}

TEST_F(ServerImageUploadTest, AFailureEnvelopeFromTheServerIsAFailure)
{
    server.onPath("POST", QStringLiteral("/toFileUpload/oneFileUpload"),
                  [](const LoopbackRequest&) { return LoopbackReply::fail(QStringLiteral("上传失败")); });
    EXPECT_EQ(apiError(ServerImage::upload("x", QStringLiteral("goodsimage"), QStringLiteral("G9"))),
              QStringLiteral("上传失败"));
    // The request itself was answered; it is the envelope that fails, and that alone keeps the
    // version at 0.
    EXPECT_EQ(ServerImage::version(QStringLiteral("goodsimage"), QStringLiteral("G9")), 0);
}

TEST(ServerImageViewTest, ShowsBytesPlaceholderOrTheNetworkPicture)
{
    ServerImage::resetForTests();
    // The test starts no server at this address. It looks only at the address asked for, which is
    // known without an answer.
    DeploySettings::override(DeploySettings::kBusinessServerBase, QStringLiteral("http://127.0.0.1:9"));
    // An empty name means there is no picture, so no address is made even though the folder is
    // set.
    ServerImageView empty(imageOf(QStringLiteral("goodsimage"), QString()));
    EXPECT_EQ(empty.showing(), QStringLiteral("placeholder"));
    EXPECT_TRUE(empty.requestedUrl().isEmpty());

    ServerImageView::Options withBytes = imageOf(QStringLiteral("goodsimage"), QStringLiteral("G1"));
    // Bytes take precedence: folder and name alone would lead to the network picture, as the view
    // after this one shows.
    withBytes.bytes = encode(solid(10, 10, Qt::red), "png");
    ServerImageView picked(withBytes);
    EXPECT_EQ(picked.showing(), QStringLiteral("bytes"));

    ServerImageView net(imageOf(QStringLiteral("goodsimage"), QStringLiteral("G1")));
    EXPECT_EQ(net.requestedUrl(), QStringLiteral("http://127.0.0.1:9/resources/goodsimage/G1.png"));
    // Raises the version without an upload. The view that is already open must move to the new
    // address without being built again.
    ServerImage::bump(QStringLiteral("goodsimage"), QStringLiteral("G1"));
    EXPECT_EQ(net.requestedUrl(), QStringLiteral("http://127.0.0.1:9/resources/goodsimage/G1.png?v=1"));
    DeploySettings::clearOverrides();
    ServerImage::resetForTests();
}

TEST(ServerImageViewTest, OnlyWebAddressesAreFetched)
{
    struct Case
    {
        const char* address;
        // Decided by the scheme alone, in upper or lower case. Local files, inline data and paths
        // without a scheme are refused, so an address cannot make the view read from the disk.
        bool fetchable;
    } cases[] = {{"http://a.test/x.png", true},       {"https://a.test/x.png", true},
                 {"HTTPS://a.test/x", true},          {"file:///etc/passwd", false},
                 {"ftp://a.test/x.png", false},       {"/resources/x.png", false},
                 {"data:image/png;base64,AA", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ServerImageView::isFetchable(QString::fromLatin1(c.address)), c.fetchable);
    }
}

// A picture that trickles in is given up at its limit: the connection is closed and the
// placeholder stays.
TEST(ServerImageViewTest, APictureThatTricklesIsGivenUpAtItsLimit)
{
    constexpr int kLimitMs = 300;
    // Declared before the view, so the server outlives the connection the view holds.
    TricklingServer trickle(40);
    ServerImage::resetForTests();
    DeploySettings::override(DeploySettings::kBusinessServerBase, trickle.baseUrl());
    // Must be in force before the view asks for its picture.
    PictureLimitScope limit{std::chrono::milliseconds(kLimitMs)};
    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    ServerImageView view(imageOf(QStringLiteral("goodsimage"), QStringLiteral("G7")));
    // This wait has to come first: there are no open connections before the request either, so the
    // next wait would succeed at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickle.answering() == 1; }, 5000)) << "the picture was never asked for";
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickle.openConnections() == 0; }, 10 * kLimitMs))
        << "the picture was still loading";
    // Allows 300 + 600 = 900 ms in all. The wait above goes on for up to 3000 ms, so a late close
    // is reported as late and not as missing.
    EXPECT_LT(clock.elapsed(), kLimitMs + 600);
    EXPECT_EQ(view.showing(), QStringLiteral("placeholder"));
    // The probe was made before the view, so it covers both the loading and the giving up.
    EXPECT_LE(probe.largestGapMs(), 50);
    DeploySettings::clearOverrides();
    ServerImage::resetForTests();
}
