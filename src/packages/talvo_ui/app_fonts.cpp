/*
 * Turns the application's font names into families this machine has and builds fonts from them. A
 * request for a font goes through the name mapping, which checks the installed families and falls
 * back to the body family.
 */
#include "packages/talvo_ui/app_fonts.h"

#include <QFontDatabase>
#include <QSet>
#include <QStringList>

namespace {
// Asked for every font the screens make; the installed families are read once.
bool installed(const QString& family)
{
    static const QSet<QString> families = [] {
        const QStringList all = QFontDatabase::families();
        return QSet<QString>(all.begin(), all.end());
    }();
    return families.contains(family);
}
} // namespace

QString AppFonts::bodyFamily()
{
    static const QString body = installed(QStringLiteral("Noto Sans CJK SC")) ? QStringLiteral("Noto Sans CJK SC")
                                                                              : QStringLiteral("sans-serif");
    return body;
}

QString AppFonts::resolve(const QString& family)
{
    QString name = family;
    // "packages/talvo_ui/WenKaiTC" becomes "WenKaiTC", so prefixed and plain names resolve alike.
    name.remove(QStringLiteral("packages/talvo_ui/"));
    if (name == u"NotoSansSC")
        return bodyFamily();
    if (name == u"WenKaiTC" && installed(QStringLiteral("LXGW WenKai")))
        return QStringLiteral("LXGW WenKai");
    if (installed(name))
        return name;
    return bodyFamily();
}

QFont AppFonts::font(const QString& family, double pointSize, int weight)
{
    QFont f(resolve(family));
    // The size is applied in pixels: 13.5 gives 14, and 0 is raised to 1 because Qt rejects sizes
    // below one.
    f.setPixelSize(qMax(1, qRound(pointSize)));
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return f;
}
