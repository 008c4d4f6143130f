#include "core/pay/pay_json.h"

#include "core/model/j.h"
#include "core/utils/number_text.h"

#include <cmath>
#include <optional>

namespace {

// Whole reals below this magnitude are written as integers.
constexpr double kIntegralLimit = 1e15;

void writeReal(QByteArray& out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (std::trunc(d) == d && std::fabs(d) < kIntegralLimit) {
        out += QByteArray::number(qint64(d));
        return;
    }
    out += NumberText::withFraction(d).toLatin1();
}

void newline(QByteArray& out, const std::optional<QByteArray>& indent)
{
    out += '\n';
    out += *indent;
}

void write(QByteArray& out, const Json& v, const std::optional<QByteArray>& indent)
{
    switch (v.type()) {
    case Json::Type::Null:
        out += "null";
        return;
    case Json::Type::Bool:
        out += v.boolValue() ? "true" : "false";
        return;
    case Json::Type::Int:
        out += QByteArray::number(v.intValue());
        return;
    case Json::Type::Real:
        writeReal(out, v.realValue());
        return;
    case Json::Type::String:
        appendJsonString(out, v.stringValue());
        return;
    case Json::Type::Decimal:
        out += v.decimalValue().toString().toLatin1();
        return;
    case Json::Type::List: {
        const JsonList list = v.listValue();
        if (list.isEmpty()) {
            out += "[]";
            return;
        }
        const std::optional<QByteArray> inner = indent ? std::optional(*indent + "  ") : std::nullopt;
        out += '[';
        bool first = true;
        for (const Json& item : list) {
            if (!first)
                out += ',';
            first = false;
            if (inner)
                newline(out, inner);
            write(out, item, inner);
        }
        if (indent)
            newline(out, indent);
        out += ']';
        return;
    }
    case Json::Type::Map: {
        const JsonMap map = v.mapValue();
        if (map.isEmpty()) {
            out += "{}";
            return;
        }
        const std::optional<QByteArray> inner = indent ? std::optional(*indent + "  ") : std::nullopt;
        out += '{';
        bool first = true;
        for (const auto& [key, item] : map) {
            if (!first)
                out += ',';
            first = false;
            if (inner)
                newline(out, inner);
            appendJsonString(out, key);
            out += indent ? " : " : ":";
            write(out, item, inner);
        }
        if (indent)
            newline(out, indent);
        out += '}';
        return;
    }
    }
}

} // namespace

QString PayJson::encode(const Json& value, bool pretty)
{
    QByteArray out;
    write(out, value, pretty ? std::optional<QByteArray>(QByteArray()) : std::nullopt);
    return QString::fromUtf8(out);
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
    const auto decoded = Json::parse(value.stringValue());
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return J::map(*decoded);
}
