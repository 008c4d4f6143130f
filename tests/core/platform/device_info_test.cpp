/*
 * Checks how the computer's name, system version and device identifier are found.
 * DeviceInfo::init() reads them from a Platform, here a fake whose fields a test sets beforehand,
 * and derives the identifier from the machine's own; if that is blank or unreadable it generates
 * one and keeps it in Prefs. Prefs works on a file in a temporary directory, so a test can close
 * and reopen the store to act out the next run.
 */
#include "core/platform/device_info.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class FakePlatform : public DeviceInfo::Platform
{
public:
    QString name = QStringLiteral("POS-01");
    QString id;
    QString version = QStringLiteral("10.0.19045");
    bool idFails = false;

    QString computerName() override { return name; }
    QString machineId() override
    {
        if (idFails)
            throw std::runtime_error("device information unavailable");
        return id;
    }
    QString osVersion() override { return version; }
};

// The form shared by generated identifiers and upper-case MD5 digests, so a match alone does not
// tell which of the two it is.
bool isGeneratedId(const QString& id)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    return hex.match(id).hasMatch();
}

class DeviceInfoTest : public ::testing::Test
{
protected:
    // The store path has to be set before Prefs::init(), which opens the store. DeviceInfo and the
    // fixture share the fake, so a test may change its fields between two calls of init().
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Prefs::resetForTests();
        Prefs::setStorePathForTests(dir.filePath("prefs.json"));
        QCoro::waitFor(Prefs::init());
        platform = std::make_shared<FakePlatform>();
        DeviceInfo::setPlatformForTests(platform);
    }
    void TearDown() override
    {
        // Null brings the real platform back. Prefs is reset while the temporary directory still
        // exists, as that goes with the fixture's members later.
        DeviceInfo::setPlatformForTests(nullptr);
        Prefs::resetForTests();
        Prefs::setStorePathForTests(QString());
    }
    void init() { QCoro::waitFor(DeviceInfo::init()); }

    QTemporaryDir dir;
    std::shared_ptr<FakePlatform> platform;
};

} // namespace

// White space at the ends does not change the identifier. Text that is blank after trimming gives
// an empty result instead of the digest of nothing, and this marks the machine identifier as
// unusable.
TEST(DesktopDeviceId, IsTheUpperCaseMd5OfTheTrimmedText)
{
    // Reference digests: RFC 1321's test suite and an independent MD5 of the UTF-8 bytes.
    const struct
    {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"  abc\t\n", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"收银台-01", "C658E2516A88C8F6BBF32B64DC060921"},
        {"", ""},
        {"   ", ""},
        {"\t\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(DeviceInfo::desktopDeviceId(QString::fromUtf8(c.raw)), QString::fromLatin1(c.expected));
    }
}

TEST_F(DeviceInfoTest, AMachineIdentifierGivesAStableIdAndNothingIsStored)
{
    platform->id = QStringLiteral(" 4c4c4544-0044-3610-8031-b4c04f4a5032 ");
    init();
    const QString first = DeviceInfo::deviceId();
    EXPECT_EQ(first, DeviceInfo::desktopDeviceId(platform->id));
    EXPECT_EQ(DeviceInfo::computerName(), "POS-01");
    EXPECT_EQ(DeviceInfo::osVersion(), "10.0.19045");
    // An identifier that can be derived again on each start is not written to the store.
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::desktopDeviceId));

    // Empties the store, so the same result below can only come from the machine identifier again.
    Prefs::resetForTests();
    QCoro::waitFor(Prefs::init());
    init();
    EXPECT_EQ(DeviceInfo::deviceId(), first);
}

TEST_F(DeviceInfoTest, WithoutAMachineIdentifierOneIsGeneratedAndKept)
{
    const struct
    {
        const char* label;
        const char* id;
        bool fails;
    } cases[] = {
        {"blank identifier", "  ", false},
        {"empty identifier", "", false},
        {"identifier unreadable", "ignored", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the identifier stored by the previous case, which would otherwise be found and
        // used again. closeForTests() further down differs: it keeps the file.
        Prefs::resetForTests();
        QCoro::waitFor(Prefs::init());
        platform->id = QString::fromLatin1(c.id);
        platform->idFails = c.fails;

        init();
        const QString generated = DeviceInfo::deviceId();
        EXPECT_TRUE(isGeneratedId(generated)) << generated.toStdString();
        EXPECT_EQ(Prefs::getString(PrefKeys::desktopDeviceId), generated);

        // The next run, with the store read back from its file, keeps the same identifier.
        Prefs::closeForTests();
        QCoro::waitFor(Prefs::init());
        init();
        EXPECT_EQ(DeviceInfo::deviceId(), generated);

        // Another installation makes another one.
        Prefs::resetForTests();
        QCoro::waitFor(Prefs::init());
        init();
        EXPECT_TRUE(isGeneratedId(DeviceInfo::deviceId()));
        EXPECT_NE(DeviceInfo::deviceId(), generated);
    }
}

TEST_F(DeviceInfoTest, AFailedReadLeavesTheLaterFactsUnset)
{
    platform->idFails = true;
    init();
    EXPECT_EQ(DeviceInfo::computerName(), "POS-01");
    // The name is read before the identifier and survives; the version comes after it and is
    // skipped by the exception. The device identifier is still filled in, from the generated
    // fallback.
    EXPECT_EQ(DeviceInfo::osVersion(), QString());
    EXPECT_FALSE(DeviceInfo::deviceId().isEmpty());
}

TEST_F(DeviceInfoTest, TheIdentifierIsNeverEmptyEvenWhenItCannotBeStored)
{
    platform->id.clear();
    // With the store closed the new identifier cannot be kept, yet it must still serve for this
    // run.
    Prefs::closeForTests();
    init();
    EXPECT_TRUE(isGeneratedId(DeviceInfo::deviceId()));
}

TEST_F(DeviceInfoTest, TheRealMachineGivesAnIdentifier)
{
    DeviceInfo::setPlatformForTests(nullptr);
    init();
    EXPECT_EQ(DeviceInfo::deviceId().size(), 32);
    EXPECT_TRUE(isGeneratedId(DeviceInfo::deviceId()));
    EXPECT_FALSE(DeviceInfo::computerName().isEmpty());
    // Holds on Windows only, where this test is meant to run against the real system; the version
    // must have three numeric parts, as in 10.0.19045.
    EXPECT_EQ(DeviceInfo::osName(), "Windows");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(DeviceInfo::osVersion()).hasMatch())
        << DeviceInfo::osVersion().toStdString();
}
