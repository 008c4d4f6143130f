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

void FormCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (classic_) {
        p.setPen(QPen(t.scheme.outlineVariant, 1));
        p.setBrush(t.scheme.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(t.scheme.surfaceContainerLowest.isValid() ? t.scheme.surfaceContainerLowest : t.scheme.surface);
    p.drawRoundedRect(rect(), 20, 20);
}

void RuleLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppTheme::of(this).scheme.outlineVariant);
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
}

GlyphBadge::GlyphBadge(Glyph glyph, int diameter, int glyphSize, QWidget* parent)
    : QWidget(parent), glyph_(glyph), glyphSize_(glyphSize)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphBadge::paintEvent(QPaintEvent*)
{
    const QColor primary = AppTheme::of(this).scheme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.12));
    p.drawEllipse(rect());
    const QPixmap mark = UiGlyphs::pixmap(glyph_, primary, glyphSize_, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - glyphSize_) / 2.0, (height() - glyphSize_) / 2.0), mark);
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
}

RememberRow::RememberRow(QCheckBox* tick, QAbstractButton* link, QWidget* parent)
    : QWidget(parent), tick_(tick), link_(link)
{
    tick_->setParent(this);
    link_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool RememberRow::fitsOnOneLine(double tickWidth, double linkWidth, double available)
{
    return tickWidth + 64 + 8 + linkWidth + 24 + 8 <= available;
}

int RememberRow::heightForWidth(int w) const
{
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
