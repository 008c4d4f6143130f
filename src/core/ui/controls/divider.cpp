#include "core/ui/controls/divider.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QFrame>

QFrame* divider(const QString& name, DividerTone tone)
{
    auto* line = new QFrame;
    if (!name.isEmpty())
        line->setObjectName(name);
    line->setFixedHeight(1);
    if (tone == DividerTone::style) {
        line->setProperty("tessaroDivider", true);
        return line;
    }
    line->setAutoFillBackground(true);
    const AppTheme& t = AppTheme::of(line);
    QPalette quiet = line->palette();
    quiet.setColor(QPalette::Window, ColorOps::orElse(t.scheme.outlineVariant, t.scheme.onSurface));
    line->setPalette(quiet);
    return line;
}
