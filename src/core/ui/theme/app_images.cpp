/*
 * Picks and draws the picture for an image name: a bitmap, a vector drawing or an icon painted in
 * code. Fixed sets sort names into families; variantFor turns the family, the theme and a
 * requested colour into one variant, and paintImage renders it, with other forms to fall back on
 * where a file yields nothing. Both the widget from image() and a direct paint() call end in
 * paintImage, which reads the theme at each call, so a theme change needs only a repaint. Both
 * strip a trailing .png first, because paintImage compares the name as it stands.
 */
#include "core/ui/theme/app_images.h"

#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_follower.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace {

const QString kDir = QStringLiteral("assets/images/");

// Splits the list at spaces, so a name can't contain one. Where a list runs over several literals,
// each seam needs a space or the two names beside it fuse into one; a doubled space does no harm.
QSet<QString> setOf(const char* words)
{
    QSet<QString> s;
    for (const QString& w : QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        s.insert(w);
    return s;
}

// The letters in front belong to the name: lookups compare the whole string, case included.
const QSet<QString>& navigation()
{
    static const QSet<QString> s = setOf(
        "n添加会员 n会员管理 n商品管理 n营业设置 n优惠卡券 n移动收款 n提成设置 n短信营销 n店铺支出 n账户管理 n配置通知 "
        "n微信会员 n定向优惠券 n优惠商品 n优惠活动 n注册好礼 n充值好礼 fw预约管理 fw本月新增 fw本月生日 fw过期提醒 "
        "fw预约项目 "
        "fw客户预约 fw售后回访 fw客诉管理 n销售分析 n余额查询 n综合分析 n注册统计 n充值统计 n积分变动 n兑换礼品 "
        "n余额调整 "
        "n计次消耗 n经营概况 n收支结余 n收银结账 n单据作废 n业绩统计 yy系统重置 yy积分设置 yy支付方式 yy消费折扣 "
        "yy门店档案 "
        "yy员工档案 yy用户管理 yy充次设置 yy参数设置 yy打印设置 n在线商城 n修改密码 n意见反馈 n支持我们 n帮助说明 "
        "n关于我们 "
        "n账号注销 n退出登录 n设置 KC当前库存 KC采购入库 KC采购退货 KC库存调拨 KC库存盘点 KC供应商管理 KC供应商对账 "
        "KC采购统计 KC调拨统计 KC盘点统计 KC零库存商品 KC库存预警");
    return s;
}

// The names that are also in kErrorColoured keep this family; only their colour is chosen
// differently.
const QSet<QString>& interfaceIcons()
{
    static const QSet<QString> s = setOf(
        "CZ储值卡 CZ充值好礼 CZ充值次数 CZ充值项目 CZ合计金额 CZ备注说明 CZ开始日期 CZ截止日期 CZ有效期限 CZ支付金额 "
        "CZ赠送金额 CZ时段卡 CZ积分系数 CZ获得积分 CZ计次卡 CZ销售人员 da优惠 da优惠内容 da开始日期 da截止日期 "
        "da活动主题 "
        "da联系地址 da联系电话 dg优惠价 dg商品原价 dg优惠商品 dg优惠说明 dg开始日期 dg截止日期 dg联系地址 dg联系电话 "
        "jz优惠券 "
        "jz商品消费 jz折扣类型 jz散客结账 jz时段卡消费 jz积分兑换礼品 jz积分系数 jz获得积分 jz计次卡消费 jz销售人员 "
        "jz单据照片 "
        "g上传 hy会员挂失 hy余额调整 hy最近消费 hy消费次数 hy积分兑换 hy积分调整 g分类 g会员 g余额 g开卡 g生日 "
        "g短信通知 g积分 "
        "g购物车 g问号 g打印小票 g新增 g加 g加1 g减 g扫一扫 g扫码 g手工 g默认排序 g升序 g降序 g主界面 sp店铺 "
        "photo_delete "
        "g感叹号 g欠款中");
    return s;
}

// These sets are filled during static initialisation, so another file's static initialiser must
// not depend on them.
const QSet<QString> kAvatars = setOf("g头像 g无图片 n店铺头像");
const QSet<QString> kGoods = setOf("g商品 g服务");
const QSet<QString> kPaymentGlyphs =
    setOf("zf余额 zf余额支付 zf其它 zf刷卡 zf扫码 zf扫码支付 zf时段卡 zf欠款 zf现金 zf积分 zf计次卡");
const QSet<QString> kPaymentLogos = setOf("zf微信 zf支付宝");
const QSet<QString> kScan = setOf("scan_1 scan_2 scan_3 scan_4 qrcode_scan_light_green");
const QSet<QString> kPhotos = setOf("mp二维码 mp收银台 mp聚合支付");
const QSet<QString> kEmpty = setOf("empty_network empty_no_permission empty_records empty_search empty_select_left");
const QSet<QString> kErrorColoured = setOf("photo_delete g感叹号 g欠款中");

// Scan images and payment logos are left out, so variantFor has to test for those two by itself.
bool modernFamily(AppImages::Family f)
{
    using F = AppImages::Family;
    return f == F::avatar || f == F::goods || f == F::navigation || f == F::interface || f == F::paymentGlyph;
}

// The legacy bitmap, tinted when asked (the tint replaces its colours, keeping transparency).
QPixmap legacyPixmap(const QString& name, QSize size, std::optional<QColor> tint)
{
    QImage img(AppImages::resource(AppImages::path(name)));
    // The null pixmap tells paintImage to try the drawn form instead.
    if (img.isNull())
        return {};
    // Keeping the aspect ratio can leave the result smaller than the box: a 100 by 50 bitmap in a
    // 24 by 24 box becomes 24 by 12.
    img = img.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tint) {
        QPainter p(&img);
        // SourceIn scales the fill by the alpha already in the image, so a fully opaque bitmap
        // would turn into a plain rectangle of the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), *tint);
    }
    return QPixmap::fromImage(img);
}

// Paints eight spokes and two rings around the centre, all sized from the shorter side. At 24
// pixels the pen is 2 wide, the spokes run from 7.68 to 10.8 and the rings have radii 7.2 and
// 2.88.
QPixmap settingsIcon(QSize box, const QColor& colour)
{
    const int side = qMin(box.width(), box.height());
    QPixmap pm(box);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.width() / 2.0, box.height() / 2.0);
    // Below a side of 18 the pen stays at 1.5, so the lines don't fade out in small icons.
    p.setPen(QPen(colour, qMax(1.5, side / 12.0)));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 8; ++i) {
        p.drawLine(QPointF(0, -side * 0.32), QPointF(0, -side * 0.45));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), side * 0.3, side * 0.3);
    p.drawEllipse(QPointF(0, 0), side * 0.12, side * 0.12);
    return pm;
}

// Draws an image into a box of the painter, in the variant for the style and brightness in force at
// the context.
void paintImage(QPainter& p, const QString& name, const QSize& box, const QWidget* context, const ImageOptions& o)
{
    const AppTheme& theme = AppTheme::of(context);
    const ColorScheme& s = theme.scheme;
    p.setRenderHint(QPainter::Antialiasing);

    // The settings image is painted in code here and takes its colour from the scheme, not from
    // o.color; other names load their bitmap.
    const auto fallback = [&] {
        if (name == u"n设置")
            return settingsIcon(box, isClassicDark(theme) ? s.onSurface : s.primary);
        return legacyPixmap(name, box, o.color);
    };
    // The drawn (vector) form of an image; also what the classic look shows where no bitmap ships.
    const auto drawn = [&]() -> QPixmap {
        const AppImages::Family fam = AppImages::family(name);
        // For an error-coloured name the scheme's error colour overrides the colour the caller
        // asked for.
        std::optional<QColor> colour = AppImages::isErrorColoured(name) ? std::optional<QColor>(s.error) : o.color;
        GraphicColors c;
        // Scan images use neither the requested colour nor a background role.
        if (fam == AppImages::Family::scan)
            c = ThemedGraphics::cameraDecorationColors(s);
        else {
            // A role in the options wins, then the one found for the context, then surface.
            const auto role = o.background
                ? *o.background
                : ThemedGraphicTheme::maybeOf(context).value_or(ThemedGraphicBackground::surface);
            const bool illustration = fam == AppImages::Family::avatar || fam == AppImages::Family::goods;
            c = ThemedGraphics::resolveColors(s, role, illustration, colour, fam == AppImages::Family::goods);
        }
        return ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), box, c);
    };
    QPixmap pm;
    switch (AppImages::variantFor(name, theme, o)) {
    case AppImages::Variant::legacy:
        // The bitmap keeps its own colours here even if o.color is set, as it can be for a photo.
        pm = legacyPixmap(name, box, std::nullopt);
        if (pm.isNull())
            pm = drawn();
        break;
    case AppImages::Variant::legacyTinted:
        pm = legacyPixmap(name, box, o.color);
        if (pm.isNull())
            pm = drawn();
        break;
    case AppImages::Variant::classicDark:
        // variantFor answers classicDark only when classicDarkPath found a path, so the optional
        // holds a value here.
        pm = ThemedGraphics::render(AppImages::resource(*AppImages::classicDarkPath(name)), box, std::nullopt);
        if (pm.isNull())
            pm = fallback();
        break;
    case AppImages::Variant::paymentLogo:
    case AppImages::Variant::paymentGlyph: {
        // The frame is sized from the options, not from box: with neither side set it is 24 by 24
        // at the painter's origin.
        const auto f = AppImages::paymentFrame(o.width, o.height);
        const bool logo = AppImages::family(name) == AppImages::Family::paymentLogo;
        const auto role = o.background.value_or(ThemedGraphicBackground::primaryContainer);
        const QColor frame =
            logo ? ColorOps::orElse(s.surfaceContainerLow, s.surface) : ThemedGraphics::backgroundColor(s, role);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, f.width, f.height), 12, 12);
        p.fillPath(path, frame);
        // A 48 pixel frame has padding 5.76, which leaves 36.48, rounded to 36. A 4 pixel frame
        // with padding 2 would leave nothing, hence the minimum of 1.
        const QSize inner(qMax(1, qRound(f.width - 2 * f.padding)), qMax(1, qRound(f.height - 2 * f.padding)));
        pm = logo ? legacyPixmap(name, inner, std::nullopt)
                  : ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), inner,
                                           ThemedGraphics::resolveColors(s, role, false, o.color, false));
        // No logo bitmap ships: the drawing keeps the brand's own colours.
        if (logo && pm.isNull())
            pm = ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), inner, std::nullopt);
        if (!pm.isNull())
            p.drawPixmap(QPointF(f.padding, f.padding), pm);
        // Returns early because the picture is already placed by the frame's padding; the centring
        // at the end works on box.
        return;
    }
    case AppImages::Variant::modern:
        pm = drawn();
        if (pm.isNull())
            pm = fallback();
        break;
    case AppImages::Variant::fallback:
        pm = fallback();
        break;
    }
    // A missing bitmap draws nothing but keeps its size.
    if (!pm.isNull())
        p.drawPixmap(QPointF((box.width() - pm.width()) / 2.0, (box.height() - pm.height()) / 2.0), pm);
}

class ImageView : public ThemeFollower<QWidget>
{
public:
    ImageView(QString name, ImageOptions o, QWidget* parent) : ThemeFollower(parent), name_(std::move(name)), o_(o)
    {
        // One given side serves for both, so a width of 32 alone makes a 32 by 32 widget.
        // paymentFrame follows the same rule, which keeps its frame and this widget the same size
        // up to rounding.
        const double w = o.width.value_or(o.height.value_or(24));
        const double h = o.height.value_or(o.width.value_or(24));
        setFixedSize(qRound(w), qRound(h));
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("appImage"));
    }

protected:
    // The colours are read at paint time.
    void applyTheme() { update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Passing the widget itself as context makes the theme and background role those in force
        // where it sits.
        paintImage(p, name_, size(), this, o_);
    }

private:
    QString name_;
    ImageOptions o_;
};

} // namespace

// Removes one lower-case .png and nothing else, so a name ending in .jpeg stays whole and matches
// no set.
QString AppImages::resourceName(const QString& name)
{
    return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
}

// The extension comes from the set, not from the caller: "mp二维码.png" gives
// "assets/images/mp二维码.jpeg".
QString AppImages::path(const QString& name)
{
    const QString n = resourceName(name);
    return kDir + n + (kPhotos.contains(n) ? QStringLiteral(".jpeg") : QStringLiteral(".png"));
}

QString AppImages::modernPath(const QString& name)
{
    return kDir + resourceName(name) + QStringLiteral(".svg");
}

const QMap<QString, QString>& AppImages::classicDarkAssets()
{
    static const QMap<QString, QString> m = [] {
        QMap<QString, QString> out;
        // A name added to one of these sets is taken to have a drawing in classic_dark, and
        // variantFor will choose it.
        for (const QSet<QString>* set : {&navigation(), &kAvatars, &kEmpty})
            for (const QString& n : *set)
                out.insert(n, kDir + QStringLiteral("classic_dark/") + n + QStringLiteral(".svg"));
        return out;
    }();
    return m;
}

std::optional<QString> AppImages::classicDarkPath(const QString& name)
{
    const auto it = classicDarkAssets().constFind(resourceName(name));
    if (it == classicDarkAssets().constEnd())
        return std::nullopt;
    return *it;
}

// The first set that holds the name decides, so a name put in two sets gets the family tested
// earlier.
AppImages::Family AppImages::family(const QString& name)
{
    const QString n = resourceName(name);
    if (kAvatars.contains(n))
        return Family::avatar;
    if (kGoods.contains(n))
        return Family::goods;
    if (navigation().contains(n))
        return Family::navigation;
    if (interfaceIcons().contains(n))
        return Family::interface;
    if (kPaymentGlyphs.contains(n))
        return Family::paymentGlyph;
    if (kPaymentLogos.contains(n))
        return Family::paymentLogo;
    if (kScan.contains(n))
        return Family::scan;
    if (kPhotos.contains(n))
        return Family::photo;
    if (kEmpty.contains(n))
        return Family::emptyState;
    return Family::none;
}

bool AppImages::isErrorColoured(const QString& name)
{
    return kErrorColoured.contains(resourceName(name));
}

QString AppImages::resource(const QString& assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

AppImages::Frame AppImages::paymentFrame(std::optional<double> width, std::optional<double> height)
{
    const double w = width.value_or(height.value_or(24));
    const double h = height.value_or(width.value_or(24));
    // Padding is 12% of the shorter side, held between 2 and 6: a side of 10 gives 2, 24 gives
    // 2.88 and 60 gives 6.
    return {w, h, qBound(2.0, qMin(w, h) * 0.12, 6.0)};
}

// The order of the tests matters: in the classic look a requested colour beats the dark drawing,
// and the dark drawing has to be tried before the plain classic bitmap.
AppImages::Variant AppImages::variantFor(const QString& name, const AppTheme& theme, const ImageOptions& o)
{
    const Family f = family(name);
    // Says that the name has a dark drawing, not that the theme is dark.
    const bool dark = classicDarkPath(name).has_value();
    // Photos and unknown names stop here under every theme. Empty-state names get past because
    // they have a dark drawing.
    if (!dark && !modernFamily(f) && f != Family::paymentLogo && f != Family::scan)
        return Variant::legacy;
    if (isClassicUi(theme) && o.color)
        return Variant::legacyTinted;
    if (isClassicDark(theme) && dark)
        return Variant::classicDark;
    if (isClassicUi(theme))
        return Variant::legacy;
    if (f == Family::paymentLogo)
        return Variant::paymentLogo;
    if (f == Family::paymentGlyph)
        return Variant::paymentGlyph;
    if (modernFamily(f) || f == Family::scan)
        return Variant::modern;
    // Only empty-state names get this far, under a theme that is not classic.
    return Variant::fallback;
}

// Without a parent, the caller owns the returned widget.
QWidget* AppImages::image(const QString& name, const ImageOptions& options, QWidget* parent)
{
    return new ImageView(resourceName(name), options, parent);
}

// Draws from the painter's origin, so the caller translates to the wanted place first. The
// painter's state is not saved: antialiasing stays on afterwards.
void AppImages::paint(QPainter& painter, const QString& name, const QSize& box, const QWidget* context,
                      const ImageOptions& options)
{
    paintImage(painter, resourceName(name), box, context, options);
}
