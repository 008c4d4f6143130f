/*
 * Lays out an icon tile and a title in one row. The two follow the theme separately: the heading
 * restyles its title in applyTheme, while the tile reads its colours afresh at each paint and so
 * needs only a repaint.
 */
#include "features/reports/widgets/report_brand_heading.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTile = 40;
constexpr double kTileRadius = 12;
constexpr int kGlyph = 24;

// The icon tile: the receipt is the bill glyph, the bar chart three rising bars.
class HeadingTile : public QWidget
{
public:
    explicit HeadingTile(ReportBrandHeading::Icon icon) : icon_(icon)
    {
        setObjectName(u"report-brand-heading-tile"_s);
        setFixedSize(kTile, kTile);
    }

protected:
    bool event(QEvent* e) override
    {
        // The tile is a plain QWidget, not a ThemeFollower, so it watches for theme changes
        // itself; the event still goes on to QWidget.
        if (isThemeChange(e))
            update();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        ShapePainter p(this);
        p.setBrush(ColorOps::orElse(s.primaryContainer, s.primary));
        p.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        // Centres the glyph: (40 - 24) / 2 leaves 8 on each side.
        const QRectF box((kTile - kGlyph) / 2.0, (kTile - kGlyph) / 2.0, kGlyph, kGlyph);
        if (icon_ == ReportBrandHeading::Icon::receipt) {
            p.drawPixmap(box.topLeft(), UiGlyphs::pixmap(Glyph::document, s.primary, kGlyph, devicePixelRatioF()));
            return;
        }
        // Three bars on a base line, in the glyphs' 24-unit grid.
        p.translate(box.topLeft());
        // Scaling after the translate keeps the offset of 8 in tile units. At a kGlyph of 24 the
        // factor is 1; another size would stretch the bars with it.
        p.scale(kGlyph / 24.0, kGlyph / 24.0);
        p.setBrush(s.primary);
        // Each bar's top and height add up to 20 (12 + 8, 7 + 13, 4 + 16), so they share a foot
        // half a unit above the base line.
        for (const QRectF& bar : {QRectF(5, 12, 3.5, 8), QRectF(10.25, 7, 3.5, 13), QRectF(15.5, 4, 3.5, 16)})
            p.drawRoundedRect(bar, 1, 1);
        p.drawRect(QRectF(3, 20.5, 18, 1.5));
    }

private:
    ReportBrandHeading::Icon icon_;
};

} // namespace

ReportBrandHeading::ReportBrandHeading(const QString& title, Icon icon, QWidget* parent) : ThemeFollower(parent)
{
    setObjectName(u"report-brand-heading"_s);
    title_ = new QLabel(title);
    title_->setObjectName(u"report-brand-heading-title"_s);
    A11y::heading(title_);
    PageLayout::row({new HeadingTile(icon), PageLayout::part(title_, 1, Qt::AlignVCenter)}, PageLayout::Gap::card,
                    PageLayout::Inset::none, this);
    // Must follow the creation of title_, which applyTheme uses without a null check.
    applyTheme();
}

void ReportBrandHeading::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.titleLarge, t.scheme.onSurface);
}
