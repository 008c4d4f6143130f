#pragma once

#include <QString>

#include <functional>

class AppPage;

// The built pages that the shell's published lists open, by the class name a row names. Empty when
// the page is not built yet, and the row opens the notice instead.
std::function<AppPage*()> builtNavPage(const QString& target);
