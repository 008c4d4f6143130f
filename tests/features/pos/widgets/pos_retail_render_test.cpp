/*
 * Builds a whole cashier page from the shared widgets, renders it for three looks, three languages
 * and two window sizes, and saves the 18 pictures. samplePage composes the page under the look and
 * language in force; the test then grabs it and compares two pixels with the theme's own colours,
 * so the expectations follow the theme rather than fixed values.
 */
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_swipe_delete.h"
#include "features/pos/widgets/pos_retail_widgets.h"

#include "core/l10n/l10n.h"
#include "core/ui/theme/app_theme.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A plain green picture, encoded to JPEG in memory so that the photo cell gets real image bytes
// without a file. The buffer writes straight into bytes and is opened before save uses it.
QByteArray photo()
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Every shared view on one cashier page, as checkout would compose them.
PosRetailScaffold* samplePage()
{
    // The texts are chosen as the page is built, so the language has to be set before samplePage
    // is called.
    auto* held = new QLabel(L10n::text(u"挂单列表"_s, u"掛單列表"_s, u"Held transactions"_s));
    auto* tabs = new QLabel(L10n::text(u"快速收银 | 商品收银 | 扫码收银"_s, u"快速收銀 | 商品收銀 | 掃碼收銀"_s,
                                       u"Quick | Products | Scan"_s));
    auto* top = new PosRetailTopBar({.title = L10n::text(u"收银结账"_s, u"收銀結帳"_s, u"Checkout"_s),
                                     .trailing = PosRetailPositioned{.right = 8, .width = 100, .child = held},
                                     .bottomRow = tabs});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* line = new QLabel(i == 0 ? u"可口可乐 330ml × 2"_s : u"矿泉水 550ml × 1"_s);
        line->setMinimumHeight(56);
        line->setAutoFillBackground(true);
        auto* row = new PosRetailSwipeDelete(line, [] {});
        // Just the second row is dragged open. The test relies on it being the last one when it
        // looks for a visible delete area.
        if (i == 1)
            row->dragBy(-100);
        column->addWidget(row);
    }
    column->addWidget(new PosRetailCell({.icon = u"jz单据照片"_s,
                                         .title = L10n::text(u"折扣类型"_s, u"折扣類型"_s, u"Discount type"_s),
                                         .value = new QLabel(u"9.5"_s),
                                         .onTap = [] {},
                                         .showArrow = true,
                                         .showDivider = true}));
    // One cell with a photo and one without, so that both states are in the picture.
    column->addWidget(new PosRetailPhotoCell({.photo = photo(), .onTap = [] {}, .onDelete = [] {}}));
    column->addWidget(new PosRetailPhotoCell({.onTap = [] {}, .onDelete = [] {}}));
    column->addStretch(1);
    auto* bottom = new PosRetailBottomBar({.amountDue = u"58.00"_s,
                                           .actionLabel = L10n::text(u"结账"_s, u"結帳"_s, u"Checkout"_s),
                                           .onAction = [] {},
                                           .cartIcon = new PosRetailCartIcon({.count = 12})});
    return new PosRetailScaffold(top, body, bottom);
}

} // namespace

TEST(PosRetailRender, EachLookAndLanguageDrawsTheBarsInTheThemeColours)
{
    const struct
    {
        UiStyle style;
        Brightness brightness;
        const char* name;
    } looks[] = {{UiStyle::classic, Brightness::light, "classic"},
                 {UiStyle::modern, Brightness::light, "modern"},
                 {UiStyle::modern, Brightness::dark, "modern-dark"}};
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (const auto& look : looks)
        for (const auto& lang : languages) {
            // Both scopes have to be in force before the page is built, and they stay so until the
            // colours have been compared.
            LookScope scope(look.style, look.brightness);
            LanguageScope language(lang.kind);
            for (const QSize size : {QSize(420, 860), QSize(900, 760)}) {
                std::unique_ptr<PosRetailScaffold> page(samplePage());
                page->resize(size);
                page->show();
                QApplication::processEvents();
                const QImage shot = page->grab().toImage();
                // The name becomes, for example, pos-retail-modern-dark-zh-Hant-420. With the
                // width in it, the two sizes of one look and language get separate names.
                saveShot(shot,
                         QStringLiteral("pos-retail-%1-%2-%3")
                             .arg(QLatin1String(look.name), QLatin1String(lang.name))
                             .arg(size.width()));
                const AppTheme& t = AppTheme::of(page.get());
                // The picture is in device pixels while widget positions are logical, so points
                // are multiplied by the ratio: at 2, (50, 100) is read at (100, 200).
                const qreal dpr = shot.devicePixelRatio();
                // The top bar is on the primary colour; the open row's delete area on the error colour.
                EXPECT_EQ(shot.pixelColor(QPoint(int(50 * dpr), int(100 * dpr))), t.scheme.primary) << look.name;
                auto* area = page->findChildren<PosRetailSwipeDelete*>().last()->deleteArea();
                ASSERT_TRUE(area->isVisible());
                // One pixel in from the area's top left corner, translated to the page's
                // coordinates because the picture was taken of the page.
                const QPoint corner = area->mapTo(page.get(), QPoint(1, 1));
                EXPECT_EQ(shot.pixelColor(corner * dpr), t.scheme.error) << look.name;
            }
        }
}
