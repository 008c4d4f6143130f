#pragma once

#include "await_task.h"
#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "language_scope.h"
#include "server/loopback_server.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

// The real message set of a given kind, for tests that switch the language.
struct TestMessageSet
{
    static std::shared_ptr<const S> of(S::Kind kind) { return LanguageScope::setOf(kind); }
};

// Starts a loopback business server, points the deployment settings at it with a test app id
// and secret, and gives every test a fresh client, session, permissions and preference store.
class LoopbackTest : public ::testing::Test
{
protected:
    static inline const QString kAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
    static inline const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

    void SetUp() override;
    void TearDown() override;

    // Runs the task to its end and returns the message of the ApiException it raised; a task that
    // succeeds or raises anything else fails the test.
    template <typename T> QString apiError(QCoro::Task<T>&& task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const ApiException& e) {
            return e.message();
        }
        ADD_FAILURE() << "expected an ApiException";
        return QString();
    }

    // Puts the SMS server behind TLS with a self-signed certificate, which the client then trusts
    // for the SMS host only (the smsServerCertificate setting); false when that could not be done.
    bool useSmsTls();

    // The signed-in user becomes a manager, who may do everything: for pages that check a
    // permission before they write.
    static void grantEveryPermission();

    // A fixture file under tests/fixtures/.
    static QString fixture(const QString& relativePath);

    LoopbackServer server;
};
