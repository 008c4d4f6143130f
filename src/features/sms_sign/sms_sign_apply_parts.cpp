// The signature application wizard's shared parts.
#include "features/sms_sign/sms_sign_apply_parts.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace SmsSignApplyParts {

// The line's object name is derived once from the part's, so the part must be named before it is
// wrapped; a part named "x" gives "x-line".
LooseLine::LooseLine(QWidget* part, Qt::Alignment alignment)
{
    setObjectName(part->objectName() + u"-line"_s);
    auto* box = new QVBoxLayout(this);
    box->addWidget(part, 0, alignment);
    applyMargin();
}

// The margin set in the constructor was worked out before the line had its window, so it is worked
// out again on each show.
void LooseLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyMargin();
}

void LooseLine::applyMargin()
{
    // The classic style gets no side margin here; otherwise the padding follows the window class.
    const int side = UiStyleProbe::isClassic(this) ? 0 : WindowClass::of(this).sidePadding();
    layout()->setContentsMargins(side, 0, side, 0);
}

QWidget* inRow(QWidget* child, QWidget* context)
{
    // The padding is measured against context, since the new row has no parent yet.
    return new FormRow(child, {.minHeight = 0, .padding = PageLayout::marginsOf(PageLayout::Inset::row, context)});
}

// The looks receive functions instead of fixed colours, so the scheme is looked up from the widget
// whenever they are called.
PaintedButton* button(const QString& text, const QString& name, bool filled)
{
    auto primary = [](const QWidget* w) { return AppTheme::of(w).scheme.primary; };
    auto* b = new PaintedButton(
        text, filled ? PaintedButton::filledLook(primary) : PaintedButton::outlinedLook(primary, [](const QWidget* w) {
            return AppTheme::of(w).scheme.outline;
        }));
    b->setObjectName(name);
    b->setMinimumSize(96, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

PaintedButton* textButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(
        text, PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace SmsSignApplyParts
