#include "core/ui/shown_text.h"

QString ShownText::cut(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // A pair of surrogates stays whole.
    if (limit > 0 && text.at(limit - 1).isHighSurrogate())
        --limit;
    return text.first(limit) + QStringLiteral("\u2026");
}
