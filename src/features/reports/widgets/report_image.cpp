// Pictures of report rows: a picture by its full address over its placeholder, and pay-type icons.

#include "features/reports/widgets/report_image.h"

#include "core/net/app_network.h"
#include "core/platform/server_image_view.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/ui_style_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

QWidget* ReportImage::url(const QString& address, const QString& placeholder, int size)
{
    return new ReportUrlImage(address, placeholder, size);
}

// The resolved image name is kept as a property, while the accessible name stays the name as
// given, so a type shown with the fallback icon is still announced by its own name.
QWidget* ReportImage::payType(const QString& name, int size)
{
    const QString image = UiStyleProbe::isClassic(nullptr) ? payTypeImageName(name) : modernPayTypeImageName(name);
    QWidget* view = AppImages::image(image, {.width = double(size), .height = double(size)});
    view->setProperty("imageName", image);
    view->setAccessibleName(name);
    return view;
}

// Prefixes the name and looks it up: "微信" gives "zf微信", while a name outside the set, such as
// "银联", gives "zf其它".
QString ReportImage::payTypeImageName(const QString& name)
{
    static const QSet<QString> known = {u"zf余额"_s,   u"zf余额支付"_s, u"zf其它"_s,   u"zf刷卡"_s,  u"zf微信"_s,
                                        u"zf扫码"_s,   u"zf扫码支付"_s, u"zf支付宝"_s, u"zf时段卡"_s, u"zf欠款"_s,
                                        u"zf现金"_s,   u"zf积分"_s,     u"zf计次卡"_s};
    const QString candidate = u"zf"_s + name;
    return known.contains(candidate) ? candidate : u"zf其它"_s;
}

// Maps three bank card names to the card icon, which the plain lookup would turn into "zf其它";
// other names go through that lookup unchanged.
QString ReportImage::modernPayTypeImageName(const QString& name)
{
    if (name == u"银行卡" || name == u"银行卡支付" || name == u"银联")
        return u"zf刷卡"_s;
    return payTypeImageName(name);
}

ReportUrlImage::ReportUrlImage(const QString& address, const QString& placeholder, int size, QWidget* parent)
    : QWidget(parent), size_(size)
{
    setObjectName(u"reportUrlImage"_s);
    setFixedSize(size, size);
    placeholder_ = AppImages::image(placeholder, {.width = double(size), .height = double(size)}, this);
    placeholder_->move(0, 0);

    const QString trimmed = address.trimmed();
    // Blank addresses and anything but http(s) never reach the network.
    if (trimmed.isEmpty() || !ServerImageView::isFetchable(address))
        return;
    requested_ = address;
    QNetworkRequest request{QUrl(address)};
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = AppNetwork::manager().get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Comes before the check below so that the reply is freed whichever way the handler
        // leaves.
        reply->deleteLater();
        if (reply != reply_)
            return;
        QPixmap loaded;
        // A failed request or bytes that don't decode leave the placeholder showing; settled() is
        // emitted either way.
        if (reply->error() == QNetworkReply::NoError && loaded.loadFromData(reply->readAll())) {
            picture_ = loaded;
            // A child widget is drawn above its parent's own painting, so the placeholder would
            // cover the picture if it stayed visible.
            placeholder_->hide();
            update();
        }
        emit settled();
    });
}

// Aborting a running request emits finished() at once, so the handler above still runs here, while
// the members exist, and schedules the reply's deletion.
ReportUrlImage::~ReportUrlImage()
{
    if (reply_)
        reply_->abort();
}

void ReportUrlImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QSizeF s = picture_.size();
    // Fills the box and crops the overhang evenly: a 200x100 picture in a 50x50 box scales to
    // 100x50 and is drawn from x = -25, losing 25 on each side to the clip.
    s.scale(box.size(), Qt::KeepAspectRatioByExpanding);
    p.setClipRect(box);
    p.drawPixmap(QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s), picture_, picture_.rect());
}
