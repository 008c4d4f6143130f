#pragma once

// The reader Json::parse replaced, over nlohmann's parser: the new one must read every text as this
// one did.

#include "core/model/json.h"

#include <optional>

namespace NlohmannReader {

std::optional<Json> parse(QByteArrayView utf8);

} // namespace NlohmannReader
