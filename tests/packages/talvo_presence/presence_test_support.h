/*
 * Gives the presence tests shared values, conversions between frames and bytes, and a store in
 * memory that can fail on demand. serialize and parse use plain protobuf without the protocol's
 * own checks, so tests can build frames that decode must refuse and inspect sent ones
 * independently. The store suspends in both operations, so callers meet the same interleaving as
 * with slow storage.
 */
#pragma once

#include "support/await_task.h"

#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotimer.h>
#include <stdexcept>
#include <utility>

namespace presence_test {

// Runs a task to its end and returns its value or rethrows its failure.
template <typename T> T await(QCoro::Task<T> task)
{
    // A QCoro task can be moved but not copied, so ownership passes on here.
    return awaitTask(std::move(task));
}

// The ids are valid UUID v4 texts: the third group starts with 4 and the fourth with 8 or b. Tests
// of the patterns rely on that.
inline const QString kSessionA = QStringLiteral("3f2b8c1e-5a6d-4e7f-8a9b-0c1d2e3f4a5b");
inline const QString kSessionB = QStringLiteral("9d8c7b6a-5f4e-4d3c-b2a1-0f9e8d7c6b5a");
inline const QString kInstallation = QStringLiteral("11111111-2222-4333-8444-555555555555");

inline QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

inline QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

inline QByteArray serialize(const talvo::presence::v2::Frame& frame)
{
    std::string out;
    frame.SerializeToString(&out);
    // The size is passed along because frames may contain zero bytes, at which a plain C string
    // would end.
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

inline talvo::presence::v2::Frame parse(const QByteArray& bytes)
{
    talvo::presence::v2::Frame frame;
    // Fails only on bytes that protobuf cannot read; a wrong version or an absent payload passes.
    if (!frame.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        throw std::runtime_error("not a frame");
    return frame;
}

// Valid as it stands, so a test can change one field and know what caused a refusal.
inline talvo::PresenceRegistration registration(const QString& session = kSessionA)
{
    talvo::PresenceRegistration r;
    r.product = QStringLiteral("mercavo");
    r.installationId = kInstallation;
    r.organizationId = QStringLiteral("C100");
    r.shopId = QStringLiteral("S1");
    r.shopName = QStringLiteral("Main street");
    r.userKey = QStringLiteral("id:7");
    r.userId = QStringLiteral("7");
    r.userCode = QStringLiteral("0007");
    r.userName = QStringLiteral("Lin");
    r.organizationName = QStringLiteral("Lin Hair");
    r.loginSessionId = session;
    r.deviceInfo = {"Maker", "Brand", "Model", "Linux", "6.1", "7.3.0", "73"};
    return r;
}

inline QByteArray pongFrame(quint64 sequence, const QString& session)
{
    // Takes values that the protocol refuses, such as 2^63 or a session that is no UUID.
    talvo::presence::v2::Frame f;
    f.set_version(2);
    f.mutable_pong()->set_acknowledgedvisitsequence(sequence);
    f.mutable_pong()->set_acknowledgedvisitsessionid(session.toStdString());
    return serialize(f);
}

// A store of texts in memory that answers in a later turn of the event loop, as a real one does.
class MemoryStore : public talvo::PresenceStore
{
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        ++reads;
        // Counts down, so a value of 2 fails the next two reads and lets later ones succeed.
        if (failReads > 0) {
            --failReads;
            throw std::runtime_error("store unavailable");
        }
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<void> write(const QString& key, const QString& value) override
    {
        ++writeCalls;
        // Key and value are references that are used after this wait, so the caller must keep both
        // alive until the task ends.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failWrites > 0) {
            --failWrites;
            throw std::runtime_error("disk full");
        }
        // A failed write gets no further than the throw above, so it changes neither the stored
        // values nor the list of writes.
        values.insert(key, value);
        writes.append(value);
    }

    QMap<QString, QString> values;
    // Successful writes in order, including values that a later write to the same key replaced.
    QStringList writes;
    // Writes asked for, counted at once: the written ones above come a turn later.
    int writeCalls = 0;
    int reads = 0;
    int failReads = 0;
    int failWrites = 0;
};

} // namespace presence_test
