// A photo chosen on the add and edit pages, through the real picker and crop page down to the
// tiles of the form: PNG and JPEG files both end as a JPEG photo shown on the form.

#include "features/goods/add_goods_page.h"
#include "features/goods/edit_goods_page.h"
#include "features/goods/goods_images.h"

#include "core/platform/crop_image_page.h"
#include "core/platform/platform_channels.h"
#include "core/platform/server_image_view.h"
#include "goods_page_harness.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

// Hands out the one file the test wrote, as the system's file dialog would.
struct OneFilePicker : ImageFilePicker
{
    QString path;
    QCoro::Task<std::optional<QString>> pickImage(int, int) override
    {
        // A copy: GCC 12 moves a member named in co_return into the converted result, and the
        // second pick found the path gone.
        std::optional<QString> picked = path;
        co_return picked;
    }
};

QByteArray encoded(const char* format)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40, 180));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

class GoodsPhotosTest : public GoodsPageHarness
{
protected:
    void SetUp() override
    {
        GoodsPageHarness::SetUp();
        picker = std::make_shared<OneFilePicker>();
        PlatformChannels::setImagePicker(picker);
    }
    void TearDown() override
    {
        GoodsPageHarness::TearDown();
        PlatformChannels::reset();
    }
    // What the tile's picture shows: "bytes" once a picked photo is on it.
    QString shown(const QString& tile) const
    {
        auto* t = find<QWidget>(tile);
        auto* view = t ? t->findChild<ServerImageView*>() : nullptr;
        return view ? view->showing() : QString();
    }
    void click(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        NavHarness::settle();
    }

    std::shared_ptr<OneFilePicker> picker;
    QTemporaryDir dir;
};

} // namespace

TEST_F(GoodsPhotosTest, APickedPngOrJpegBecomesAPhotoOnTheAddAndTheEditPage)
{
    const struct
    {
        const char* format;
        const char* suffix;
    } formats[] = {{"png", "png"}, {"jpeg", "jpg"}};
    const struct
    {
        const char* name;
        std::function<AppPage*()> page;
    } pages[] = {
        {"add", [] { return new AddGoodsPage; }},
        {"edit",
         [] {
             return new EditGoodsPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}, {u"NAME"_s, u"可乐"_s}}));
         }},
    };
    for (const auto& p : pages)
        for (const auto& f : formats) {
            SCOPED_TRACE(std::string(p.name) + " " + f.format);
            picker->path = dir.filePath(u"photo."_s + QLatin1String(f.suffix));
            QFile file(picker->path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(encoded(f.format));
            file.close();
            open(p.page());
            auto* images = nav->window->findChild<GoodsImagesController*>();
            ASSERT_NE(images, nullptr);

            click(u"goods-add-image"_s);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"goods-sub-image-0"_s) == u"bytes"_s; }, kBound))
                << "the sub-photo is on the form";
            ASSERT_EQ(images->subs().size(), 1);
            EXPECT_TRUE(images->subs().first()->bytes->startsWith("\xFF\xD8")) << "sent as a JPEG";

            // The main photo goes through the square crop first.
            click(u"goods-main-image"_s);
            CropImagePage* crop = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    NavHarness::settle();
                    crop = nav->window->findChild<CropImagePage*>();
                    return crop && crop->pictureSize();
                },
                kBound));
            click(u"crop-done"_s);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"goods-main-image"_s) == u"bytes"_s; }, kBound))
                << "the main photo is on the form";
            ASSERT_TRUE(images->mainBytes().has_value());
            EXPECT_EQ(QImage::fromData(*images->mainBytes()).size(), QSize(40, 40)) << "cropped square";
        }
}
