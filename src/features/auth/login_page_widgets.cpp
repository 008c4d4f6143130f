// The painted parts of the login page's form, from the theme in force at paint time.
#include "features/auth/login_page_widgets.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace LoginWidgets {

void addGlyphBadge(PaintedTextRow& parts, const QWidget* host, QBoxLayout* layout, Glyph glyph, int diameter,
                   int glyphSize, Qt::Alignment alignment)
{
    PaintedPicture* badge = parts.picture(
        QStringLiteral("glyphBadge"), QSize(diameter, diameter),
        [host, glyph, glyphSize](QPainter& p, const QRect& box) {
            const QColor primary = AppTheme::of(host).scheme.primary;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(primary, 0.12));
            p.drawEllipse(box);
            const QPixmap mark = UiGlyphs::pixmap(glyph, primary, glyphSize, host->devicePixelRatioF());
            p.drawPixmap(QPointF(box.x() + (box.width() - glyphSize) / 2.0, box.y() + (box.height() - glyphSize) / 2.0),
                         mark);
        },
        alignment);
    PaintedTextRow::show(badge, layout);
}

void FormCard::addRuleLine(QBoxLayout* layout)
{
    PaintedPicture* rule = parts_.picture(
        QStringLiteral("ruleLine"), QSize(24, 1),
        [this](QPainter& p, const QRect& box) { p.fillRect(box, AppTheme::of(this).scheme.outlineVariant); },
        Qt::AlignVCenter);
    PaintedTextRow::show(rule, layout);
}

void FormCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (classic_) {
        p.setPen(QPen(t.scheme.outlineVariant, 1));
        p.setBrush(t.scheme.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(t.scheme.surfaceContainerLowest.isValid() ? t.scheme.surfaceContainerLowest : t.scheme.surface);
        p.drawRoundedRect(rect(), 20, 20);
    }
    parts_.paint(p);
}

FieldBox::FieldBox(bool classic, QWidget* parent) : QFrame(parent), classic_(classic)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (isAncestorOf(from) || isAncestorOf(to))
            update();
    });
}

bool FieldBox::focused() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && isAncestorOf(f);
}

void FieldBox::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focus = focused();
    if (classic_) {
        const double w = focus ? 2 : 1;
        p.fillRect(QRectF(0, height() - w, width(), w), focus ? t.scheme.primary : t.scheme.outline);
        return;
    }
    QColor enabled = t.components.inputBorder;
    if (ambientOf(t).artworkOpacity > 0)
        enabled = withAlpha(t.scheme.primary, 0.16);
    const double w = focus ? 2 : 1;
    p.setPen(QPen(focus ? t.scheme.primary : enabled, w));
    p.setBrush(t.scheme.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 14, 14);
    parts_.paint(p);
}

void OptionButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = isEnabled() && (underMouse() || isDown());
    p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : QPen(t.scheme.outlineVariant, 1));
    p.setBrush(lit ? t.scheme.surfaceContainer : t.scheme.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    parts_.paint(p);
}

RememberRow::RememberRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RememberRow::setParts(QCheckBox* tick, QAbstractButton* link)
{
    tick_ = tick;
    link_ = link;
    updateGeometry();
}

bool RememberRow::fitsOnOneLine(double tickWidth, double linkWidth, double available)
{
    return tickWidth + 64 + 8 + linkWidth + 24 + 8 <= available;
}

int RememberRow::heightForWidth(int w) const
{
    if (!tick_ || !link_)
        return 40;
    const int rowH = std::max(tick_->sizeHint().height(), link_->sizeHint().height());
    return fitsOnOneLine(textWidth(tick_), textWidth(link_), w)
        ? std::max(rowH, 40)
        : std::max(tick_->sizeHint().height(), 40) + link_->sizeHint().height();
}

bool RememberRow::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry();
    }
    return QWidget::event(e);
}

void RememberRow::arrange()
{
    if (!tick_ || !link_)
        return;
    const int tickH = std::max(tick_->sizeHint().height(), 40);
    const int linkW = link_->sizeHint().width();
    const int linkH = link_->sizeHint().height();
    if (!stacked()) {
        tick_->setGeometry(0, 0, width() - linkW, tickH);
        link_->setGeometry(width() - linkW, (tickH - linkH) / 2, linkW, linkH);
    } else {
        tick_->setGeometry(0, 0, width(), tickH);
        link_->setGeometry(width() - linkW, tickH, linkW, linkH);
    }
    if (heightForWidth(width()) != height())
        updateGeometry();
}

double RememberRow::textWidth(const QAbstractButton* b) const
{
    TextWidth& kept = b == tick_ ? tickWidth_ : linkWidth_;
    const QString font = b->font().key();
    if (kept.text != b->text() || kept.font != font)
        kept = {b->text(), font, QFontMetricsF(b->font()).horizontalAdvance(b->text())};
    return kept.width;
}

} // namespace LoginWidgets
