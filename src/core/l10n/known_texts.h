#pragma once

#include "core/l10n/l10n.h"

#include <QList>
#include <QStringList>

// Checks answer with their simplified-Chinese text; a page shows the current language's text
// from a table of {simplified, traditional, English} rows. A text the table lacks shows as it is.
inline QString l10nKnownText(const QList<QStringList>& table, const QString& zh)
{
    for (const QStringList& row : table)
        if (row.at(0) == zh)
            return L10n::text(row.at(0), row.at(1), row.at(2));
    return zh;
}
