/*
 * Keeps typed settings in memory and mirrors them to one JSON file. init() loads the file, after
 * which getters read the map and convert between kinds. A setter changes the map through put() and
 * completes when saveUpTo() sees that change in the file. Numbers link the two sides: a change
 * raises the store's change count, and a successful write marks the count it carried as saved, so
 * one write can serve several setters. The password takes a path of its own: the file gets only
 * its sealed text, while the plain text stays in memory.
 */
#include "core/storage/prefs.h"

#include "core/storage/pref_keys.h"
#include "core/storage/secret_store.h"
#include "core/utils/blocking_pool.h"
#include "core/utils/detached_task.h"
#include "core/utils/number_text.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <utility>
#include <variant>

namespace {

// File layout: {"format":1,"values":{"<key>":{"<kind>":<value>}}}; the kind keeps a text
// "1" apart from the integer 1 across runs.
constexpr qint64 kFormat = 1;
// These names stand in users' files: entries under a renamed kind would no longer match in
// decodeEntry() and would be skipped.
const QString kText = QStringLiteral("text");
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kReal = QStringLiteral("real");
const QString kProtected = QStringLiteral("protected");

// The password in memory, with the sealed text the file keeps instead of it.
struct Sealed
{
    QString plain;
    QString sealed;
};
using Value = std::variant<QString, bool, qint64, double, Sealed>;

// Lets saveUpTo() await the end of a write through qCoro(). Because a class with Q_OBJECT sits in
// a .cpp here, prefs.moc has to be included at the end.
class SaveSignal : public QObject
{
    Q_OBJECT
signals:
    void attemptFinished();
};

// One open store. Replaced as a whole when tests close it, so a save still running for
// an old store never touches the new one.
struct Store
{
    QString path;
    std::shared_ptr<SecretStore> secrets;
    QMap<QString, Value> values;
    quint64 changes = 0; // generation of the in-memory contents
    quint64 saved = 0; // generation the file holds
    // Set by startWrite() and cleared when the result is back; saveUpTo() starts no write while it
    // is set.
    bool writing = false;
    quint64 lastAttempt = 0; // generation of the last finished write
    QString lastError; // its failure, empty when it succeeded
    SaveSignal signal;
};

struct Config
{
    QString pathOverride;
    std::shared_ptr<SecretStore> secretsOverride;
    // The name a damaged store was kept under, until someone tells the user.
    std::optional<QString> setAside;
};

Config& config()
{
    static Config c;
    return c;
}

std::shared_ptr<Store>& current()
{
    static std::shared_ptr<Store> s;
    return s;
}

Store& openStore()
{
    auto& s = current();
    if (!s)
        throw PrefsStateError();
    return *s;
}

QString realText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return NumberText::withFraction(v);
}

// Any kind can be read as text: true gives "true", the integer 5 gives "5", and a sealed password
// gives its plain text.
QString textOf(const Value& v)
{
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return x;
            else if constexpr (std::is_same_v<T, bool>)
                return x ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, double>)
                return realText(x);
            else
                return x.plain;
        },
        v);
}

bool isText(const Value& v)
{
    return std::holds_alternative<QString>(v) || std::holds_alternative<Sealed>(v);
}

// Drops the fraction, so -2.9 gives -2, and clamps what qint64 cannot hold, since converting such
// a double is undefined: 1e19 gives 9223372036854775807.
qint64 truncated(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (v >= limit)
        return std::numeric_limits<qint64>::max();
    if (v <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(v));
}

// Invalid text gives 0, not a partial number: " -5 " gives -5, but "12abc", "3.7", an empty text
// and a lone sign give 0.
qint64 parseInt(const QString& text)
{
    const QString t = text.trimmed();
    // Decimal digits with an optional sign, nothing else.
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    if (i == t.size())
        return 0;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return 0;
    // Digits beyond the range of qint64 fail here and also give 0, rather than saturating as
    // truncated() does.
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    return ok ? v : 0;
}

// Accepts the spellings realText() writes for NaN and the infinities, so they survive a save and
// load; other text that is not a number gives 0.
double parseReal(const QString& text)
{
    const QString t = text.trimmed();
    if (t == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == u"Infinity" || t == u"+Infinity")
        return std::numeric_limits<double>::infinity();
    if (t == u"-Infinity")
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QByteArray encodeValues(const Store& s)
{
    JsonMap values;
    for (auto it = s.values.constBegin(); it != s.values.constEnd(); ++it) {
        JsonMap entry;
        // JSON has no number for NaN or the infinities, so these go in as text under the real
        // kind, and a password contributes its sealed text alone.
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, QString>)
                    entry.insert(kText, Json(x));
                else if constexpr (std::is_same_v<T, bool>)
                    entry.insert(kBool, Json(x));
                else if constexpr (std::is_same_v<T, qint64>)
                    entry.insert(kInt, Json(x));
                else if constexpr (std::is_same_v<T, double>)
                    entry.insert(kReal, std::isfinite(x) ? Json(x) : Json(realText(x)));
                else
                    entry.insert(kProtected, Json(x.sealed));
            },
            it.value());
        values.insert(it.key(), Json(entry));
    }
    return Json(JsonMap{{QStringLiteral("format"), Json(kFormat)}, {QStringLiteral("values"), Json(values)}}).encode();
}

// The kind and the JSON type must agree, so {"int":"5"} gives nothing. A password the secret store
// cannot open also gives nothing and then reads as absent.
std::optional<Value> decodeEntry(const QString& key, const Json& json, SecretStore& secrets)
{
    const JsonMap m = json.mapValue();
    if (!json.isMap() || m.size() != 1)
        return std::nullopt;
    const auto& [kind, v] = *m.begin();
    if (kind == kText && v.isString())
        return Value(v.stringValue());
    if (kind == kBool && v.isBool())
        return Value(v.boolValue());
    if (kind == kInt && v.isInt())
        return Value(v.intValue());
    if (kind == kReal && v.isNumber())
        return Value(v.realValue());
    if (kind == kReal && v.isString())
        return Value(parseReal(v.stringValue()));
    if (kind == kProtected && v.isString()) {
        std::optional<QString> plain;
        try {
            plain = secrets.unprotect(key, v.stringValue());
        } catch (const std::exception&) {}
        if (plain)
            return Value(Sealed{*plain, v.stringValue()});
    }
    return std::nullopt;
}

// Renames the file to "<name>.damaged-<time>[-n].<suffix>" beside it; the new path, or none
// when it could not be renamed.
std::optional<QString> setAside(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // A taken name moves on to the next number, up to 99, but a failed rename ends the search.
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        const QString target = info.dir().filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

void load(Store& s)
{
    QFile file(s.path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Prefs cannot read the store, starting empty:" << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const auto doc = Json::parse(QByteArrayView(bytes));
    const JsonMap root = doc ? doc->mapValue() : JsonMap();
    const Json values = root.value(QStringLiteral("values"));
    // Another format number counts as damage too, while a null values entry is just an empty
    // store.
    if (!doc || !doc->isMap() || root.value(QStringLiteral("format")) != Json(kFormat)
        || !(values.isMap() || values.isNull())) {
        // A damaged file must not keep the program from starting, nor be lost to the next save.
        const auto kept = setAside(s.path);
        qWarning().noquote() << "Prefs store is unreadable, starting with defaults; kept as" << kept.value_or(s.path);
        if (kept)
            config().setAside = kept;
        return;
    }
    // Entries are judged one by one, so a bad one costs only itself; the next save writes the file
    // without it.
    for (const auto& [key, json] : values.mapValue())
        if (auto v = decodeEntry(key, json, *s.secrets))
            s.values.insert(key, std::move(*v));
}

// Runs on a worker thread; returns the failure, empty on success.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create the folder %1").arg(dir);
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure up to then leaves the previous settings whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

// The file is written on a thread of its own: a slow or hung disk never holds Qt's pool, which
// the window paints with. One thread keeps the writes in order.
BlockingPool& writer()
{
    static BlockingPool pool(1);
    return pool;
}

// Starts one write of everything in memory now. Only one runs at a time.
void startWrite(const std::shared_ptr<Store>& s)
{
    s->writing = true;
    // Number and bytes are taken together, before the write can suspend: a change made later gets
    // a higher number and needs another write.
    const quint64 generation = s->changes;
    // The write does not keep the store alive: a store closed meanwhile just drops the result.
    const std::weak_ptr<Store> weak = s;
    launchDetached([weak, generation, path = s->path, bytes = encodeValues(*s)]() -> QCoro::Task<void> {
        auto write = writer().run([path, bytes] { return writeFile(path, bytes); });
        const QString error = co_await std::move(write);
        const auto s = weak.lock();
        if (!s)
            co_return;
        s->writing = false;
        s->lastAttempt = generation;
        s->lastError = error;
        if (error.isEmpty())
            s->saved = std::max(s->saved, generation);
        // Sent last, because the waiters read the fields above as soon as they resume.
        emit s->signal.attemptFinished();
    });
}

// Completes once the file holds generation `generation` or later; raises when the write
// that should have carried it failed.
QCoro::Task<void> saveUpTo(std::shared_ptr<Store> s, quint64 generation)
{
    // Suppose write 4 is running when changes 5, 6 and 7 arrive. All three callers wait for it;
    // the first to resume starts one write carrying 7, which serves the other two as well.
    while (s->saved < generation) {
        if (!s->writing)
            startWrite(s);
        co_await qCoro(&s->signal, &SaveSignal::attemptFinished);
        // The failure of a write that started before this change is not this caller's; it goes
        // round again and relies on a newer write.
        if (s->lastAttempt >= generation && !s->lastError.isEmpty())
            throw PrefsWriteError(QStringLiteral("Prefs save failed: %1").arg(s->lastError).toStdString());
    }
}

std::optional<QString> protect(Store& s, const QString& key, const QString& plain)
{
    // The signed-in company and account name the secret, written before it.
    const auto text = [&s](const QString& k) {
        const auto it = s.values.constFind(k);
        return it == s.values.constEnd() ? QString() : textOf(*it);
    };
    const SecretOwner owner{text(PrefKeys::authCode), text(PrefKeys::userCode)};
    try {
        return s.secrets->protectFor(key, plain, owner);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Prefs cannot protect" << key << ":" << e.what();
        return std::nullopt;
    }
}

// Reads the sealed text from the map, so it must run before the entry is removed. A failing secret
// store does not stop the removal.
void discardSecret(Store& s, const QString& key)
{
    const auto it = s.values.constFind(key);
    if (it == s.values.constEnd() || !std::holds_alternative<Sealed>(*it))
        return;
    try {
        s.secrets->discard(key, std::get<Sealed>(*it).sealed);
    } catch (const std::exception&) {}
}

// Changes memory at once and returns the generation to save.
quint64 put(const QString& key, std::optional<Value> value)
{
    Store& s = openStore();
    if (key == PrefKeys::password && value) {
        const QString plain = textOf(*value);
        if (auto sealed = protect(s, key, plain)) {
            value = Sealed{plain, *sealed};
        } else {
            // No protection here: the password is not kept at all rather than kept in clear.
            value.reset();
        }
    }
    if (!value) {
        // Removing an absent key changes nothing; 0 tells write() to skip the save, and no real
        // change has that number because counting starts at 1.
        if (!s.values.contains(key))
            return 0;
        discardSecret(s, key);
        s.values.remove(key);
    } else {
        s.values.insert(key, std::move(*value));
    }
    return ++s.changes;
}

// QCoro tasks run at once up to their first suspension, so a getter sees the new value as soon as
// the setter returns, awaited or not.
QCoro::Task<void> write(const QString& key, std::optional<Value> value)
{
    // Everything that reads the arguments happens before the first suspension.
    const quint64 generation = put(key, std::move(value));
    if (generation == 0)
        co_return;
    co_await saveUpTo(current(), generation);
}

// Gives a copy, which later changes to the map leave alone. Raises PrefsStateError while no store
// is open, and so does each getter built on it.
std::optional<Value> find(const QString& key)
{
    const Store& s = openStore();
    const auto it = s.values.constFind(key);
    if (it == s.values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

QCoro::Task<void> Prefs::init()
{
    if (current())
        co_return;
    auto s = std::make_shared<Store>();
    s->path = storePath();
    s->secrets = config().secretsOverride ? config().secretsOverride : SecretStore::platformDefault();
    load(*s);
    // Published only once loaded, so nobody can see a half-filled store.
    current() = std::move(s);
}

bool Prefs::isOpen()
{
    return current() != nullptr;
}

bool Prefs::canKeepSecrets()
{
    return openStore().secrets->canStore();
}

QString Prefs::storePath()
{
    if (!config().pathOverride.isEmpty())
        return config().pathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tessaro/prefs.json");
}

std::optional<QString> Prefs::getString(const QString& key)
{
    const auto v = find(key);
    if (!v)
        return std::nullopt;
    return textOf(*v);
}

QString Prefs::string(const QString& key)
{
    return getString(key).value_or(QString());
}

// Integers count as true unless 0; texts only as "1" or "true" in any case, so "yes" and "2" give
// false.
bool Prefs::getBool(const QString& key)
{
    const auto v = find(key);
    if (!v)
        return false;
    if (const bool* b = std::get_if<bool>(&*v))
        return *b;
    if (const qint64* i = std::get_if<qint64>(&*v))
        return *i != 0;
    if (isText(*v)) {
        const QString t = textOf(*v);
        return t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
    }
    // What is left is a real, which reads as false even when it is 1.0.
    return false;
}

qint64 Prefs::getInt(const QString& key)
{
    const auto v = find(key);
    if (!v)
        return 0;
    if (const qint64* i = std::get_if<qint64>(&*v))
        return *i;
    if (const double* d = std::get_if<double>(&*v))
        return truncated(*d);
    if (const bool* b = std::get_if<bool>(&*v))
        return *b ? 1 : 0;
    return parseInt(textOf(*v));
}

double Prefs::getDouble(const QString& key)
{
    const auto v = find(key);
    if (!v)
        return 0;
    if (const double* d = std::get_if<double>(&*v))
        return *d;
    if (const qint64* i = std::get_if<qint64>(&*v))
        return double(*i);
    if (isText(*v))
        return parseReal(textOf(*v));
    // A bool reads as 0 here, even true, though getInt() gives 1 for it.
    return 0;
}

std::optional<JsonMap> Prefs::getJson(const QString& key)
{
    const auto s = getString(key);
    if (!s || s->isEmpty())
        return std::nullopt;
    const auto v = Json::parse(*s);
    // Only a map is accepted; a list saved by setJson() is readable through getString() instead.
    if (!v || !v->isMap())
        return std::nullopt;
    return v->mapValue();
}

bool Prefs::containsKey(const QString& key)
{
    return find(key).has_value();
}

// No value removes the key, which is not the same as storing an empty text: containsKey() then
// gives false.
QCoro::Task<void> Prefs::setString(const QString& key, std::optional<QString> value)
{
    return write(key, value ? std::optional<Value>(Value(*value)) : std::nullopt);
}

QCoro::Task<void> Prefs::setBool(const QString& key, bool value)
{
    return write(key, Value(value));
}

QCoro::Task<void> Prefs::setInt(const QString& key, qint64 value)
{
    return write(key, Value(value));
}

QCoro::Task<void> Prefs::setDouble(const QString& key, double value)
{
    return write(key, Value(value));
}

QCoro::Task<void> Prefs::setJson(const QString& key, const Json& value)
{
    return setString(key, value.encodeText());
}

QCoro::Task<void> Prefs::remove(const QString& key)
{
    return write(key, std::nullopt);
}

// Hands the name over once; a second call gives nothing until another damaged file is set aside.
std::optional<QString> Prefs::takeSetAsideFile()
{
    return std::exchange(config().setAside, std::nullopt);
}

void Prefs::resetForTests()
{
    config().setAside.reset();
    if (auto& s = current()) {
        // Discarding needs the sealed texts in the map, so it comes before the store is dropped.
        for (auto it = s->values.constBegin(); it != s->values.constEnd(); ++it)
            discardSecret(*s, it.key());
        s.reset();
    }
    QFile::remove(storePath());
}

// Leaves the file and the secrets in place, so the next init() loads them as a new run would.
void Prefs::closeForTests()
{
    current().reset();
}

// An open store keeps writing to the path it was opened with; init() picks this one up for the
// next store.
void Prefs::setStorePathForTests(const QString& path)
{
    config().pathOverride = path;
}

void Prefs::setSecretStoreForTests(std::shared_ptr<SecretStore> store)
{
    config().secretsOverride = std::move(store);
}

#include "prefs.moc"
