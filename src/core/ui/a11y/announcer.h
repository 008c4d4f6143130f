#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Spoken feedback for screen readers: a live-region message raised on a widget. Qt 6.4 has no
// announcement event, so the text travels as the widget's accessible description with a
// description-changed event; assistive technology reads the change aloud.
class Announcer
{
public:
    // Announces the text on behalf of the source (nothing is raised without a source).
    static void announce(QWidget* source, const QString& text);

    // Every announced text, oldest first; bounded so a long session does not grow it.
    static QStringList history();
    static void clearHistory();
    static constexpr int kHistoryLimit = 200;
};
