/*
 * Turns language tags and QLocale values into Locale values whose codes share one normal form, and
 * lists the system's display languages in that form. parse() and fromQLocale() only take their
 * input apart; the constructor passes each part through its own normaliser, so spelling
 * differences in the input do not reach a comparison. Codes Qt does not know are kept with their
 * case adjusted, not dropped.
 */
#include "core/l10n/locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Deprecated language codes are replaced the way the platform's locale object reads them;
// codes it does not know are kept as written (lower-cased).
QString normalLanguage(const QString& code)
{
    const QString lower = code.toLower();
    if (lower.isEmpty())
        return {};
    const QLocale::Language lang = QLocale::codeToLanguage(lower);
    // Neither result names a real language, so the lower-cased input stays. "C" therefore comes
    // out as "c", the value systemPreferredLocales() filters on.
    if (lang == QLocale::AnyLanguage || lang == QLocale::C)
        return lower;
    return QLocale::languageToCode(lang);
}

QString normalScript(const QString& code)
{
    if (code.isEmpty())
        return {};
    // "hANT" becomes "Hant". An unknown script is returned in this form too, so equality does not
    // depend on how the tag was cased.
    const QString title = code.left(1).toUpper() + code.mid(1).toLower();
    const QLocale::Script script = QLocale::codeToScript(title);
    if (script == QLocale::AnyScript)
        return title;
    return QLocale::scriptToCode(script);
}

QString normalCountry(const QString& code)
{
    const QString upper = code.toUpper();
    if (upper.isEmpty())
        return {};
    const QLocale::Territory territory = QLocale::codeToTerritory(upper);
    if (territory == QLocale::AnyTerritory)
        return upper;
    return QLocale::territoryToCode(territory).toUpper();
}

} // namespace

Locale::Locale(QString languageCode, QString scriptCode, QString countryCode)
    : language(normalLanguage(languageCode)), script(normalScript(scriptCode)), country(normalCountry(countryCode))
{}

Locale Locale::parse(const QString& tag)
{
    // Drop any "@modifier" or ".encoding" suffix of POSIX names ("zh_TW.UTF-8").
    QString t = tag.trimmed();
    // The cut has to come before the split: "zh_TW.UTF-8" split first would give the part
    // "TW.UTF", which matches no rule below, and the country would be lost.
    const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        t.truncate(cut);
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString script;
    QString country;
    // The first match of each kind wins, and a script counts only before the country. In
    // "zh-Hant-HK" the four letters become the script and "HK" the country; in "es-419" the three
    // digits become the country.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        const bool alpha = std::all_of(p.begin(), p.end(), [](QChar c) { return c.isLetter(); });
        const bool digits = std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
        if (p.size() == 4 && alpha && script.isEmpty() && country.isEmpty())
            script = p;
        else if (((p.size() == 2 && alpha) || (p.size() == 3 && digits)) && country.isEmpty())
            country = p;
        // Variants and extensions do not take part in the choice.
    }
    return Locale(parts[0], script, country);
}

Locale Locale::fromQLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return {};
    const QString lang = QLocale::languageToCode(locale.language());
    // Qt's "any" values become empty strings, which toString() leaves out. QLocale fills in a
    // likely script, so "zh_TW" read through QLocale gives "zh_Hant_TW", while parse() leaves the
    // script empty.
    const QString script = locale.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale.script());
    const QString country =
        locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory());
    return Locale(lang, script, country);
}

QString Locale::toString() const
{
    QStringList parts;
    for (const QString* p : {&language, &script, &country})
        if (!p->isEmpty())
            parts << *p;
    return parts.join(u'_');
}

QList<Locale> systemPreferredLocales()
{
    QList<Locale> result;
    // The system's order is kept, since resolveLocale() looks at the first entry only. The result
    // can be empty when the system names no usable language.
    for (const QString& tag : QLocale::system().uiLanguages()) {
        const Locale l = Locale::parse(tag);
        if (!l.language.isEmpty() && l.language != u"c")
            result << l;
    }
    return result;
}
