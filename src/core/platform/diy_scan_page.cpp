/*
 * A camera scan page that closes itself with the first non-empty code it finds, live or in a
 * picked photo. ScanGeometry turns the page size into the rectangles of the classic and modern
 * layouts, which painting and layoutControls share. Scanner signals drive the page: state changes
 * refresh the controls, and detections go through handleDetection to finish, which stops the
 * camera and pops the page. finished_ bars a second result, and picking_ mutes live detections
 * while openPhoto runs. Camera calls are coroutines that the page may not outlive, so code that
 * touches the page after a co_await checks a QPointer first.
 */
#include "core/platform/diy_scan_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/device_services.h"
#include "core/platform/modal_dialog.h"
#include "core/platform/platform_channels.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"

#include <QDebug>
#include <QGestureEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// The box of the instruction text. The modern one is a strip with margins of 24 that ends at y 68,
// from where scanWindow measures; its width stops at 0 on pages narrower than 48. The classic one
// is 145 × 60, centred across the page, with its middle at 50, or at 38 when the window is at most
// 568 high.
QRectF ScanGeometry::titleRect() const
{
    const double W = body.width();
    if (modern)
        return QRectF(24, 12, std::max(W - 48, 0.0), 56);
    const double cy = screenHeight > 568 ? 50 : 38;
    return QRectF(W / 2 - 72.5, cy - 30, 145, 60);
}

// The modern bar is at most 480 wide, centred and 104 high: a 1280 × 800 page without bottom inset
// puts it at x 400, y 696. The classic bar spans the page and takes the higher of two positions:
// at height 800 with a top inset of 56 that is 56 + 800 - 164 = 692 rather than 700.
QRectF ScanGeometry::bottomBar() const
{
    const double W = body.width(), H = body.height();
    if (modern) {
        const double w = std::min(W, 480.0);
        return QRectF((W - w) / 2, H - bottomInset - 104, w, 104);
    }
    return QRectF(0, std::min(topInset + H - 164, H - bottomInset - 100), W, 100);
}

// The square that stays undimmed. The modern one fits between title and bar: at 1280 × 800 the
// room runs from 84 to 672, the side is capped at 420 and the square lands at x 430, y 168. The
// classic one takes its side from the width and sits above the middle: at 400 × 800 the side is
// 340, at x 30, y 170.
QRectF ScanGeometry::scanWindow() const
{
    const double W = body.width(), H = body.height();
    if (modern) {
        const double t = titleRect().bottom() + 16;
        // On a low page the bar's top would lie above t; raising b to t leaves a room of 0, so the
        // side becomes 0 instead of negative. At height 150 both end up at 84.
        const double b = std::max(bottomBar().top() - 24, t);
        const double side = std::clamp(std::min(W - 48, b - t), 0.0, 420.0);
        return QRectF(W / 2 - side / 2, (t + b) / 2 - side / 2, side, side);
    }
    const double m = screenHeight > 480 ? 30 : 20;
    const double u = screenHeight > 480 ? 60 : 40;
    const double side = W - 2 * m;
    return QRectF(m, H / 2 - side / 2 - u, side, side);
}

namespace {

QString startingText()
{
    return L10n::current().platformCameraStarting();
}

void logError(const char* prefix, const std::exception& e)
{
    qDebug().noquote() << QString::fromUtf8(prefix) + QString::fromUtf8(e.what());
}

const QColor kClassicFrame = QColor::fromRgba(0xFF00A7E7);
// In the classic layout the net moves for the first 1400 ms of each 1700 ms loop and holds still
// for the remaining 300 ms.
constexpr int kNetCycleMs = 1700;
constexpr int kNetSlideMs = 1400;
constexpr QSize kClassicButton(65, 87);

QPixmap picture(const QString& name)
{
    return QPixmap(AppImages::resource(AppImages::path(name)));
}

// A white activity arc of the given radius.
void drawSpinner(QPainter& p, const QPointF& centre, double radius)
{
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at the top and covers 270 degrees, which leaves the upper right quarter open.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawArc(r, 90 * 16, 270 * 16);
    p.restore();
}

// Stands in for the net picture: a fine grid fading in toward the bottom, with a green band there.
void drawNetGrid(QPainter& p, const QRectF& area)
{
    const double w = area.width();
    // Without this the loops below might never end, because the step is derived from the width and
    // would be zero or negative. The classic scan window gets such a width on a very narrow page:
    // 40 wide gives 40 - 60 = -20.
    if (w <= 0)
        return;
    // Sizes scale with the width, in units of 1/482 of it. At 340 wide a unit is about 0.7, so the
    // lines stand about 7 apart, while the pen is held at 1 to stay visible.
    const double unit = w / 482;
    const double step = 10 * unit;
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0x7F, 0xE8, 0xFF, 0));
    shade.setColorAt(1, QColor(0x7F, 0xE8, 0xFF, 200));
    p.save();
    p.setPen(QPen(QBrush(shade), std::max(unit, 1.0)));
    for (double x = area.left(); x <= area.right(); x += step)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = area.top(); y <= area.bottom(); y += step)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    const QRectF band(area.left(), area.bottom() - step, w, step);
    QLinearGradient green(band.topLeft(), band.bottomLeft());
    green.setColorAt(0, QColor(0x9B, 0xF5, 0x9B, 0));
    green.setColorAt(1, QColor(0x9B, 0xF5, 0x9B, 220));
    p.fillRect(band, green);
    p.restore();
}

// The white outline icons the classic buttons fall back to without their pictures.
void drawBolt(QPainter& p, const QRectF& box)
{
    // The points below are fractions of a 34 × 34 square centred in the button, so the shape
    // scales with this one number.
    const double s = 34;
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    QPainterPath bolt;
    bolt.moveTo(o + QPointF(0.60 * s, 0.02 * s));
    bolt.lineTo(o + QPointF(0.20 * s, 0.56 * s));
    bolt.lineTo(o + QPointF(0.48 * s, 0.56 * s));
    bolt.lineTo(o + QPointF(0.38 * s, 0.98 * s));
    bolt.lineTo(o + QPointF(0.80 * s, 0.42 * s));
    bolt.lineTo(o + QPointF(0.52 * s, 0.42 * s));
    bolt.closeSubpath();
    p.fillPath(bolt, Qt::white);
}

// Draws a 34 × 26 frame centred in the button, with hills and a sun. Pen and brush are left
// changed, which does no harm in ScanBarButton::paintEvent, where this is the last drawing step.
void drawPhotoIcon(QPainter& p, const QRectF& box)
{
    const QRectF frame(box.center().x() - 17, box.center().y() - 13, 34, 26);
    p.setPen(QPen(Qt::white, 2));
    p.drawRoundedRect(frame, 3, 3);
    QPainterPath hills;
    hills.moveTo(frame.left() + 3, frame.bottom() - 4);
    hills.lineTo(frame.left() + 13, frame.top() + 11);
    hills.lineTo(frame.left() + 20, frame.bottom() - 9);
    hills.lineTo(frame.left() + 24, frame.bottom() - 13);
    hills.lineTo(frame.right() - 3, frame.bottom() - 4);
    hills.closeSubpath();
    p.fillPath(hills, Qt::white);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(frame.right() - 8, frame.top() + 7), 3, 3);
}

} // namespace

// A bottom-bar button: a flat white text button in the modern layout, a picture button (with a
// painted icon when its picture is missing) in the classic one.
class ScanBarButton : public QPushButton
{
public:
    using Icon = void (*)(QPainter&, const QRectF&);
    // The fallback is called without a null check when the picture is missing, so it has to be a
    // real function.
    ScanBarButton(QString normal, QString down, Icon fallback, QWidget* parent)
        : QPushButton(parent), normal_(std::move(normal)), down_(std::move(down)), fallback_(fallback)
    {
        setFlat(true);
    }
    void setClassic(bool classic)
    {
        classic_ = classic;
        update();
    }
    bool isClassic() const { return classic_; }
    // The picture in use, by state: down while pressed or checked.
    QString pictureName() const { return isDown() || isChecked() ? down_ : normal_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!classic_) {
            QPushButton::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPixmap pix = picture(pictureName());
        if (!pix.isNull())
            p.drawPixmap(rect(), pix);
        else
            fallback_(p, QRectF(rect()));
    }

private:
    QString normal_, down_;
    Icon fallback_;
    bool classic_ = false;
};

// Builds the widgets and wires up the scanner but does not start the camera; showEvent does that
// once the page is on screen.
DIYScanPage::DIYScanPage(ScanMode mode, QWidget* parent) : AppPage(parent), mode_(mode)
{
    setObjectName(QStringLiteral("DIYScanPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    setPalette(p);
    // Qt delivers pinch gestures to event() only after the widget has asked for them.
    grabGesture(Qt::PinchGesture);

    scanner_ = CameraScanner::create();
    scanner_->restrictToQrCodes(mode == ScanMode::paymentQr);
    connect(scanner_.get(), &CameraScanner::detected, this, &DIYScanPage::handleDetection);
    connect(scanner_.get(), &CameraScanner::stateChanged, this, &DIYScanPage::cameraStateChanged);
    // Created before the buttons and the error panel, because sibling widgets stack in creation
    // order and the later ones lie on top.
    preview_ = scanner_->createPreview(this);

    net_ = new QVariantAnimation(this);
    net_->setStartValue(0.0);
    net_->setEndValue(1.0);
    // Has to stay longer than kNetSlideMs, or the classic slide would be cut off before it ends.
    // The modern scan line uses the eased value over the whole loop, whereas the classic net takes
    // just the loop time and applies its own easing.
    net_->setDuration(1700);
    net_->setLoopCount(-1);
    net_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(net_, &QVariantAnimation::valueChanged, this, [this] { update(); });

    torch_ = new ScanBarButton(QStringLiteral("qrcode_scan_btn_flash_nor"),
                               QStringLiteral("qrcode_scan_btn_flash_down"), &drawBolt, this);
    torch_->setObjectName(QStringLiteral("scan_flash"));
    torch_->setCheckable(true);
    // A click flips the checked state at once, before the torch has answered. The
    // cameraStateChanged call at the end sets it back to what the scanner reports, so a failed
    // toggle does not leave the button looking lit.
    connect(torch_, &QPushButton::clicked, this, [this] {
        launchDetached([self = QPointer<DIYScanPage>(this)]() -> QCoro::Task<void> {
            try {
                co_await self->scanner_->toggleTorch();
            } catch (const std::exception& e) {
                logError("toggleTorch error: ", e);
            }
            if (self)
                self->cameraStateChanged();
        });
    });
    photo_ = new ScanBarButton(QStringLiteral("qrcode_scan_btn_photo_nor"),
                               QStringLiteral("qrcode_scan_btn_photo_down"), &drawPhotoIcon, this);
    photo_->setObjectName(QStringLiteral("scan_photo"));
    photoText_ =
        L10n::text(QStringLiteral("去相册选择"), QStringLiteral("從相簿選擇"), QStringLiteral("Choose from photos"));
    photo_->setToolTip(photoText_);
    photo_->setAccessibleName(photoText_);
    connect(photo_, &QPushButton::clicked, this, [this] { launchDetached([this] { return openPhoto(); }); });

    errorPanel_ = new QWidget(this);
    errorPanel_->setObjectName(QStringLiteral("scan_error_panel"));
    errorPanel_->setAutoFillBackground(true);
    auto* el = new QVBoxLayout(errorPanel_);
    el->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(L10n::current().platformCameraUnavailableTitle());
    title->setObjectName(QStringLiteral("scan_error_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    el->addWidget(title);
    auto* denied = new QLabel(L10n::current().cp1ScanPanelCameraPermissionDenied());
    denied->setObjectName(QStringLiteral("scan_error_denied"));
    denied->setWordWrap(true);
    el->addWidget(denied);
    auto* back = new QPushButton(L10n::current().commonBack());
    back->setObjectName(QStringLiteral("scan_back"));
    connect(back, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    el->addWidget(back);
    retry_ = new QPushButton(L10n::current().dashboardRetry());
    retry_->setObjectName(QStringLiteral("scan_retry"));
    connect(retry_, &QPushButton::clicked, this, [this] { launchDetached([this] { return startCamera(); }); });
    el->addWidget(retry_);
    errorPanel_->hide();
    // Gives the buttons their texts, layout and visibility for the scanner's initial state, before
    // any signal arrives.
    cameraStateChanged();
}

// The scanner is a member and goes away after this body has run. Cutting its signals first keeps
// one emitted during its shutdown from calling into a page that is half destroyed.
DIYScanPage::~DIYScanPage()
{
    disconnect(scanner_.get(), nullptr, this, nullptr);
}

// Hides QWidget::geometry(), so a plain geometry() call in this class yields the scan layout and
// not the widget's rectangle. The body is the page itself, while screenHeight is the height of the
// whole top-level window, which the classic layout compares with its thresholds.
ScanGeometry DIYScanPage::geometry() const
{
    ScanGeometry g;
    g.body = QSizeF(size());
    g.screenHeight = window() ? window()->height() : height();
    g.topInset = 56;
    g.bottomInset = 0;
    g.modern = !UiStyleProbe::isClassic(this);
    return g;
}

// Also runs when the page is shown again, so a camera that stopped meanwhile restarts. One that is
// running or still starting is left alone, and a page with a result stays off.
void DIYScanPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    if (!finished_ && scanner_->state() != CameraRunState::running && scanner_->state() != CameraRunState::starting)
        launchDetached([this] { return startCamera(); });
}

// The state is refreshed after a failure as well, so the error panel does not depend on the
// scanner sending a signal of its own.
QCoro::Task<void> DIYScanPage::startCamera()
{
    QPointer<DIYScanPage> self = this;
    try {
        co_await scanner_->start();
    } catch (const std::exception& e) {
        logError("scanner start error: ", e);
    }
    if (self)
        cameraStateChanged();
}

// Touches no member after the co_await, so finish can start it without waiting and pop the page
// meanwhile.
QCoro::Task<void> DIYScanPage::stopCamera()
{
    try {
        co_await scanner_->stop();
    } catch (const std::exception& e) {
        logError("scanner stop error: ", e);
    }
}

// Brings the controls in line with the scanner. It runs on each scanner signal, after a start or a
// torch toggle, and once from the constructor, so it has to give the same result when repeated.
void DIYScanPage::cameraStateChanged()
{
    const CameraRunState state = scanner_->state();
    // Passes once, on the first running state while the page is visible. From then on the net
    // loops, and the classic layout shows it instead of the spinner even if the camera stops for a
    // while.
    if (state == CameraRunState::running && !ready_ && isVisible()) {
        ready_ = true;
        net_->start();
    }
    const bool failed = state == CameraRunState::failed;
    const bool classic = !geometry().modern;
    // The classic layout shows a plain black panel when the camera fails.
    errorPanel_->setVisible(failed && !classic);
    if (auto* denied = errorPanel_->findChild<QLabel*>(QStringLiteral("scan_error_denied")))
        denied->setVisible(scanner_->permissionDenied());
    retry_->setEnabled(state != CameraRunState::starting);
    torch_->setChecked(scanner_->torchOn());
    const QString torchText = scanner_->torchOn()
        ? L10n::text(QStringLiteral("关闭手电筒"), QStringLiteral("關閉手電筒"), QStringLiteral("Turn flashlight off"))
        : L10n::text(QStringLiteral("打开手电筒"), QStringLiteral("開啟手電筒"), QStringLiteral("Turn flashlight on"));
    torch_->setClassic(classic);
    photo_->setClassic(classic);
    // Picture buttons carry their texts only as tooltip and spoken label.
    torch_->setText(classic ? QString() : torchText);
    photo_->setText(classic ? QString() : photoText_);
    torch_->setToolTip(torchText);
    torch_->setAccessibleName(torchText);
    torch_->setVisible(!failed);
    photo_->setVisible(!failed);
    // Needed after the changes above: the button rectangles differ between the layouts, and the
    // error panel's height depends on whether the permission text is shown.
    layoutControls();
    update();
}

void DIYScanPage::handleDetection(const QList<DetectedBarcode>& barcodes)
{
    // Frames still in flight can report codes after a result was accepted or while a photo is
    // being picked; they are dropped here.
    if (finished_ || picking_)
        return;
    for (const auto& code : barcodes) {
        if (code.rawValue && !code.rawValue->isEmpty()) {
            finish(*code.rawValue);
            return;
        }
    }
}

// The single exit with a result, for live codes and photos alike. A hidden page ignores the code
// and stays unfinished, so showEvent can start the camera again later.
void DIYScanPage::finish(const QString& code)
{
    if (finished_ || !isVisible())
        return;
    // Set before the camera is stopped, because stopping is not awaited and more detections may
    // arrive in the meantime.
    finished_ = true;
    stopCamera();
    SoundPlayer::beep();
    AppNavigator::pop(this, code);
}

void DIYScanPage::pinchStarted()
{
    // The gesture reports its scale relative to its start, so the zoom at that moment is the base
    // for the updates that follow.
    pinchStartZoom_ = zoom_;
}

// Zoom runs from 0 to 1 and moves by half the change in scale: from 0.2, a scale of 1.5 gives
// 0.45, and a scale of 3 would give 1.2 and is held at 1. Only the general mode zooms.
void DIYScanPage::pinchUpdated(double scale, int pointerCount)
{
    if (mode_ != ScanMode::general || pointerCount < 2)
        return;
    const double next = std::clamp(pinchStartZoom_ + (scale - 1) / 2, 0.0, 1.0);
    // Steps under 0.01 are skipped to spare the camera a call for each tiny finger movement. Since
    // zoom_ stays unchanged, small steps add up until they pass the limit.
    if (std::abs(next - zoom_) < 0.01)
        return;
    zoom_ = next;
    // The lambda takes parameters instead of captures because the temporary lambda is gone after
    // this statement, while a coroutine keeps its parameters in its own frame.
    [](CameraScanner* scanner, double z, QPointer<DIYScanPage> self) -> QCoro::Task<void> {
        try {
            co_await scanner->setZoom(z);
        } catch (const std::exception& e) {
            logError("zoom error: ", e);
        }
        Q_UNUSED(self);
    }(scanner_.get(), zoom_, this);
}

void DIYScanPage::restartCameraUnlessDone()
{
    if (!finished_ && isVisible())
        launchDetached([this] { return startCamera(); });
}

// Stops the camera, lets the user pick a photo and looks for a code in it. Each way out on a
// living page clears picking_, since leaving it set would block live detections and further picks;
// unless a code was found or the page is hidden, the camera starts again.
QCoro::Task<void> DIYScanPage::openPhoto()
{
    if (finished_ || picking_)
        co_return;
    QPointer<DIYScanPage> self = this;
    picking_ = true;
    try {
        co_await stopCamera();
        std::optional<QString> path;
        std::optional<PlatformError> pickError;
        try {
            path = co_await PlatformChannels::imagePicker().pickImage(0, 100);
        } catch (const PlatformError& e) {
            // Copied out because C++ does not allow co_await inside a catch handler, and the
            // settings prompt below has to be awaited.
            pickError = e;
        }
        if (pickError) {
            if (!self)
                co_return;
            if (pickError->code().contains(QStringLiteral("access_denied")))
                co_await PermissionGuide::showSettingsAlert(L10n::current().platformPhotoPermissionPrompt(),
                                                            L10n::current().commonPrompt());
            else
                qDebug().noquote() << "pick image error: " + QString::fromUtf8(pickError->what());
            if (!self)
                co_return;
            picking_ = false;
            restartCameraUnlessDone();
            co_return;
        }
        if (!self)
            co_return;
        // No path and no error means nothing was picked, so scanning resumes without a message.
        if (!path) {
            picking_ = false;
            restartCameraUnlessDone();
            co_return;
        }
        std::optional<QString> code;
        try {
            const QList<DetectedBarcode> found = co_await scanner_->analyzeImage(*path);
            // Takes the first code with text and skips those without a value or with an empty one,
            // as handleDetection does for live frames.
            for (const auto& b : found) {
                if (b.rawValue && !b.rawValue->isEmpty()) {
                    code = *b.rawValue;
                    break;
                }
            }
        } catch (const std::exception& e) {
            logError("analyzeImage error: ", e);
        }
        if (!self)
            co_return;
        if (!code) {
            // A hidden page shows no dialog and leaves the camera off; showEvent starts it when
            // the page returns.
            if (!isVisible()) {
                picking_ = false;
                co_return;
            }
            co_await DeviceDialogs::alertButtons(L10n::current().platformScanContentTitle(),
                                                 L10n::current().platformScanFailed(),
                                                 QStringList() << L10n::current().commonGotIt());
            if (!self)
                co_return;
            picking_ = false;
            restartCameraUnlessDone();
            co_return;
        }
        picking_ = false;
        finish(*code);
    } catch (...) {
        // Restores the page for whatever was not handled above, then passes the exception on to
        // the caller.
        if (self) {
            picking_ = false;
            restartCameraUnlessDone();
        }
        throw;
    }
}

// A pinch always involves two fingers, hence the fixed count of 2. The total scale factor is used
// because it is measured from the gesture's start, like pinchStartZoom_; the per-event factor
// would not fit that base.
bool DIYScanPage::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                pinchStarted();
            else if (pinch->state() == Qt::GestureUpdated)
                pinchUpdated(pinch->totalScaleFactor(), 2);
            return true;
        }
    }
    return AppPage::event(event);
}

void DIYScanPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    layoutControls();
}

void DIYScanPage::layoutControls()
{
    const ScanGeometry g = geometry();
    if (preview_)
        preview_->setGeometry(rect());
    const QRectF bar = g.bottomBar();
    if (!g.modern) {
        // Centres the 87 high buttons in the 100 high bar, which leaves 6.5 above and below. Their
        // middles lie at a quarter and three quarters of the width: a bar 400 wide puts the left
        // edges at 68 and 268 after rounding.
        const int top = qRound(bar.top() + 6.5);
        torch_->setGeometry(QRect(QPoint(qRound(bar.left() + bar.width() / 4 - 32.5), top), kClassicButton));
        photo_->setGeometry(QRect(QPoint(qRound(bar.left() + bar.width() * 3 / 4 - 32.5), top), kClassicButton));
    } else {
        // Two equal buttons share the bar, less margins of 24 and a gap of 16. A bar 480 wide at x
        // 400 gives 208 each, at x 424 and 648. On a very narrow page the width is held at 0.
        const int half = int(bar.width() - 48 - 16) / 2;
        torch_->setGeometry(int(bar.left() + 24), int(bar.center().y() - 22), std::max(half, 0), 44);
        photo_->setGeometry(int(bar.left() + 24 + half + 16), int(bar.center().y() - 22), std::max(half, 0), 44);
    }
    const int w = std::min(width(), 420);
    errorPanel_->setGeometry((width() - w) / 2, height() / 4, w, std::max(errorPanel_->sizeHint().height(), 0));
}

// Maps the time within a loop to the eased position of the classic net, 0 to 1. At 700 ms it is
// halfway and gives 0.5; from 1400 ms on the clamp holds it at 1 until the loop restarts.
double DIYScanPage::netProgress(int loopTimeMs)
{
    const double t = std::clamp(double(loopTimeMs) / kNetSlideMs, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

void DIYScanPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // A failed camera leaves the page plain black; the modern layout has its error panel on top.
    if (scanner_->state() == CameraRunState::failed)
        return;
    const ScanGeometry g = geometry();
    const QRectF window = g.scanWindow();
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath hole;
    hole.addRect(window);
    // Black at 60 percent opacity over the whole page except the scan window, which is cut out of
    // the path.
    p.fillPath(outside.subtracted(hole), QColor::fromRgba(0x99000000));
    const QColor frame = g.modern ? palette().color(QPalette::Highlight) : kClassicFrame;
    p.setPen(QPen(frame, 2, Qt::SolidLine, Qt::FlatCap));
    // The pen is 2 wide and centred on its line, so moving the lines in by 1 keeps the corner
    // marks within the window.
    const QRectF in = window.adjusted(1, 1, -1, -1);
    const double l = 17;
    for (const QPointF corner : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
        // Each arm points toward the middle of the window, so one loop body serves the four
        // corners.
        const double dx = corner.x() < in.center().x() ? l : -l;
        const double dy = corner.y() < in.center().y() ? l : -l;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
    const QString instruction = L10n::text(QStringLiteral("将取景框对准二维码即可自动扫描"),
                                           QStringLiteral("將取景框對準 QR Code 即可自動掃描"),
                                           QStringLiteral("Point the camera at a QR code to scan automatically"));
    if (!g.modern) {
        paintClassic(p, g, window, instruction);
        return;
    }
    p.setPen(Qt::white);
    if (scanner_->state() == CameraRunState::running) {
        // The 2 high line travels the window's height less its own, so it stays inside at both
        // ends of the loop.
        const double y = window.top() + net_->currentValue().toDouble() * (window.height() - 2);
        p.fillRect(QRectF(window.left(), y, window.width(), 2), frame);
    } else {
        p.drawText(window, Qt::AlignCenter, startingText());
    }
    p.drawText(g.titleRect(), Qt::AlignCenter | Qt::TextWordWrap, instruction);
}

void DIYScanPage::paintClassic(QPainter& p, const ScanGeometry& g, const QRectF& window, const QString& instruction)
{
    if (ready_) {
        // The net slides down from one window height above and fades in, then holds.
        const double k = netProgress(net_->currentLoopTime());
        p.save();
        p.setClipRect(window);
        p.setOpacity(0.5 + 0.5 * k);
        // At k 0 the net lies a full window height above and is clipped away; at k 0.5 it is half
        // in, at 75 percent opacity; at k 1 it fills the window.
        const QRectF net = window.translated(0, -window.height() * (1 - k));
        const QPixmap pix = picture(QStringLiteral("qrcode_scan_full_net"));
        if (!pix.isNull())
            p.drawPixmap(net, pix, QRectF(pix.rect()));
        else
            drawNetGrid(p, net);
        p.restore();
    } else {
        // Spinner and text form one row around the window's centre: the spinner takes the first 30
        // pixels and the text box the 100 after a gap of 4.
        const QPointF at = window.center() - QPointF(65, 15);
        drawSpinner(p, at + QPointF(15, 15), 15);
        QFont f = font();
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(Qt::white);
        const QRectF textBox(at.x() + 34, at.y(), 100, 30);
        ElidedLabel::paintLines(&p, textBox.toRect(), Qt::AlignLeft | Qt::AlignVCenter, startingText());
    }
    QFont title = font();
    title.setPixelSize(g.screenHeight > 568 ? 17 : 14);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title box was drawn for the short Chinese text; a longer one widens it about its centre
    // rather than running off the top of the screen.
    QRectF box = g.titleRect();
    const QFontMetricsF fm(title);
    const QRectF need = fm.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, instruction);
    // On a page 400 wide the box grows from 145 to 368, starting at x 16. Its top and height stay,
    // so the text remains centred at the same level.
    if (need.height() > box.height())
        box = QRectF(16, box.top(), std::max(width() - 32.0, box.width()), box.height());
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, instruction);
    // Lies over the area already dimmed in paintEvent, so where the two overlap the black adds up
    // to 84 percent.
    p.fillRect(g.bottomBar(), QColor::fromRgba(0x99000000));
}
