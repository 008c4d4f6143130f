#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace talvo {

// Decoding of signed update data: strict UTF-8 first, then strict JSON in which a key may appear
// only once per object and integers stay apart from reals (2 and 2.0 differ).
// Throws UpdateDecodeException.
class StrictJson
{
public:
    static void requireUtf8(const QByteArray& bytes);
    static nlohmann::ordered_json parse(const QByteArray& bytes);
    // A JSON number written without fraction or exponent that fits into 64 bits.
    static bool isInteger(const nlohmann::ordered_json& value);
};

} // namespace talvo
