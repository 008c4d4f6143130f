#pragma once

#include <QByteArray>
#include <QString>

// Text to the GBK code page of Chinese receipt and label printers. Characters outside GBK's
// two-byte range (and everything beyond the basic plane) become "?".
class GbkTextEncoder
{
public:
    static QByteArray encode(const QString& text);
    // The bytes of one code point above 127, computed without the cache.
    static QByteArray encodeRune(char32_t codePoint);
};
