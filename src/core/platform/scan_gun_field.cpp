/*
 * Provides a field that collects scanned codes and a passive panel with the same icon and hint.
 * Return in the line edit leads to submit(), which normalizes the text, empties the field, takes
 * the focus back and then hands the code to the callback given at construction. The normalizing,
 * icon and texts are static, so they can be used without a field.
 */
#include "core/platform/scan_gun_field.h"

#include "core/l10n/l10n.h"
#include "core/ui/text/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

std::optional<QString> ScanGunField::normalize(const QString& text)
{
    // Only line breaks at the end are cut, and blanks are tested on a trimmed copy, so spaces
    // around a code survive: " A1 \r\n" gives " A1 ", while "  \n" gives none.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    const QString code = text.left(end);
    if (code.trimmed().isEmpty())
        return std::nullopt;
    return code;
}

QPixmap ScanGunField::scannerIcon(int size, const QColor& color)
{
    // The pixmap holds twice the pixels but reports a ratio of 2, so the drawing below stays in
    // logical units: size 20 makes 40 × 40 pixels with coordinates from 0 to 20.
    const qreal dpr = 2;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the icon but stays at 1.5 or more: size 40 gives about 3.3, size 12
    // would give 1 and is raised.
    QPen pen(color, std::max(1.5, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Margin, bracket arm and far edge: for size 40 these are 4.8, 11.2 and 40.
    const qreal m = size * 0.12, l = size * 0.28, s = size;
    // Four corner brackets and the scan line.
    p.drawPolyline(QPolygonF{{m, m + l}, {m, m}, {m + l, m}});
    p.drawPolyline(QPolygonF{{s - m - l, m}, {s - m, m}, {s - m, m + l}});
    p.drawPolyline(QPolygonF{{m, s - m - l}, {m, s - m}, {m + l, s - m}});
    p.drawPolyline(QPolygonF{{s - m - l, s - m}, {s - m, s - m}, {s - m, s - m - l}});
    p.drawLine(QPointF(m + size * 0.08, s / 2), QPointF(s - m - size * 0.08, s / 2));
    return pixmap;
}

QString ScanGunField::helperText()
{
    return L10n::text(QStringLiteral("请用扫码枪扫描，或输入后按回车"),
                      QStringLiteral("請用掃碼槍掃描，或輸入後按 Enter"),
                      QStringLiteral("Scan with a barcode scanner, or type the code and press Enter"));
}

QString ScanGunField::labelText()
{
    return L10n::text(QStringLiteral("扫码内容"), QStringLiteral("掃碼內容"), QStringLiteral("Scanned content"));
}

namespace {

// Auto-fill paints with the Window role, so the alternate colour is copied into that role.
void paintPanel(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    w->setPalette(p);
}

} // namespace

ScanGunField::ScanGunField(std::function<void(const QString&)> onCode, QWidget* parent)
    : QWidget(parent), onCode_(std::move(onCode))
{
    setObjectName(QStringLiteral("scan-gun-field"));
    paintPanel(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    // The spacers on both sides keep the column centred once it has reached its widest, 480.
    auto* column = new QWidget;
    column->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(labelText());
    layout->addWidget(label);
    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("scan-gun-input"));
    edit_->addAction(QIcon(scannerIcon(20, palette().color(QPalette::Text))), QLineEdit::LeadingPosition);
    label->setBuddy(edit_);
    layout->addWidget(edit_);
    auto* helper = new ElidedLabel(helperText(), 2);
    helper->setObjectName(QStringLiteral("scan-gun-helper"));
    layout->addWidget(helper);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    // Setting the focus on the whole widget lands in the line edit.
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::returnPressed, this, &ScanGunField::submit);
}

void ScanGunField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Taken at each showing, so the keystrokes of a scanner arrive here without a click first.
    edit_->setFocus(Qt::OtherFocusReason);
}

void ScanGunField::submit()
{
    const std::optional<QString> code = normalize(edit_->text());
    // Clearing also happens for blank input, so the next scan does not append to what was there.
    // The code is already held in a local, and the callback comes last, when the field is ready
    // for the next one.
    edit_->clear();
    edit_->setFocus(Qt::OtherFocusReason);
    if (code && onCode_)
        onCode_(*code);
}

ScanGunPlaceholder::ScanGunPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scan-gun-placeholder"));
    paintPanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(ScanGunField::scannerIcon(40, palette().color(QPalette::PlaceholderText)));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QString());
    layout->addWidget(icon);
    auto* text = new QLabel(ScanGunField::helperText());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette p = text->palette();
    // A label draws its text with WindowText, so the muted colour has to be put into that role.
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    text->setPalette(p);
    layout->addWidget(text);
    layout->addStretch();
}
