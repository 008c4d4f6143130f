// Pictures of report rows: a picture by its full address over its placeholder, and pay-type icons.

#include "core/ui/theme/report_image.h"

#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/platform/server_image_view.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

// The widget is created without a parent, so the caller has to place it in a layout or own it.
QWidget* ReportImage::url(const QString& address, const QString& placeholder, int size, double cornerRadius)
{
    return new ReportUrlImage(address, placeholder, size, cornerRadius);
}

namespace {

// Calls the action when the picture is clicked.
class TapFilter : public QObject
{
public:
    // The target is also the filter's parent, so the filter is deleted with the picture and needs
    // no owner of its own.
    TapFilter(QWidget* target, std::function<void()> onTap) : QObject(target), onTap_(std::move(onTap))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* w = static_cast<QWidget*>(watched);
            // Qt sends the release to the widget that was pressed even if the pointer has left it,
            // so letting go outside the picture cancels the tap.
            if (w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                onTap_();
            // The release is consumed either way and does not reach the picture or a clickable row
            // around it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onTap_;
};

// Shared by the bill, goods and employee pictures, which differ in folder, placeholder and corner
// radius. Without a callback no filter is installed, so the picture keeps its normal cursor and
// mouse handling.
QWidget* serverPicture(const QString& folder, const QString& name, const QString& placeholder, int size,
                       std::function<void()> onTap, double radius = 0)
{
    ServerImageView::Options o;
    o.folder = folder;
    o.name = name;
    o.placeholder = placeholder;
    o.width = size;
    o.height = size;
    o.fit = ImageFit::cover;
    // With a radius of 0 the option keeps its own default.
    if (radius > 0)
        o.cornerRadius = radius;
    auto* view = new ServerImageView(o);
    view->setFixedSize(size, size);
    view->setProperty("placeholderName", placeholder);
    if (onTap)
        new TapFilter(view, std::move(onTap));
    return view;
}

} // namespace

QWidget* ReportImage::bill(const QString& billId, std::function<void()> onTap, int size)
{
    return serverPicture(u"billimage"_s, billId, u"g无图片"_s, size, std::move(onTap));
}

QWidget* ReportImage::goods(const QString& goodsId, std::function<void()> onTap, bool service, int size,
                            double cornerRadius)
{
    // The service flag changes just the placeholder; services and goods are looked up in the same
    // folder.
    return serverPicture(u"goodsimage"_s, goodsId, service ? u"g服务"_s : u"g商品"_s, size, std::move(onTap),
                         cornerRadius);
}

QWidget* ReportImage::emp(const QString& empId, int size)
{
    return serverPicture(u"empimage"_s, empId, u"g头像"_s, size, {});
}

QWidget* ReportImage::payType(const QString& name, int size)
{
    const QString image = UiStyleProbe::isClassic(nullptr) ? payTypeImageName(name) : modernPayTypeImageName(name);
    QWidget* view = AppImages::image(image, {.width = double(size), .height = double(size)});
    view->setProperty("imageName", image);
    view->setAccessibleName(name);
    return view;
}

QString ReportImage::payTypeImageName(const QString& name)
{
    // The names that may be returned; a new icon must be listed here, or its pay type falls back
    // to the last line's picture. 微信 becomes zf微信, which is listed, while 银行卡 becomes zf银行卡, which
    // is not, and gives zf其它.
    static const QSet<QString> known = {u"zf余额"_s, u"zf余额支付"_s, u"zf其它"_s,   u"zf刷卡"_s,   u"zf微信"_s,
                                        u"zf扫码"_s, u"zf扫码支付"_s, u"zf支付宝"_s, u"zf时段卡"_s, u"zf欠款"_s,
                                        u"zf现金"_s, u"zf积分"_s,     u"zf计次卡"_s};
    const QString candidate = u"zf"_s + name;
    return known.contains(candidate) ? candidate : u"zf其它"_s;
}

QString ReportImage::modernPayTypeImageName(const QString& name)
{
    // These names have no entry in the classic set and would end up as zf其它; other names follow
    // the classic rule.
    if (name == u"银行卡" || name == u"银行卡支付" || name == u"银联")
        return u"zf刷卡"_s;
    return payTypeImageName(name);
}

ReportUrlImage::ReportUrlImage(const QString& address, const QString& placeholder, int size, double cornerRadius,
                               QWidget* parent)
    : QWidget(parent), size_(size), radius_(cornerRadius), placeholderName_(placeholder)
{
    setObjectName(u"reportUrlImage"_s);
    setFixedSize(size, size);
    // A rounded picture paints its placeholder itself, inside the same rounded clip.
    if (radius_ <= 0) {
        placeholder_ = AppImages::image(placeholder, {.width = double(size), .height = double(size)}, this);
        placeholder_->move(0, 0);
    }

    const QString trimmed = address.trimmed();
    // Blank addresses and anything but http(s) never reach the network.
    if (trimmed.isEmpty() || !ServerImageView::isFetchable(address))
        return;
    // Set once a fetch is certain, so it stays empty for a refused address. In that case settled()
    // is not emitted either.
    requested_ = address;
    NetRequest request{QUrl(address)};
    // Redirects are followed except from https down to http.
    request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::NoLessSafeRedirectPolicy);
    NetReply* reply = NetDeadline::get(request, NetDeadline::pictureLimit());
    reply_ = reply;
    connect(reply, &NetReply::finished, this, [this, reply] {
        // Deleted later and not at once, because the reply is still emitting its signal.
        reply->deleteLater();
        if (reply != reply_)
            return;
        QPixmap loaded;
        // Data that cannot be decoded counts as a failure too: picture_ stays null and the
        // placeholder remains.
        if (!NetDeadline::timedOut(reply) && reply->error() == NetReply::NoError
            && loaded.loadFromData(reply->readAll())) {
            picture_ = loaded;
            if (placeholder_)
                placeholder_->hide();
            update();
        }
        emit settled();
    });
}

ReportUrlImage::~ReportUrlImage()
{
    // reply_ turns null once a finished reply has been deleted, so abort is not called on a
    // dangling pointer.
    if (reply_)
        reply_->abort();
}

void ReportUrlImage::paintEvent(QPaintEvent*)
{
    // In the square case the placeholder is a child widget that draws itself; a rounded view has
    // no such child and goes on to paint it below.
    if (picture_.isNull() && placeholder_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        p.setClipPath(clip);
    } else {
        p.setClipRect(box);
    }
    if (picture_.isNull()) {
        AppImages::paint(p, placeholderName_, size(), this, {.width = double(size_), .height = double(size_)});
        return;
    }
    QSizeF s = picture_.size();
    // Scales to cover the box and lets the clip cut the overhang. A 100 x 200 picture in a 50
    // pixel box becomes 50 x 100 and is drawn from y = 25 - 50 = -25, losing 25 pixels at the top
    // and at the bottom.
    s.scale(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawPixmap(QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s), picture_, picture_.rect());
}
