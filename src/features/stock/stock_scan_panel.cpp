/*
 * Builds the scan mode widgets of the bill editors and keeps the typed barcode apart from
 * whichever field shows it. StockScanPanel makes a scan area and a barcode row, binds its field to
 * the shared StockBarcodeInput and hands submitted text to the editor's callback. An endless
 * animation, the controller's changed signal and resizes all lead to placeLayers, which positions
 * the layers by hand. StockBillSectionHeader listens to the same signal and replaces its whole
 * content, so the bar offers either the start tiles or the stop and flashlight controls.
 */
#include "features/stock/stock_scan_panel.h"

#include "core/l10n/l10n.h"
#include "core/platform/device_services.h"
#include "core/platform/scan_gun_field.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_buttons.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_bill_scan.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// lineRect is written for this height: its lowest line starts at 145 and is 5 high, ending at 150,
// so the two have to change together.
constexpr int kAreaHeight = 150;
// Side of a corner mark, which placeLayers subtracts from the area's width and height to keep the
// marks inside.
constexpr int kCorner = 19;

} // namespace

// ---- the barcode input ----

StockBarcodeInput::StockBarcodeInput(QObject* parent) : QObject(parent) {}

// The bound field is asked first because it holds what is on screen. With none bound, or once the
// field is destroyed and the QPointer is null, the last mirrored text answers.
QString StockBarcodeInput::text() const
{
    return field_ ? field_->text() : text_;
}

void StockBarcodeInput::setText(const QString& text)
{
    text_ = text;
    // A field that already shows the text is not rewritten, which would disturb its cursor and
    // selection.
    if (field_ && field_->text() != text)
        field_->setText(text);
}

void StockBarcodeInput::bind(AppTextField* field)
{
    // Binding the same field again must not refill it or add a second connection.
    if (field_ == field)
        return;
    // Taken before the pointer changes: if the old field shows A17, text_ becomes A17 and fills
    // the next field below.
    if (field_)
        text_ = field_->text();
    // An old field that lives on would otherwise keep writing its edits into text_.
    disconnect(link_);
    field_ = field;
    // Binding null is allowed and leaves the text in text_ until another field comes.
    if (!field_)
        return;
    // The stored text replaces whatever the new field held, and this happens before connecting so
    // that the fill is not echoed back.
    field_->setText(text_);
    link_ = connect(field_, &AppTextField::textChanged, this, [this](const QString& t) { text_ = t; });
}

void StockBarcodeInput::focusAndSelectAll()
{
    if (!field_)
        return;
    if (QLineEdit* edit = field_->lineEdit()) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->setSelection(0, edit->text().size());
    }
}

void StockBarcodeInput::reselectAfter(const QString& code)
{
    // If A17 was looked up and the focused field now shows B20, selecting would let the rest of
    // the incoming code overwrite B20. Without focus the field is selected again whatever it
    // shows.
    if (field_ && field_->lineEdit()->hasFocus() && field_->text() != code)
        return;
    focusAndSelectAll();
}

void StockBarcodeInput::dispose()
{
    // text_ is kept, so text() still returns the last mirrored value afterwards.
    disconnect(link_);
    field_.clear();
}

// ---- the scan panel ----

StockScanPanel::StockScanPanel(StockScanController* controller, StockBarcodeInput* barcodeInput, OnCode onCode,
                               QWidget* parent, Look look)
    : QWidget(parent), controller_(controller), input_(barcodeInput), onCode_(std::move(onCode)), look_(look)
{
    setObjectName(u"stock_scan_panel"_s);
    // The builders read controller_ and look_, so both have to be set in the initializer list.
    buildScanArea();
    barcodeRow_ = barcodeRow(AppTheme::of(parent));
    // Needs the field that barcodeRow has just created; binding also brings over the text of the
    // field bound before.
    if (input_)
        input_->bind(field_);
    // Above each other, or side by side once the panel is wide (arrange).
    PageLayout::column({area_, barcodeRow_}, Gap::none, Inset::none, this);
    // arrange works through this pointer, so it is set before the first call. The cast relies on
    // column having installed a box layout on the panel.
    layout_ = static_cast<QBoxLayout*>(layout());
    arrange(false);
}

// The scan area: the scanner-gun placeholder under its four corners and the moving scan line.
void StockScanPanel::buildScanArea()
{
    // Kept first: the animation places the layers on it as soon as it starts.
    auto* area = area_ = new QWidget;
    area->setObjectName(u"stock_scan_camera"_s);
    area->setFixedHeight(kAreaHeight);
    area->setAccessibleName(QString());
    auto* placeholder = new ScanGunPlaceholder(area);
    placeholder->setObjectName(u"stock_scan_placeholder"_s);
    // The order matches the positions in placeLayers: top left, top right, bottom left, bottom
    // right.
    for (const QString& name : {u"scan_1"_s, u"scan_2"_s, u"scan_3"_s, u"scan_4"_s}) {
        QWidget* c = AppImages::image(name, {.width = double(kCorner), .height = double(kCorner)}, area);
        c->setObjectName(u"stock_scan_"_s + name);
        corners_.append(c);
    }
    line_ = AppImages::image(u"qrcode_scan_light_green"_s, {}, area);
    line_->setObjectName(u"stock_scan_line"_s);
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Created after the corners and the line, and stored before it starts, because placeLayers
    // uses all of them on the first value.
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1500);
    // The sweep repeats without end. Halfway through its 1500 ms the value is 0.5, which puts the
    // line at y = 75.
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] { placeLayers(); });
    animation_->start();
    if (controller_)
        connect(controller_, &StockScanController::changed, this, [this] { placeLayers(); });
    // The area gets its width from the layout after the panel's own resize.
    area->installEventFilter(this);
}

// The barcode row: label column, the field, the check button.
QWidget* StockScanPanel::barcodeRow(const AppTheme& t)
{
    // The card look gets a fixed label column, a hint and a flat button; the strip leaves the hint
    // empty and searches on Enter.
    const bool card = look_ == Look::card;
    auto* label = new QLabel(L10n::text(u"条码号码"_s, u"條碼號碼"_s, u"Barcode"_s));
    if (card)
        label->setFixedWidth(100);
    UiText::apply(label, t, FormTextStyles::label(), t.scheme.onSurface);
    field_ = new AppTextField(
        {.hint = card ? L10n::text(u"扫描或输入条码"_s, u"掃描或輸入條碼"_s, u"Scan or enter a barcode"_s) : QString(),
         .textAlign = Qt::AlignCenter,
         .style = UiText::withSize(FormTextStyles::body(), 16),
         .onSubmitted = [this](const QString& text) { submit(text); },
         .clearButton = true,
         // On the strip Enter keeps the focus here: the next scan replaces the selected code.
         .textInputAction = card ? InputAction::done : InputAction::search,
         .semanticLabel = label->text()});
    field_->setObjectName(u"stock_scan_barcode"_s);
    auto* check = new QToolButton;
    check->setObjectName(u"stock_scan_ok"_s);
    const QString tip = L10n::text(u"查询条码"_s, u"查詢條碼"_s, u"Look up barcode"_s);
    check->setToolTip(tip);
    check->setAccessibleName(tip);
    check->setIcon(UiGlyphs::icon(Glyph::check, t.scheme.primary, 24));
    check->setAutoRaise(card);
    check->setMinimumSize(40, 40);
    // The text is read at the click, so the button submits what the field holds then, just as
    // Enter does.
    connect(check, &QToolButton::clicked, this, [this] { submit(field_->text()); });

    QWidget* row = PageLayout::row({label, PageLayout::part(field_, 1), check}, Gap::item);
    row->layout()->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, row));
    row->setObjectName(u"stock_scan_barcode_row"_s);
    // A card row may grow when it stands beside the taller scan area, while the strip stays at
    // exactly 56.
    if (card)
        row->setMinimumHeight(56);
    else
        row->setFixedHeight(56);
    return row;
}

StockScanPanel::~StockScanPanel() = default;

// The line is inset by a tenth on each side. For a width of 400 and t = 0.5 the box is x 40, y 75,
// width 320, height 5.
QRect StockScanPanel::lineRect(int areaWidth, double t)
{
    return QRect(int(areaWidth * 0.1), int(5 + 140 * t), int(areaWidth * 0.8), 5);
}

// Reads the animation directly, so it may be called only once buildScanArea has created it.
double StockScanPanel::lineValue() const
{
    return animation_->currentValue().toDouble();
}

// Enter and the check button both end here. Empty text is passed on as well, so the callback has
// to deal with it.
void StockScanPanel::submit(const QString& text)
{
    if (onCode_)
        onCode_(text);
}

void StockScanPanel::arrange(bool sideBySide)
{
    sideBySide_ = sideBySide;
    layout_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setContentsMargins(sideBySide ? PageLayout::inset(Gap::card, Gap::card, this) : QMargins());
    layout_->setSpacing(sideBySide ? PageLayout::spacingOf(Gap::card, this) : 0);
    // Index 0 is the scan area and index 1 the barcode row. Side by side they share the width 3 to
    // 2, so 1000 free pixels become about 600 and 400; stacked, the stretches are reset.
    layout_->setStretch(0, sideBySide ? 3 : 0);
    layout_->setStretch(1, sideBySide ? 2 : 0);
}

// Only the line's visibility changes. The animation runs on, so the line reappears at its current
// position, and placeLayers never shows a hidden line.
void StockScanPanel::setPaused(bool paused)
{
    paused_ = paused;
    line_->setVisible(!paused_);
}

void StockScanPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Comparing with the current state limits arrange to a crossing of the limit, for instance
    // from 839 to 840. The strip stays stacked at every width.
    if (look_ == Look::card && sideBySide(width()) != sideBySide_)
        arrange(sideBySide(width()));
    placeLayers();
}

bool StockScanPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The panel's own resizeEvent may still see the old area width, so the layers are placed again
    // here. The event is only observed and goes on to the area.
    if (watched == area_ && event->type() == QEvent::Resize)
        placeLayers();
    return QWidget::eventFilter(watched, event);
}

void StockScanPanel::paintEvent(QPaintEvent*)
{
    // A filled card on the low surface container, corners clipped; the strip paints nothing.
    if (look_ != Look::card)
        return;
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
}

// The layers are in no layout, so every change of size or animation value has to come through
// here.
void StockScanPanel::placeLayers()
{
    const int w = area_->width();
    const int h = area_->height();
    if (auto* placeholder = area_->findChild<ScanGunPlaceholder*>())
        placeholder->setGeometry(0, 0, w, h);
    line_->setGeometry(lineRect(w, lineValue()));
    // For an area of 400 by 150 the marks go to x 0 or 381 and y 0 or 131.
    const QPoint at[] = {{0, 0}, {w - kCorner, 0}, {0, h - kCorner}, {w - kCorner, h - kCorner}};
    for (int i = 0; i < corners_.size(); ++i) {
        corners_[i]->move(at[i]);
        corners_[i]->raise();
    }
    // Raised last, so the line passes above the corner marks and the placeholder.
    line_->raise();
}

QCoro::Task<bool> StockScanPanel::ensureCameraPermission()
{
    // The desktop asks for no camera access: scanning works from the barcode field.
    const bool allowed = PermissionGuide::ensure(u"camera"_s, QString());
    if (allowed)
        co_return true;
    const QStringList buttons{L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s)};
    const QString title =
        L10n::text(u"您没有授权使用相机，请转到设置打开相机授权！"_s, u"您尚未授權使用相機，請前往設定開啟相機權限！"_s,
                   u"Camera access is denied. Open Settings and allow camera access."_s);
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<int>> dialog = Dialogs::alertButtons(buttons, title);
    co_await std::move(dialog);
    // The dialog's answer is not used: confirming it does not grant access, so the caller gets
    // false either way.
    co_return false;
}

QCoro::Task<void> StockScanPanel::toggleTorch(PurCameraScanner* scanner)
{
    // The null check comes first, so a missing scanner gets the same message as one without a
    // torch.
    if (!scanner || !scanner->torchAvailable()) {
        const QString text = L10n::text(u"抱歉，该设备没有闪光灯而无法使用手电筒功能！"_s,
                                        u"抱歉，此裝置沒有閃光燈，無法使用手電筒功能！"_s,
                                        u"This device has no flashlight, so the flashlight cannot be used."_s);
        QCoro::Task<void> shown = Hud::error(text);
        co_await std::move(shown);
        co_return;
    }
    // A failed switch is only logged; a std::exception does not reach the awaiting caller.
    try {
        QCoro::Task<void> switching = scanner->toggleTorch();
        co_await std::move(switching);
    } catch (const std::exception& e) {
        qDebug().noquote() << "toggleTorch error: " + QString::fromUtf8(e.what());
    }
}

// ---- the section header ----

namespace {

// A coloured block with the image and label centred in one row; one button to screen readers.
class HeaderTile : public TapArea
{
public:
    // The tile itself takes the click, the focus and the accessible name; the picture and the
    // label inside are only drawn.
    HeaderTile(const QString& image, int imageSize, const QString& label, bool primary, std::function<void()> onTap,
               QWidget* parent = nullptr)
        : TapArea(std::move(onTap), {.keys = true, .immediate = true}, parent), primary_(primary)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(label);
        const AppTheme& t = AppTheme::of(parent);
        const bool classic = isClassicUi(t);
        ImageOptions options{.width = double(imageSize), .height = double(imageSize)};
        // The classic look keeps the picture's own colours. Otherwise it is tinted like the label
        // and told which block colour lies behind it.
        if (!classic) {
            options.color = primary ? t.scheme.onPrimary : t.scheme.onSecondary;
            options.background = primary ? ThemedGraphicBackground::primary : ThemedGraphicBackground::secondary;
        }
        QWidget* picture = AppImages::image(image, options);
        // Without this, and the same on the label, a press on the child would not land on the tile
        // itself.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* text = new QLabel(label);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        UiText::apply(text, t, UiText::withWeight(UiText::withSize(t.textTheme.bodyLarge, 16), 600),
                      primary ? t.scheme.onPrimary : t.scheme.onSecondary);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::inset(Gap::item, Gap::none, this));
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        // Equal stretches before and after keep the picture and label together in the middle.
        row->addStretch(1);
        row->addWidget(picture, 0, Qt::AlignVCenter);
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter(this).fillRect(rect(), primary_ ? t.scheme.primary : t.scheme.secondary);
    }

private:
    bool primary_;
};

} // namespace

StockBillSectionHeader::StockBillSectionHeader(StockScanController* controller, QString manualLabel, QString scanLabel,
                                               std::function<void()> onManual, std::function<void()> onScan,
                                               QWidget* parent)
    : QWidget(parent), controller_(controller), manualLabel_(std::move(manualLabel)), scanLabel_(std::move(scanLabel)),
      onManual_(std::move(onManual)), onScan_(std::move(onScan))
{
    setObjectName(u"stock_bill_section_header"_s);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::none, this));
    // The height is the gap above plus kHeight, so the content keeps its 50 pixels whatever the
    // gap resolves to.
    setFixedHeight(PageLayout::spacingOf(Gap::card, this) + kHeight);
    if (controller_)
        connect(controller_, &StockScanController::changed, this, &StockBillSectionHeader::rebuild);
    rebuild();
}

QString StockBillSectionHeader::flashImage(bool torchOn)
{
    return torchOn ? u"ocr_flash-on"_s : u"ocr_flash-off"_s;
}

QString StockBillSectionHeader::flashTip(bool torchOn)
{
    return torchOn ? L10n::text(u"关闭手电筒"_s, u"關閉手電筒"_s, u"Turn flashlight off"_s)
                   : L10n::text(u"打开手电筒"_s, u"打開手電筒"_s, u"Turn flashlight on"_s);
}

// Builds the content from the controller's state at this moment; nothing is patched in place, so
// pointers to the old tiles or buttons must not be kept.
void StockBillSectionHeader::rebuild()
{
    // Deleting the widget also takes it out of the layout, so the layout holds one content at a
    // time. On the first call the pointer is null and this does nothing.
    delete content_;
    content_ = new QWidget;
    content_->setObjectName(u"stock_bill_section_header.content"_s);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without a controller the bar counts as idle and shows the two start tiles.
    const bool scanning = controller_ && controller_->scanning();
    if (!scanning) {
        auto* manual = new HeaderTile(u"g手工"_s, 20, manualLabel_, true, onManual_, content_);
        manual->setObjectName(u"stock_header_manual"_s);
        auto* scan = new HeaderTile(u"g扫码"_s, 24, scanLabel_, false, onScan_, content_);
        scan->setObjectName(u"stock_header_scan"_s);
        row->addWidget(manual, 1);
        row->addWidget(scan, 1);
    } else {
        // The handlers hold this guarded copy, so a click after the controller is gone does
        // nothing.
        QPointer<StockScanController> controller = controller_;
        auto* stop = new LegacyButton(
            L10n::text(u"停止扫描"_s, u"停止掃描"_s, u"Stop scanning"_s),
            [controller] {
                if (controller)
                    controller->stop();
            },
            content_);
        stop->setObjectName(u"stock_header_stop"_s);
        // controller_ needs no check here, since scanning is true only when it is set.
        const bool on = controller_->torchOn();
        auto* flash = new QToolButton;
        flash->setObjectName(u"stock_scan_flash"_s);
        flash->setAutoRaise(true);
        flash->setToolTip(flashTip(on));
        flash->setAccessibleName(flashTip(on));
        flash->setProperty("image", flashImage(on));
        flash->setFixedSize(40, 40);
        QWidget* picture = AppImages::image(flashImage(on), {.width = 40, .height = 40}, flash);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(flash, &QToolButton::clicked, this, [controller] {
            if (!controller)
                return;
            launchDetached([controller]() -> QCoro::Task<void> {
                // Checked again because the controller may go away between the click and the start
                // of the task.
                if (!controller)
                    co_return;
                QCoro::Task<void> torch = controller->toggleTorch();
                co_await std::move(torch);
            });
        });
        // Stop takes what the fixed parts leave: of 500 pixels, 20 + 40 + 20 go to the flashlight
        // and its spacing, and 420 remain.
        row->addWidget(stop, 1);
        row->addSpacing(20);
        row->addWidget(flash, 0, Qt::AlignVCenter);
        row->addSpacing(20);
    }
    layout()->addWidget(content_);
}

void StockBillSectionHeader::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    // The top 12 pixels stay unpainted, so the background behind shows as a gap above the bar.
    QPainter(this).fillRect(rect().adjusted(0, 12, 0, 0),
                            ColorOps::orElse(t.scheme.surfaceContainer, t.scheme.surface));
}
