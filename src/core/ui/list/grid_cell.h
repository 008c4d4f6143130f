#pragma once

#include "core/l10n/l10n.h"
#include "core/ui/text/shown_text.h"

#include <QTableWidgetItem>

// Marks a cell whose size is more than its text's (a picture beside it): whoever fits columns to
// their texts asks its delegate rather than measuring the text alone.
inline constexpr int kGridCellOwnMeasureRole = Qt::UserRole + 0x4c1;

// One cell of the kit's grids. A server's megabytes are cut to what a cell can show, and a blank
// cell still has a name for a screen reader, which the arrow keys bring to it like any other; a grid
// whose widgets may stand over blank cells leaves the name to them.
inline QTableWidgetItem* gridCell(const QString& text, Qt::Alignment alignment, bool nameBlank = true)
{
    auto* item = new QTableWidgetItem(ShownText::cut(text));
    item->setTextAlignment(alignment);
    if (nameBlank && text.trimmed().isEmpty())
        item->setData(Qt::AccessibleTextRole,
                      L10n::text(QStringLiteral("空白"), QStringLiteral("空白"), QStringLiteral("Blank")));
    return item;
}
