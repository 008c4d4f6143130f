#pragma once

// The few views the group-SMS pages share: a themed text line, the button looks, a turning arc
// while a load runs, and the remounting of a page's frame after its state changed.

#include "core/ui/nav_scaffold.h"

#include <QString>
#include <functional>

class QLabel;
class QWidget;
class PaintedButton;

namespace SmsGroupWidgets {

enum class Tone { normal, muted, error, title, tertiary, small };

// A wrapping label in the theme's body style (title: the title style), named for tests.
QLabel* text(const QString& text, const QString& name, Tone tone = Tone::normal);
// Re-colours a label made by text() (the count line turns red and back).
void setTone(QLabel* label, Tone tone);

enum class ButtonKind { filled, outlined, text, danger };
PaintedButton* button(const QString& label, const QString& name, ButtonKind kind, std::function<void()> onPress);

// A part of a page's column outside any card, kept to the side margins the cards have in the
// page's look and width; a card itself is returned as it is.
QWidget* loose(QWidget* part);
// A one-pixel rule in the theme's divider colour.
QWidget* divider();

// A centred turning arc in a strip of the page, while a load runs.
QWidget* spinner(const QString& name);

// Puts a scaffold of these options in place of the page's old one (taken out later: the control
// that asked may still be inside its own signal) and gives the focus back to a control of the
// same name.
NavScaffold* remount(QWidget* page, NavScaffold* old, NavScaffoldOptions options);

} // namespace SmsGroupWidgets
