#pragma once

// Money-account helpers that many pages share.

#include "core/model/json_model.h"

#include <QString>
#include <optional>

class AccountExpense
{
public:
    // A server key as request text; a key the server did not send (absent or null) stays absent,
    // apart from an empty text it did send, so the request leaves the parameter out.
    static std::optional<QString> rawStr(const JsonModel& model, const QString& key);
    // "¥" and two decimals of the value read leniently and passed through single precision first,
    // as the server keeps account amounts; never null.
    static QString yuan(const Json& value);
};
