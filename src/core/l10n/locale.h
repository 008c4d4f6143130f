#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class QLocale;

// A locale as the window's language choice sees it: language, script and country codes, each
// possibly empty. Codes are kept in their current form (deprecated codes replaced by their
// successors), the script title-cased and the country upper-cased, so equality compares like
// for like.
struct Locale
{
    QString language; // "zh", "en"
    QString script; // "Hant", "Hans" or empty
    QString country; // "TW", "CN" or empty

    Locale() = default;
    explicit Locale(QString languageCode, QString scriptCode = {}, QString countryCode = {});

    // Reads a tag such as "zh_Hant_TW", "zh-tw" or "en"; an empty tag gives an empty locale.
    static Locale parse(const QString& tag);
    static Locale fromQLocale(const QLocale& locale);

    static Locale english() { return Locale(QStringLiteral("en")); }
    static Locale simplifiedChinese() { return Locale(QStringLiteral("zh")); }
    static Locale traditionalChinese() { return Locale(QStringLiteral("zh"), QStringLiteral("Hant")); }

    bool isEmpty() const { return language.isEmpty() && script.isEmpty() && country.isEmpty(); }
    // "zh_Hant_TW": the present parts joined by underscores.
    QString toString() const;

    friend bool operator==(const Locale& a, const Locale& b) = default;
};

Q_DECLARE_METATYPE(Locale)

// The system's preferred display languages, most preferred first.
QList<Locale> systemPreferredLocales();
