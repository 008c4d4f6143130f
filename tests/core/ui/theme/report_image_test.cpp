// Report images: the pay-type icon names by style, and pictures by address against a loopback
// server (blank addresses never reach it; failures keep the placeholder).

#include "core/ui/theme/report_image.h"

#include "core/platform/server_image_view.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/ui_style_probe.h"
#include "support/loopback_fixture.h"
#include "support/picture_limit_scope.h"
#include "support/trickling_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each row is checked twice: through the two naming functions, and through the widget built under
// each style. A change to only one of these paths therefore shows up as a failure.
TEST(ReportImagePayType, NamesFollowTheStyle)
{
    // Names are matched on the whole text. "现金" has its own icon in both styles, while the same
    // text with a trailing space falls to zf其它 like the empty name. The card names are where the
    // styles differ: 银行卡 gives zf其它 in classic and zf刷卡 in modern.
    const struct
    {
        const char* name;
        const char* classic;
        const char* modern;
    } cases[] = {
        {"现金", "zf现金", "zf现金"},
        {"银行卡", "zf其它", "zf刷卡"},
        {"银联", "zf其它", "zf刷卡"},
        {"银行卡支付", "zf其它", "zf刷卡"},
        {"微信", "zf微信", "zf微信"},
        {"扫码支付", "zf扫码支付", "zf扫码支付"},
        {"余额支付", "zf余额支付", "zf余额支付"},
        {"现金 ", "zf其它", "zf其它"},
        {"", "zf其它", "zf其它"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ReportImage::payTypeImageName(name), QString::fromUtf8(c.classic));
        EXPECT_EQ(ReportImage::modernPayTypeImageName(name), QString::fromUtf8(c.modern));
        for (bool classic : {true, false}) {
            // The probe has to be set before the widget is built, because the image name is read
            // straight after construction. The lambda holds its own copy of the flag, so it stays
            // valid once the loop variable is gone.
            UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
            std::unique_ptr<QWidget> view(ReportImage::payType(name, 40));
            EXPECT_EQ(view->property("imageName").toString(), QString::fromUtf8(classic ? c.classic : c.modern));
            EXPECT_EQ(view->size(), QSize(40, 40));
        }
    }
    // The probe is set through a static call and outlives this test. Left alone, the last round's
    // answer would decide the style for tests that run later in the same process.
    UiStyleProbe::setProbe({});
}

namespace {

class ReportUrlImageTest : public LoopbackTest
{
protected:
    // A plain blue picture, twice as wide as it is high, encoded in memory. PNG is lossless, so a
    // test can compare drawn pixels with Qt::blue exactly.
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
    // Only http and https addresses are fetched; everything else keeps the placeholder.
    const QString base = server.baseUrl();
    const QStringList addresses = {QString(),
                                   u"   "_s,
                                   u"ftp://example.invalid/a.png"_s,
                                   u"file:///etc/passwd"_s,
                                   u"data:image/png;base64,iVBORw0KGgo="_s,
                                   u"img/a.png"_s,
                                   u"/img/a.png"_s,
                                   u"javascript:alert(1)"_s,
                                   u"http://"_s,
                                   base.mid(base.indexOf(u':')) + u"/img/a.png"_s};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        std::unique_ptr<QWidget> view(ReportImage::url(address));
        auto* image = qobject_cast<ReportUrlImage*>(view.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->showing(), u"placeholder"_s);
        // The address is recorded only when a fetch is begun, so an empty one shows straight after
        // construction that the view refused it, with no need to wait for the network.
        EXPECT_EQ(image->requestedUrl(), QString());
        EXPECT_EQ(view->size(), QSize(50, 50));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ReportUrlImageTest, LoadedPicturesReplaceThePlaceholderAndFailuresKeepIt)
{
    // The two failures take different ways: the broken picture arrives but cannot be decoded, and
    // the missing one is refused with a 404. Both have to end on the placeholder.
    server.onPath("GET", u"/img/ok.png"_s,
                  [](const LoopbackRequest&) { return LoopbackReply::raw(png(), 200, "image/png"); });
    server.onPath("GET", u"/img/broken.png"_s,
                  [](const LoopbackRequest&) { return LoopbackReply::raw("not a picture"); });
    server.onPath("GET", u"/img/missing.png"_s, [](const LoopbackRequest&) { return LoopbackReply::raw("", 404); });
    const struct
    {
        const char* path;
        const char* shown;
    } cases[] = {{"/img/ok.png", "network"}, {"/img/broken.png", "placeholder"}, {"/img/missing.png", "placeholder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The server's request list grows over the whole loop, so each row counts from where the
        // last one stopped: with one request per row, the second row starts at 1 and expects 2.
        const int before = int(server.requests().size());
        std::unique_ptr<QWidget> view(ReportImage::url(server.baseUrl() + QLatin1String(c.path), u"g会员"_s, 40));
        auto* image = qobject_cast<ReportUrlImage*>(view.get());
        // The event loop has not run since the view was made, so no reply can have been handled
        // yet.
        EXPECT_EQ(image->showing(), u"placeholder"_s) << "while it loads";
        EXPECT_EQ(view->size(), QSize(40, 40));
        // The spy must be connected before the event loop runs again. A settled signal sent
        // earlier would go unseen, and the wait would then fail after its 5000 ms.
        QSignalSpy settled(image, &ReportUrlImage::settled);
        ASSERT_TRUE(settled.wait(5000));
        // Exactly one more request, for the failing rows too: neither a 404 nor an unreadable body
        // is tried again before the view settles.
        EXPECT_EQ(int(server.requests().size()), before + 1);
        EXPECT_EQ(image->showing(), QString::fromLatin1(c.shown));
        EXPECT_EQ(image->requestedUrl(), server.baseUrl() + QLatin1String(c.path));
    }
}

// A corner radius rounds the loaded picture: its corners stay clear, its middle is the picture.
TEST_F(ReportUrlImageTest, ARadiusRoundsTheLoadedPicture)
{
    server.onPath("GET", u"/img/ok.png"_s,
                  [](const LoopbackRequest&) { return LoopbackReply::raw(png(), 200, "image/png"); });
    for (const double radius : {0.0, 12.0}) {
        SCOPED_TRACE(radius);
        std::unique_ptr<QWidget> view(ReportImage::url(server.baseUrl() + u"/img/ok.png"_s, u"ol充值"_s, 72, radius));
        auto* image = qobject_cast<ReportUrlImage*>(view.get());
        QSignalSpy settled(image, &ReportUrlImage::settled);
        ASSERT_TRUE(settled.wait(5000));
        ASSERT_EQ(image->showing(), u"network"_s);
        QImage drawn(view->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves every pixel the view does not paint
        // transparent. With the default flags the window background would fill the corners and
        // hide the rounding.
        view->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(drawn.pixelColor(36, 36), QColor(Qt::blue));
        // The 8 by 4 picture has to cover the whole 72 square when the radius is 0: fitted inside,
        // it would be 72 by 36 and leave the corners empty. With radius 12 the middle of the
        // corner pixel lies about 16.3 from the arc's centre at (12, 12), far enough outside to be
        // fully clear despite smoothed edges.
        for (const QPoint corner : {QPoint(0, 0), QPoint(71, 0), QPoint(0, 71), QPoint(71, 71)}) {
            if (radius > 0)
                EXPECT_EQ(drawn.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
            else
                EXPECT_EQ(drawn.pixelColor(corner), QColor(Qt::blue)) << corner.x() << "," << corner.y();
        }
    }
    // Without a picture the rounded view draws its placeholder itself, the same as the plain one.
    std::unique_ptr<QWidget> plain(ReportImage::url(QString(), u"ol充值"_s, 72));
    std::unique_ptr<QWidget> rounded(ReportImage::url(QString(), u"ol充值"_s, 72, 12));
    const auto drawnOf = [](QWidget* view) {
        QImage drawn(view->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        view->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        return drawn;
    };
    const QImage a = drawnOf(plain.get());
    const QImage b = drawnOf(rounded.get());
    // Checked first because two transparent pixels would also be equal, and the comparison below
    // would then pass with nothing drawn.
    EXPECT_NE(a.pixelColor(36, 36).alpha(), 0) << "the placeholder draws in the middle";
    EXPECT_EQ(b.pixelColor(36, 36), a.pixelColor(36, 36));
}

// A picture that trickles in settles on the placeholder when its limit passes.
TEST_F(ReportUrlImageTest, APictureThatTricklesSettlesOnThePlaceholderAtItsLimit)
{
    constexpr int kLimitMs = 300;
    TricklingServer trickle(40);
    // Declared ahead of the view, so the short limit is in force when loading starts and is
    // released only after the view is destroyed.
    PictureLimitScope limit{std::chrono::milliseconds(kLimitMs)};
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWidget> view(ReportImage::url(trickle.baseUrl() + u"/img/slow.png"_s));
    auto* image = qobject_cast<ReportUrlImage*>(view.get());
    ASSERT_NE(image, nullptr);
    QSignalSpy settled(image, &ReportUrlImage::settled);
    // The wait is ten times the limit, so a view that settles late still gets past this line and
    // fails on the elapsed time below, which tells how late it was.
    ASSERT_TRUE(settled.wait(10 * kLimitMs)) << "the picture was still loading";
    EXPECT_EQ(trickle.answering(), 1);
    // The accepted span is 270 to 899 ms. The lower bound shows that the view did not give up
    // early, for instance on a refused connection; it sits a tenth below the limit because timers
    // may fire slightly early.
    EXPECT_GE(clock.elapsed(), kLimitMs * 9 / 10);
    EXPECT_LT(clock.elapsed(), kLimitMs + 600);
    EXPECT_EQ(image->showing(), u"placeholder"_s);
}

TEST_F(ReportUrlImageTest, ServerPicturesAreNamedByFolderAndIdentifier)
{
    // Goods and services share one folder, and the flag passed to goods only changes the
    // placeholder. The bill and service rows pass no size and expect the default of 50.
    const struct
    {
        const char* name;
        std::function<QWidget*()> make;
        const char* folder;
        const char* placeholder;
        int size;
    } cases[] = {
        {"bill", [] { return ReportImage::bill(u"B1"_s); }, "billimage", "g无图片", 50},
        {"goods", [] { return ReportImage::goods(u"G1"_s, {}, false, 40); }, "goodsimage", "g商品", 40},
        {"service", [] { return ReportImage::goods(u"G1"_s, {}, true); }, "goodsimage", "g服务", 50},
        {"employee", [] { return ReportImage::emp(u"E1"_s, 60); }, "empimage", "g头像", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> view(c.make());
        auto* image = qobject_cast<ServerImageView*>(view.get());
        ASSERT_NE(image, nullptr);
        // The folder is looked for with a slash on both sides, so a longer folder name that merely
        // contains it does not match.
        EXPECT_TRUE(image->requestedUrl().contains(u"/"_s + QString::fromLatin1(c.folder) + u"/"_s))
            << image->requestedUrl().toStdString();
        EXPECT_EQ(view->property("placeholderName").toString(), QString::fromUtf8(c.placeholder));
        EXPECT_EQ(view->size(), QSize(c.size, c.size));
    }
}

TEST_F(ReportUrlImageTest, ATapCallbackMakesTheServerPictureTappable)
{
    int taps = 0;
    // The callback holds taps by reference, so the counter is declared before the widget and
    // outlives it.
    std::unique_ptr<QWidget> tappable(ReportImage::goods(u"G1"_s, [&] { ++taps; }));
    tappable->show();
    QTest::mouseClick(tappable.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    std::unique_ptr<QWidget> plain(ReportImage::emp(u"E1"_s));
    // Without a callback the view keeps the ordinary arrow, so it does not look clickable.
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
}

// A server picture that has not come (none is served here) shows its placeholder image, drawn as
// the application image of that name draws in the look in force.
TEST_F(ReportUrlImageTest, AServerPictureWithoutAnAnswerShowsItsPlaceholder)
{
    const struct
    {
        const char* name;
        std::function<QWidget*()> make;
        const char* placeholder;
    } cases[] = {
        {"goods", [] { return ReportImage::goods(u"G404"_s, {}, false, 48); }, "g商品"},
        {"service", [] { return ReportImage::goods(u"G404"_s, {}, true, 48); }, "g服务"},
        {"employee", [] { return ReportImage::emp(u"E404"_s, 48); }, "g头像"},
        {"bill", [] { return ReportImage::bill(u"B404"_s, {}, 48); }, "g无图片"},
    };
    for (const bool classic : {true, false}) {
        // Set before either view is built, so that the server picture and the application image it
        // is compared with follow the same style.
        UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (classic ? " classic" : " modern"));
            std::unique_ptr<QWidget> view(c.make());
            std::unique_ptr<QWidget> expected(
                AppImages::image(QString::fromUtf8(c.placeholder), {.width = 48, .height = 48}));
            EXPECT_EQ(qobject_cast<ServerImageView*>(view.get())->showing(), u"placeholder"_s);
            // Drawn without a window background, as both stand on a card.
            const auto drawnOf = [](QWidget* w) {
                QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                w->render(&image, {}, {}, QWidget::DrawChildren);
                return image;
            };
            const QImage shown = drawnOf(view.get());
            // Counts the pixels that are not fully transparent. More than 230 of the 2304 must be
            // drawn, since two blank images would also pass the equality check below.
            int drawn = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    drawn += qAlpha(shown.pixel(x, y)) > 0 ? 1 : 0;
            EXPECT_GT(drawn, 48 * 48 / 10) << "the placeholder is drawn";
            EXPECT_TRUE(shown == drawnOf(expected.get())) << "drawn as the application image of that name";
        }
    }
    UiStyleProbe::setProbe({});
}
