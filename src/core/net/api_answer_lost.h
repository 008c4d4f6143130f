#pragma once

#include "core/net/api_exception.h"

// A server call that failed after its request went out: a time-out, a reset, an answer that cannot
// be read. The server may have acted on it, so its outcome is unknown; callers that book money
// must not take it for a refusal. Everyone else sees an ordinary ApiException.
class ApiAnswerLost : public ApiException
{
public:
    using ApiException::ApiException;

    static bool of(const ApiException& e) { return dynamic_cast<const ApiAnswerLost*>(&e) != nullptr; }
};
