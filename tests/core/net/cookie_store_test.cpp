/*
 * Feeds Set-Cookie values into the store host by host and checks what comes back, either as an
 * ordered list of name and value pairs or as a ready Cookie header. Each test, and each case of a
 * table, fills a fresh store, so nothing carries over. Hosts are kept apart with one exception,
 * which the last two tests cover: a request to the SMS host goes out with the business host's
 * JSESSIONID.
 */
#include "core/net/cookie_store.h"

#include <gtest/gtest.h>

namespace {

using Cookies = CookieStore::Cookies;

TEST(CookieStore, SetCookieRules)
{
    const struct
    {
        const char* name;
        QStringList setCookies; // applied in order to one host
        // Compared in order, so a cookie set again must stay where it first stood.
        Cookies expected;
    } cases[] = {
        {"only the part before the first semicolon", {"a=1; Path=/; HttpOnly"}, {{"a", "1"}}},
        {"name and value are trimmed", {" b = 2 ;Secure"}, {{"b", "2"}}},
        {"value keeps later equals signs", {"t=x=y"}, {{"t", "x=y"}}},
        {"no equals sign is ignored", {"flag; Path=/"}, {}},
        {"leading equals sign is ignored", {"=v"}, {}},
        {"empty value removes", {"a=1", "b=2", "a="}, {{"b", "2"}}},
        {"max-age=0 in any case removes", {"a=1", "a=2; Path=/; MAX-AGE=0"}, {}},
        {"other max-age values keep", {"a=1; max-age=3600"}, {{"a", "1"}}},
        {"an existing name keeps its place", {"a=1", "b=2", "a=3"}, {{"a", "3"}, {"b", "2"}}},
        {"removing an unknown cookie is harmless", {"z=; Path=/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CookieStore store;
        // Each value meets what the earlier ones left: a=1, b=2 and then an empty a leave b=2
        // alone.
        for (const QString& v : c.setCookies)
            store.storeSetCookie(QStringLiteral("h"), v);
        EXPECT_EQ(store.cookies(QStringLiteral("h")), c.expected);
    }
}

TEST(CookieStore, HostsAreKeptApart)
{
    CookieStore store;
    store.storeSetCookies(QStringLiteral("one"), {"a=1"});
    store.storeSetCookies(QStringLiteral("two"), {"a=2", "b=3"});
    EXPECT_EQ(store.cookies(QStringLiteral("one")), (Cookies{{"a", "1"}}));
    EXPECT_EQ(store.cookieHeader(QStringLiteral("two"), QString(), QString()), QByteArray("a=2; b=3"));
    EXPECT_TRUE(store.cookieHeader(QStringLiteral("three"), QString(), QString()).isEmpty());
    store.clear();
    EXPECT_TRUE(store.isEmpty());
}

TEST(CookieStore, SmsHostBorrowsTheBusinessSessionCookie)
{
    const struct
    {
        const char* name;
        // Borrowing needs requestHost to equal smsHost and businessHost to differ from it. Then
        // only JSESSIONID crosses over, in the place of the host's own: x=1; JSESSIONID=SMS
        // becomes x=1; JSESSIONID=BIZ, and other=2 stays behind.
        QString requestHost, smsHost, businessHost;
        QByteArray expected;
    } cases[] = {
        {"sms host replaces its own JSESSIONID", "sms", "sms", "biz", "x=1; JSESSIONID=BIZ"},
        {"business host sends its own", "biz", "sms", "biz", "JSESSIONID=BIZ; other=2"},
        {"same host for both borrows nothing", "sms", "sms", "sms", "x=1; JSESSIONID=SMS"},
        {"any other host borrows nothing", "third", "sms", "biz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CookieStore store;
        store.storeSetCookies(QStringLiteral("sms"), {"x=1", "JSESSIONID=SMS"});
        store.storeSetCookies(QStringLiteral("biz"), {"JSESSIONID=BIZ", "other=2"});
        EXPECT_EQ(store.cookieHeader(c.requestHost, c.smsHost, c.businessHost), c.expected);
    }
}

TEST(CookieStore, BorrowedCookieIsAddedWhenTheSmsHostHasNone)
{
    CookieStore store;
    store.storeSetCookies(QStringLiteral("biz"), {"JSESSIONID=BIZ"});
    EXPECT_EQ(store.cookieHeader(QStringLiteral("sms"), QStringLiteral("sms"), QStringLiteral("biz")),
              QByteArray("JSESSIONID=BIZ"));
    EXPECT_TRUE(store.cookies(QStringLiteral("sms")).isEmpty()) << "borrowing does not store";
}

} // namespace
