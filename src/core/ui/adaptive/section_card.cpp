/*
 * Stacks child widgets in one column under an optional heading and paints the card behind them.
 * The classic or modern form is read once at construction and steers both the insets and the
 * painting. A single margin calculation feeds the outer layout and the painted rectangle, so rows
 * and background share the same edges. It runs at construction and again at each show, because it
 * can depend on the window.
 */
#include "core/ui/adaptive/section_card.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rule between two rows, in the theme's divider colour at each paint, like the form rows' rules.
class CardRule : public QFrame
{
public:
    CardRule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.components.dividerColor.isValid() ? t.components.dividerColor : t.scheme.outlineVariant);
    }
};

} // namespace

SectionCard::SectionCard(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("SectionCard"));
    classic_ = UiStyleProbe::isClassic(parent);
    outer_ = new QVBoxLayout(this);
    outer_->setSpacing(0);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    if (!options_.title.isEmpty()) {
        title_ = new QLabel(options_.title);
        title_->setObjectName(QStringLiteral("SectionCard.title"));
        title_->setAccessibleName(options_.title);
        A11y::heading(title_);
        title_->setFont(UiText::font(parent, UiText::withWeight(AppTheme::of(parent).textTheme.bodyMedium, 600)));
        if (classic_) {
            title_->setContentsMargins(12, 8, 12, 8);
            title_->setAutoFillBackground(true);
        } else {
            title_->setContentsMargins(16, 16, 16, 8);
        }
        content_->addWidget(title_);
    }
    // The margin sits on the outer layout only, so the title and rows inside can run to the card's
    // edges.
    outer_->addLayout(content_);
    applyMargin();
}

QMargins SectionCard::effectiveMargin() const
{
    // A margin given by the caller wins in both styles, even when it is zero.
    if (options_.margin)
        return *options_.margin;
    if (classic_)
        return QMargins(0, 8, 0, 8);
    const int side = WindowClass::of(this).sidePadding();
    return QMargins(side, 12, side, 12);
}

void SectionCard::applyMargin()
{
    outer_->setContentsMargins(effectiveMargin());
}

void SectionCard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    applyMargin(); // the window class is known once the card is in a window
}

void SectionCard::addChild(QWidget* child)
{
    // A rule goes before each child but the first, so three children get two rules.
    if (options_.dividers && !children_.empty()) {
        auto* line = new CardRule;
        line->setObjectName(QStringLiteral("SectionCard.divider"));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(classic_ ? 12 : 16, 0, 0, 0);
        row->addWidget(line);
        content_->addLayout(row);
    }
    children_.push_back(child);
    content_->addWidget(child);
}

int SectionCard::dividerCount() const
{
    // Found by the object name that addChild() sets, so the two strings must stay equal.
    return int(findChildren<QFrame*>(QStringLiteral("SectionCard.divider")).size());
}

void SectionCard::paintEvent(QPaintEvent* event)
{
    if (options_.transparent) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin is part of the widget but not of the card, so it stays unpainted.
    const QRectF card = QRectF(rect()).marginsRemoved(effectiveMargin().toMarginsF());
    if (classic_) {
        painter.fillRect(card, palette().color(QPalette::Base));
        return;
    }
    QPainterPath path;
    // The one-pixel pen is centred on the path; half a pixel inward keeps the whole outline inside
    // the card.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette().color(QPalette::AlternateBase));
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
    painter.drawPath(path);
}
