/*
 * Drives the process-wide Prefs store through its public calls, against a real file in a temporary
 * folder and a fake secret store. The fixture hands both to Prefs before init, and its reopen
 * drops the loaded values so that a test sees what really reached the file. The conversion tables
 * write one key in many kinds and read it through one getter, before and after such a reopen. The
 * other tests cover the closed state, overlapping and failed saves, damaged files and the
 * password, which goes through the secret store instead of into the file as plain text.
 */
#include "core/storage/prefs.h"

#include "core/model/deep_json.h"
#include "core/storage/pref_keys.h"
#include "core/storage/secret_store.h"
#include "support/await_task.h"
#include "support/fake_secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <qcoro/qcorotask.h>

namespace {

// Runs the task to its end and lets its exception out to the caller, which the EXPECT_THROW checks
// and the PrefsStateError catch rely on. The task is moved on because a QCoro task cannot be
// copied.
void await(QCoro::Task<void> task)
{
    awaitTask(std::move(task));
}

// The members are public because runTable, a free function, calls reopen on the fixture.
class PrefsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These subfolders do not exist in the new temporary folder, so init meets a missing file
        // and the first save has to create the folders.
        path = dir.filePath("data/tessaro/prefs.json");
        secrets = std::make_shared<FakeSecretStore>();
        Prefs::resetForTests();
        Prefs::setStorePathForTests(path);
        Prefs::setSecretStoreForTests(secrets);
        await(Prefs::init());
    }
    // The temporary folder is deleted with the fixture right after this, so the static store must
    // not keep a path into it for the next test.
    void TearDown() override
    {
        Prefs::resetForTests();
        Prefs::setStorePathForTests(QString());
        Prefs::setSecretStoreForTests(nullptr);
    }
    // The path and the secret store stay set, so the same fake goes on recording and its flags,
    // changed before the call, apply to the values read back.
    void reopen()
    {
        Prefs::closeForTests();
        await(Prefs::init());
    }
    // Reads the file past Prefs, so a test can look for text that must not be on disk. A file that
    // cannot be opened gives empty bytes.
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    // Shared with Prefs, so a test can switch the fake's flags and read its records while the
    // store is using it.
    std::shared_ptr<FakeSecretStore> secrets;
};

using Store = std::function<QCoro::Task<void>()>;
// Like the makers below, this returns a call to be made later: building a table writes nothing,
// and runTable starts the writes one at a time. They all use the key "k", so each case replaces
// the one before it, often with another kind.
Store text(QString v)
{
    return [v] { return Prefs::setString("k", v); };
}
Store truth(bool v)
{
    return [v] { return Prefs::setBool("k", v); };
}
Store integer(qint64 v)
{
    return [v] { return Prefs::setInt("k", v); };
}
Store real(double v)
{
    return [v] { return Prefs::setDouble("k", v); };
}
// Removes what the previous case left under the key, so "absent" is tested after a real value was
// there.
Store nothing()
{
    return [] { return Prefs::remove("k"); };
}

// Each conversion must hold right after the write and again after the store is read back
// from its file, which proves the value kept its kind.
template <typename T> struct Case
{
    const char* label;
    Store store;
    T expected;
};

// The first check reads the value held in memory, the second the one loaded from the file. A
// failed ASSERT inside check only leaves that lambda, so the remaining cases still run.
template <typename T, typename Get, typename Check>
void runTable(PrefsTest& t, const std::vector<Case<T>>& cases, Get get, Check check)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        await(c.store());
        check(get(), c.expected);
        t.reopen();
        check(get(), c.expected);
    }
}

} // namespace

using PrefsConversions = PrefsTest;

TEST_F(PrefsConversions, GetBool)
{
    // Text is compared whole and untrimmed, so " true" reads false. The real 1.0 also guards the
    // file format: if it came back as the integer 1, the check after the reopen would get true.
    const std::vector<Case<bool>> cases = {
        {"true in capitals", text("TRUE"), true},
        {"mixed-case true", text("tRuE"), true},
        {"text 1", text("1"), true},
        {"text yes", text("yes"), false},
        {"text 0", text("0"), false},
        {"padded true", text(" true"), false},
        {"integer 2", integer(2), true},
        {"integer -1", integer(-1), true},
        {"integer 0", integer(0), false},
        {"real 1.0 is not an integer", real(1.0), false},
        {"stored true", truth(true), true},
        {"stored false", truth(false), false},
        {"absent", nothing(), false},
    };
    runTable(
        *this, cases, [] { return Prefs::getBool("k"); }, [](bool got, bool want) { EXPECT_EQ(got, want); });
}

TEST_F(PrefsConversions, GetInt)
{
    // A double cannot hold 2^63 - 1 exactly, so this value survives the file only if integers are
    // saved and parsed as integers.
    const qint64 max = std::numeric_limits<qint64>::max();
    // Reals are cut or clamped, while text converts as a whole or not at all: the real 3.9 gives 3
    // but the text "3.5" gives 0, and 1e30 gives the maximum but a text of too many digits gives
    // 0.
    const std::vector<Case<qint64>> cases = {
        {"integer", integer(-42), -42},
        {"largest integer", integer(max), max},
        {"real 3.9 truncates", real(3.9), 3},
        {"real -3.9 truncates toward zero", real(-3.9), -3},
        {"huge real saturates", real(1e30), max},
        {"NaN", real(std::nan("")), 0},
        {"decimal text", text("1234"), 1234},
        {"signed text", text("-7"), -7},
        {"letters after digits", text("12abc"), 0},
        {"text with a fraction", text("3.5"), 0},
        {"text out of range", text("99999999999999999999"), 0},
        {"empty text", text(""), 0},
        {"true", truth(true), 1},
        {"false", truth(false), 0},
        {"absent", nothing(), 0},
    };
    runTable(
        *this, cases, [] { return Prefs::getInt("k"); }, [](qint64 got, qint64 want) { EXPECT_EQ(got, want); });
}

TEST_F(PrefsConversions, GetDouble)
{
    // JSON has no number for infinity, nor for the NaN in GetInt, so the second check of such a
    // case needs a file form that still brings the value back.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case<double>> cases = {
        {"real", real(2.75), 2.75},
        {"negative infinity", real(-inf), -inf},
        {"integer widens", integer(7), 7.0},
        {"decimal text", text("2.5"), 2.5},
        {"exponent text", text("1e3"), 1000.0},
        {"unparsable text", text("abc"), 0.0},
        {"truth value", truth(true), 0.0},
        {"absent", nothing(), 0.0},
    };
    runTable(
        *this, cases, [] { return Prefs::getDouble("k"); }, [](double got, double want) { EXPECT_EQ(got, want); });
}

TEST_F(PrefsConversions, GetStringGivesTheTextFormOfAnyKind)
{
    // An integral real must stay "3.0" after the reopen; "3" would mean it had turned into an
    // integer.
    const std::vector<Case<std::optional<QString>>> cases = {
        {"text", text("店铺 A"), QString("店铺 A")},
        {"empty text", text(""), QString("")},
        {"true", truth(true), QString("true")},
        {"integer", integer(-12), QString("-12")},
        {"integral real keeps its fraction", real(3.0), QString("3.0")},
        {"real", real(0.1), QString("0.1")},
        {"absent", nothing(), std::nullopt},
    };
    runTable(
        *this, cases, [] { return Prefs::getString("k"); },
        [](const std::optional<QString>& got, const std::optional<QString>& want) {
            EXPECT_EQ(got, want);
            // Prefs::string gives empty text for an absent key too, so only getString and
            // containsKey tell a stored empty text from no value.
            EXPECT_EQ(Prefs::string("k"), want.value_or(QString()));
            EXPECT_EQ(Prefs::containsKey("k"), want.has_value());
        });
}

TEST_F(PrefsConversions, GetJsonOnlyForObjects)
{
    // Valid JSON is not enough: the array parses but is no object, so it reads as absent, just as
    // broken text does, and neither raises an error.
    const std::vector<Case<std::optional<QString>>> cases = {
        {"object", text(R"({"x":1.5,"y":"b"})"), QString(R"({"x":1.5,"y":"b"})")},
        {"array", text("[1,2]"), std::nullopt},
        {"empty text", text(""), std::nullopt},
        {"undecodable", text("{\"x\":"), std::nullopt},
        {"a number", integer(5), std::nullopt},
        {"absent", nothing(), std::nullopt},
    };
    runTable(
        *this, cases, [] { return Prefs::getJson("k"); },
        [](const std::optional<JsonMap>& got, const std::optional<QString>& want) {
            ASSERT_EQ(got.has_value(), want.has_value());
            if (got) {
                // Comparing the encoded text checks the key order and the number form along with
                // the values.
                EXPECT_EQ(Json(*got).encodeText(), *want);
            }
        });
}

TEST_F(PrefsTest, SetJsonStoresTheJsonText)
{
    // The whole object goes in as one text value, and the ".0" kept in that text is what lets
    // width come back as a real.
    await(Prefs::setJson("bounds", Json(JsonMap{{"x", 10.0}, {"width", 1280.0}})));
    EXPECT_EQ(Prefs::getString("bounds"), QString(R"({"x":10.0,"width":1280.0})"));
    EXPECT_EQ(Prefs::getJson("bounds")->value("width"), Json(1280.0));
}

TEST_F(PrefsTest, RemovingAndAbsentValues)
{
    // Storing nullopt means removing, and doing so for a key that was never there is no error.
    await(Prefs::setString("missing", std::nullopt));
    EXPECT_FALSE(Prefs::containsKey("missing"));

    await(Prefs::setString("a", QString("1")));
    await(Prefs::setString("a", std::nullopt));
    EXPECT_FALSE(Prefs::containsKey("a"));
    await(Prefs::setInt("b", 3));
    await(Prefs::remove("b"));
    // The removals must have been saved as well; otherwise the reopen would bring both keys back.
    reopen();
    EXPECT_FALSE(Prefs::containsKey("a"));
    EXPECT_FALSE(Prefs::containsKey("b"));
}

TEST_F(PrefsTest, EveryOperationBeforeInitRaisesTheStateError)
{
    Prefs::closeForTests();
    ASSERT_FALSE(Prefs::isOpen());
    // Each write is awaited inside its lambda, so the error is caught whether it is raised by the
    // call itself or only when the task is awaited.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"getString", [] { Prefs::getString("k"); }},
        {"string", [] { Prefs::string("k"); }},
        {"getBool", [] { Prefs::getBool("k"); }},
        {"getInt", [] { Prefs::getInt("k"); }},
        {"getDouble", [] { Prefs::getDouble("k"); }},
        {"getJson", [] { Prefs::getJson("k"); }},
        {"containsKey", [] { Prefs::containsKey("k"); }},
        {"setString", [] { await(Prefs::setString("k", QString("v"))); }},
        {"setString absent", [] { await(Prefs::setString("k", std::nullopt)); }},
        {"setBool", [] { await(Prefs::setBool("k", true)); }},
        {"setInt", [] { await(Prefs::setInt("k", 1)); }},
        {"setDouble", [] { await(Prefs::setDouble("k", 1.0)); }},
        {"setJson", [] { await(Prefs::setJson("k", Json(JsonMap{}))); }},
        {"remove", [] { await(Prefs::remove("k")); }},
        {"canKeepSecrets", [] { Prefs::canKeepSecrets(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const PrefsStateError& e) {
            EXPECT_STREQ(e.what(), "Prefs.init() 尚未调用");
        }
    }
    // No refused write touched the disk, and the init in SetUp did not create a file either.
    EXPECT_FALSE(QFile::exists(path));
}

// The page asks before any write; the answer must be the open store's protection, not a default.
TEST_F(PrefsTest, CanKeepSecretsAsksTheOpenStoresProtection)
{
    class Refusing : public FakeSecretStore
    {
    public:
        bool canStore() override { return false; }
    };
    // The plain fake answers true here, so a fixed answer could not pass both this check and the
    // last one.
    EXPECT_TRUE(Prefs::canKeepSecrets());
    Prefs::closeForTests();
    Prefs::setSecretStoreForTests(std::make_shared<Refusing>());
    await(Prefs::init());
    EXPECT_FALSE(Prefs::canKeepSecrets());
}

TEST_F(PrefsTest, InitTwiceKeepsTheOpenStore)
{
    await(Prefs::setString("a", QString("x")));
    // With the file gone, an init that loaded again would find nothing and lose "a".
    QFile::remove(path);
    await(Prefs::init());
    EXPECT_EQ(Prefs::string("a"), "x");
}

TEST_F(PrefsTest, ReadSeesAWriteBeforeItIsSaved)
{
    // The task is kept and not awaited yet: the new value has to be readable as soon as the call
    // returns, whatever the save is doing.
    auto pending = Prefs::setInt("n", 5);
    EXPECT_EQ(Prefs::getInt("n"), 5);
    await(std::move(pending));
    reopen();
    EXPECT_EQ(Prefs::getInt("n"), 5);
}

TEST_F(PrefsTest, OverlappingSavesEachCarryEveryEarlierWrite)
{
    // All six writes are started before the first is awaited, so their saves can overlap.
    constexpr int kWrites = 6;
    std::vector<QCoro::Task<void>> pending;
    for (int i = 0; i < kWrites; ++i)
        pending.push_back(Prefs::setInt(QStringLiteral("k%1").arg(i), i));
    for (int i = 0; i < kWrites; ++i) {
        await(std::move(pending[i]));
        // Once write i has finished, the file must parse and hold k0 to ki. After i = 2 that is
        // k0, k1 and k2; later keys may be there already, but are not required.
        const auto saved = Json::parse(QByteArrayView(fileBytes()));
        ASSERT_TRUE(saved && saved->isMap()) << "after write " << i;
        const JsonMap values = saved->mapValue().value("values").mapValue();
        for (int j = 0; j <= i; ++j)
            EXPECT_TRUE(values.contains(QStringLiteral("k%1").arg(j))) << "write " << j << " missing after " << i;
    }
    reopen();
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(Prefs::getInt(QStringLiteral("k%1").arg(i)), i);
}

TEST_F(PrefsTest, AFailedSaveRaisesAndKeepsTheValueInMemory)
{
    // Two places that cannot be written whatever the file permissions are: a plain file where the
    // folder should be, and a folder where the store file should be. Opening there must still
    // work; only saving fails.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("isdir/prefs.json")));
    const std::vector<std::pair<const char*, QString>> places = {
        {"folder is a file", dir.filePath("blocker/prefs.json")},
        {"store file is a folder", dir.filePath("isdir/prefs.json")},
    };
    for (const auto& [label, place] : places) {
        SCOPED_TRACE(label);
        Prefs::closeForTests();
        Prefs::setStorePathForTests(place);
        await(Prefs::init());
        EXPECT_THROW(await(Prefs::setString("AuthCode", QString("C01"))), PrefsWriteError);
        EXPECT_EQ(Prefs::string("AuthCode"), "C01");
        // Writers queued behind a failed save get a save of their own, and its failure.
        auto first = Prefs::setBool("a", true);
        auto second = Prefs::setBool("b", true);
        EXPECT_THROW(await(std::move(first)), PrefsWriteError);
        EXPECT_THROW(await(std::move(second)), PrefsWriteError);
    }
}

TEST_F(PrefsTest, ADamagedFileIsKeptAsideAndTheStoreOpensEmpty)
{
    // Several of these carry an entry "a" in readable form, so a reader that ignored the format
    // number or the type of "values" would show up in the containsKey check below.
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"not JSON", "{\"format\":1,"},
        {"empty", ""},
        {"not an object", "[1,2,3]"},
        {"unknown format", R"({"format":99,"values":{"a":{"text":"x"}}})"},
        {"values not an object", R"({"format":1,"values":[{"a":{"text":"x"}}]})"},
        {"too deep", R"({"format":1,"values":{"a":)" + DeepJson::maps(DeepJson::kCrashDepth) + "}}"},
    };
    QDir folder = QFileInfo(path).absoluteDir();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    EXPECT_FALSE(Prefs::takeSetAsideFile()) << "a missing file is no damage";
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        // Clears the copies kept for the previous case, so the single file counted below belongs
        // to this one.
        for (const QString& old : folder.entryList({"prefs.damaged-*.json"}))
            ASSERT_TRUE(folder.remove(old));
        Prefs::closeForTests();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        await(Prefs::init());
        EXPECT_FALSE(Prefs::containsKey("a"));

        // The damaged bytes wait for the user beside the store, and the user is told once.
        const QStringList kept = folder.entryList({"prefs.damaged-*.json"});
        ASSERT_EQ(kept.size(), 1);
        QFile keptFile(folder.filePath(kept.first()));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), bytes);
        // The damaged file is moved, not copied, which leaves the path free for a fresh store.
        EXPECT_FALSE(QFileInfo::exists(path));
        // Taking the path also clears it, so the second call has nothing to give.
        EXPECT_EQ(Prefs::takeSetAsideFile(), folder.filePath(kept.first()));
        EXPECT_FALSE(Prefs::takeSetAsideFile());

        // The next start reads the fresh store and has nothing to tell.
        await(Prefs::setString("a", QString("fresh")));
        reopen();
        EXPECT_EQ(Prefs::string("a"), "fresh");
        EXPECT_FALSE(Prefs::takeSetAsideFile());
        EXPECT_EQ(folder.entryList({"prefs.damaged-*.json"}), kept);
    }
}

TEST_F(PrefsTest, DamagedFilesOfOneMomentAreAllKept)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    for (int i = 0; i < 3; ++i) {
        Prefs::closeForTests();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A bare number is valid JSON but not an object, so every start sets the file aside, and
        // the differing digits show which copies survived.
        f.write(QByteArray::number(i));
        f.close();
        await(Prefs::init());
        ASSERT_TRUE(Prefs::takeSetAsideFile());
    }
    // Names carry the time to the second, so starts within one second must not overwrite.
    QStringList contents;
    for (const QString& name : folder.entryList({"prefs.damaged-*.json"}, QDir::Files, QDir::Name)) {
        QFile kept(folder.filePath(name));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        contents.append(QString::fromLatin1(kept.readAll()));
    }
    // Sorted because names made within one second need not list in the order the files were set
    // aside.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"0", "1", "2"}));
}

TEST_F(PrefsTest, ThePasswordIsKeptOnlyProtected)
{
    const QString password = QStringLiteral("s3cret-Pw!");
    await(Prefs::setString("UserCode", QString("u01")));
    await(Prefs::setString(PrefKeys::password, password));
    EXPECT_EQ(Prefs::getString(PrefKeys::password), password);
    EXPECT_EQ(secrets->protectedSecrets, QStringList{password});
    // The account is stored in plain text; finding it shows that the file was really read, which
    // gives the next check its meaning.
    EXPECT_TRUE(fileBytes().contains("u01"));
    EXPECT_FALSE(fileBytes().contains(password.toUtf8()));

    reopen();
    EXPECT_EQ(Prefs::getString(PrefKeys::password), password);

    // A number written under the key is protected all the same.
    await(Prefs::setInt(PrefKeys::password, 987654321));
    EXPECT_EQ(Prefs::getString(PrefKeys::password), QString("987654321"));
    EXPECT_FALSE(fileBytes().contains("987654321"));

    await(Prefs::remove(PrefKeys::password));
    // The fake counts from SetUp on, so overwriting the password with the number and then removing
    // it may discard only one item in total.
    EXPECT_EQ(secrets->discarded.size(), 1);
    reopen();
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::password));
}

// Two accounts on one computer keep two keyring items: each is protected for the company and
// account written before it.
TEST_F(PrefsTest, ThePasswordIsProtectedForTheCompanyAndAccountWrittenBeforeIt)
{
    await(Prefs::setString(PrefKeys::authCode, QString("C001")));
    await(Prefs::setString(PrefKeys::userCode, QString("u01")));
    await(Prefs::setString(PrefKeys::password, QString("pw-1")));
    await(Prefs::setString(PrefKeys::authCode, QString("C002")));
    await(Prefs::setString(PrefKeys::userCode, QString("boss")));
    await(Prefs::setString(PrefKeys::password, QString("pw-2")));
    // The owner is taken from the values stored when the password is written, so code and account
    // must come first: writing pw-2 before them would have recorded C001/u01 again. Changing the
    // code or the account alone protects nothing.
    EXPECT_EQ(secrets->owners, (QStringList{"C001/u01", "C002/boss"}));
}

TEST_F(PrefsTest, APasswordThatCannotBeUnprotectedReadsAsAbsent)
{
    await(Prefs::setString(PrefKeys::password, QString("pw-1")));
    // Set before the reopen, so the store meets a sealed text in its file that it can no longer
    // open. Init must still succeed, and the sealed text must not be handed out as the password.
    secrets->canUnprotect = false;
    reopen();
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::password));
    EXPECT_EQ(Prefs::getString(PrefKeys::password), std::nullopt);
}

TEST_F(PrefsTest, WithoutProtectionThePasswordIsNotStored)
{
    await(Prefs::setString(PrefKeys::password, QString("old-pw")));
    // Protection is lost after one password was already saved. The next write raises no error, so
    // a caller learns of the refusal only by asking, through canKeepSecrets or containsKey.
    secrets->available = false;
    await(Prefs::setString(PrefKeys::password, QString("new-pw")));
    // The earlier protected copy goes too, so no stale password survives.
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::password));
    EXPECT_EQ(secrets->discarded.size(), 1);
    EXPECT_FALSE(fileBytes().contains("new-pw"));
    // The entry has to leave the file as a whole, not just lose its text.
    EXPECT_FALSE(fileBytes().contains("Password"));
    reopen();
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::password));
}

TEST(PlatformSecretStore, WithoutASessionBusNothingIsProtected)
{
    // The variable belongs to the whole process, so it is put back before any check: a failing
    // ASSERT returns at once and would leave later tests without the bus. If it was unset or
    // empty, it stays unset.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto store = SecretStore::platformDefault();
    const auto sealed = store->protect(PrefKeys::password, QStringLiteral("pw"));
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
#ifdef _WIN32
    // Protection on Windows does not depend on the bus, so here the text must be sealed and open
    // again to the same password.
    ASSERT_TRUE(sealed);
    EXPECT_FALSE(sealed->contains("pw"));
    EXPECT_EQ(store->unprotect(PrefKeys::password, *sealed), QString("pw"));
#else
    // Without the bus the answer is no value at all, never the password in plain form.
    EXPECT_EQ(sealed, std::nullopt);
#endif
}
