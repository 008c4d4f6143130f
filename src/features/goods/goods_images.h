#pragma once

// The photos of a catalogue item: one main photo named by the item's ID and up to five sub-photos
// named ID + "D" + position, in the image folder "goodsimage".

#include "shared/models/goods_models.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

inline const QString kGoodsImageFolder = QStringLiteral("goodsimage");

// One sub-photo: picked on this page (bytes) or already stored (storedName).
struct GoodsSubImage
{
    std::optional<QByteArray> bytes;
    std::optional<QString> storedName;
};

// The photo state of the add and edit goods pages; nothing reaches the server before a save.
class GoodsImagesController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSubs = 5;
    using NetLoader = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;
    using Uploader = std::function<void(QByteArray bytes, QString folder, QString name)>;
    // Process-wide; tests replace them.
    static NetLoader netLoader;
    static Uploader uploader;

    explicit GoodsImagesController(QString mainName = {}, QList<std::shared_ptr<GoodsSubImage>> subs = {},
                                   QObject* parent = nullptr);
    // The edit page's photos: the main one under the ID, IMAGECOUNT sub-photos after it.
    static GoodsImagesController* fromRecord(const GoodsModel& goods, QObject* parent = nullptr);

    QString mainName() const { return mainName_; }
    const std::optional<QByteArray>& mainBytes() const { return mainBytes_; }
    const QList<std::shared_ptr<GoodsSubImage>>& subs() const { return subs_; }
    bool dirty() const { return dirty_; }

    void setMain(QByteArray bytes);
    void addSub(QByteArray bytes);
    void moveSub(int from, int to);
    void removeSub(int index);
    // Starts the uploads for the saved item and returns at once.
    void uploadAfterSave(const QString& id);
    // The same for a goods save's answer: its "Outid" names the item. Without one the photos would be
    // stored under "" and "D0", so the item stays without them. Returns the ID.
    QString uploadAfterSaveAnswer(const Json& answer);

signals:
    void changed();

private:
    static QCoro::Task<void> uploadSubs(QString id, QList<std::shared_ptr<GoodsSubImage>> subs);

    QString mainName_;
    std::optional<QByteArray> mainBytes_;
    QList<std::shared_ptr<GoodsSubImage>> subs_;
    bool dirty_ = false;
};

// The photo block: the main tile, one tile per sub-photo (drag to reorder, cross to remove) and
// the add tile while there is room.
class GoodsImageUploadField : public QWidget
{
    Q_OBJECT
public:
    GoodsImageUploadField(GoodsImagesController* images, QString title, QWidget* parent = nullptr);
    void setTitle(const QString& title);

private:
    void rebuild();
    QCoro::Task<void> pickMain();
    QCoro::Task<void> pickSub();

    GoodsImagesController* images_;
    QString title_;
    QWidget* flow_ = nullptr;
};
