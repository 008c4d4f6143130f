/*
 * Writes the registered labels in the font and colour of their line kind, taken from the theme
 * that applies to this widget.
 */
#include "features/settings/widgets/record_cell_content.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_extensions.h"

#include <QEvent>
#include <QLabel>

RecordCellContent::RecordCellContent(QWidget* parent) : ThemeFollower(parent) {}

void RecordCellContent::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const TextStyle strong = UiText::withWeight(t.textTheme.titleMedium, QFont::DemiBold);
    // The list holds raw pointers that are used again on the next theme change, so a registered
    // label has to live as long as this widget.
    for (const Styled& s : labels_) {
        switch (s.line) {
        case Line::name:
            UiText::apply(s.label, t, strong, t.scheme.onSurface);
            break;
        case Line::title:
            UiText::apply(s.label, t, t.textTheme.titleMedium, t.scheme.onSurface);
            break;
        case Line::muted:
            UiText::apply(s.label, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
            break;
        case Line::body:
            UiText::apply(s.label, t, t.textTheme.bodyMedium, t.scheme.onSurface);
            break;
        case Line::amount:
            UiText::apply(s.label, t, strong, semanticColorsOf(t).money);
            break;
        }
    }
    // Comes last so that a subclass can replace what the loop has just set.
    restyle(t);
}
