#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Cookies per host name (the port is not part of the key), each host's cookies in the order
// they were first set. Only name, value and "max-age=0" are read; cookies never expire.
class CookieStore
{
public:
    using Cookies = QList<std::pair<QString, QString>>;

    // Applies the values of the answer's "set-cookie" headers for the host.
    void storeSetCookies(const QString& host, const QList<QByteArray>& setCookieValues);
    void storeSetCookie(const QString& host, const QString& setCookieValue);

    Cookies cookies(const QString& host) const;
    // The "Cookie" header for a request to the host: the SMS host borrows the business host's
    // session cookie. Empty when there is nothing to send.
    QByteArray cookieHeader(const QString& host, const QString& smsHost, const QString& businessHost) const;

    void clear() { hosts_.clear(); }
    bool isEmpty() const { return hosts_.isEmpty(); }

private:
    static void put(Cookies& cookies, const QString& name, const QString& value);
    static void erase(Cookies& cookies, const QString& name);
    Cookies* find(const QString& host);
    const Cookies* find(const QString& host) const;

    QList<std::pair<QString, Cookies>> hosts_;
};
