/*
 * Shows report totals in a bar with one of three contents: a single centred text, a title with one
 * value, or a title with two values above each other. The constructor makes each text through
 * label, which gathers them in labels_, and calls applyTheme once they all exist, as that styles
 * the gathered labels. resizeEvent turns the row into a column where stacksAt asks for it, and
 * paintEvent draws the background from the theme in force.
 */
#include "features/reports/widgets/report_summary_bar.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

ReportSummaryBar::ReportSummaryBar(Options o, QWidget* parent) : ThemeFollower(parent), options_(std::move(o))
{
    setObjectName(u"reportSummaryBar"_s);
    // Read once: applyTheme later renews fonts and colours, but margins, heights and the choice of
    // look stay as set here.
    classic_ = UiStyleProbe::isClassic(this);
    const int inset = int(options_.inset);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(inset, classic_ ? 5 : 0, inset, classic_ ? 5 : 0);
    outer->setSpacing(0);
    // Classic style may stack its texts and so has to be able to grow; the modern bar stays a row
    // and keeps its 50.
    if (classic_)
        setMinimumHeight(50);
    else
        setFixedHeight(50);

    // A text wins over title and values. It returns before row_ is made, which is why stacked and
    // resizeEvent test row_ first.
    if (options_.text) {
        ElidedLabel* l = label(options_.text, "summaryText");
        l->setAlignment(Qt::AlignCenter);
        outer->addWidget(l, 1);
        applyTheme();
        return;
    }
    row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    row_->setSpacing(PageLayout::spacingOf(classic_ ? Gap::item : Gap::tight, this));
    outer->addLayout(row_, 1);
    ElidedLabel* title = label(options_.title, "summaryTitle");
    // The title takes what the values leave; in modern style it is the one that is cut.
    if (!classic_)
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row_->addWidget(title, 1, Qt::AlignVCenter);
    // The upper value alone selects this form: value is then ignored, and a missing lower one
    // becomes an empty label.
    if (options_.upper) {
        auto* right = new QVBoxLayout;
        right->setSpacing(classic_ ? PageLayout::spacingOf(Gap::hair, this) : 0);
        ElidedLabel* up = label(options_.upper, "summaryUpper");
        ElidedLabel* low = label(options_.lower, "summaryLower");
        for (ElidedLabel* l : {up, low}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (!classic_)
            right->setContentsMargins(0, 5, 0, 5);
        right->addWidget(up);
        if (!classic_)
            right->addStretch(1);
        right->addWidget(low);
        row_->addLayout(right);
    } else {
        ElidedLabel* value = label(options_.value, "summaryValue");
        if (!classic_)
            value->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row_->addWidget(value, 0, Qt::AlignVCenter);
    }
    applyTheme();
}

ElidedLabel* ReportSummaryBar::label(const std::optional<QString>& text, const char* name)
{
    // One line in both looks: a narrow bar cuts a text rather than growing a second line.
    auto* l = new ElidedLabel(text.value_or(QString()), 1);
    l->setObjectName(QString::fromLatin1(name));
    labels_.append(l);
    return l;
}

bool ReportSummaryBar::stacksAt(bool classic, int width, double textScale)
{
    // The limits themselves still give a row: a width of 340 at scale 1.5 (16 * 1.5 = 24) does not
    // stack, 339 or a scale of 1.6 does.
    return classic && (width < 340 || 16 * textScale > 24);
}

bool ReportSummaryBar::stacked() const
{
    return row_ && row_->direction() == QBoxLayout::TopToBottom;
}

QString ReportSummaryBar::textOf(const QString& part) const
{
    // Builds the object name from the part, so "upper" finds "summaryUpper"; a part this bar
    // doesn't have gives an empty string.
    for (ElidedLabel* l : labels_)
        if (l->objectName() == u"summary"_s + part.left(1).toUpper() + part.mid(1))
            return l->text();
    return {};
}

QColor ReportSummaryBar::background() const
{
    const AppTheme& t = AppTheme::of(this);
    if (classic_)
        return ColorOps::orElse(t.components.topBarBackground, QColor::fromRgba(0xFFFF8548));
    return ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface);
}

void ReportSummaryBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    TextStyle style;
    QColor color;
    if (classic_) {
        style.size = 16;
        style.weight = 700;
        style.height = 1.2;
        color = ColorOps::orElse(t.components.topBarForeground, t.scheme.onPrimary);
    } else {
        style = UiText::withWeight(t.textTheme.titleMedium, 700);
        color = t.scheme.onSurface;
    }
    for (ElidedLabel* l : labels_) {
        UiText::apply(l, t, style, color);
        // Totals stay whole on their one line in both looks: whole pixels of the integer metrics
        // would cut the last glyph of a bold total that has all the room it needs.
        if (l->objectName() != u"summaryTitle"_s && l->objectName() != u"summaryText"_s)
            l->setMinimumWidth(int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(l->text()))) + 2);
    }
    // The background colour is looked up while painting, so a new theme needs a repaint.
    update();
}

void ReportSummaryBar::resizeEvent(QResizeEvent* event)
{
    if (row_) {
        // Uses the event's new width and the current text scale, so a changed scale takes effect
        // at the next resize.
        const bool stack = stacksAt(classic_, event->size().width(), UiText::scale());
        row_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        row_->setSpacing(PageLayout::spacingOf(stack || !classic_ ? Gap::tight : Gap::item, this));
    }
    QWidget::resizeEvent(event);
}

void ReportSummaryBar::paintEvent(QPaintEvent*)
{
    ShapePainter p(this);
    p.setBrush(background());
    // Classic bars have square corners; modern ones share the radius of the theme's cards.
    const double radius = classic_ ? 0 : AppTheme::of(this).components.cardRadius;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}
