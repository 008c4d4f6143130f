/*
 * Builds the barcode entry panel: a fixed-height area with a moving line and four corner marks,
 * above a text row. An endless animation drives the line, and both its ticks and widget resizes go
 * through one placement method, so the layers follow the current width. Enter and the check button
 * share one submit path that hands the text to the callback given at construction. Two static
 * coroutines, which use no panel state, deal with camera permission and the flashlight and explain
 * a refusal to the user.
 */
#include "features/stock/pur_scan_panel.h"

#include "core/l10n/l10n.h"
#include "core/platform/device_services.h"
#include "core/platform/scan_gun_field.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/hud.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QToolButton>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAreaHeight = 150;
constexpr int kCorner = 19;

} // namespace

StockPurchaseScanPanel::StockPurchaseScanPanel(PurCameraScanner* scanner,
                                               std::function<void(const QString&)> onSubmitted, bool cameraAllowed,
                                               bool paused, QWidget* parent)
    : QWidget(parent), scanner_(scanner), onSubmitted_(std::move(onSubmitted)), paused_(paused)
{
    Q_UNUSED(cameraAllowed); // the desktop preview never shows a camera
    setObjectName(u"purScanPanel"_s);
    area_ = new QWidget;
    area_->setObjectName(u"purScanPanel.area"_s);
    area_->setFixedHeight(kAreaHeight);
    auto* preview = new ScanGunPlaceholder(area_);
    preview->setObjectName(u"purScanPanel.preview"_s);
    line_ = AppImages::image(u"qrcode_scan_light_green"_s, {}, area_);
    line_->setObjectName(u"purScanPanel.line"_s);
    // The line lies on top of the preview, so mouse events have to pass through it to reach what
    // is below.
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const QString& name : {u"scan_1"_s, u"scan_2"_s, u"scan_3"_s, u"scan_4"_s}) {
        QWidget* c = AppImages::image(name, {.width = double(kCorner), .height = double(kCorner)}, area_);
        c->setObjectName(u"purScanPanel."_s + name);
        corners_.append(c);
    }
    line_->setVisible(!paused_);

    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1500);
    // A loop count of -1 repeats until the animation is stopped. Pausing only hides the line, so
    // on resuming it appears wherever the cycle has got to.
    animation_->setLoopCount(-1);
    // placeLayers() uses area_, line_, corners_ and animation_, and start() can emit valueChanged
    // at once, so all of them are created before this point.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] { placeLayers(); });
    animation_->start();

    const AppTheme& t = AppTheme::of(this);
    auto* label = new QLabel(L10n::text(u"条码号码"_s, u"條碼號碼"_s, u"Barcode"_s));
    UiText::apply(label, t, FormTextStyles::label(), t.scheme.onSurface);
    field_ = new AppTextField({.textAlign = Qt::AlignCenter,
                               .style = UiText::withSize(FormTextStyles::body(), 16),
                               .onSubmitted = [this](const QString&) { submit(); },
                               .clearButton = true,
                               // Enter keeps the focus here: the next scan replaces the selected code.
                               .textInputAction = InputAction::search,
                               .semanticLabel = label->text()});
    field_->setObjectName(u"purScanPanel.barcode"_s);
    auto* check = new QToolButton;
    check->setObjectName(u"purScanPanel.check"_s);
    const QString tip = L10n::text(u"查询条码"_s, u"查詢條碼"_s, u"Look up barcode"_s);
    check->setToolTip(tip);
    check->setAccessibleName(tip);
    check->setIcon(UiGlyphs::icon(Glyph::check, t.scheme.primary, 24));
    check->setMinimumSize(40, 40);
    connect(check, &QToolButton::clicked, this, [this] { submit(); });

    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(label);
    // The stretch of 1 gives the field all the width that the label and the button leave.
    row->addWidget(field_, 1);
    row->addWidget(check);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(area_);
    column->addWidget(bar);
}

StockPurchaseScanPanel::~StockPurchaseScanPanel() = default;

// The text is passed on as typed, even when empty, and the field is not cleared; an empty callback
// makes this a no-op.
void StockPurchaseScanPanel::submit()
{
    if (onSubmitted_)
        onSubmitted_(field_->text());
}

void StockPurchaseScanPanel::setPaused(bool paused)
{
    paused_ = paused;
    line_->setVisible(!paused_);
}

double StockPurchaseScanPanel::lineOffset() const
{
    // The animated value runs from 0 to 1: halfway, at 0.5, the line sits at 5 + 70 = 75.
    return 5 + animation_->currentValue().toDouble() * 140;
}

void StockPurchaseScanPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

// Places the layers by hand, since area_ has no layout. With a width of 400 the line starts at x =
// 40 and is 320 wide, leaving a tenth free on either side.
void StockPurchaseScanPanel::placeLayers()
{
    const int w = area_->width();
    const int h = area_->height();
    if (auto* preview = area_->findChild<ScanGunPlaceholder*>())
        preview->setGeometry(0, 0, w, h);
    line_->setGeometry(int(w * 0.1), int(lineOffset()), int(w * 0.8), 5);
    // Top left, top right, bottom left, bottom right: the order in which scan_1 to scan_4 were
    // appended. With a height of 150 the lower pair starts at y = 131. An additional corner image
    // would need its own entry here, as the loop runs over corners_.
    const QPoint at[] = {{0, 0}, {w - kCorner, 0}, {0, h - kCorner}, {w - kCorner, h - kCorner}};
    for (int i = 0; i < corners_.size(); ++i) {
        corners_[i]->move(at[i]);
        corners_[i]->raise();
    }
    // Raised last, so the line passes over the corner marks as well as the preview.
    line_->raise();
}

QCoro::Task<bool> StockPurchaseScanPanel::ensureCameraPermission()
{
    // The desktop asks for no camera access: scanning works from the barcode field.
    const bool allowed = PermissionGuide::ensure(u"camera"_s, QString());
    if (allowed)
        co_return true;
    const QStringList buttons{L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s)};
    const QString title = L10n::text(u"您没有授权使用相机，请转到设置打开相机授权！"_s,
                                     u"您尚未授權使用相機，請前往設定開啟相機權限！"_s,
                                     u"Camera access is denied. Open Settings and allow camera access."_s);
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<int>> dialog = Dialogs::alertButtons(buttons, title);
    co_await std::move(dialog);
    // The caller gets its answer only after the dialog has closed, and whichever way it closed the
    // answer is false.
    co_return false;
}

QCoro::Task<void> StockPurchaseScanPanel::toggleTorch(PurCameraScanner* scanner)
{
    // The null test comes first, so a platform without a scanner takes the same path as a device
    // without a torch.
    if (!scanner || !scanner->torchAvailable()) {
        const QString text = L10n::text(u"抱歉，该设备没有闪光灯而无法使用手电筒功能！"_s,
                                        u"抱歉，此裝置沒有閃光燈，無法使用手電筒功能！"_s,
                                        u"This device has no flashlight, so the flashlight cannot be used."_s);
        QCoro::Task<void> shown = Hud::error(text);
        co_await std::move(shown);
        co_return;
    }
    // A failure while switching is only logged, so the awaiting caller resumes normally and cannot
    // tell it from success.
    try {
        QCoro::Task<void> switching = scanner->toggleTorch();
        co_await std::move(switching);
    } catch (const std::exception& e) {
        qDebug().noquote() << "toggleTorch error: " + QString::fromUtf8(e.what());
    }
}
