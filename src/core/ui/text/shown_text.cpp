#include "core/ui/text/shown_text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

// A label given a server's megabytes lays all of them out to measure itself; this one sees
// the labels before their layouts do.
class ShownLabelGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(watched))
                cut(label);
        } else if (event->type() == QEvent::ToolTipChange && watched->isWidgetType()) {
            // A tip is laid out whole when it shows, and read as the widget's description.
            auto* w = static_cast<QWidget*>(watched);
            if (const QString tip = w->toolTip(); tip.size() > ShownText::kMaxChars + 1)
                w->setToolTip(ShownText::cut(tip));
        } else if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            // A label's new text asks its parent for a layout.
            for (QLabel* label : watched->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                cut(label);
        }
        return false;
    }

private:
    static void cut(QLabel* label)
    {
        // The kit's eliding label shows its own cut and keeps the whole text for itself.
        // A cut text is its limit and the ellipsis.
        if (label->text().size() <= ShownText::kMaxChars + 1 || qobject_cast<ElidedLabel*>(label))
            return;
        label->setText(ShownText::cut(label->text()));
    }
};

} // namespace

void ShownText::guardLabels()
{
    static QPointer<ShownLabelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new ShownLabelGuard(qApp);
    qApp->installEventFilter(guard);
}

QString ShownText::cut(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // A pair of surrogates stays whole.
    if (limit > 0 && text.at(limit - 1).isHighSurrogate())
        --limit;
    return text.first(limit) + QStringLiteral("\u2026");
}

QString ShownText::elided(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(cut(text), Qt::ElideRight, width);
}

namespace {

constexpr QChar kWordJoiner(0x2060);
constexpr QChar kNoBreakSpace(0x00A0);
constexpr QChar kBreakHere(0x200B);

// Joins every two neighbouring characters that are not spaces, so no line breaks between them;
// a surrogate pair is one character.
QString joinRun(const QString& text, bool keepSpaces)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c.isSpace() && !keepSpaces)
            c = kNoBreakSpace;
        const bool breakable = c.isSpace();
        if (!out.isEmpty() && !breakable && !out.back().isSpace() && !c.isLowSurrogate())
            out.append(kWordJoiner);
        out.append(c);
    }
    return out;
}

} // namespace

QString ShownText::wholeWords(const QString& text)
{
    return joinRun(cut(text), true);
}

QString ShownText::plain(const QString& shown)
{
    QString out = shown;
    out.remove(kWordJoiner).remove(kBreakHere).replace(kNoBreakSpace, u' ');
    return out;
}

QString ShownText::wholeNames(const QStringList& names, QChar separator)
{
    QStringList joined;
    joined.reserve(names.size());
    for (const QString& name : names)
        joined << joinRun(cut(name), false);
    // The separator stays with the name before it; the line may break after it.
    return joined.join(QString(separator) + kBreakHere);
}
