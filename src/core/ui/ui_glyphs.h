#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small line glyphs of the shared controls, drawn in any colour at any size.
enum class Glyph { back, close, add, search, clear, chevronRight, check };

class UiGlyphs
{
public:
    static QPixmap pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Glyph glyph, const QColor& color, int size);
};
