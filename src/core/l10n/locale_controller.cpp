/*
 * Keeps the user's language choice, maps any locale onto one of the shipped languages, and moves
 * the choice to and from the preference store. Loading and setting both end in setValue(), which
 * signals real changes only. The window's locale is worked out on request from the choice and the
 * system's languages, so a system language is not stored as if the user had chosen it.
 */
#include "core/l10n/locale_controller.h"

#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

namespace {

// One sign is enough for traditional Chinese, the script or the region: "zh_TW" without a script
// maps to the same language as "zh_Hant".
bool isTraditionalRegion(const QString& country)
{
    const QString c = country.toUpper();
    return c == u"TW" || c == u"HK" || c == u"MO";
}

// Maps any locale onto one of the three languages the application ships.
Locale toSupportedLanguage(const Locale& locale)
{
    const QString language = locale.language.toLower();
    if (language == u"en")
        return Locale::english();
    if (language == u"zh"
        && (locale.script.compare(u"Hant", Qt::CaseInsensitive) == 0 || isTraditionalRegion(locale.country)))
        return Locale::traditionalChinese();
    // Other Chinese and every other language: the default, not English.
    return Locale::simplifiedChinese();
}

// Expects a result of toSupportedLanguage(). The names must stay the ones loadFromPrefs() compares
// with, or a saved choice reads back as none.
QString storedName(const Locale& canonical)
{
    if (canonical == Locale::english())
        return QStringLiteral("en");
    if (canonical == Locale::traditionalChinese())
        return QStringLiteral("zh_Hant");
    return QStringLiteral("zh");
}

} // namespace

LocaleController& LocaleController::instance()
{
    static LocaleController* controller = new LocaleController; // lives until the process ends
    return *controller;
}

LocaleController::LocaleController(QObject* parent) : QObject(parent) {}

void LocaleController::loadFromPrefs()
{
    // A missing key gives an empty optional, which equals none of the names, so the choice stays
    // empty.
    const std::optional<QString> stored = Prefs::getString(PrefKeys::locale);
    std::optional<Locale> chosen;
    if (stored == u"zh")
        chosen = Locale::simplifiedChinese();
    else if (stored == u"zh_Hant")
        chosen = Locale::traditionalChinese();
    else if (stored == u"en")
        chosen = Locale::english();
    setValue(chosen);
}

QCoro::Task<void> LocaleController::setLocale(std::optional<Locale> locale)
{
    const std::optional<Locale> canonical = canonicalize(locale);
    // The value changes before the write, so a store failure leaves the new language in force for
    // this run while the old entry may remain. The write is made even if the value was already the
    // same.
    setValue(canonical);
    if (canonical)
        co_await Prefs::setString(PrefKeys::locale, storedName(*canonical));
    else
        co_await Prefs::remove(PrefKeys::locale);
}

std::optional<Locale> LocaleController::canonicalize(const std::optional<Locale>& locale)
{
    if (!locale)
        return std::nullopt;
    return toSupportedLanguage(*locale);
}

Locale LocaleController::resolveLocale(const std::optional<Locale>& chosen, const QList<Locale>& systemPreferred)
{
    // Only the first system preference counts: with no choice and the list "fr", "en" the result
    // is simplified Chinese, because "fr" maps to the default and "en" is not tried.
    std::optional<Locale> candidate = chosen;
    if (!candidate && !systemPreferred.isEmpty())
        candidate = systemPreferred.first();
    if (!candidate)
        return Locale::simplifiedChinese();
    const Locale mapped = toSupportedLanguage(*candidate);
    // The mapping yields one of the listed locales, so this finds a match as long as both places
    // name the same languages.
    for (const Locale& supported : supportedLocales())
        if (supported == mapped)
            return supported;
    return Locale::simplifiedChinese();
}

Locale LocaleController::resolvedLocale() const
{
    return resolveLocale(value_, systemPreferredLocales());
}

const QList<Locale>& LocaleController::supportedLocales()
{
    static const QList<Locale> locales{Locale::english(), Locale::simplifiedChinese(), Locale::traditionalChinese()};
    return locales;
}

void LocaleController::setValue(std::optional<Locale> value)
{
    // Listeners rebuild on the signal, so an equal value must not send it. The new value is in
    // place before the signal goes out, and a listener that asks for the resolved locale gets the
    // new one.
    if (value == value_)
        return;
    value_ = std::move(value);
    emit valueChanged();
}
