// In-memory placeholder until the persistent store lands.
#include "core/storage/prefs.h"

#include <QHash>

namespace {
bool open = false;
QHash<QString, Json>& values()
{
    static QHash<QString, Json> v;
    return v;
}
void requireOpen()
{
    if (!open)
        throw PrefsStateError();
}
} // namespace

QCoro::Task<void> Prefs::init()
{
    open = true;
    co_return;
}
bool Prefs::isOpen() { return open; }
std::optional<QString> Prefs::getString(const QString& key)
{
    requireOpen();
    auto it = values().constFind(key);
    if (it == values().constEnd())
        return std::nullopt;
    if (it->isString())
        return it->stringValue();
    return it->encodeText();
}
QString Prefs::string(const QString& key) { return getString(key).value_or(QString()); }
bool Prefs::getBool(const QString& key)
{
    requireOpen();
    const Json v = values().value(key);
    if (v.isBool())
        return v.boolValue();
    if (v.isInt())
        return v.intValue() != 0;
    if (v.isString())
        return v.stringValue() == u"1" || v.stringValue().compare(u"true", Qt::CaseInsensitive) == 0;
    return false;
}
qint64 Prefs::getInt(const QString& key)
{
    requireOpen();
    const Json v = values().value(key);
    if (v.isInt())
        return v.intValue();
    if (v.isReal())
        return qint64(v.realValue());
    if (v.isBool())
        return v.boolValue() ? 1 : 0;
    if (v.isString())
        return v.stringValue().toLongLong();
    return 0;
}
double Prefs::getDouble(const QString& key)
{
    requireOpen();
    const Json v = values().value(key);
    if (v.isNumber())
        return v.realValue();
    if (v.isString())
        return v.stringValue().toDouble();
    return 0;
}
std::optional<JsonMap> Prefs::getJson(const QString& key)
{
    const auto s = getString(key);
    if (!s || s->isEmpty())
        return std::nullopt;
    const auto v = Json::parse(*s);
    if (!v || !v->isMap())
        return std::nullopt;
    return v->mapValue();
}
bool Prefs::containsKey(const QString& key)
{
    requireOpen();
    return values().contains(key);
}
QCoro::Task<void> Prefs::setString(const QString& key, std::optional<QString> value)
{
    requireOpen();
    if (value)
        values().insert(key, Json(*value));
    else
        values().remove(key);
    co_return;
}
QCoro::Task<void> Prefs::setBool(const QString& key, bool value)
{
    requireOpen();
    values().insert(key, Json(value));
    co_return;
}
QCoro::Task<void> Prefs::setInt(const QString& key, qint64 value)
{
    requireOpen();
    values().insert(key, Json(value));
    co_return;
}
QCoro::Task<void> Prefs::setDouble(const QString& key, double value)
{
    requireOpen();
    values().insert(key, Json(value));
    co_return;
}
QCoro::Task<void> Prefs::setJson(const QString& key, const Json& value)
{
    co_await setString(key, value.encodeText());
}
QCoro::Task<void> Prefs::remove(const QString& key)
{
    requireOpen();
    values().remove(key);
    co_return;
}
void Prefs::resetForTests()
{
    values().clear();
    open = false;
}
