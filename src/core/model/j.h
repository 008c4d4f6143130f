#pragma once

#include "core/model/json.h"

#include <QList>
#include <QString>
#include <optional>

// Lenient reading of server values: every conversion yields a fixed default instead of an
// error, because the server sends one field as a number in one answer and as text in another.
class J
{
public:
    static QString str(const Json& v);
    static double dbl(const Json& v);
    static qint64 integer(const Json& v);
    // A server amount (price, balance, stock, total) that can be shown and sold: nothing reads
    // as 0, a number must be finite and below kAmountLimit in magnitude, a text must begin with
    // such a number. Anything else ("abc", "NaN", "Infinity", 1e308, 9223372036854775807) is no
    // amount: the lenient readers would turn it into 0 or a figure no page can show.
    static std::optional<double> amount(const Json& v);
    // Beyond this a double no longer holds every cent, and no page has room for the digits.
    static constexpr double kAmountLimit = 1e13;
    static bool boolean(const Json& v);
    // A map is returned itself (shared); JSON text of an object is decoded; else a new empty map.
    static JsonMap map(const Json& v);
    // The maps of a list (or of JSON text of a list), in order; other elements are dropped.
    static QList<JsonMap> mapList(const Json& v);
    // mapList with every map wrapped by the model type M.
    template <typename M> static QList<M> list(const Json& v)
    {
        QList<M> out;
        const auto maps = mapList(v);
        out.reserve(maps.size());
        for (const auto& m : maps)
            out.append(M(m));
        return out;
    }
    static QString toJsonStr(const Json& v) { return v.encodeText(); }
    static Json fromMaps(const QList<JsonMap>& maps);
};
