#pragma once

#include <string>
#include <vector>

// Gives a debugged program a console of its own.
void AttachNewConsole();
// The process's arguments without the program name, as UTF-8.
std::vector<std::string> CollectEntryArguments();
// Strict UTF-16 to UTF-8 through the system; empty on null input and on any failure.
std::string WideToUtf8(const wchar_t* text);
