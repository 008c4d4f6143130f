#pragma once

#include "core/model/json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// Raised by every operation but init before the store is open.
class PrefsStateError : public std::logic_error
{
public:
    PrefsStateError() : std::logic_error("Prefs.init() 尚未调用") {}
};

// Raised when a write could not be saved.
class PrefsWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The local key-value preference store: reads come from the in-memory copy, writes complete
// when the store has saved. The key "Password" is stored only under per-user protection.
class Prefs
{
public:
    static inline const QString kPassword = QStringLiteral("Password");

    static QCoro::Task<void> init();
    static bool isOpen();

    static std::optional<QString> getString(const QString& key);
    static QString string(const QString& key);
    static bool getBool(const QString& key);
    static qint64 getInt(const QString& key);
    static double getDouble(const QString& key);
    static std::optional<JsonMap> getJson(const QString& key);
    static bool containsKey(const QString& key);

    static QCoro::Task<void> setString(const QString& key, std::optional<QString> value);
    static QCoro::Task<void> setBool(const QString& key, bool value);
    static QCoro::Task<void> setInt(const QString& key, qint64 value);
    static QCoro::Task<void> setDouble(const QString& key, double value);
    static QCoro::Task<void> setJson(const QString& key, const Json& value);
    static QCoro::Task<void> remove(const QString& key);

    // Tests: closes the store and forgets its contents, so init opens it afresh.
    static void resetForTests();
};
