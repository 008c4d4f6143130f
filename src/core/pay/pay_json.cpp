/*
 * Writes payment parameters as JSON text in one shared number format and reads them back, whether
 * the value is already a map or still the text of one.
 */
#include "core/pay/pay_json.h"

#include "core/model/j.h"

namespace {

// Payment orders record whole amounts as integers ("12", not "12.0"), two spaces a level.
JsonFormat payFormat(bool pretty)
{
    return JsonFormat{pretty ? 2 : 0, true};
}

} // namespace

QString PayJson::encode(const Json& value, bool pretty)
{
    return QString::fromUtf8(value.encode(payFormat(pretty)));
}

QString PayJson::encode(const JsonModel& model, bool pretty)
{
    return encode(Json(model.values()), pretty);
}

std::optional<JsonMap> PayJson::decodeMap(const Json& value)
{
    if (value.isMap())
        return J::map(value);
    if (!value.isString())
        return std::nullopt;
    // Text that does not parse, or parses to a list or a single value, gives none like any other
    // non-map.
    const auto decoded = Json::parse(value.stringValue());
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return J::map(*decoded);
}
