#pragma once

#include "core/ui/text/elided_label.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

// What a widget of ours lays out of a text it did not write: the first `limit` characters and an
// ellipsis, so a server's megabytes cost a frame no longer than a screenful does. The model keeps
// the whole text; labels, painted cells and styled runs show this.
class ShownText
{
public:
    static constexpr qsizetype kMaxChars = ElidedLabel::kMaxShownChars;
    static QString cut(const QString& text, qsizetype limit = kMaxChars);
    // `QFontMetrics::elidedText` over what `cut` keeps: eliding shapes every character it is given.
    static QString elided(const QFontMetrics& metrics, const QString& text, int width);
    // Every QLabel of the application shows at most `cut` of its text, whatever page made it: the
    // text is cut when the label is polished, before it is first laid out, and when a layout is
    // asked for after it changed; every widget's tooltip likewise when it is set. Installed once,
    // with the application.
    static void guardLabels();
    // A wrapping label breaks CJK text between any two characters. These keep a word (a run
    // without spaces) or a whole name on one line: the line breaks only at the spaces of `text`,
    // or only after a separator of `names`. Screen readers get the plain text elsewhere.
    static QString wholeWords(const QString& text);
    static QString wholeNames(const QStringList& names, QChar separator);
    // The text a screen reader is told of what those two made: without the joiners and break marks.
    static QString plain(const QString& shown);
};
