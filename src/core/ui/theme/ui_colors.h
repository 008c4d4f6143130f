#pragma once

#include <QColor>

class QWidget;

// The colour roles the shared controls need, from the theme in force for the widget (its own
// subtree theme, else the application's): scheme roles, and the semantic set for success.
class UiColors
{
public:
    static QColor surface(const QWidget* w);
    static QColor onSurface(const QWidget* w);
    static QColor onSurfaceVariant(const QWidget* w);
    static QColor primary(const QWidget* w);
    static QColor onPrimary(const QWidget* w);
    static QColor outline(const QWidget* w);
    static QColor outlineVariant(const QWidget* w);
    static QColor inverseSurface(const QWidget* w);
    static QColor onInverseSurface(const QWidget* w);
    static QColor surfaceContainerHigh(const QWidget* w);
    static QColor error(const QWidget* w);
    static QColor onError(const QWidget* w);
    static QColor success(const QWidget* w);
    static QColor secondary(const QWidget* w);
    static QColor scrim(const QWidget* w);
    // The input border token: outline-variant blended 70 % towards outline.
    static QColor inputBorder(const QWidget* w);
    // The colour as style sheet text: #rrggbb when opaque, else #aarrggbb, which every Qt reads
    // the same way (a fractional rgba() alpha is read as 0 or 1 by some).
    static QString css(const QColor& c);
};
