/*
 * Exercises the installer store against a loopback HTTP server and the launcher against a shell
 * script or a counting callback. In the fixture, the manifest describes the expected installer
 * bytes while the scripted response decides what the server really sends, so a test creates a
 * mismatch by changing one side. obtain() runs the store's download through the transport and
 * records progress, and the cache folder is then inspected for leftovers. The launcher tests check
 * that arguments arrive unchanged and that unsuitable paths are refused before anything starts.
 */
#include "loopback_http_server.h"
#include "packages/talvo_updater/src/installer_launcher.h"
#include "packages/talvo_updater/src/installer_store.h"
#include "packages/talvo_updater/src/update_errors.h"
#include "support/failure_of.h"
#include "update_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace talvo {
namespace {

using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ScriptedResponse;
using namespace std::chrono_literals;

class InstallerStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler copies response when a request arrives, so a test may still change it after
        // SetUp. The server has to exist first because its port is part of the endpoints, which
        // the transport then takes.
        server = std::make_unique<LoopbackHttpServer>([this](const RecordedRequest&) { return response; });
        endpoints = testing::testEndpoints(server->port());
        transport = std::make_shared<HttpWindowsUpdateTransport>(endpoints, signer.trust(), 500ms);
        store = std::make_unique<LocalWindowsInstallerStore>([this] { return cache.path(); });
        response.body = installer;
    }
    WindowsUpdateConfig config() const { return testing::testConfig(signer.trust(), endpoints); }
    // The digest is taken from installer whatever size is passed, so changing response.body alone
    // makes the download disagree with the manifest.
    WindowsUpdateManifest manifest(qint64 size) const
    {
        auto json = testing::manifestJson(endpoints);
        json["installer"]["sha256"] = testing::sha256Hex(installer).toStdString();
        json["installer"]["sizeBytes"] = size;
        return WindowsUpdateManifest::parse(testing::encode(json), config());
    }
    // The manifest is taken by reference. The temporary used in the refusal cases stays alive
    // because failureOf runs the task within the same full expression.
    QCoro::Task<QString> obtain(const WindowsUpdateManifest& m)
    {
        return store->obtain(
            token, config(), m,
            [this](qint64 r, qint64 t) {
                progress.append({r, t});
            },
            transport);
    }
    QString productFolder() const { return cache.path() + QStringLiteral("/Talvo/Updates/mercavo"); }
    // QDir::System also lists entries such as broken links, which a plain file filter would leave
    // out. A folder that does not exist gives an empty list.
    QStringList cachedFiles() const { return QDir(productFolder()).entryList(QDir::Files | QDir::System); }

    testing::TestSigner signer;
    QTemporaryDir cache;
    // 204,800 filler bytes plus the 3 of "end" make 204,803 bytes.
    QByteArray installer = QByteArray(200 * 1024, 'i') + "end";
    ScriptedResponse response;
    std::unique_ptr<LoopbackHttpServer> server;
    WindowsUpdateEndpoints endpoints;
    std::shared_ptr<HttpWindowsUpdateTransport> transport;
    std::unique_ptr<LocalWindowsInstallerStore> store;
    UpdateToken token = std::make_shared<UpdateCancellationToken>();
    QList<QPair<qint64, qint64>> progress;
};

TEST_F(InstallerStoreTest, DownloadsVerifiesAndThenServesFromTheCache)
{
    const auto m = manifest(installer.size());
    const QString path = testing::run(obtain(m));
    EXPECT_EQ(path, productFolder() + QLatin1Char('/') + m.sha256() + QStringLiteral(".exe"));
    EXPECT_EQ(cachedFiles(), QStringList{m.sha256() + QStringLiteral(".exe")});
    // The number of steps between the first and last report depends on how the data arrives, so
    // only the two ends are fixed: 0 of 204,803 and 204,803 of 204,803.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), (QPair<qint64, qint64>(0, installer.size())));
    EXPECT_EQ(progress.last(), (QPair<qint64, qint64>(installer.size(), installer.size())));
    EXPECT_EQ(server->requests().size(), 1);

    progress.clear();
    EXPECT_EQ(testing::run(obtain(m)), path);
    EXPECT_EQ(server->requests().size(), 1); // no second request
    // A cache hit skips the report at zero and gives a single one that is already complete.
    EXPECT_EQ(progress, (QList<QPair<qint64, qint64>>{{installer.size(), installer.size()}}));
    EXPECT_TRUE(testing::run(store->validate(token, config(), m, path)));
}

TEST_F(InstallerStoreTest, RefusesBodiesThatDoNotMatchTheManifestAndLeavesNoPartialFile)
{
    struct Case
    {
        const char* name;
        qint64 manifestSize;
        QByteArray body;
        bool sendLength;
        QString message;
    };
    // Without a length header the size shows only while reading: 204,804 bytes exceed the declared
    // 204,803, and 204,802 end one short. "other bytes" has the right size, so the digest alone
    // gives it away. With the header sent, the extra byte is refused through the declared length,
    // under a different message.
    const std::vector<Case> cases = {
        {"one byte more", installer.size(), installer + 'x', false, QStringLiteral("安装器超过清单声明的大小")},
        {"one byte short", installer.size(), installer.chopped(1), false,
         QStringLiteral("安装器大小或 SHA-256 校验失败")},
        {"other bytes", installer.size(), QByteArray(installer.size(), 'z'), true,
         QStringLiteral("安装器大小或 SHA-256 校验失败")},
        {"declared length differs", installer.size(), installer + 'x', true,
         QStringLiteral("安装器 Content-Length 与清单不一致")},
    };
    // The cases share one cache folder. A file left behind by one refusal would show up in the
    // check of the next, so emptiness is tested after each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        response.body = c.body;
        response.sendContentLength = c.sendLength;
        EXPECT_EQ(failureOf<UpdateException>(obtain(manifest(c.manifestSize))), c.message);
        EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(',').toStdString();
    }
}

TEST_F(InstallerStoreTest, CancellingADownloadReportsCancellationAndLeavesNoPartialFile)
{
    // The server declares 204,803 bytes, sends 1,000 and keeps the connection open, which leaves
    // the download unfinished when the cancellation comes.
    response.body = installer.left(1000);
    response.declaredLength = installer.size();
    response.stallAfterBody = true;
    const auto m = manifest(installer.size());
    // Replaces the fixture's 500 ms transport, so that its time limit stays far from the 50 ms
    // timer and the cancellation is what ends the wait.
    transport = std::make_shared<HttpWindowsUpdateTransport>(endpoints, signer.trust(), 60s);
    QTimer::singleShot(50, [this] { token->cancel(); });
    bool cancelled = false;
    // Cancellation must arrive as its own exception type. Any other exception passes this handler
    // and fails the test.
    try {
        testing::run(obtain(m));
    } catch (const UpdateCancelledException&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(cachedFiles().isEmpty());
}

TEST_F(InstallerStoreTest, RefusesLinkedCacheFoldersAndFiles)
{
    const auto m = manifest(installer.size());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(cache.path() + QStringLiteral("/Talvo/Updates")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), productFolder()));
    EXPECT_EQ(failureOf<UpdateException>(obtain(m)), QStringLiteral("安装器缓存目录包含链接或非目录"));
    // The folder check comes before the download, so a refused folder costs no request.
    EXPECT_TRUE(server->requests().isEmpty());

    // Removing a link deletes the link and not the folder it points to. A real folder then takes
    // its place, so the next refusal can only concern the file.
    ASSERT_TRUE(QFile::remove(productFolder()));
    ASSERT_TRUE(QDir().mkpath(productFolder()));
    QFile target(elsewhere.path() + QStringLiteral("/real.exe"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The link's target holds exactly the bytes the manifest asks for, so neither size nor digest
    // can explain the refusal.
    target.write(installer);
    target.close();
    ASSERT_TRUE(
        QFile::link(target.fileName(), productFolder() + QLatin1Char('/') + m.sha256() + QStringLiteral(".exe")));
    EXPECT_EQ(failureOf<UpdateException>(obtain(m)), QStringLiteral("安装器缓存文件包含链接或不是普通文件"));
}

TEST_F(InstallerStoreTest, ValidatesOnlyTheExactCachedPathWithItsDigest)
{
    const auto m = manifest(installer.size());
    const QString path = testing::run(obtain(m));
    struct Case
    {
        QString path;
        bool valid;
    };
    // The second and third paths lead to the very file that was cached, yet both are invalid: the
    // path must be the expected one as written, not merely resolve to it.
    const std::vector<Case> cases = {
        {path, true},
        {productFolder() + QStringLiteral("/../mercavo/") + m.sha256() + QStringLiteral(".exe"), false},
        {QDir::current().relativeFilePath(path), false},
        {path + QStringLiteral(".part"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(testing::run(store->validate(token, config(), m, c.path)), c.valid);
    }
    // An altered file of the same size no longer validates.
    QFile file(path);
    // ReadWrite does not truncate, so overwriting the byte at offset 10 keeps the size at 204,803
    // and changes only the digest.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(10);
    file.write("X");
    file.close();
    EXPECT_FALSE(testing::run(store->validate(token, config(), m, path)));
}

TEST(InstallerLauncherTest, StartsAnAbsoluteExePathWithItsArgumentsAsGiven)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/args.txt");
    const QString script = dir.path() + QStringLiteral("/fake_setup.EXE");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes one argument per line to a temporary name and then renames it. The test
    // polls for the final name, so it cannot read a half-written file.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() + ".tmp\"\nmv \""
            + out.toUtf8() + ".tmp\" \"" + out.toUtf8() + "\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    DetachedWindowsInstallerLauncher launcher;
    testing::run(launcher.launch(script, {QStringLiteral("/DIR=C:\\Program Files\\Mercavo")}));
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(out); }, 5000));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The argument contains a space but comes out as one line without quotes, which shows that it
    // was neither split nor quoted on the way.
    EXPECT_EQ(result.readAll(), QByteArray("/DIR=C:\\Program Files\\Mercavo\n"));
}

TEST(InstallerLauncherTest, RefusesPathsThatAreNotAbsoluteExePaths)
{
    int starts = 0;
    // The injected start function counts its calls and reports success, so Windows paths can be
    // tried on any platform without starting a process.
    DetachedWindowsInstallerLauncher launcher([&](const QString&, const QStringList&) { return ++starts > 0; });
    struct Case
    {
        QString path;
        bool accepted;
    };
    // Drive and UNC paths are accepted, with the extension in either case. The others each break
    // one rule: a trailing space, a quote, a relative path, another extension or a line break
    // inside.
    const std::vector<Case> cases = {
        {QStringLiteral("C:\\Updates\\setup.exe"), true},    {QStringLiteral("\\\\server\\share\\setup.EXE"), true},
        {QStringLiteral("C:\\Updates\\setup.exe "), false},  {QStringLiteral("C:\\Up\"dates\\setup.exe"), false},
        {QStringLiteral("Updates\\setup.exe"), false},       {QStringLiteral("C:\\Updates\\setup.msi"), false},
        {QStringLiteral("C:\\Updates\\set\nup.exe"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString name;
        try {
            testing::run(launcher.launch(c.path, {}));
        } catch (const UpdateArgumentException& e) {
            name = e.name();
            EXPECT_EQ(e.message(), QStringLiteral("安装器必须是绝对 .exe 路径"));
        }
        EXPECT_EQ(name.isEmpty(), c.accepted);
        EXPECT_EQ(name.isEmpty() ? QString() : name, c.accepted ? QString() : QStringLiteral("executable"));
    }
    // Two of the seven paths are accepted, so a higher count would mean that a refused path still
    // reached the start function.
    EXPECT_EQ(starts, 2);
}

} // namespace
} // namespace talvo
