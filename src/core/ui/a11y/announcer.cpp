#include "core/ui/a11y/announcer.h"

#include <QAccessible>
#include <QWidget>

namespace {

QStringList& store()
{
    static QStringList texts;
    return texts;
}

} // namespace

void Announcer::announce(QWidget* source, const QString& text)
{
    QStringList& texts = store();
    texts.append(text);
    while (texts.size() > kHistoryLimit)
        texts.removeFirst();
    if (!source)
        return;
    // The same text twice in a row is still a new announcement: clear it first so the second
    // change is seen as one.
    if (source->accessibleDescription() == text)
        source->setAccessibleDescription(QString());
    // Setting the description raises the description-changed event itself.
    source->setAccessibleDescription(text);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QStringList Announcer::history()
{
    return store();
}

void Announcer::clearHistory()
{
    store().clear();
}
