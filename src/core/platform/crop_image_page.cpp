/*
 * Shows a picture under a fixed square frame and cuts out the part the frame covers. The
 * constructor starts the decoding on a worker, and until that sets pictureSize_, zooming, dragging
 * and done() do nothing. Wheel, drag and pinch all end up changing zoom_ and offset_,
 * clampOffset() keeps the frame covered, and cropRect() maps the frame back to picture pixels for
 * done(). Offsets and focal points are measured from the frame's top left corner, so the event
 * handlers subtract that corner first.
 */
#include "core/platform/crop_image_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/photo_work.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QGestureEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>

namespace {

QString cancelText()
{
    return L10n::text(QStringLiteral("取消"), QStringLiteral("取消"), QStringLiteral("Cancel"));
}

QString doneText()
{
    return L10n::text(QStringLiteral("完成"), QStringLiteral("完成"), QStringLiteral("Done"));
}

QImage decodeForDisplay(const QByteArray& bytes)
{
    return PhotoWork::decodeUpright(bytes);
}

} // namespace

CropImagePage::Layout CropImagePage::layoutFor(QSizeF page, double bottomInset, bool classic, double labelHeight)
{
    Layout l;
    const double W = page.width(), H = page.height();
    // The button row is at least 48 high and grows with a wrapped label: a label height of 40
    // gives 64 here and, without an inset, a toolbar of 80.
    const double content = std::max(labelHeight + 24, 48.0);
    l.toolbarHeight = classic ? bottomInset + 48 : bottomInset + content + 16;
    l.workHeight = std::max(H - l.toolbarHeight, 1.0);
    // The classic frame spans the full width even when the work area is lower than that; otherwise
    // the shorter side counts. A page of 400 by 800 with a toolbar of 64 has a work height of 736,
    // a side of 400 and a frame at (0, 168).
    l.frameSide = classic ? W : std::min(W, l.workHeight);
    l.frame = QRectF((W - l.frameSide) / 2, (l.workHeight - l.frameSide) / 2, l.frameSide, l.frameSide);
    return l;
}

CropImagePage::CropImagePage(QByteArray bytes, bool circle, int outputSize, QWidget* parent)
    : AppPage(parent), bytes_(std::move(bytes)), circle_(circle), outputSize_(outputSize)
{
    setObjectName(QStringLiteral("crop-work-area"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    grabGesture(Qt::PinchGesture);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("crop-toolbar"));
    toolbar_->setAutoFillBackground(true);
    QPalette tp = toolbar_->palette();
    tp.setColor(QPalette::Window, QColor::fromRgba(0xCC222222));
    tp.setColor(QPalette::ButtonText, Qt::white);
    tp.setColor(QPalette::WindowText, Qt::white);
    toolbar_->setPalette(tp);
    auto* row = new QHBoxLayout(toolbar_);
    cancel_ = new QPushButton(cancelText());
    cancel_->setObjectName(QStringLiteral("crop-cancel"));
    cancel_->setFlat(true);
    cancel_->setMinimumSize(64, 48);
    done_ = new QPushButton(doneText());
    done_->setObjectName(QStringLiteral("crop-done"));
    done_->setMinimumSize(96, 48);
    done_->setEnabled(false);
    // The primary action: filled in the accent colour, its label in the colour made for it.
    QPalette dp = done_->palette();
    const QColor accent = palette().color(QPalette::Highlight);
    dp.setColor(QPalette::Button, accent);
    dp.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    dp.setColor(QPalette::Disabled, QPalette::Button, accent.darker(160));
    dp.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 140));
    done_->setPalette(dp);
    done_->setAutoFillBackground(true);
    row->addWidget(cancel_);
    row->addStretch();
    row->addWidget(done_);
    connect(cancel_, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    connect(done_, &QPushButton::clicked, this, &CropImagePage::done);

    // Escape leaves the page at any time, also while the picture is still being decoded.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works only while the page or one of its children has the keyboard focus, hence the strong
    // focus policy and the setFocus() in showEvent().
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // Once the crop is running the page stays open until the result is there, just as the
        // cancel button is disabled then.
        if (!busy_)
            AppNavigator::pop(this);
    });

    spinner_ = new QLabel(QStringLiteral("…"), this);
    spinner_->setObjectName(QStringLiteral("crop-progress"));
    static_cast<QLabel*>(spinner_)->setAlignment(Qt::AlignCenter);
    QPalette sp = spinner_->palette();
    sp.setColor(QPalette::WindowText, Qt::white);
    spinner_->setPalette(sp);

    // Decoding a large picture takes a while: it runs on a worker so the page stays responsive.
    [](QPointer<CropImagePage> self, QByteArray bytes) -> QCoro::Task<void> {
        QImage image = co_await PhotoWork::run(&decodeForDisplay, std::move(bytes));
        // The page may have been closed while the worker was decoding. The lambda captures nothing
        // and takes its data as parameters, because those live on in the coroutine while the
        // lambda object itself does not.
        if (!self)
            co_return;
        // A null image leaves the spinner showing and the done button disabled, so the page can
        // only be left.
        if (!image.isNull()) {
            self->picture_ = std::move(image);
            self->pictureSize_ = self->picture_.size();
            self->spinner_->hide();
            self->done_->setEnabled(!self->busy_);
            // A side of zero makes relayout() see a changed frame, so it centres the picture now
            // that its size is known.
            self->side_ = 0;
            self->relayout();
        }
    }(this, bytes_);
    setFocusPolicy(Qt::StrongFocus);
}

CropImagePage::~CropImagePage() = default;

bool CropImagePage::classic() const
{
    return UiStyleProbe::isClassic(this);
}

double CropImagePage::baseScale() const
{
    if (!pictureSize_ || side_ <= 0)
        return 1;
    // The larger ratio makes the picture cover the frame in both directions: 2000 by 1000 in a
    // frame of 400 gives max(0.2, 0.4) = 0.4, shown as 800 by 400.
    return std::max(side_ / pictureSize_->width(), side_ / pictureSize_->height());
}

QSizeF CropImagePage::displaySize() const
{
    if (!pictureSize_)
        return {};
    return QSizeF(*pictureSize_) * baseScale() * zoom_;
}

void CropImagePage::clampOffset()
{
    // The offset runs from the frame side minus the displayed size up to zero, so 800 in a frame
    // of 400 may move from -400 to 0. The inner min guards against rounding that makes the picture
    // slightly smaller than the frame, as std::clamp needs its low bound not to exceed the high
    // one.
    const QSizeF d = displaySize();
    offset_.setX(std::clamp(offset_.x(), std::min(side_ - d.width(), 0.0), 0.0));
    offset_.setY(std::clamp(offset_.y(), std::min(side_ - d.height(), 0.0), 0.0));
}

void CropImagePage::relayout()
{
    const QString longer = doneText().size() >= cancelText().size() ? doneText() : cancelText();
    QFont f = done_->font();
    // On a page 400 wide the button may take 176, which leaves 128 for the label; a longer label
    // wraps and makes the toolbar taller.
    const double labelWidth = std::max(doneWidthLimit(width()) - 48, 1.0);
    const double labelHeight =
        QFontMetricsF(f).boundingRect(QRectF(0, 0, labelWidth, 1000), Qt::TextWordWrap, longer).height();
    const Layout l = layoutFor(QSizeF(size()), 0, classic(), labelHeight);
    toolbar_->setGeometry(0, int(height() - l.toolbarHeight), width(), int(std::ceil(l.toolbarHeight)));
    if (classic())
        toolbar_->layout()->setContentsMargins(0, 0, 0, 0);
    else
        toolbar_->layout()->setContentsMargins(16, 8, 16, 8);
    done_->setMaximumWidth(int(doneWidthLimit(width())));
    spinner_->setGeometry(rect());
    toolbar_->raise();
    frame_ = l.frame;
    // A changed frame side recentres the picture and drops the user's offset but keeps zoom_. With
    // the same side, as when only the page height changes and the width sets the side, the offset
    // stays too.
    if (pictureSize_ && l.frameSide != side_) {
        side_ = l.frameSide;
        const QSizeF d = displaySize();
        offset_ = QPointF((side_ - d.width()) / 2, (side_ - d.height()) / 2);
    }
    update();
}

QRectF CropImagePage::cropRect() const
{
    // k is the number of screen units per picture pixel. For a picture of 2000 by 1000, a side of
    // 400, zoom 2 and offset (-600, -200), k is 0.8 and the result runs from (750, 250) to (1250,
    // 750).
    const double k = baseScale() * zoom_;
    const double left = -offset_.x() / k, top = -offset_.y() / k;
    return QRectF(QPointF(left, top), QPointF(left + side_ / k, top + side_ / k));
}

void CropImagePage::wheelBy(double deltaY, QPointF p)
{
    if (!pictureSize_)
        return;
    const double factor = deltaY >= 0 ? 1 / 1.1 : 1.1;
    const double next = std::clamp(zoom_ * factor, 1.0, 5.0);
    if (next != zoom_) {
        // Keeps the picture point under the pointer in place: with the pointer at 100, an offset
        // of -50 and a zoom going from 1 to 1.1, the new offset is 100 - 150 * 1.1 = -65.
        offset_ = p - (p - offset_) * (next / zoom_);
        zoom_ = next;
    }
    clampOffset();
    update();
}

void CropImagePage::gestureStart(QPointF focal)
{
    // Each update is computed from these start values and not from the step before, so a drag
    // pushed past the edge and back finds the picture under the pointer again.
    startZoom_ = zoom_;
    startOffset_ = offset_;
    startFocal_ = focal;
}

void CropImagePage::gestureUpdate(QPointF focal, double scale)
{
    if (!pictureSize_)
        return;
    zoom_ = std::clamp(startZoom_ * scale, 1.0, 5.0);
    // The ratio uses the zoom after clamping: starting at 4 with a scale of 2, the zoom stops at 5
    // and the offset follows a ratio of 1.25. With a scale of 1 this is a plain move by the
    // pointer's distance.
    offset_ = focal - (startFocal_ - startOffset_) * (zoom_ / startZoom_);
    clampOffset();
    update();
}

void CropImagePage::done()
{
    if (busy_ || !pictureSize_)
        return;
    busy_ = true;
    cancel_->setEnabled(false);
    done_->setEnabled(false);
    // Taken before the worker starts: the wheel and the gestures still act while the crop runs,
    // but the request holds its own copy of the rectangle.
    const QRectF r = cropRect();
    CropRequest request{bytes_, r.left(), r.top(), r.right(), r.bottom(), outputSize_};
    [](QPointer<CropImagePage> self, CropRequest request) -> QCoro::Task<void> {
        const QByteArray cropped = co_await PhotoWork::run(&PhotoWork::cropSquareJpeg, std::move(request));
        if (self)
            AppNavigator::pop(self, cropped);
    }(this, std::move(request));
}

void CropImagePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    relayout();
}

void CropImagePage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The keyboard focus is taken at once, so Escape works from the first moment.
    setFocus(Qt::OtherFocusReason);
}

void CropImagePage::wheelEvent(QWheelEvent* event)
{
    wheelBy(event->angleDelta().y(), event->position() - frame_.topLeft());
    event->accept();
}

void CropImagePage::mousePressEvent(QMouseEvent* event)
{
    gestureStart(event->position() - frame_.topLeft());
}

void CropImagePage::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        gestureUpdate(event->position() - frame_.topLeft(), 1);
}

bool CropImagePage::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            const QPointF focal = mapFromGlobal(pinch->centerPoint()) - frame_.topLeft();
            // totalScaleFactor() counts from the start of the pinch, which is what gestureUpdate()
            // expects; a factor per step would be applied to the start zoom and lose the earlier
            // steps.
            if (pinch->state() == Qt::GestureStarted)
                gestureStart(focal);
            else if (pinch->state() == Qt::GestureUpdated)
                gestureUpdate(focal, pinch->totalScaleFactor());
            return true;
        }
    }
    return AppPage::event(event);
}

void CropImagePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!pictureSize_)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(frame_.topLeft() + offset_, displaySize()), picture_);
    const double workHeight = toolbar_->geometry().top();
    QPainterPath mask;
    mask.addRect(QRectF(0, 0, width(), workHeight));
    QPainterPath hole;
    // The circle changes only what is drawn: done() sends the same square rectangle either way.
    if (circle_)
        hole.addEllipse(frame_);
    else
        hole.addRect(frame_);
    p.fillPath(mask.subtracted(hole), QColor::fromRgba(0x80000000));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    if (circle_)
        p.drawEllipse(frame_);
    else
        p.drawRect(frame_);
}
