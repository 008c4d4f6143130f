/*
 * Builds a flat push button whose picture is a child widget centred by a layout. The button is
 * returned without a parent, so the caller has to place it in a layout or give it one.
 */
#include "core/ui/controls/step_button.h"

#include "core/ui/theme/app_images.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* stepButton(const QString& name, const QString& image, const QString& tip, StepButtonOptions options)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setProperty("tessaroBare", true);
    b->setFlat(true);
    b->setMinimumSize(options.side, options.side);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    if (!options.takesFocus)
        b->setFocusPolicy(Qt::NoFocus);
    auto* icon = AppImages::image(image, {.width = double(options.imageSide), .height = double(options.imageSide)}, b);
    // The picture covers part of the button, so mouse events pass through it and the button itself
    // handles presses there.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(b);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(icon, 0, Qt::AlignCenter);
    return b;
}
