#pragma once

#include <QString>

// Text on its way to a printer. Control characters inside a member name, a goods name or a
// remark would otherwise reach the printer as commands (drawer kick, cut, reset).
class PrintText
{
public:
    // Every C0 control (U+0000..U+001F) and DEL (U+007F) replaced by "?".
    static QString withoutControls(const QString& text);
    static bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }
};
