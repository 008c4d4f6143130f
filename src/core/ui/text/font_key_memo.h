#pragma once

// The key of the font last asked for. QFont::key writes the whole font out as text on every call,
// a tenth of a table cell's paint; a table paints and measures in one or two fonts.

#include <QFont>
#include <QString>

class FontKeyMemo
{
public:
    const QString& of(const QFont& font)
    {
        if (key_.isEmpty() || !(font == font_)) {
            font_ = font;
            key_ = font.key();
        }
        return key_;
    }

private:
    QFont font_;
    QString key_;
};
