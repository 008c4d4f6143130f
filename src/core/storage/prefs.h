#pragma once

#include "core/model/json.h"

#include <QString>
#include <memory>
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

class SecretStore;

// The local key-value preference store: one JSON file in the per-user data folder. Reads come
// from the in-memory copy; writes change it at once and complete when the file has been saved
// (one save at a time, each with everything written before it). The key "Password" is kept
// only under per-user protection (SecretStore); where none is available it is not kept.
class Prefs
{
public:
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

    // Whether "Password" can be kept at all: the open store's protection says so before anything
    // is written, so a page need not offer what a write would silently drop.
    static bool canKeepSecrets();

    // Where the store lives: the file set for tests, else "tessaro/prefs.json" in the
    // per-user data folder.
    static QString storePath();

    // A store file that init could not read (not JSON, nested too deeply, not the store's
    // layout) is kept for the user under a new name beside it ("prefs.damaged-<time>.json")
    // and the store opens empty. The first call after such an init gives that name; every
    // other call gives none, so the user is told once.
    static std::optional<QString> takeSetAsideFile();

    // Tests: closes the store and forgets its contents (its file and protected values too),
    // so init opens it afresh.
    static void resetForTests();
    // Tests: closes the store but keeps its file, so init reads what was saved.
    static void closeForTests();
    // Tests: the file to use from the next init on; empty restores the default place.
    static void setStorePathForTests(const QString& path);
    // Tests: the protection of "Password" from the next init on; null restores the platform's.
    static void setSecretStoreForTests(std::shared_ptr<SecretStore> store);
};
