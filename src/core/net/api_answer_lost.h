#pragma once

#include "core/net/api_exception.h"

// A server call that failed after its request went out: a time-out, a reset, an answer that cannot
// be read. The server may have acted on it, so its outcome is unknown; callers that book money
// must not take it for a refusal. Everyone else sees an ordinary ApiException. For a write the
// message says the operation may have taken effect; failure() keeps what went wrong.
class ApiAnswerLost : public ApiException
{
public:
    explicit ApiAnswerLost(QString message) : ApiException(message), failure_(std::move(message)) {}
    ApiAnswerLost(QString message, QString failure) : ApiException(std::move(message)), failure_(std::move(failure)) {}

    QString failure() const { return failure_; }

    static bool of(const ApiException& e) { return dynamic_cast<const ApiAnswerLost*>(&e) != nullptr; }

private:
    QString failure_;
};

// A write sent again while an identical one is unanswered, without the user's word: nothing was sent.
class ApiWriteHeld : public ApiException
{
public:
    using ApiException::ApiException;

    static bool of(const ApiException& e) { return dynamic_cast<const ApiWriteHeld*>(&e) != nullptr; }
};
