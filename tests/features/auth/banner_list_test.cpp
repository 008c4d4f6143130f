/*
 * Runs the login banner download against a local HTTP server and checks what ends up in the
 * preferences. A test sets the reply for the index, awaits LoginStartup::loadBannerList and then
 * reads the stored list and the debug lines. Before each test the fixture stores a known old list,
 * so keeping it and replacing it can be told apart. A 200 answer replaces the list even when its
 * body is unusable, while a failed request leaves the list alone and logs one line.
 */
#include "core/app/deploy_settings.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "features/auth/login_startup.h"
#include "support/await_task.h"
#include "support/loopback_fixture.h"

#include <QTcpServer>

namespace {

const QString kIndex = QStringLiteral("/resources/banner/version3.txt");
// Stored as raw JSON text and compared as such, which shows that a failed load did not rewrite the
// preference at all.
const QString kPrevious = QStringLiteral("[\"http://old/banner.png\"]");

struct BannerCase
{
    const char* name;
    int status;
    QByteArray body;
    // Suffixes after the base address; nullopt: the stored list is kept.
    std::optional<QStringList> expected;
};

class BannerListTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The sink holds a pointer to this fixture, so it must be removed in TearDown before the
        // fixture object is destroyed.
        LoginStartup::setDebugSink([this](const QString& line) { debugLines << line; });
        awaitTask(Prefs::setString(PrefKeys::loginBanners, kPrevious));
    }
    void TearDown() override
    {
        LoginStartup::setDebugSink({});
        LoopbackTest::TearDown();
    }
    void serveIndex(int status, QByteArray body)
    {
        // Status and body are captured by value because the handler runs later, when the request
        // arrives and the arguments of this call are gone.
        server.onPath("GET", kIndex, [status, body](const LoopbackRequest&) {
            return LoopbackReply::raw(body, status, status == 200 ? "text/plain" : "text/html");
        });
    }
    QStringList withBase(const QStringList& suffixes) const
    {
        QStringList full;
        for (const QString& s : suffixes)
            full << server.baseUrl() + s;
        return full;
    }
    QStringList debugLines;
};

// An absent preference gives an empty list, and text that does not parse is read as a default Json
// value.
QStringList storedList()
{
    const auto text = Prefs::getString(PrefKeys::loginBanners);
    if (!text)
        return {};
    QStringList out;
    for (const Json& item : Json::parse(*text).value_or(Json()).listValue())
        out << item.stringValue();
    return out;
}

TEST_F(BannerListTest, StoresTheAddressesTheIndexNames)
{
    // Names are escaped as one path segment: the slashes of "../../etc/passwd" become %2F, and "a
    // b?.png" becomes "a%20b%3F.png". A bare ".." holds nothing to escape and gives the folder
    // address. The 500 case has a usable body, so it shows that the status alone decides.
    const BannerCase cases[] = {
        {"two banners in order", 200, R"({"files":[{"name":"a.png"},{"name":"b.png"}],"v":3})",
         QStringList{"/resources/banner/a.png", "/resources/banner/b.png"}},
        {"entry without a name gives the folder", 200, R"({"files":[{"size":1}]})", QStringList{"/resources/banner/"}},
        {"non-object entries are skipped", 200, R"({"files":[1,"x",{"name":"c.png"}]})",
         QStringList{"/resources/banner/c.png"}},
        {"files as plain text", 200, R"({"files":"a.png"})", QStringList{}},
        {"top level is a list", 200, R"([{"name":"a.png"}])", QStringList{}},
        {"not JSON at all", 200, "garbage", QStringList{}},
        {"empty body", 200, "", QStringList{}},
        {"names stay inside the banner folder", 200,
         R"({"files":[{"name":"../../etc/passwd"},{"name":".."},{"name":"a b?.png"}]})",
         QStringList{"/resources/banner/..%2F..%2Fetc%2Fpasswd", "/resources/banner/",
                     "/resources/banner/a%20b%3F.png"}},
        {"a 404 page does not replace the list", 404, "<html>not found</html>", std::nullopt},
        {"a 500 answer does not replace the list", 500, R"({"files":[{"name":"a.png"}]})", std::nullopt},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, since the case before may have replaced it and a kept list could
        // not be recognised otherwise.
        awaitTask(Prefs::setString(PrefKeys::loginBanners, kPrevious));
        serveIndex(c.status, c.body);
        debugLines.clear();
        awaitTask(LoginStartup::loadBannerList());
        if (c.expected) {
            EXPECT_EQ(storedList(), withBase(*c.expected));
            // Unusable content in a 200 answer counts as an empty index, not as an error, so
            // nothing may be logged.
            EXPECT_TRUE(debugLines.isEmpty()) << debugLines.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(Prefs::getString(PrefKeys::loginBanners), kPrevious);
            ASSERT_EQ(debugLines.size(), 1);
            EXPECT_TRUE(debugLines.first().startsWith(QStringLiteral("getImageArr ERROR:")));
        }
    }
}

TEST_F(BannerListTest, OneGetOfTheIndexWithoutSigning)
{
    serveIndex(200, R"({"files":[]})");
    awaitTask(LoginStartup::loadBannerList());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, QByteArray("GET"));
    EXPECT_EQ(server.requests().first().path, kIndex);
    EXPECT_EQ(storedList(), QStringList());
}

TEST_F(BannerListTest, UnreachableServerKeepsTheListAndLogsOnce)
{
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    // Listening without naming a port lets the system pick a free one. Once the probe is closed, a
    // connection to that port is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    DeploySettings::override(DeploySettings::kBusinessServerBase, QStringLiteral("http://127.0.0.1:%1").arg(port));

    awaitTask(LoginStartup::loadBannerList());

    EXPECT_EQ(Prefs::getString(PrefKeys::loginBanners), kPrevious);
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines.first().startsWith(QStringLiteral("getImageArr ERROR:")));
    // The line must be longer than its prefix, so the cause of the failure is part of it.
    EXPECT_GT(debugLines.first().size(), QStringLiteral("getImageArr ERROR:").size());
}

TEST_F(BannerListTest, FailedSaveIsLoggedNotThrown)
{
    serveIndex(200, R"({"files":[{"name":"a.png"}]})");
    // With the preferences closed the download still works and only the save fails, which is why
    // the expected prefix below differs from that of a failed download.
    Prefs::closeForTests();
    EXPECT_NO_THROW(awaitTask(LoginStartup::loadBannerList()));
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines.first().startsWith(QStringLiteral("getImageArr save ERROR:")));
    // Reopened here so that code running after this test finds working preferences again.
    awaitTask(Prefs::init());
}

} // namespace
