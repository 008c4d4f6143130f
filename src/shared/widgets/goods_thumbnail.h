#pragma once

#include "core/ui/controls/tap_area.h"
#include "core/utils/queued_once.h"
#include "shared/models/goods_models.h"

#include <QStringList>
#include <QWidget>

class ServerImageView;

// The goods photo from the server's "goodsimage" folder, cropped to a rounded square; a
// browsable one opens the photo browser on a tap.
class GoodsThumb : public TapArea
{
    Q_OBJECT
public:
    GoodsThumb(const GoodsModel& goods, double size = 50, double radius = 6, bool browsable = true,
               QWidget* parent = nullptr);

    // The main photo, then the extra ones: the ID, "D" and 0, 1, ... up to IMAGECOUNT - 1.
    static QStringList photoUrls(const GoodsModel& goods);
    // As many sub-photos as the catalogue keeps (GoodsImagesController::kMaxSubs): the count comes
    // from the server and must not build an address per unit of an absurd number.
    static constexpr int kMaxSubPhotos = 5;
    // The main photo of the id, then id + "D" + 0, 1, … for the count, cut to kMaxSubPhotos.
    static QStringList photoUrlsOf(const QString& id, const Json& imageCount);
    static QString placeholderFor(const GoodsModel& goods);
    // In a long list's row, null until the thumbnail has been painted once.
    ServerImageView* image() const { return image_; }
    bool isBrowsable() const { return browsable_; }
    void browse();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void loadImage();

    GoodsModel goods_;
    double radius_ = 0;
    QueuedOnce loadLater_;
    ServerImageView* image_ = nullptr;
    // Over the picture, which covers the whole thumbnail, while it has the keyboard focus; made
    // when the focus first comes.
    QWidget* focusRing_ = nullptr;
    bool browsable_;
};
