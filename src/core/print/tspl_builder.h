#pragma once

#include <QByteArray>
#include <QString>

// TSPL label commands, one GBK-encoded line each, ended by a single line feed.
class TsplBuilder
{
public:
    void setup(int density, const QString& gapText, const QString& sizeText);
    void text(int x, int y, const QString& text);
    void barcode128(int x, int y, const QString& content, int height, int narrow, int wide);
    void printCopies(int copies);
    QByteArray build() const { return bytes_; }

    // Makes text safe inside a quoted TSPL string: a double quote becomes \["], a carriage
    // return or line feed a blank; any other control character "?".
    static QString escape(const QString& text);

private:
    void line(const QString& text);

    QByteArray bytes_;
};
