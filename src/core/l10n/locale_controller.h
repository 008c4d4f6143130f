#pragma once

#include "core/l10n/locale.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's language choice: a locale, or none for "follow the system". The root view listens
// to valueChanged() and rebuilds with the resolved locale; the choice is kept under "app_locale".
class LocaleController : public QObject
{
    Q_OBJECT

public:
    // The process-wide controller, made on first use with no choice.
    static LocaleController& instance();

    explicit LocaleController(QObject* parent = nullptr);

    const std::optional<Locale>& value() const { return value_; }

    // Reads the stored choice: "zh", "zh_Hant" or "en"; anything else means follow the system.
    // Needs the preference store to be open (its state error reaches the caller).
    void loadFromPrefs();

    // Canonicalises the choice, tells listeners at once, then stores it (none removes the key).
    // Completes when the store has been written; a store failure reaches the caller.
    QCoro::Task<void> setLocale(std::optional<Locale> locale);

    // The window's locale: the chosen one, else the first system preference, mapped onto the
    // supported locales (simplified Chinese when nothing matches).
    static Locale resolveLocale(const std::optional<Locale>& chosen, const QList<Locale>& systemPreferred);
    // resolveLocale() for this controller's value and the system's preferred locales.
    Locale resolvedLocale() const;

    // English, simplified Chinese, traditional Chinese, in that order.
    static const QList<Locale>& supportedLocales();

signals:
    void valueChanged();

private:
    static std::optional<Locale> canonicalize(const std::optional<Locale>& locale);
    void setValue(std::optional<Locale> value);

    std::optional<Locale> value_;
};
