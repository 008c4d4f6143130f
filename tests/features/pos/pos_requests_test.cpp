/*
 * Checks how a bill photo gets from the sale to the image uploader, with a fake uploader in place
 * of the network. The fake notes the fields and file name it was given, then answers or throws.
 * The tests call the upload, wait for the fake to be reached and compare what it noted. The
 * uploader and the photo operation are process-wide hooks, so the fixture resets them around each
 * test.
 */
#include "features/pos/pos_requests.h"

#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/server_image.h"
#include "features/pos/widgets/pos_retail_widgets.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class BillPhotoUpload : public ::testing::Test
{
protected:
    void SetUp() override { ServerImage::resetForTests(); }
    void TearDown() override
    {
        // The installed fake captures this fixture, so it has to be dropped before the fixture is
        // destroyed.
        ServerImage::resetForTests();
        PosRetailPhoto::resetForTests();
    }

    struct Sent
    {
        QStringList fieldNames;
        QString name, filePath, fileName;
    };
    // A fake upload that records what reached it and answers with success, or fails.
    void fakeUploader(bool fail)
    {
        ServerImage::setUploader([this, fail](QByteArray, JsonMap f, QString n) -> QCoro::Task<Json> {
            sent.push_back({f.keys(), J::str(f.value(u"name"_s)), J::str(f.value(u"filePath"_s)), n});
            if (fail)
                throw ApiException(u"服务器异常"_s);
            JsonMap ok;
            ok.insert(u"success"_s, true);
            co_return Json(ok);
        });
    }
    bool arrived()
    {
        // Runs the event loop while waiting, which lets the deferred upload start; it gives up
        // after 5000 ms.
        return QTest::qWaitFor([&] { return !sent.empty(); }, 5000);
    }
    std::vector<Sent> sent;
};

} // namespace

TEST_F(BillPhotoUpload, GoesToTheBillImageFolderUnderTheBillIdentifier)
{
    const struct
    {
        const char* billId;
        bool fail;
    } cases[] = {{"XS202612150001", false}, {"单据-7", false}, {"XS202612150002", true}};
    // Each case has its own identifier, so a stored photo takes its version from 0 to exactly 1
    // and no case sees another's count.
    for (const auto& c : cases) {
        sent.clear();
        fakeUploader(c.fail);
        const QString billId = QString::fromUtf8(c.billId);
        PosRequests::uploadBillPhoto(picture(), billId);
        // Returns before anything is sent: the sale does not wait for its photo.
        EXPECT_TRUE(sent.empty()) << c.billId;
        ASSERT_TRUE(arrived()) << c.billId;
        // Guards the indexing below, and shows that one call makes one upload, even when it fails.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].fieldNames, (QStringList{u"name"_s, u"filePath"_s}));
        EXPECT_EQ(sent[0].name, billId + u".png"_s);
        EXPECT_EQ(sent[0].filePath, u"billimage"_s);
        EXPECT_EQ(sent[0].fileName, billId + u".png"_s);
        // Only a stored photo gets a new version in its address.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.fail || ServerImage::version(u"billimage"_s, billId) == 1; }, 5000));
        if (c.fail) {
            EXPECT_EQ(ServerImage::version(u"billimage"_s, billId), 0);
        }
    }
}

TEST_F(BillPhotoUpload, ThePhotoOperationUploadsThroughTheRequestByDefault)
{
    fakeUploader(false);
    PosRetailPhoto::upload(picture(), u"XS9"_s);
    ASSERT_TRUE(arrived());
    EXPECT_EQ(sent[0].name, u"XS9.png"_s);
    EXPECT_EQ(sent[0].filePath, u"billimage"_s);

    // A page's test puts its own in; resetting brings the real one back.
    QString replacedWith;
    PosRetailPhoto::upload = [&](QByteArray, QString id) { replacedWith = id; };
    PosRetailPhoto::upload(picture(), u"XS10"_s);
    EXPECT_EQ(replacedWith, u"XS10"_s);
    // Still the one upload of XS9: the replacement took XS10, so the fake uploader was not reached
    // again.
    EXPECT_EQ(sent.size(), 1u);
}
