// Report images: the pay-type icon names by style, and pictures by address against a loopback
// server (blank addresses never reach it; failures keep the placeholder).

#include "features/reports/widgets/report_image.h"

#include "core/ui/ui_style_probe.h"
#include "support/loopback_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each name is checked in two ways: straight through the two name functions, then through the
// finished widget's imageName property under a forced style. The second way catches a widget that
// picks the wrong function although both functions answer correctly.
TEST(ReportImagePayType, NamesFollowTheStyle)
{
    // The match is exact: "现金 " with a trailing space gets zf其它, like the empty name. The styles
    // part ways on the bank card names, where "银联" is zf其它 in the classic style and zf刷卡 in the
    // modern one.
    const struct
    {
        const char* name;
        const char* classic;
        const char* modern;
    } cases[] = {
        {"现金", "zf现金", "zf现金"},         {"银行卡", "zf其它", "zf刷卡"},   {"银联", "zf其它", "zf刷卡"},
        {"银行卡支付", "zf其它", "zf刷卡"},   {"微信", "zf微信", "zf微信"},     {"扫码支付", "zf扫码支付", "zf扫码支付"},
        {"余额支付", "zf余额支付", "zf余额支付"}, {"现金 ", "zf其它", "zf其它"}, {"", "zf其它", "zf其它"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ReportImage::payTypeImageName(name), QString::fromUtf8(c.classic));
        EXPECT_EQ(ReportImage::modernPayTypeImageName(name), QString::fromUtf8(c.modern));
        for (bool classic : {true, false}) {
            // The probe has to be in place before the view is built, because the name is read from
            // the view without any later style change.
            UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
            std::unique_ptr<QWidget> view(ReportImage::payType(name, 40));
            EXPECT_EQ(view->property("imageName").toString(), QString::fromUtf8(classic ? c.classic : c.modern));
            EXPECT_EQ(view->size(), QSize(40, 40));
        }
    }
    // An empty probe ends the override; left in, the last forced style would leak into later tests
    // of the same process.
    UiStyleProbe::setProbe({});
}

namespace {

class ReportUrlImageTest : public LoopbackTest
{
protected:
    // Encodes a small picture in memory, so the server can answer with real PNG bytes and the test
    // needs no file on disk.
    static QByteArray png()
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

} // namespace

TEST_F(ReportUrlImageTest, BlankAddressesShowThePlaceholderWithoutARequest)
{
    // A null address, one of blanks alone and one with a scheme other than HTTP take the same
    // path: placeholder shown, requestedUrl() empty.
    for (const QString& address : {QString(), u"   "_s, u"ftp://example.invalid/a.png"_s}) {
        SCOPED_TRACE(address.toStdString());
        std::unique_ptr<QWidget> view(ReportImage::url(address));
        auto* image = qobject_cast<ReportUrlImage*>(view.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->showing(), u"placeholder"_s);
        EXPECT_EQ(image->requestedUrl(), QString());
        // No side is passed here, so this pins the default of 50; the loading test passes 40.
        EXPECT_EQ(view->size(), QSize(50, 50));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ReportUrlImageTest, LoadedPicturesReplaceThePlaceholderAndFailuresKeepIt)
{
    server.onPath("GET", u"/img/ok.png"_s, [](const LoopbackRequest&) { return LoopbackReply::raw(png(), 200, "image/png"); });
    server.onPath("GET", u"/img/broken.png"_s, [](const LoopbackRequest&) { return LoopbackReply::raw("not a picture"); });
    server.onPath("GET", u"/img/missing.png"_s, [](const LoopbackRequest&) { return LoopbackReply::raw("", 404); });
    const struct
    {
        const char* path;
        const char* shown;
    } cases[] = {{"/img/ok.png", "network"}, {"/img/broken.png", "placeholder"}, {"/img/missing.png", "placeholder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The request log grows over the cases, so each case compares with its own starting count
        // and expects exactly one more.
        const int before = int(server.requests().size());
        std::unique_ptr<QWidget> view(ReportImage::url(server.baseUrl() + QLatin1String(c.path), u"g会员"_s, 40));
        auto* image = qobject_cast<ReportUrlImage*>(view.get());
        EXPECT_EQ(image->showing(), u"placeholder"_s) << "while it loads";
        EXPECT_EQ(view->size(), QSize(40, 40));
        // The spy is attached before the event loop runs; a signal emitted earlier would be missed
        // and the wait would run out after five seconds. Failures must emit it too, since all
        // three cases wait here.
        QSignalSpy settled(image, &ReportUrlImage::settled);
        ASSERT_TRUE(settled.wait(5000));
        EXPECT_EQ(int(server.requests().size()), before + 1);
        EXPECT_EQ(image->showing(), QString::fromLatin1(c.shown));
        EXPECT_EQ(image->requestedUrl(), server.baseUrl() + QLatin1String(c.path));
    }
}
