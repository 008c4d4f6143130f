#include "core/ui/controls/style_card.h"

#include <QVBoxLayout>

StyleCard::StyleCard(QMargins padding, int spacing, QWidget* parent) : QFrame(parent), column_(new QVBoxLayout(this))
{
    // The style sheet draws every card alike, and redraws it when the theme changes.
    setProperty("tessaroCard", true);
    column_->setContentsMargins(padding);
    column_->setSpacing(spacing);
}
