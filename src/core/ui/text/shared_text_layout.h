#pragma once

// A plain text's lines laid out once and kept, shared by every equal text: QPainter::drawText and
// QFontMetrics::boundingRect lay a text out anew on every call, and a long list measures and paints
// each of its texts several times (its hint, its height at the column's width, every paint).
// Both functions answer exactly as the Qt calls they stand for, the same size and the same pixels;
// a text this does not lay out itself (right to left, tabs, mnemonics, justified) goes to Qt.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

class SharedTextLayout
{
public:
    // QFontMetrics(font).boundingRect(QRect(0, 0, boxWidth, 2000), flags, text).size(). `wrapped`
    // tells whether a line had to be broken short of a line break of the text (true when unknown).
    static QSize boundingSize(const QFont& font, int boxWidth, int flags, const QString& text, bool* wrapped = nullptr);
    // painter.drawText(rect, flags, text), in the painter's font.
    static void draw(QPainter& painter, const QRect& rect, int flags, const QString& text);

    // How many texts were laid out (and not found laid out already), on this thread.
    static int layoutCount();
};
