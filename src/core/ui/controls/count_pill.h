#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// A number in a pill on the primary colour: the cart's item count, a cell's quantity.
class CountPill
{
public:
    // Width for the text in that font: at least as wide as high, 6 on each side of the text.
    static int width(const QFont& font, const QString& text, int height);
    // Paints the pill filling box, in the colours of the theme in force for the widget.
    static void paint(QPainter& p, const QWidget* widget, const QRectF& box, const QFont& font, const QString& text);
};
