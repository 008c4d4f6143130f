#pragma once

#include "core/l10n/locale.h"

#include <QString>

// Qt's own texts (file dialog, calendar, context menus, button boxes) and the default QLocale
// follow the chosen language. Only the chosen language's file is read, once per change.
class QtTranslations
{
public:
    // Loads Qt's translation for the locale (none for English) and makes the locale the default
    // one; true when the texts are now in that language.
    static bool apply(const Locale& locale);
    // The QLocale and the Qt translation file name ("qtbase_zh_TW") for one of our locales.
    static QLocale qtLocaleFor(const Locale& locale);
    static QString fileNameFor(const Locale& locale);
};
