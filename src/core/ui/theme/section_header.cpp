/*
 * Draws a section heading on a filled bar with a hairline along its bottom, and a wrapper that
 * lays a one pixel line over the top edge of another widget. Both lines get their colour from
 * hairline(). Fills and lines look the theme up at each paint, while the heading's font and text
 * colour are set once, in its constructor. The wrapper's line is a sibling of the wrapped widget,
 * outside the layout, so resizeEvent has to place it and keep it on top.
 */
#include "core/ui/theme/section_header.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor hairline(const ColorScheme& s)
{
    return ColorOps::orElse(s.outlineVariant, ColorOps::orElse(s.onBackground, s.onSurface));
}

// The line itself: a child above the bar's content, so it is drawn over it.
class TopLine : public QWidget
{
public:
    explicit TopLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("BarTopBorder.line"));
        // The line covers the top pixel row of the content, so clicks there must pass through to
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), BarTopBorder::lineColor(this));
    }
};

} // namespace

ClassicSectionHeader::ClassicSectionHeader(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassicSectionHeader"));
    const AppTheme& t = AppTheme::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    label_ = new QLabel(title);
    label_->setObjectName(QStringLiteral("ClassicSectionHeader.title"));
    label_->setWordWrap(true);
    UiText::apply(label_, t, UiText::withWeight(UiText::withSize(t.textTheme.titleMedium, 16), 600),
                  t.scheme.onSurface);
    A11y::heading(label_);
    layout->addWidget(label_);
}

void ClassicSectionHeader::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::of(this).scheme;
    QPainter p(this);
    p.fillRect(rect(), ColorOps::orElse(s.surfaceContainerHigh, s.surface));
    p.setRenderHint(QPainter::Antialiasing);
    // At a height of 40 this covers 39.5 to 40: half a pixel, which antialiasing draws as a
    // fainter row at scale 1 and which fills one device pixel at scale 2.
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), hairline(s));
}

BarTopBorder::BarTopBorder(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName(QStringLiteral("BarTopBorder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    line_ = new TopLine(this);
    line_->raise();
}

QColor BarTopBorder::lineColor(const QWidget* context)
{
    return hairline(AppTheme::of(context).scheme);
}

void BarTopBorder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    line_->setGeometry(0, 0, width(), 1);
    line_->raise();
}
