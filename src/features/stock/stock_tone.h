#pragma once

// The colour tones of the stock report texts and bottom bars, resolved from the theme in force.

#include <QColor>
#include <QString>

class QWidget;

enum class StockOtherTone { muted, strong, money, accent, highlight };
enum class StockOtherBarTone { primary, secondary };

// muted: on-surface-variant (else on-surface); strong: on-surface; money: the semantic red, else
// the error colour; accent: primary; highlight: tertiary, else secondary.
QColor stockOtherThemeColor(const QWidget* context, StockOtherTone tone);
// The bar's background and text colour.
QColor stockOtherBarBackground(const QWidget* context, StockOtherBarTone tone);
QColor stockOtherBarText(const QWidget* context, StockOtherBarTone tone);

QString toString(StockOtherTone tone);
QString toString(StockOtherBarTone tone);
