/*
 * Pins down the rules for update data: the signed envelope, the manifest inside it, the trust
 * values and the configuration that manifests are checked against. Most tests are tables that
 * start from valid input, change one thing and compare the exact message or parameter name of the
 * resulting exception, with an empty string standing for acceptance. The envelope is verified
 * first and yields the payload bytes, which the manifest parser then checks against a
 * configuration. The remaining tests cover signature verification on known vectors, release
 * ordering, derived addresses and the choice of update target.
 */
#include "packages/talvo_updater/src/update_contract.h"
#include "packages/talvo_updater/src/update_errors.h"
#include "update_test_support.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace talvo {
namespace {

using testing::TestSigner;
using Json = nlohmann::ordered_json;

// Runs f and returns the message of the UpdateException it throws, or "" when it returns.
template <typename F> QString messageOf(F&& f)
{
    // Other exception types are not caught here; they escape and fail the test instead of being
    // mistaken for acceptance.
    try {
        f();
    } catch (const UpdateException& e) {
        return e.message();
    }
    return {};
}

// Each test gets its own fixture, so the signer and the trust it supplies belong together and the
// payload starts as an unmodified manifest.
class EnvelopeTest : public ::testing::Test
{
protected:
    TestSigner signer;
    QByteArray payload = testing::encode(testing::manifestJson());
};

TEST_F(EnvelopeTest, AcceptsAValidSignatureAndReturnsThePayload)
{
    // What comes back is the decoded payload, byte for byte, and not the Base64 text carried in
    // the envelope.
    EXPECT_EQ(verifySignedWindowsManifest(signer.envelope(payload), signer.trust()), payload);
}

TEST_F(EnvelopeTest, RefusesEachBrokenRuleWithItsMessage)
{
    // The signature covers the context followed by the payload. The case "signed without context"
    // signs the payload alone and must therefore fail, although the key is the right one.
    const QByteArray sig = signer.sign(testing::kTestContext + payload);
    QByteArray flippedSig = sig;
    flippedSig[10] = static_cast<char>(flippedSig[10] ^ 0x01);
    // The altered payload is encoded again as proper Base64, so it passes the form checks and is
    // caught by the signature, before its content plays any part.
    QByteArray flippedPayload = payload;
    flippedPayload[5] = static_cast<char>(flippedPayload[5] ^ 0x01);
    // Replaces the signature alone, so the envelope still carries the key id of the expected
    // signer. The id being known does not make up for a signature from another key.
    TestSigner stranger;

    struct Case
    {
        const char* name;
        std::function<void(Json&)> edit;
        QString message;
    };
    const QString badSig = QStringLiteral("签名更新清单签名校验失败");
    // The payload "QR==" shows why decoding alone is not enough. Q and R are 16 and 17, or 010000
    // 010001; the first eight bits give the byte 0x41 and the last four are 0001. The canonical
    // text for that byte is "QQ==", with zeros there, so "QR==" is refused. In the same strict way
    // 2.0 is no valid schemaVersion although it equals 2, and a signature must have 64 bytes, so
    // 63 and 65 both fail on length.
    const std::vector<Case> cases = {
        {"sixth key", [](Json& e) { e["extra"] = 1; }, QStringLiteral("签名更新清单字段不匹配")},
        {"missing key", [](Json& e) { e.erase("keyId"); }, QStringLiteral("签名更新清单字段不匹配")},
        {"schema as real", [](Json& e) { e["schemaVersion"] = 2.0; },
         QStringLiteral("签名更新清单 schemaVersion 无效")},
        {"schema as text", [](Json& e) { e["schemaVersion"] = "2"; },
         QStringLiteral("签名更新清单 schemaVersion 无效")},
        {"schema 1", [](Json& e) { e["schemaVersion"] = 1; }, QStringLiteral("签名更新清单 schemaVersion 无效")},
        {"algorithm case", [](Json& e) { e["algorithm"] = "ed25519"; }, QStringLiteral("签名更新清单算法无效")},
        {"unknown key id", [](Json& e) { e["keyId"] = "test-update-key-000002"; },
         QStringLiteral("签名更新清单密钥标识未知")},
        {"payload empty", [](Json& e) { e["payload"] = ""; }, QStringLiteral("签名更新清单 payload 无效")},
        {"payload number", [](Json& e) { e["payload"] = 5; }, QStringLiteral("签名更新清单 payload 无效")},
        {"payload url-safe",
         [](Json& e) {
             // These three bytes are "+//+" in standard Base64 and "-__-" in the URL-safe
             // alphabet, so the text is certain to contain characters that the strict form does
             // not allow.
             e["payload"] = QByteArray("\xfb\xff\xfe").toBase64(QByteArray::Base64UrlEncoding).toStdString();
         },
         QStringLiteral("签名更新清单 payload 不是规范 Base64")},
        {"payload unpadded",
         [&](Json& e) { e["payload"] = payload.toBase64(QByteArray::OmitTrailingEquals).toStdString(); },
         payload.size() % 3 == 0 ? badSig : QStringLiteral("签名更新清单 payload 不是规范 Base64")},
        {"payload line break",
         [&](Json& e) {
             QByteArray text = payload.toBase64();
             // Offset 8 lies between two groups of four characters. A decoder that skips line
             // breaks would return the original payload, so only a strict check of the text
             // notices it.
             text.insert(8, '\n');
             e["payload"] = text.toStdString();
         },
         QStringLiteral("签名更新清单 payload 不是规范 Base64")},
        {"payload spare bits", [](Json& e) { e["payload"] = "QR=="; },
         QStringLiteral("签名更新清单 payload 不是规范 Base64")},
        {"signature url-safe",
         [](Json& e) { e["signature"] = QByteArray(64, '\xff').toBase64(QByteArray::Base64UrlEncoding).toStdString(); },
         QStringLiteral("签名更新清单 signature 不是规范 Base64")},
        {"signature 63 bytes", [&](Json& e) { e["signature"] = sig.left(63).toBase64().toStdString(); },
         QStringLiteral("签名更新清单签名长度无效")},
        {"signature 65 bytes", [&](Json& e) { e["signature"] = (sig + 'x').toBase64().toStdString(); },
         QStringLiteral("签名更新清单签名长度无效")},
        {"flipped signature byte", [&](Json& e) { e["signature"] = flippedSig.toBase64().toStdString(); }, badSig},
        {"flipped payload byte", [&](Json& e) { e["payload"] = flippedPayload.toBase64().toStdString(); }, badSig},
        {"signed without context", [&](Json& e) { e["signature"] = signer.sign(payload).toBase64().toStdString(); },
         badSig},
        {"signed by another key",
         [&](Json& e) { e["signature"] = stranger.sign(testing::kTestContext + payload).toBase64().toStdString(); },
         badSig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a newly built envelope, so one change cannot carry over into the next.
        Json e = signer.envelopeJson(payload);
        c.edit(e);
        EXPECT_EQ(messageOf([&] { verifySignedWindowsManifest(testing::encode(e), signer.trust()); }), c.message);
    }
}

TEST_F(EnvelopeTest, RefusesBytesThatAreNotOneStrictJsonObject)
{
    const QByteArray valid = signer.envelope(payload);
    QByteArray duplicated = valid;
    // Offset 1 is just behind the opening brace, which puts the false keyId ahead of the real one.
    // A parser that keeps the last value would see a valid envelope, so the duplicate itself has
    // to be refused.
    duplicated.insert(1, "\"keyId\":\"x\",");
    const QString decode = QStringLiteral("签名更新清单不是有效 UTF-8 JSON");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The size limits are checked before decoding and have their own message. The overlong case
    // spells "/" in two bytes, and the surrogate case encodes U+D800; UTF-8 forbids both. A byte
    // order mark or anything after the closing brace is refused even though the envelope itself is
    // intact. "[]" is sound JSON, so it gets past decoding and fails on the expected fields.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), QStringLiteral("签名更新清单为空或超过大小限制")},
        {"over 1 MiB", QByteArray(kMaxManifestBytes + 1, ' '), QStringLiteral("签名更新清单为空或超过大小限制")},
        {"invalid utf-8", QByteArray("{\"a\":\"\xff\"}"), decode},
        {"overlong utf-8", QByteArray("{\"a\":\"\xc0\xaf\"}"), decode},
        {"encoded surrogate", QByteArray("{\"a\":\"\xed\xa0\x80\"}"), decode},
        {"byte order mark", QByteArray("\xef\xbb\xbf") + valid, decode},
        {"truncated", valid.left(valid.size() - 1), decode},
        {"trailing data", valid + "{}", decode},
        {"duplicated key", duplicated, decode},
        {"array", QByteArray("[]"), QStringLiteral("签名更新清单字段不匹配")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { verifySignedWindowsManifest(c.bytes, signer.trust()); }), c.message);
    }
}

TEST(Ed25519Test, PassesTheRfc8032VectorsAndRefusesAlteredOnes)
{
    struct Vector
    {
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    // The values are hexadecimal text, two digits for each byte, and are decoded in the loop:
    // "af82" is a message of two bytes.
    const Vector vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bb"
         "e2465"
         "5141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302"
         "aee"
         "b00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed"
         "28d"
         "c027beceea1ec40a"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.publicKey);
        const QByteArray key = QByteArray::fromHex(v.publicKey);
        const QByteArray message = QByteArray::fromHex(v.message);
        const QByteArray signature = QByteArray::fromHex(v.signature);
        EXPECT_TRUE(Ed25519::verify(key, message, signature));
        // One changed bit in the signature, one extra message byte or a key of 31 bytes must each
        // give false. The short key is an ordinary refusal here and not an exception.
        QByteArray altered = signature;
        altered[0] = static_cast<char>(altered[0] ^ 0x80);
        EXPECT_FALSE(Ed25519::verify(key, message, altered));
        EXPECT_FALSE(Ed25519::verify(key, message + 'x', signature));
        EXPECT_FALSE(Ed25519::verify(key.left(31), message, signature));
    }
}

TEST(UpdateTrustTest, BuiltInValuesHaveTheirFixedForms)
{
    const UpdateTrust& trust = UpdateTrust::builtIn();
    // An Ed25519 public key has 32 bytes.
    EXPECT_EQ(trust.publicKey.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9-]{22}$")).match(trust.keyId).hasMatch())
        << trust.keyId.toStdString();
    // The newline belongs to the value: 23 characters and the line end make 24 bytes, and they are
    // signed together with the payload.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9_]{23}\\n$"))
                    .match(QString::fromLatin1(trust.contextLine))
                    .hasMatch());
    // Upper case matters, since a manifest whose identity differs only in case is refused.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
            .match(trust.installerIdentity)
            .hasMatch());
}

// The configuration and the default manifest agree with each other, so a refusal in these tests
// comes from the edit that a case makes.
class ManifestTest : public ::testing::Test
{
protected:
    TestSigner signer;
    WindowsUpdateConfig config = testing::testConfig(signer.trust());

    QString parseMessage(const Json& m)
    {
        return messageOf([&] { WindowsUpdateManifest::parse(testing::encode(m), config); });
    }
};

TEST_F(ManifestTest, ParsesAValidManifest)
{
    const auto m = WindowsUpdateManifest::parse(testing::encode(testing::manifestJson()), config);
    EXPECT_EQ(m.version(), QStringLiteral("7.3.1"));
    EXPECT_EQ(m.buildNumber(), 62100);
    EXPECT_EQ(m.sizeBytes(), 1024);
    EXPECT_EQ(m.sha256(), QString(64, QLatin1Char('a')));
    EXPECT_EQ(m.installerIdentity(), testing::kTestIdentity);
    EXPECT_EQ(m.installerUri().toString(), QStringLiteral("http://127.0.0.1:18080/downloads/mercavo_setup.exe"));
    // The time is compared as UTC, so the result does not depend on the time zone of the machine
    // running the test.
    EXPECT_EQ(m.publishedAt(), QDateTime(QDate(2026, 12, 1), QTime(8, 30), QTimeZone::utc()));
    EXPECT_TRUE(m.matches(config));
}

TEST_F(ManifestTest, RefusesEachBrokenRuleWithItsMessage)
{
    // Several fields share this message: schema, product, platform, channel, architecture and
    // identity. A case under it shows that the manifest was refused, but the text does not say
    // which field was at fault.
    const QString identity = QStringLiteral("更新清单产品、渠道或安装身份不匹配");
    const QString xyz = QStringLiteral("版本必须采用 x.y.z 格式");
    // Build numbers run from 1 to 2,147,483,647, the largest signed 32-bit value, and one more is
    // refused. 62100.0 is refused as well, because the JSON type counts and not just the value.
    const QString build = QStringLiteral("更新构建号无效");
    // Used when the text itself is unfit as an address: empty, or with a space or tab in it. A
    // well-formed address that points somewhere else gets the channel message below.
    const QString address = QStringLiteral("安装器下载地址无效");
    const QString channel = QStringLiteral("安装器不在官网渠道地址范围内");
    // The limit is inclusive: 512 x 1024 x 1024 = 536,870,912 bytes are accepted, and 536,870,913
    // are not.
    const QString size = QStringLiteral("安装器大小无效");
    // Concerns the written form: text ending in Z, with at most six fraction digits. Text in the
    // right form that names an impossible day or hour gets the date message instead, so 2026-02-30
    // and hour 24 end up there.
    const QString utc = QStringLiteral("发布时间必须是 UTC ISO 时间");
    const QString date = QStringLiteral("发布时间包含无效的日期或时间");
    // Returns an edit that sets one field. Key and value are captured by copy because the edit is
    // called later, after this helper has returned.
    auto set = [](const char* key, Json value) { return [key, value](Json& m) { m[key] = value; }; };
    auto setInstaller = [](const char* key, Json value) {
        return [key, value](Json& m) { m["installer"][key] = value; };
    };
    struct Case
    {
        const char* name;
        std::function<void(Json&)> edit;
        QString message; // "" = accepted
    };
    // Versions need exactly three numbers without prefix or leading zeros, and each number must
    // fit a signed 32-bit integer. For addresses, the text as written counts: QUrl turns "HTTP"
    // into lower case, yet that case is refused. The accepted website address shows that a second
    // host is allowed besides the update server. 2024-02-29 passes and 2026-02-29 does not,
    // because 2026 is no leap year.
    const std::vector<Case> cases = {
        {"extra key", set("notes", "x"), QStringLiteral("更新清单字段不匹配")},
        {"missing key", [](Json& m) { m.erase("channel"); }, QStringLiteral("更新清单字段不匹配")},
        {"schema as real", set("schemaVersion", 1.0), identity},
        {"other product", set("product", "velisa"), identity},
        {"other platform", set("platform", "linux"), identity},
        {"other channel", set("channel", 1), identity},
        {"other architecture", set("architecture", "arm64"), identity},
        {"identity in lower case", set("installerIdentity", testing::kTestIdentity.toLower().toStdString()), identity},
        {"version not text", set("version", 7), QStringLiteral("缺少有效的更新版本")},
        {"version leading zero", set("version", "07.3.1"), xyz},
        {"version two parts", set("version", "7.3"), xyz},
        {"version four parts", set("version", "7.3.1.0"), xyz},
        {"version prefix", set("version", "v7.3.1"), xyz},
        {"version too large", set("version", "7.3.2147483648"), QStringLiteral("版本数值超出范围")},
        {"build 0", set("buildNumber", 0), build},
        {"build too large", set("buildNumber", 2147483648LL), build},
        {"build as real", set("buildNumber", 62100.0), build},
        {"build largest", set("buildNumber", 2147483647LL), ""},
        {"installer not object", set("installer", Json::array()), QStringLiteral("缺少有效的安装器信息")},
        {"installer extra key", setInstaller("name", "x"), QStringLiteral("安装器字段不匹配")},
        {"url trailing space", setInstaller("url", "http://127.0.0.1:18080/downloads/mercavo_setup.exe "), address},
        {"url empty", setInstaller("url", ""), address},
        {"url tab inside", setInstaller("url", "http://127.0.0.1:18080/downloads/\tmercavo_setup.exe"), address},
        {"url other host", setInstaller("url", "http://127.0.0.2:18080/downloads/mercavo_setup.exe"), channel},
        {"url with query", setInstaller("url", "http://127.0.0.1:18080/downloads/mercavo_setup.exe?x=1"), channel},
        {"url upper-case scheme", setInstaller("url", "HTTP://127.0.0.1:18080/downloads/mercavo_setup.exe"), channel},
        {"url other product", setInstaller("url", "http://127.0.0.1:18080/downloads/velisa_setup.exe"), channel},
        {"url of the website", setInstaller("url", "https://www.tessaro.test/downloads/mercavo_setup.exe"), ""},
        {"sha256 upper case", setInstaller("sha256", std::string(64, 'A')), QStringLiteral("安装器 SHA-256 无效")},
        {"sha256 short", setInstaller("sha256", std::string(63, 'a')), QStringLiteral("安装器 SHA-256 无效")},
        {"size 512 MiB", setInstaller("sizeBytes", 536870912), ""},
        {"size one byte more", setInstaller("sizeBytes", 536870913), size},
        {"size 0", setInstaller("sizeBytes", 0), size},
        {"size as text", setInstaller("sizeBytes", "1024"), size},
        {"published without fraction", set("publishedAt", "2026-12-01T08:30:00Z"), ""},
        {"published six-digit fraction", set("publishedAt", "2026-12-01T08:30:00.123456Z"), ""},
        {"published on a leap day", set("publishedAt", "2024-02-29T00:00:00Z"), ""},
        {"published with offset", set("publishedAt", "2026-12-01T08:30:00+08:00"), utc},
        {"published seven-digit fraction", set("publishedAt", "2026-12-01T08:30:00.1234567Z"), utc},
        {"published as number", set("publishedAt", 20261201), utc},
        {"published 30 February", set("publishedAt", "2026-02-30T00:00:00Z"), date},
        {"published 29 February off leap year", set("publishedAt", "2026-02-29T00:00:00Z"), date},
        {"published hour 24", set("publishedAt", "2026-12-01T24:00:00Z"), date},
        {"published month 13", set("publishedAt", "2026-13-01T00:00:00Z"), date},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manifest for each case keeps the edits apart.
        Json m = testing::manifestJson();
        c.edit(m);
        EXPECT_EQ(parseMessage(m), c.message);
    }
}

TEST_F(ManifestTest, RefusesRawBytesThatAreNotOneJsonObject)
{
    QByteArray duplicated = testing::encode(testing::manifestJson());
    // The false version comes before the real one. Reading either of the two silently would leave
    // the version in doubt, so the key may occur once.
    duplicated.insert(1, "\"version\":\"9.9.9\",");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Unlike the envelope, which reports broken JSON, bad UTF-8 and duplicate keys under one
    // message, the manifest parser gives each its own. "[1]" parses, but it is not an object and
    // is refused for that.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), QStringLiteral("更新清单为空或超过大小限制")},
        {"array", QByteArray("[1]"), QStringLiteral("更新清单必须是 JSON 对象")},
        {"duplicated key", duplicated, QStringLiteral("更新数据包含重复的 JSON 键")},
        {"not utf-8", QByteArray("{\"a\":\"\xfe\"}"), QStringLiteral("更新数据不是有效的 UTF-8")},
        {"not json", QByteArray("{a}"), QStringLiteral("更新数据不是有效的 JSON")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { WindowsUpdateManifest::parse(c.bytes, config); }), c.message);
    }
}

TEST_F(ManifestTest, OrdersReleasesByVersionNumbersThenBuild)
{
    struct Case
    {
        const char* version;
        qint64 build;
        bool newer; // than 7.3.0 build 62010
    };
    // Numbers are compared part by part, so 7.10.0 is newer than 7.3.0 although it sorts lower as
    // text. The build decides only between equal versions: 7.2.9 with build 99999 stays older, and
    // 7.3.0 needs more than 62010. The same version and build is not newer, so an installed
    // release is not offered again.
    const Case cases[] = {
        {"7.3.0", 62011, true},  {"7.3.0", 62010, false}, {"7.3.0", 1, false},
        {"7.2.9", 99999, false}, {"7.10.0", 1, true},     {"8.0.0", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.build));
        Json m = testing::manifestJson();
        m["version"] = c.version;
        m["buildNumber"] = c.build;
        const auto manifest = WindowsUpdateManifest::parse(testing::encode(m), config);
        EXPECT_EQ(manifest.isNewerThan(config), c.newer);
    }
    // Builds a parsed manifest that differs from the default in version and build alone, so that
    // two releases can be compared directly.
    auto release = [&](const char* version, qint64 build) {
        Json m = testing::manifestJson();
        m["version"] = version;
        m["buildNumber"] = build;
        return WindowsUpdateManifest::parse(testing::encode(m), config);
    };
    // The sign gives the order: negative when the left release is older, positive when it is
    // newer, zero when both version and build are equal.
    EXPECT_LT(release("7.9.9", 5).compareReleaseTo(release("7.10.0", 1)), 0);
    EXPECT_GT(release("7.3.1", 62101).compareReleaseTo(release("7.3.1", 62100)), 0);
    EXPECT_EQ(release("7.3.1", 62100).compareReleaseTo(release("7.3.1", 62100)), 0);
}

TEST(UpdateConfigTest, DerivesTheFixedAddressesAndInstallerArgument)
{
    TestSigner signer;
    const auto config = testing::testConfig(signer.trust());
    EXPECT_EQ(config.manifestUri().toString(),
              QStringLiteral("http://127.0.0.1:18080/downloads/updates/windows/mercavo.signed.json"));
    // The same file is allowed from two places, the website over https and the update server over
    // http on port 18080. The refusals that follow each differ from an allowed address in one
    // part: the port, a fragment or a user name.
    EXPECT_TRUE(
        config.allowsInstallerUri(QUrl(QStringLiteral("https://www.tessaro.test/downloads/mercavo_setup.exe"))));
    EXPECT_TRUE(config.allowsInstallerUri(QUrl(QStringLiteral("http://127.0.0.1:18080/downloads/mercavo_setup.exe"))));
    EXPECT_FALSE(config.allowsInstallerUri(QUrl(QStringLiteral("http://127.0.0.1:18081/downloads/mercavo_setup.exe"))));
    EXPECT_FALSE(
        config.allowsInstallerUri(QUrl(QStringLiteral("https://www.tessaro.test/downloads/mercavo_setup.exe#a"))));
    EXPECT_FALSE(
        config.allowsInstallerUri(QUrl(QStringLiteral("https://u@www.tessaro.test/downloads/mercavo_setup.exe"))));
    // The folder contains a space but is passed without quotes, as a single list element.
    EXPECT_EQ(config.installerArguments(), QStringList{QStringLiteral("/DIR=C:\\Program Files\\Mercavo")});

    // The lookup supplies two host names and an empty string for other keys. The http scheme, port
    // 18080 and the path in the expected address are therefore added by the endpoints and not read
    // from the settings.
    const auto fromSettings = WindowsUpdateEndpoints::fromSettings([](const QString& key) {
        if (key == QStringLiteral("updateServerHost"))
            return QStringLiteral("updates.tessaro.test");
        if (key == QStringLiteral("websiteHost"))
            return QStringLiteral("www.tessaro.test");
        return QString();
    });
    EXPECT_EQ(fromSettings.manifestUri(WindowsUpdateProduct::velisa).toString(),
              QStringLiteral("http://updates.tessaro.test:18080/downloads/updates/windows/velisa.signed.json"));
}

TEST(UpdateConfigTest, RefusesBadArgumentsNamingTheParameter)
{
    TestSigner signer;
    UpdateTrust spaced = signer.trust();
    // A single leading space is enough to break the form of the identity, while key and context
    // stay usable.
    spaced.installerIdentity = QStringLiteral(" ") + spaced.installerIdentity;
    struct Case
    {
        qint64 build;
        QString dir;
        QString version;
        UpdateTrust trust;
        QString name; // "" = accepted
    };
    const QString dir = QStringLiteral("C:\\Program Files\\Mercavo");
    // Each refused row has one fault, so the expected name does not depend on the order of the
    // checks. The directory is judged by Windows rules on every platform: a drive letter with
    // either kind of slash or a UNC share is accepted, and "/opt/mercavo" is refused even where it
    // is an absolute path. A current build of 0 is allowed, although a manifest must have at least
    // 1.
    const std::vector<Case> cases = {
        {1, dir, QStringLiteral("7.3"), signer.trust(), QStringLiteral("currentVersion")},
        {-1, dir, QStringLiteral("7.3.0"), signer.trust(), QStringLiteral("currentBuildNumber")},
        {0, dir, QStringLiteral("7.3.0"), signer.trust(), ""},
        {1, dir, QStringLiteral("7.3.0"), spaced, QStringLiteral("installerIdentity")},
        {1, QString(), QStringLiteral("7.3.0"), signer.trust(), QStringLiteral("currentInstallationDirectory")},
        {1, QStringLiteral("Program Files\\Mercavo"), QStringLiteral("7.3.0"), signer.trust(),
         QStringLiteral("currentInstallationDirectory")},
        {1, QStringLiteral("C:\\Mer\"cavo"), QStringLiteral("7.3.0"), signer.trust(),
         QStringLiteral("currentInstallationDirectory")},
        {1, QStringLiteral("/opt/mercavo"), QStringLiteral("7.3.0"), signer.trust(),
         QStringLiteral("currentInstallationDirectory")},
        {1, QStringLiteral("D:/Mercavo"), QStringLiteral("7.3.0"), signer.trust(), ""},
        {1, QStringLiteral("\\\\server\\share\\Mercavo"), QStringLiteral("7.3.0"), signer.trust(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.toStdString() + " " + c.version.toStdString());
        QString name;
        try {
            // The object is discarded at once, since only the constructor's checks matter. The
            // name stays empty when nothing is thrown, which matches the accepted rows.
            WindowsUpdateConfig(c.build, c.dir, c.version, testing::testEndpoints(), c.trust);
        } catch (const UpdateArgumentException& e) {
            name = e.name();
        }
        EXPECT_EQ(name, c.name);
    }
}

TEST(UpdateConfigTest, ThisPlatformsProgramFolderIsNoUpdateTarget)
{
#ifdef _WIN32
    // The answer depends on the platform the program is built for, so each build checks a typical
    // program folder of its own: a target on Windows, none elsewhere.
    EXPECT_TRUE(WindowsUpdateConfig::isUpdateTarget(QStringLiteral("C:\\Program Files\\Mercavo")));
#else
    EXPECT_FALSE(WindowsUpdateConfig::isUpdateTarget(QStringLiteral("/opt/mercavo")));
#endif
}

} // namespace
} // namespace talvo
