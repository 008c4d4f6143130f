#pragma once

#include "core/l10n/locale.h"

#include <optional>
#include <ostream>

// Readable locales in test failure messages.
inline void PrintTo(const Locale& locale, std::ostream* os)
{
    *os << (locale.isEmpty() ? std::string("(empty)") : locale.toString().toStdString());
}
