// The bill's photos: one at a time in a pager, each zoomed about the pointer and panned within
// its edges.
#include "core/ui/bill/bill_info_photos.h"

#include "core/l10n/l10n.h"
#include "core/platform/server_image_view.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// The view takes over the given content as its child. No layout holds it: place() sets its
// geometry, first from the resize event that comes before the view is shown.
BillPhotoZoomView::BillPhotoZoomView(QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
{
    content_->setParent(this);
    // The view takes the wheel and the drags; the photo only paints.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

void BillPhotoZoomView::zoomAt(double factor, QPointF anchor)
{
    // A zero, negative, infinite or NaN factor would spoil the scale, which the next zoom divides
    // by.
    if (!std::isfinite(factor) || factor <= 0)
        return;
    const double next = std::clamp(scale_ * factor, 1.0, kMaxScale);
    // The photo point under the anchor stays put. From scale 1 and offset 0, doubling about x =
    // 100 gives 100 - 100 * 2 = -100, and the point now at 200 in the photo still shows at 100.
    // The ratio uses the clamped scale, so a zoom at the limit moves nothing; it needs the old
    // scale, so the new one is stored after it.
    offset_ = anchor - (anchor - offset_) * (next / scale_);
    scale_ = next;
    place();
}

void BillPhotoZoomView::panBy(QPointF delta)
{
    offset_ += delta;
    place();
}

void BillPhotoZoomView::reset()
{
    scale_ = 1;
    offset_ = {};
    place();
}

void BillPhotoZoomView::place()
{
    // The enlarged photo always covers the view: no edge is pulled inside it.
    const QSizeF size = QSizeF(this->size()) * scale_;
    // The scale is at least 1, so the lower bound is never above 0 and the clamp is valid. A view
    // 400 wide at scale 2 allows offsets from -400 to 0; at scale 1 only 0 is left.
    offset_.setX(std::clamp(offset_.x(), width() - size.width(), 0.0));
    offset_.setY(std::clamp(offset_.y(), height() - size.height(), 0.0));
    content_->setGeometry(QRectF(offset_, size).toRect());
}

void BillPhotoZoomView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void BillPhotoZoomView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120 units, a factor of about 1.19, so four notches double the photo
    // and four the other way undo it. A purely horizontal turn gives the factor 1.
    zoomAt(std::pow(2.0, event->angleDelta().y() / 480.0), event->position());
    event->accept();
}

void BillPhotoZoomView::mousePressEvent(QMouseEvent* event)
{
    dragFrom_ = event->position();
    event->accept();
}

void BillPhotoZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Each move pans by the step since the last event. The start point follows the pointer even
    // when place() holds the photo at an edge, so dragging back moves it at once.
    panBy(event->position() - dragFrom_);
    dragFrom_ = event->position();
}

void BillPhotoZoomView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fitted photo doubles about the pointer; an enlarged one fits again.
    if (scale_ > 1)
        reset();
    else
        zoomAt(2, event->position());
}

BillPhotosPage::BillPhotosPage(QStringList names, int initialIndex, QWidget* parent)
    : AppPage(parent), names_(std::move(names)), index_(initialIndex)
{
    setObjectName(u"BillPhotosPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    pages_ = new QStackedWidget;
    pages_->setObjectName(u"bill-photo-pager"_s);
    // One zoom view for each name, in the same order: an index means the same photo in names_,
    // zooms_ and pages_.
    for (const QString& name : names_) {
        auto* view = new ServerImageView({.folder = u"billimage"_s, .name = name, .fit = ImageFit::contain});
        auto* zoom = new BillPhotoZoomView(view);
        zoom->setObjectName(u"bill-photo-zoom"_s);
        zooms_ << zoom;
        pages_->addWidget(zoom);
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    const QColor ink = AppTheme::of(this).scheme.onSurface;
    auto arrow = [&](const QString& key, Glyph glyph, int step) {
        auto* b = new PaintedButton(
            QString(), PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.onSurface; }));
        b->setObjectName(key);
        b->setIcon(UiGlyphs::icon(glyph, ink, 24));
        // The index is read at the click, not when the button is made; showIndex() stops it at
        // both ends.
        connect(b, &QPushButton::clicked, this, [this, step] { showIndex(index_ + step); });
        return b;
    };
    auto* previous = arrow(u"bill-photo-previous"_s, Glyph::back, -1);
    auto* next = arrow(u"bill-photo-next"_s, Glyph::chevronRight, 1);
    row->addWidget(previous);
    row->addWidget(pages_, 1);
    row->addWidget(next);
    NavScaffoldOptions o;
    o.title = photoTitle(index_, int(names_.size()));
    o.body = body;
    scaffold_ = new NavScaffold(o);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // This comes last because showIndex() uses both the pager and the scaffold. It also brings an
    // initial index outside the list back into range.
    showIndex(initialIndex);
}

QString BillPhotosPage::photoTitle(int index, int count)
{
    return L10n::text(u"第 %1 张图片，共 %2 张"_s, u"第 %1 張圖片，共 %2 張"_s, u"Photo %1 of %2"_s)
        .arg(index + 1)
        .arg(count);
}

void BillPhotosPage::showIndex(int index)
{
    if (names_.isEmpty())
        return;
    // The clamp needs at least one name, or its upper bound would be -1. Stepping past an end
    // gives the same index again, so the current photo keeps its zoom.
    const int next = std::clamp(index, 0, int(names_.size()) - 1);
    // The photo left behind is fitted again for when it comes back.
    if (next != index_ && zooms_.value(index_))
        zooms_.value(index_)->reset();
    index_ = next;
    pages_->setCurrentIndex(index_);
    scaffold_->setTitle(photoTitle(index_, int(names_.size())));
}

void BillPhotosPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        showIndex(index_ - 1);
    else if (event->key() == Qt::Key_Right)
        showIndex(index_ + 1);
    else
        AppPage::keyPressEvent(event);
}
