// Member QR codes on screen: the module matrix from libqrencode and the widget that shows it.

#include "features/vip/vip_qr_code.h"

#include "core/l10n/l10n.h"
#include "core/platform/qr_encoder.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

std::optional<VipQrMatrix> VipQrMatrix::encode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Members scan these from phones, so M is enough.
    std::optional<QrModules> code = QrEncoder::encode(text.toUtf8(), QrEncoder::Correction::m);
    if (!code)
        return std::nullopt;
    VipQrMatrix matrix;
    matrix.width = code->width;
    matrix.dark = std::move(code->dark);
    return matrix;
}

void VipQrMatrix::paint(QPainter& painter, const QRectF& area) const
{
    if (width <= 0)
        return;
    const double module = area.width() / width;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Rows of adjacent modules as one rectangle: no hairline seams between them when scaled.
    for (int row = 0; row < width; ++row) {
        int col = 0;
        while (col < width) {
            if (!isDark(row, col)) {
                ++col;
                continue;
            }
            int end = col;
            while (end < width && isDark(row, end))
                ++end;
            painter.drawRect(
                QRectF(area.left() + col * module, area.top() + row * module, (end - col) * module, module));
            col = end;
        }
    }
    painter.restore();
}

VipQrCode::VipQrCode(std::optional<QString> text, int side, QWidget* parent) : QWidget(parent), side_(side)
{
    setObjectName(u"vip-qr-code"_s);
    setFixedSize(side_, side_);
    setText(std::move(text));
}

void VipQrCode::setText(std::optional<QString> text)
{
    text_ = std::move(text);
    matrix_ = text_ ? VipQrMatrix::encode(*text_) : std::nullopt;
    updateAccessibility();
    update();
}

void VipQrCode::setSide(int side)
{
    side_ = std::max(side, 0);
    setFixedSize(side_, side_);
    update();
}

void VipQrCode::updateAccessibility()
{
    // One picture for screen readers, never the modules themselves.
    setAccessibleName(matrix_ ? L10n::text(u"会员二维码"_s, u"會員 QR Code"_s, u"Member QR code"_s) : QString());
}

bool VipQrCode::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        updateAccessibility();
    return QWidget::event(event);
}

void VipQrCode::paintEvent(QPaintEvent*)
{
    if (!matrix_)
        return; // the empty square: the surface beneath shows
    QPainter painter(this);
    // Black on white whatever the theme: scanners need the contrast.
    painter.fillRect(rect(), Qt::white);
    matrix_->paint(painter, QRectF(0, 0, side_, side_));
}
