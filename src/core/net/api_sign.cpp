/*
 * Turns request parameters into a flat map of texts plus an MD5 signature over them. sign()
 * formats each non-null value, sorts the items with numericCompare(), joins them as key=value
 * pairs and hashes the result with the secret at its end. The same formatted text goes into the
 * hashed string and into the returned map, so what is sent is what was signed.
 */
#include "core/net/api_sign.h"

#include "core/app/deploy_settings.h"
#include "core/utils/number_text.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts; here those
// compare by code unit.
bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Compares two runs of digits as unbounded non-negative integers.
int compareDigitRuns(QStringView a, QStringView b)
{
    auto stripZeros = [](QStringView s) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == u'0')
            ++i;
        return s.sliced(i);
    };
    // Without leading zeros the longer run is the larger number, so nothing is converted and no
    // length can overflow: "007" against "12" becomes one digit against two.
    a = stripZeros(a);
    b = stripZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i].unicode() < b[i].unicode() ? -1 : 1;
    }
    return 0;
}

// Expects a finite whole number; the cast would cut off a fraction.
QString integralRealText(double d)
{
    // Beyond the 64-bit range the double still names one exact integer.
    if (std::fabs(d) < 9.2e18)
        return QString::number(qint64(d));
    return Decimal::exactFromDouble(d).toString();
}

} // namespace

int ApiSign::numericCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t c = a[i].unicode(), d = b[j].unicode();
        if (!isAsciiDigit(c) || !isAsciiDigit(d)) {
            if (c != d)
                return c < d ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        qsizetype ie = i, je = j;
        while (ie < a.size() && isAsciiDigit(a[ie].unicode()))
            ++ie;
        while (je < b.size() && isAsciiDigit(b[je].unicode()))
            ++je;
        // Whole runs are compared, so "a2" sorts before "a10" because 2 < 10, where a plain text
        // comparison would put it after.
        if (const int r = compareDigitRuns(a.sliced(i, ie - i), b.sliced(j, je - j)); r != 0)
            return r;
        i = ie;
        j = je;
    }
    // At least one text is used up here, and the one with characters left sorts later. Lengths are
    // taken from the current positions, so "a01" and "a1" compare equal although they differ.
    const qsizetype restA = a.size() - i, restB = b.size() - j;
    if (restA == restB)
        return 0;
    return restA < restB ? -1 : 1;
}

QString ApiSign::formatValue(const Json& value)
{
    switch (value.type()) {
    case Json::Type::Null:
        return QString();
    case Json::Type::Bool:
        return value.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case Json::Type::Int:
        return QString::number(value.intValue());
    case Json::Type::Real: {
        const double d = value.realValue();
        // A whole real is written without a fraction, 3.0 as "3". The finite test is needed
        // because infinity equals its own truncation.
        if (std::isfinite(d) && d == std::trunc(d))
            return integralRealText(d);
        return NumberText::shortest(d);
    }
    case Json::Type::Decimal:
        return value.decimalValue().toString();
    case Json::Type::String:
        return value.stringValue();
    case Json::Type::List:
    case Json::Type::Map:
        throw ApiSignArgumentError(QStringLiteral("接口参数不支持嵌套对象，请先转成 JSON 字符串：")
                                   + value.encodeText());
    }
    return value.encodeText();
}

QString ApiSign::md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

JsonMap ApiSign::sign(const JsonMap& params)
{
    return sign(params, DeploySettings::require(DeploySettings::kSignSecret));
}

JsonMap ApiSign::sign(const JsonMap& params, const QString& secret)
{
    struct Item
    {
        const QString* key;
        QString text;
    };
    std::vector<Item> items;
    items.reserve(size_t(params.size()));
    // Format first, so a nested value fails before anything else is done.
    for (const auto& [key, value] : params) {
        if (!value.isNull())
            items.push_back({&key, formatValue(value)});
    }
    // The sort is stable because different keys can compare equal; such keys keep the order in
    // which the map gave them.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& x, const Item& y) { return numericCompare(*x.key, *y.key) < 0; });

    JsonMap out;
    QString canonical;
    for (const Item& item : items) {
        if (!canonical.isEmpty())
            canonical += u'&';
        // For a2 = true and a10 = 3.0 this builds "a2=1&a10=3"; the secret then follows with no
        // separator.
        canonical += *item.key;
        canonical += u'=';
        canonical += item.text;
        out.insert(*item.key, item.text);
    }
    canonical += secret;
    out.insert(QStringLiteral("signature"), md5Hex(canonical));
    return out;
}
