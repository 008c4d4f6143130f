#pragma once

// A GET outside the business protocol (no cookies, no signature) with a time-out of its own, for
// the few endpoints that are plain web services, such as the WeChat binding code.

#include "core/model/json.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

class PlainGet
{
public:
    // How a GET failed, and the user's words for it.
    struct Failure
    {
        enum class Kind { timeout, badResponse, connection, other };
        Kind kind = Kind::other;
        int status = 0;
        QString message; // the HTTP client's own, for the other kinds
    };
    static QString describe(const Failure& failure);

    // One GET on the shared network manager: the decoded JSON answer or the body's text; a failure
    // throws std::runtime_error with the words `words` gives it.
    using FailureWords = QString (*)(const Failure& failure);
    static QCoro::Task<Json> get(QUrl url, JsonMap query, std::chrono::milliseconds timeout,
                                 FailureWords words = &PlainGet::describe);
};
