#pragma once

#include "core/ui/theme/theme_palette.h"

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;
struct AppTheme;

// The appearance and language fields of the login popups, the shell, the Me tab and the settings
// pages. Each field hands its choice to the process-wide controller, which applies and stores it,
// and follows the controller, the language and the style while it is shown.
namespace PreferenceFields {

QWidget* language(QWidget* parent = nullptr);
QWidget* uiStyle(QWidget* parent = nullptr);
QWidget* themeMode(QWidget* parent = nullptr);
// Classic or modern palettes by the style in force; hidden in the classic dark style.
QWidget* themePalette(QWidget* parent = nullptr);

// The palette field has nothing to offer in the classic dark style (one palette only).
bool paletteVisible(const AppTheme& theme);
QString paletteName(ThemePalette palette);

using Builder = std::function<QList<QWidget*>(QWidget* parent)>;
// The heading's text in the current language; read again on every language change.
using Title = std::function<QString()>;
// A popup with a heading, a close button and the fields; completes when it closes. The heading,
// like the fields, follows a language chosen while it is open.
QCoro::Task<void> showPanel(QWidget* context, Builder fields, Title title);

} // namespace PreferenceFields
