#pragma once

// The few views the group-SMS pages share: a themed text line and the three button looks.

#include <QString>
#include <functional>

class QLabel;
class QWidget;
class PaintedButton;

namespace SmsGroupWidgets {

enum class Tone { normal, muted, error, title };

// A wrapping label in the theme's body style (title: the title style), named for tests.
QLabel* text(const QString& text, const QString& name, Tone tone = Tone::normal);
// Re-colours a label made by text() (the count line turns red and back).
void setTone(QLabel* label, Tone tone);

enum class ButtonKind { filled, outlined, text, danger };
PaintedButton* button(const QString& label, const QString& name, ButtonKind kind, std::function<void()> onPress);

} // namespace SmsGroupWidgets
