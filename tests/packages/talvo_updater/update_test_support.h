#pragma once

#include "support/await_task.h"

#include "support/qstring_printer.h"

#include "packages/talvo_updater/src/update_contract.h"
#include "packages/talvo_updater/src/update_trust.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>

namespace talvo::testing {

// An Ed25519 key made for one test, and the trust set built around it.
class TestSigner
{
public:
    TestSigner();
    ~TestSigner();
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;

    QByteArray publicKey() const;
    QByteArray sign(const QByteArray& message) const;
    UpdateTrust trust() const;

    // The signed envelope of payload with the given fields (all valid by default).
    nlohmann::ordered_json envelopeJson(const QByteArray& payload) const;
    QByteArray envelope(const QByteArray& payload) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

inline const QString kTestKeyId = QStringLiteral("test-update-key-000001");
inline const QByteArray kTestContext = QByteArrayLiteral("TESSARO_TEST_CONTEXT_V2\n");
inline const QString kTestIdentity = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

WindowsUpdateEndpoints testEndpoints(int updatePort = 18080);
WindowsUpdateConfig testConfig(const UpdateTrust& trust, const WindowsUpdateEndpoints& endpoints = testEndpoints(),
                               const QString& version = QStringLiteral("7.3.0"), qint64 build = 62010);

// A manifest that passes every rule for testConfig(); tests change one field at a time.
nlohmann::ordered_json manifestJson(const WindowsUpdateEndpoints& endpoints = testEndpoints());
QByteArray encode(const nlohmann::ordered_json& value);

QString sha256Hex(const QByteArray& bytes);

// Runs a task to its end and hands back its result or rethrows its exception.
template <typename T> T run(QCoro::Task<T> task)
{
    return awaitTask(std::move(task));
}

} // namespace talvo::testing
