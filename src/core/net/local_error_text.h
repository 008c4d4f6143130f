#pragma once

#include <QString>

// The client's own failure texts are raised in simplified Chinese; this puts them into the
// current language where they are shown. Any other text comes back unchanged.
class LocalErrorText
{
public:
    static QString localize(const QString& text);
};
