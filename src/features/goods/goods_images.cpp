/*
 * Keeps the photos chosen for a catalogue item in memory, shows them as tiles and sends them to
 * the image folder once the item is saved. The tiles do not edit the photo list themselves: a
 * pick, a removal or a drop calls the controller, whose changed() signal makes the field build its
 * row of tiles anew. The uploads need the saved item's ID, since the stored names are made from
 * it. After a change the sub-photos are rewritten as a whole set, because a photo's position is
 * part of its name.
 */
#include "features/goods/goods_images.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/platform/photo_picker.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_category_views.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QDebug>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Gives the picture's bytes, or nothing after a log line when the time limit, a network error or a
// status outside 200 to 299 gets in the way. The URL is taken by value because the coroutine still
// reads it after the wait, when a caller's temporary would be gone.
QCoro::Task<std::optional<QByteArray>> loadNetwork(QString url)
{
    const NetRequest request{QUrl(url)};
    // Released later: an abort at the limit finishes the reply from inside its own call.
    std::unique_ptr<NetReply, void (*)(NetReply*)> reply(NetDeadline::get(request, NetDeadline::pictureLimit()),
                                                         [](NetReply* r) { r->deleteLater(); });
    co_await NetDeadline::finished(reply.get());
    const int status = reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt();
    const bool timedOut = NetDeadline::timedOut(reply.get());
    if (timedOut || reply->error() != NetReply::NoError || status < 200 || status >= 300) {
        QString why = timedOut ? NetDeadline::failureText(reply.get()) : reply->errorString();
        if (!timedOut && reply->error() == NetReply::NoError)
            why = QString::number(status);
        qDebug().noquote() << u"GoodsImagesController load "_s + url + u" failed: "_s + why;
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

} // namespace

GoodsImagesController::NetLoader GoodsImagesController::netLoader = &loadNetwork;
GoodsImagesController::Uploader GoodsImagesController::uploader = &ServerImage::uploadInBackground;

GoodsImagesController::GoodsImagesController(QString mainName, QList<std::shared_ptr<GoodsSubImage>> subs,
                                             QObject* parent)
    : QObject(parent), mainName_(std::move(mainName)), subs_(std::move(subs))
{}

// The browsers of sold items cut their photo lists to the same number.
static_assert(GoodsThumb::kMaxSubPhotos == GoodsImagesController::kMaxSubs);

// Builds the sub-photos as stored names without bytes: an item with ID 7 and a count of 3 gets
// 7D0, 7D1 and 7D2, and a negative count becomes 0. For an upload the bytes are fetched in
// uploadSubs, and only if the set has changed.
GoodsImagesController* GoodsImagesController::fromRecord(const GoodsModel& goods, QObject* parent)
{
    const QString id = goods.ID();
    QList<std::shared_ptr<GoodsSubImage>> subs;
    // The catalogue keeps at most kMaxSubs; a larger count from the server is cut there.
    const qint64 count = std::clamp<qint64>(J::integer(goods.raw(u"IMAGECOUNT"_s)), 0, kMaxSubs);
    for (qint64 i = 0; i < count; ++i)
        subs << std::make_shared<GoodsSubImage>(GoodsSubImage{std::nullopt, id + u"D"_s + QString::number(i)});
    return new GoodsImagesController(id, std::move(subs), parent);
}

// Leaves dirty_ alone: the bytes themselves tell uploadAfterSave to send the main photo, and a new
// main photo gives no reason to rewrite the sub-photos.
void GoodsImagesController::setMain(QByteArray bytes)
{
    mainBytes_ = std::move(bytes);
    emit changed();
}

// At the limit the call does nothing and sends no signal, which keeps the positions within D0 to
// D4. The field drops its add tile at that count, but a picker opened earlier may still come back
// here.
void GoodsImagesController::addSub(QByteArray bytes)
{
    if (subs_.size() >= kMaxSubs)
        return;
    subs_ << std::make_shared<GoodsSubImage>(GoodsSubImage{std::move(bytes), std::nullopt});
    dirty_ = true;
    emit changed();
}

// Takes the photo out and puts it in at the target place, so the ones between shift by one: moving
// 0 to 2 in A, B, C gives B, C, A. Indices outside the list and a move onto itself leave the set
// unmarked.
void GoodsImagesController::moveSub(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= subs_.size() || to >= subs_.size())
        return;
    subs_.move(from, to);
    dirty_ = true;
    emit changed();
}

// The later photos move up one place and so take new names at the upload: after removing index 0,
// the photo read from D1 is written to D0. The range test also absorbs a queued index that the
// list has since outrun.
void GoodsImagesController::removeSub(int index)
{
    if (index < 0 || index >= subs_.size())
        return;
    subs_.removeAt(index);
    dirty_ = true;
    emit changed();
}

void GoodsImagesController::uploadAfterSave(const QString& id)
{
    if (mainBytes_)
        uploader(*mainBytes_, kGoodsImageFolder, id);
    if (!dirty_)
        return;
    // The task gets its own copies of the ID and the list, and uploadSubs is static, so the
    // controller may be destroyed while the uploads still run. The copied list shares the photo
    // entries, which nothing here alters once they are made.
    launchDetached([id, subs = subs_]() { return uploadSubs(id, subs); });
}

QString GoodsImagesController::uploadAfterSaveAnswer(const Json& answer)
{
    const QString id = J::str(J::map(answer).value(u"Outid"_s));
    if (id.isEmpty())
        qDebug().noquote() << "goods save: the answer gave no Outid; the photos are not uploaded";
    else
        uploadAfterSave(id);
    return id;
}

// For ID 7, dragging the last of three photos to the front gives the order 7D2, 7D0, 7D1. Position
// 0 is written to 7D0, yet position 1 still needs the old 7D0; reading and writing in turn could
// store the same picture twice. An emptied list loads nothing and writes nothing.
QCoro::Task<void> GoodsImagesController::uploadSubs(QString id, QList<std::shared_ptr<GoodsSubImage>> subs)
{
    // Every stored photo is read before anything is written: a moved photo may be read from the
    // very name another one is about to take.
    QList<std::optional<QByteArray>> loaded;
    for (const std::shared_ptr<GoodsSubImage>& sub : subs) {
        if (sub->bytes)
            loaded << sub->bytes;
        else
            loaded << co_await netLoader(ServerImage::url(kGoodsImageFolder, sub->storedName.value_or(QString())));
    }
    // A set with a hole would shift the others on the server; it is left as it was.
    for (const std::optional<QByteArray>& bytes : loaded)
        if (!bytes) {
            qDebug().noquote() << u"GoodsImagesController: a stored photo of "_s + id
                    + u" could not be read; the sub-photos are left unchanged"_s;
            co_return;
        }
    for (int j = 0; j < loaded.size(); ++j)
        uploader(*loaded.at(j), kGoodsImageFolder, id + u"D"_s + QString::number(j));
}

// ---- GoodsImageUploadField -------------------------------------------------------------------

namespace {

constexpr int kTile = 72;
const char* const kDragMime = "application/x-tessaro-goods-photo";

QString imageLabel(const QString& title)
{
    return L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + title;
}

QWidget* picture(const std::optional<QByteArray>& bytes, const QString& name)
{
    return new ServerImageView({.folder = kGoodsImageFolder,
                                .name = name,
                                .placeholder = u"g商品"_s,
                                .width = kTile,
                                .height = kTile,
                                .fit = ImageFit::cover,
                                .cornerRadius = 8,
                                .bytes = bytes});
}

// A tile that can be pressed: the main photo and the add tile.
class TileButton : public QToolButton
{
public:
    // The content does the drawing and the button the clicking: the child ignores the mouse so
    // that a press reaches the button, and the empty paintEvent below keeps a button frame from
    // showing.
    explicit TileButton(QWidget* content)
    {
        setFixedSize(kTile, kTile);
        setCursor(Qt::PointingHandCursor);
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// One sub-photo: a cross to remove it, a long press to drag it onto another tile.
class SubTile : public QWidget
{
public:
    // The index is the tile's place when it was built. It stays right because a change to the list
    // replaces the whole row of tiles, and with it the indices used by removal and drag.
    SubTile(const std::shared_ptr<GoodsSubImage>& sub, int index, const QString& title, GoodsImagesController* images)
        : index_(index), images_(images)
    {
        setFixedSize(kTile, kTile);
        setAcceptDrops(true);
        setAccessibleName(imageLabel(title));
        picture_ = picture(sub->bytes, sub->storedName.value_or(QString()));
        picture_->setParent(this);
        picture_->setGeometry(rect());
        auto* remove = new QToolButton(this);
        remove->setObjectName(u"goodsImages.remove"_s);
        remove->setAutoRaise(true);
        remove->setToolTip(L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s));
        remove->setGeometry(kTile - 30, 0, 30, 30);
        QWidget* cross = AppImages::image(u"photo_delete"_s, ImageOptions{.width = 18, .height = 18}, remove);
        cross->setAttribute(Qt::WA_TransparentForMouseEvents);
        cross->setGeometry(8, 4, 18, 18);
        QPointer<GoodsImagesController> guard = images;
        connect(remove, &QToolButton::clicked, this, [guard, index] {
            // Removing rebuilds the row this tile stands in.
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, index] {
                    if (guard)
                        guard->removeSub(index);
                },
                Qt::QueuedConnection);
        });
        // A press held for 500 ms starts the drag; letting go sooner stops the timer, so a short
        // click does nothing.
        press_.setSingleShot(true);
        press_.setInterval(500);
        connect(&press_, &QTimer::timeout, this, [this] { startDrag(); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            grab_ = event->position().toPoint();
            press_.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { press_.stop(); }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Drags without data under this type are refused, and so is the tile's own index. Index 0
        // arrives as the text "0", which is not empty.
        const QByteArray data = event->mimeData()->data(QString::fromLatin1(kDragMime));
        if (!data.isEmpty() && data.toInt() != index_)
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The move is queued as a removal is; here the source tile is also still inside drag->exec
        // while the drop is handled.
        const int from = event->mimeData()->data(QString::fromLatin1(kDragMime)).toInt();
        event->acceptProposedAction();
        QPointer<GoodsImagesController> guard = images_;
        const int to = index_;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, from, to] {
                if (guard)
                    guard->moveSub(from, to);
            },
            Qt::QueuedConnection);
    }

private:
    void startDrag()
    {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kDragMime), QByteArray::number(index_));
        drag->setMimeData(mime);
        QPixmap shot = picture_->grab();
        QPixmap faded(shot.size());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.8);
        p.drawPixmap(0, 0, shot);
        p.end();
        drag->setPixmap(faded);
        drag->setHotSpot(grab_);
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.3);
        setGraphicsEffect(effect);
        // exec runs its own event loop until the drop, and the queued move may rebuild the row and
        // delete this tile meanwhile. Afterwards members may be touched only if this pointer is
        // still set.
        QPointer<SubTile> self = this;
        drag->exec(Qt::MoveAction);
        if (self)
            self->setGraphicsEffect(nullptr);
    }

    int index_;
    QPointer<GoodsImagesController> images_;
    QWidget* picture_ = nullptr;
    QTimer press_;
    QPoint grab_;
};

} // namespace

GoodsImageUploadField::GoodsImageUploadField(GoodsImagesController* images, QString title, QWidget* parent)
    : QWidget(parent), images_(images), title_(std::move(title))
{
    setObjectName(u"GoodsImageUploadField"_s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(PageLayout::marginsOf(Inset::card, this));
    connect(images_, &GoodsImagesController::changed, this, [this] { rebuild(); });
    rebuild();
}

void GoodsImageUploadField::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    rebuild();
}

void GoodsImageUploadField::rebuild()
{
    // The old row is hidden at once, which takes it out of the layout's reckoning, but is deleted
    // later because one of its tiles may still be on the call stack, such as one waiting in
    // drag->exec.
    if (flow_) {
        flow_->hide();
        flow_->deleteLater();
    }
    flow_ = new QWidget;
    auto* flow = new FlowLayout(flow_, PageLayout::spacingOf(Gap::card, this), PageLayout::spacingOf(Gap::card, this));
    auto* main = new TileButton(picture(images_->mainBytes(), images_->mainName()));
    main->setObjectName(u"goods-main-image"_s);
    main->setAccessibleName(imageLabel(title_));
    main->setAccessibleDescription(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
    connect(main, &QToolButton::clicked, this, [this] { launchDetached([this] { return pickMain(); }); });
    flow->addWidget(main);
    const auto& subs = images_->subs();
    for (int i = 0; i < subs.size(); ++i) {
        auto* tile = new SubTile(subs.at(i), i, title_, images_);
        tile->setObjectName(u"goods-sub-image-"_s + QString::number(i));
        flow->addWidget(tile);
    }
    if (subs.size() < GoodsImagesController::kMaxSubs) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        // The add mark is drawn here in the theme's colour rather than shipped as a picture.
        auto* plus = new QLabel;
        plus->setObjectName(u"AlbumAddBtn"_s);
        plus->setPixmap(UiGlyphs::pixmap(Glyph::add, AppTheme::of(this).scheme.onSurfaceVariant, 32));
        column->addWidget(plus, 0, Qt::AlignHCenter);
        auto* text = new QLabel(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        auto* add = new TileButton(content);
        add->setObjectName(u"goods-add-image"_s);
        add->setAccessibleName(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
        add->setAccessibleDescription(imageLabel(title_));
        connect(add, &QToolButton::clicked, this, [this] { launchDetached([this] { return pickSub(); }); });
        flow->addWidget(add);
    }
    layout()->addWidget(flow_);
}

QCoro::Task<void> GoodsImageUploadField::pickMain()
{
    // Held in the coroutine because the picker may stay open longer than the page lives: after the
    // wait this may be gone, so only locals are used. A pick without bytes changes nothing.
    QPointer<GoodsImagesController> images = images_;
    const std::optional<QByteArray> bytes = co_await goodsPhotoPicker(this, true);
    if (bytes && images)
        images->setMain(*bytes);
}

QCoro::Task<void> GoodsImageUploadField::pickSub()
{
    // Same guard as in pickMain; addSub checks the count again.
    QPointer<GoodsImagesController> images = images_;
    const std::optional<QByteArray> bytes = co_await goodsPhotoPicker(this, false);
    if (bytes && images)
        images->addSub(*bytes);
}
