/*
 * Shows a picture from given bytes, from a shared cache or from the server, and a placeholder
 * until one is there. rebuild() picks the source and runs at construction and at each change of
 * the ServerImage counter; paintEvent() only draws what picture_ holds. A finished download fills
 * both the cache and the view, provided its reply is still the current one.
 */
#include "core/platform/server_image_view.h"

#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/platform/server_image.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/theme_manager.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

// Pictures by address; a new version of a picture has a new address, so entries never go stale.
QCache<QString, QPixmap>& cache()
{
    // Past 65536 KB the cache drops the entries used least recently.
    static QCache<QString, QPixmap> c(64 * 1024); // in kilobytes
    return c;
}

int costOf(const QPixmap& p)
{
    // Four bytes a pixel: 500 × 500 costs 976. A 10 × 10 picture would round to 0 and is raised to
    // 1, so that small ones count too. The cast makes the product 64 bits wide.
    return std::max(1, int(qint64(p.width()) * p.height() * 4 / 1024));
}

} // namespace

bool ServerImageView::isFetchable(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

ServerImageView::ServerImageView(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("server-image"));
    // A bump of any picture reaches this view; rebuild() returns early when the view's own address
    // has not changed.
    connect(ServerImage::changes(), &ChangeCounter::valueChanged, this, &ServerImageView::rebuild);
    rebuild();
}

ServerImageView::~ServerImageView()
{
    if (reply_)
        reply_->abort();
}

QSize ServerImageView::sizeHint() const
{
    return QSize(options_.width.value_or(80), options_.height.value_or(80));
}

QString ServerImageView::showing() const
{
    if (fromBytes_)
        return QStringLiteral("bytes");
    return picture_.isNull() ? QStringLiteral("placeholder") : QStringLiteral("network");
}

void ServerImageView::rebuild()
{
    fromBytes_ = false;
    // Given bytes win over the name. If they do not decode, the placeholder is shown and nothing
    // is fetched.
    if (options_.bytes) {
        picture_.loadFromData(*options_.bytes);
        fromBytes_ = !picture_.isNull();
        update();
        return;
    }
    if (options_.name.isEmpty()) {
        picture_ = QPixmap();
        update();
        return;
    }
    const QString address = ServerImage::url(options_.folder, options_.name);
    // Nothing to do while this address is loading or already shown. After a failed load neither
    // holds once the reply is deleted, so the next change tries again.
    if (address == requestedUrl_ && (reply_ || !picture_.isNull()))
        return;
    requestedUrl_ = address;
    picture_ = QPixmap();
    if (reply_)
        reply_->abort();
    if (QPixmap* cached = cache().object(address)) {
        // Copied, because a later insert may delete the cached object.
        picture_ = *cached;
        update();
        return;
    }
    update();
    if (!isFetchable(address))
        return;
    NetRequest request{QUrl(address)};
    // Redirects are followed except from https down to http.
    request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::NoLessSafeRedirectPolicy);
    NetReply* reply = NetDeadline::get(request, NetDeadline::pictureLimit());
    reply_ = reply;
    connect(reply, &NetReply::finished, this, [this, reply, address] {
        // Comes before the checks, so the reply is released on each way out.
        reply->deleteLater();
        // A reply that was replaced by a newer one, ran out of time or failed must not change the
        // picture.
        if (reply != reply_ || NetDeadline::timedOut(reply) || reply->error() != NetReply::NoError)
            return;
        QPixmap loaded;
        if (!loaded.loadFromData(reply->readAll()))
            return;
        // The cache owns the new pixmap and may delete it at once if it costs too much, so the
        // view shows its own copy.
        cache().insert(address, new QPixmap(loaded), costOf(loaded));
        picture_ = loaded;
        update();
    });
}

bool ServerImageView::event(QEvent* event)
{
    // The placeholder depends on the theme, so it has to be drawn again.
    if (isThemeChange(event))
        update();
    return QWidget::event(event);
}

void ServerImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (options_.cornerRadius) {
        QPainterPath clip;
        clip.addRoundedRect(box, *options_.cornerRadius, *options_.cornerRadius);
        p.setClipPath(clip);
    }
    if (picture_.isNull()) {
        // The placeholder is an application image, drawn in the look in force.
        if (!options_.placeholder.isEmpty())
            AppImages::paint(p, options_.placeholder, size(), this);
        return;
    }
    const QPixmap& shown = picture_;
    QSizeF s = shown.size();
    // For a 200 × 100 picture in an 80 × 80 box, cover gives 160 × 80 and contain gives 80 × 40;
    // fill stretches it to the box.
    switch (options_.fit) {
    case ImageFit::fill:
        s = box.size();
        break;
    case ImageFit::contain:
        s.scale(box.size(), Qt::KeepAspectRatio);
        break;
    case ImageFit::cover:
        s.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    }
    // Centred on the box, so the 160 wide case starts at x = -40 and the sides outside the widget
    // or the rounded clip are cut off evenly.
    p.drawPixmap(QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s), shown, shown.rect());
}
