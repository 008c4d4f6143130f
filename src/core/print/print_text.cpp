/*
 * Replaces control characters one for one, so the length stays the same; text without any comes
 * back unchanged.
 */
#include "core/print/print_text.h"

QString PrintText::withoutControls(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !isControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString out = text;
    for (; i < out.size(); ++i) {
        if (isControl(out.at(i).unicode()))
            out[i] = u'?';
    }
    return out;
}
