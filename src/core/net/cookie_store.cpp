/*
 * Keeps name and value pairs per host and builds the request header from them. Each set-cookie
 * value is split into its pair and attributes, then either removes the named cookie or stores it
 * through put(). cookieHeader() works on a copy, so a borrowed session cookie never enters the
 * stored list.
 */
#include "core/net/cookie_store.h"

#include <QStringList>

void CookieStore::storeSetCookies(const QString& host, const QList<QByteArray>& setCookieValues)
{
    for (const QByteArray& v : setCookieValues)
        storeSetCookie(host, QString::fromUtf8(v));
}

void CookieStore::storeSetCookie(const QString& host, const QString& setCookieValue)
{
    const QStringList parts = setCookieValue.split(u';');
    const QString& first = parts.first();
    const qsizetype eq = first.indexOf(u'=');
    // Skips a value with no '=' or with nothing before it.
    if (eq <= 0)
        return;
    const QString name = first.first(eq).trimmed();
    const QString value = first.sliced(eq + 1).trimmed();
    // An empty value deletes the cookie just as max-age=0 does, so "a=" and "a=1; Max-Age=0" both
    // remove a.
    bool expire = value.isEmpty();
    for (qsizetype i = 1; i < parts.size() && !expire; ++i)
        expire = parts[i].trimmed().toLower() == u"max-age=0";

    Cookies* cookies = find(host);
    if (expire) {
        if (cookies)
            erase(*cookies, name);
        return;
    }
    // The host gets its entry only now, so a deletion for an unknown host adds nothing.
    if (!cookies) {
        hosts_.append({host, {}});
        cookies = &hosts_.last().second;
    }
    put(*cookies, name, value);
}

CookieStore::Cookies CookieStore::cookies(const QString& host) const
{
    const Cookies* c = find(host);
    return c ? *c : Cookies();
}

QByteArray CookieStore::cookieHeader(const QString& host, const QString& smsHost, const QString& businessHost) const
{
    Cookies copy = cookies(host);
    // put() replaces a session cookie the SMS host already has: its own "a=1; JSESSIONID=x" with y
    // at the business host is sent as "a=1; JSESSIONID=y".
    if (host == smsHost && host != businessHost) {
        for (const auto& [name, value] : cookies(businessHost)) {
            if (name == u"JSESSIONID")
                put(copy, name, value);
        }
    }
    QByteArray header;
    for (const auto& [name, value] : copy) {
        if (!header.isEmpty())
            header += "; ";
        header += name.toUtf8() + '=' + value.toUtf8();
    }
    return header;
}

void CookieStore::put(Cookies& cookies, const QString& name, const QString& value)
{
    // Overwriting in place keeps the cookie's position and leaves one entry per name.
    for (auto& entry : cookies) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    cookies.append({name, value});
}

void CookieStore::erase(Cookies& cookies, const QString& name)
{
    cookies.removeIf([&](const auto& entry) { return entry.first == name; });
}

CookieStore::Cookies* CookieStore::find(const QString& host)
{
    for (auto& entry : hosts_) {
        if (entry.first == host)
            return &entry.second;
    }
    return nullptr;
}

const CookieStore::Cookies* CookieStore::find(const QString& host) const
{
    return const_cast<CookieStore*>(this)->find(host);
}
