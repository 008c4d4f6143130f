#pragma once

#include "core/model/json.h"
#include "core/model/json_model.h"

#include <QString>
#include <optional>

// The JSON writer and reader of payment parameters. The pretty form is what payment orders
// record on the server; the compact form is what replays and commission lists send.
class PayJson
{
public:
    static QString encode(const Json& value, bool pretty = false);
    static QString encode(const JsonModel& model, bool pretty = false);
    // A map, or JSON text of a map, as a map; anything else none.
    static std::optional<JsonMap> decodeMap(const Json& value);
};
