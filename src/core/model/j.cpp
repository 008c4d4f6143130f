#include "core/model/j.h"

#include "core/utils/number_text.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

QString J::str(const Json& v)
{
    switch (v.type()) {
    case Json::Type::Null:
        return QString();
    case Json::Type::String:
        return v.stringValue();
    case Json::Type::Bool:
        return v.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case Json::Type::Real: {
        const double d = v.realValue();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return QString::number(qint64(d));
        return NumberText::shortest(d);
    }
    case Json::Type::Int:
        return QString::number(v.intValue());
    case Json::Type::Decimal:
        return v.decimalValue().toString();
    case Json::Type::List:
    case Json::Type::Map:
        return v.encodeText();
    }
    return QString();
}

namespace {

const QRegularExpression& leadingNumber()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    return re;
}

} // namespace

double J::dbl(const Json& v)
{
    switch (v.type()) {
    case Json::Type::Null:
        return 0;
    case Json::Type::Int:
    case Json::Type::Real:
        return v.realValue();
    case Json::Type::Bool:
        return v.boolValue() ? 1 : 0;
    case Json::Type::Decimal:
        return v.decimalValue().toDouble();
    default:
        break;
    }
    const auto m = leadingNumber().match(str(v));
    if (!m.hasMatch())
        return 0;
    // \d also matches non-ASCII digits; the reader then stops early, which only ever
    // shortens the number, as the server never sends such digits.
    // from_chars, unlike strtod, ignores the C locale's decimal separator (Qt sets the C
    // locale from the environment, so "12.5" would read as 12 under a German one).
    const QByteArray text = m.captured(1).toLatin1();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    double d = 0;
    const auto res = std::from_chars(begin, end, d);
    // A number no double holds (1e400, 1e-400) reads as unreadable, not as an infinity.
    if (res.ptr == begin || res.ec == std::errc::result_out_of_range)
        return 0;
    return d;
}

std::optional<double> J::amount(const Json& v)
{
    const auto within = [](double d) -> std::optional<double> {
        if (!std::isfinite(d) || std::fabs(d) >= kAmountLimit)
            return std::nullopt;
        return d;
    };
    switch (v.type()) {
    case Json::Type::Null:
        return 0.0;
    case Json::Type::Bool:
        return v.boolValue() ? 1.0 : 0.0;
    case Json::Type::Int:
    case Json::Type::Real:
        return within(v.realValue());
    case Json::Type::Decimal:
        return v.decimalValue().abs() < Decimal(qint64(kAmountLimit)) ? std::optional(v.decimalValue().toDouble())
                                                                      : std::nullopt;
    case Json::Type::String: {
        // The text's own digits decide, not the double they round to: "1e400" is no 0.
        const auto m = leadingNumber().match(v.stringValue());
        if (!m.hasMatch())
            return std::nullopt;
        QString number = m.captured(1);
        if (number.startsWith(u'+'))
            number.remove(0, 1);
        if (number.endsWith(u'.'))
            number.chop(1);
        const auto exact = Decimal::parse(number);
        if (!exact || exact->abs() >= Decimal(qint64(kAmountLimit)))
            return std::nullopt;
        return within(dbl(v));
    }
    case Json::Type::List:
    case Json::Type::Map:
        break;
    }
    return std::nullopt;
}

qint64 J::integer(const Json& v)
{
    auto truncate = [](double d) -> qint64 {
        if (!std::isfinite(d))
            return 0;
        const double t = std::trunc(d);
        if (t >= 9.223372036854775807e18)
            return std::numeric_limits<qint64>::max();
        if (t <= -9.223372036854775808e18)
            return std::numeric_limits<qint64>::min();
        return qint64(t);
    };
    switch (v.type()) {
    case Json::Type::Null:
        return 0;
    case Json::Type::Int:
        return v.intValue();
    case Json::Type::Real:
        return truncate(v.realValue());
    case Json::Type::Bool:
        return v.boolValue() ? 1 : 0;
    case Json::Type::Decimal:
        return v.decimalValue().toInt64();
    default:
        return truncate(dbl(v));
    }
}

bool J::boolean(const Json& v)
{
    switch (v.type()) {
    case Json::Type::Null:
        return false;
    case Json::Type::Bool:
        return v.boolValue();
    case Json::Type::Int:
        return v.intValue() != 0;
    case Json::Type::Real:
        return v.realValue() != 0; // NaN is not equal to zero
    case Json::Type::Decimal:
        return !v.decimalValue().isZero();
    default:
        break;
    }
    const QString s = str(v);
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    while (i < s.size() && s[i] == u'0')
        ++i;
    if (i >= s.size())
        return false;
    return QStringView(u"YyTt123456789").contains(s[i]);
}

JsonMap J::map(const Json& v)
{
    if (v.isMap())
        return v.mapValue();
    if (v.isString()) {
        const QString t = v.stringValue().trimmed();
        if (t.startsWith(u'{')) {
            const auto decoded = Json::parse(t);
            if (decoded && decoded->isMap())
                return decoded->mapValue();
        }
    }
    return JsonMap();
}

QList<JsonMap> J::mapList(const Json& v)
{
    Json source = v;
    if (v.isString()) {
        const QString t = v.stringValue().trimmed();
        if (!t.startsWith(u'['))
            return {};
        const auto decoded = Json::parse(t);
        if (!decoded)
            return {};
        source = *decoded;
    }
    QList<JsonMap> out;
    if (!source.isList())
        return out;
    const JsonList list = source.listValue();
    out.reserve(list.size());
    for (const Json& item : list)
        if (item.isMap())
            out.append(item.mapValue());
    return out;
}

Json J::fromMaps(const QList<JsonMap>& maps)
{
    JsonList list;
    for (const auto& m : maps)
        list.append(Json(m));
    return Json(list);
}
