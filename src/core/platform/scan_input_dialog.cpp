/*
 * Asks for a code in a modal page and gives the answer as a variant. show() pushes the page and
 * waits; Confirm, Return and the camera button close it with a map that holds either the text or
 * the camera flag, and show() turns that map back into a result. ScanGunField::normalize() decides
 * both when Confirm is enabled and what is returned, so the two agree.
 */
#include "core/platform/scan_input_dialog.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/modal_dialog.h"
#include "core/platform/scan_gun_field.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// These keys tie the pop calls in the page to the reading in show(); both sides must use the same
// ones.
const QString kTextKey = QStringLiteral("text");
const QString kCameraKey = QStringLiteral("camera");
} // namespace

ScanInputDialog::ScanInputDialog(bool offerCamera, QWidget* parent) : AppPage(parent)
{
    setObjectName(QStringLiteral("ScanInputDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(ScanGunField::scannerIcon(28, palette().color(QPalette::Highlight)));
    icon->setAlignment(Qt::AlignCenter);
    header->addWidget(icon);
    auto* title =
        new QLabel(L10n::text(QStringLiteral("扫码输入"), QStringLiteral("掃碼輸入"), QStringLiteral("Scan input")));
    title->setObjectName(QStringLiteral("scan-input-title"));
    title->setAlignment(Qt::AlignCenter);
    // The theme's title style: the widget fonts are pixel sized, so scaling a point size did nothing.
    title->setFont(UiText::font(this, AppTheme::of(this).textTheme.titleLarge));
    header->addWidget(title);
    layout->addLayout(header);

    auto* fieldGroup = new QVBoxLayout;
    fieldGroup->setSpacing(4);
    auto* label = new QLabel(ScanGunField::labelText());
    fieldGroup->addWidget(label);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("scan-input-field"));
    field_->setMinimumWidth(320);
    field_->setMaximumWidth(420);
    label->setBuddy(field_);
    fieldGroup->addWidget(field_);
    auto* helper = new ElidedLabel(ScanGunField::helperText(), 3);
    helper->setObjectName(QStringLiteral("scan-input-helper"));
    helper->setMaximumWidth(420);
    QPalette hp = helper->palette();
    hp.setColor(QPalette::WindowText, hp.color(QPalette::PlaceholderText));
    helper->setPalette(hp);
    fieldGroup->addWidget(helper);
    layout->addLayout(fieldGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Without the offer no button exists that could set the camera key, so show() can then give
    // only text or none.
    if (offerCamera) {
        auto* camera = new QPushButton(
            L10n::text(QStringLiteral("使用摄像头"), QStringLiteral("使用攝影機"), QStringLiteral("Use camera")));
        camera->setObjectName(QStringLiteral("scan-input-use-camera"));
        camera->setFlat(true);
        connect(camera, &QPushButton::clicked, this, [this] {
            // Carries the camera key alone, as submit() carries the text key alone; an answer
            // never holds both.
            AppNavigator::pop(this, QVariantMap{{kCameraKey, true}});
        });
        buttons->addWidget(camera);
    }
    auto* cancel =
        new QPushButton(L10n::text(QStringLiteral("取消"), QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("scan-input-cancel"));
    // An auto-default button in a QDialog can be clicked by a Return typed elsewhere. Return in
    // the field has its own connection to submit(), so the buttons stay out of it.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    buttons->addWidget(cancel);
    confirm_ = new QPushButton(L10n::text(QStringLiteral("确定"), QStringLiteral("確定"), QStringLiteral("Confirm")));
    confirm_->setObjectName(QStringLiteral("scan-input-confirm"));
    confirm_->setAutoDefault(false);
    connect(confirm_, &QPushButton::clicked, this, &ScanInputDialog::submit);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);

    connect(field_, &QLineEdit::textChanged, this, &ScanInputDialog::textChanged);
    connect(field_, &QLineEdit::returnPressed, this, &ScanInputDialog::submit);
    setFocusProxy(field_);
    // No change signal has come from the empty field yet, so this first call is what disables
    // Confirm at the start.
    textChanged();
}

QSize ScanInputDialog::sizeHint() const
{
    // The widest field, 420, plus the left and right margins of 24 each: 468. Only the height
    // follows the layout.
    return QSize(420 + 48, QWidget::sizeHint().height());
}

void ScanInputDialog::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    field_->setFocus(Qt::OtherFocusReason);
}

void ScanInputDialog::textChanged()
{
    // Blanks alone keep the button disabled, since normalize() gives none for them.
    confirm_->setEnabled(ScanGunField::normalize(field_->text()).has_value());
}

void ScanInputDialog::submit()
{
    const std::optional<QString> code = ScanGunField::normalize(field_->text());
    // Return gets here even while Confirm is disabled, so blank input is turned away again; the
    // dialog stays open with its text unchanged.
    if (!code)
        return;
    AppNavigator::pop(this, QVariantMap{{kTextKey, *code}});
}

QCoro::Task<std::optional<ScanInputResult>> ScanInputDialog::show(QWidget*, bool offerCamera)
{
    const PageResultValue r = co_await ModalDialog::push(new ScanInputDialog(offerCamera), true);
    // An invalid value means the page was closed without an answer.
    if (!r.isValid())
        co_return std::nullopt;
    const QVariantMap answer = r.toMap();
    // For a text answer the camera key is missing, which reads as false, so control goes on to the
    // text.
    if (answer.value(kCameraKey).toBool())
        co_return ScanInputResult(ScanInputUseCamera{});
    co_return ScanInputResult(ScanInputText{answer.value(kTextKey).toString()});
}
