/*
 * Turns the service's loosely typed answers into plain values and into a SmsSignContract. The
 * SmsSignRead functions accept a value of any kind and give an empty or zero result for what they
 * can't read. fromJson starts from a contract full of defaults and overwrites a rule only where
 * the answer holds a usable value, so a partial answer still gives a complete contract.
 */
#include "features/sms_sign/sms_sign_contract.h"

#include "core/model/j.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

// Text made only of spaces still counts as text here; callers that want it treated as missing trim
// it themselves, as trimmedAddress does.
std::optional<QString> SmsSignRead::optString(const Json& value)
{
    if (value.isNull() || value.isMap() || value.isList())
        return std::nullopt;
    QString text;
    if (value.isBool())
        text = value.boolValue() ? u"true"_s : u"false"_s;
    else
        text = J::str(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString SmsSignRead::str(const Json& value)
{
    return optString(value).value_or(QString());
}

qint64 SmsSignRead::integer(const Json& value)
{
    if (value.isInt())
        return value.intValue();
    // Truncation goes towards zero: 3.9 gives 3 and -3.9 gives -3. Infinity and NaN give 0.
    if (value.isReal()) {
        const double d = value.realValue();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    // The text must be a whole decimal number: " 42 " gives 42, while "4.2" and "true" fail to
    // parse and give 0.
    bool ok = false;
    const qint64 n = str(value).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

JsonMap SmsSignRead::map(const Json& value)
{
    return value.isMap() ? value.mapValue().shallowCopy() : JsonMap();
}

namespace {

// A whole number of a rule: a number truncated, else decimal text; unreadable keeps the default.
qint64 ruleNumber(const Json& value, qint64 fallback)
{
    if (value.isInt())
        return value.intValue();
    if (value.isReal()) {
        const double d = value.realValue();
        return std::isfinite(d) ? qint64(std::trunc(d)) : fallback;
    }
    // Text such as "200" replaces the default, but "12.5" or "abc" keeps it. A readable 0 or
    // negative number is taken as it stands.
    bool ok = false;
    const qint64 n = (value.isString() ? value.stringValue() : J::str(value)).trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

// Gives one entry per item in the same order and drops none, so an empty list in the answer gives
// an empty list here.
QStringList textsOf(const JsonList& list)
{
    QStringList out;
    for (const Json& item : list)
        out << (item.isBool() ? (item.boolValue() ? u"true"_s : u"false"_s) : J::str(item));
    return out;
}

// Blank text becomes nothing, so a caller that finds a value has an address that is not empty.
std::optional<QString> trimmedAddress(const Json& value)
{
    const QString text = SmsSignRead::str(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
const SmsSignContract& SmsSignContract::defaults()
{
    static const SmsSignContract contract;
    return contract;
}

// An empty current version is never accepted, even if the accepted list holds an empty entry. The
// match is exact, including case.
bool SmsSignContract::termsVersionAccepted() const
{
    return !termsVersion.isEmpty() && acceptedTermsVersions.contains(termsVersion);
}

SmsSignContract SmsSignContract::fromJson(const Json& value)
{
    SmsSignContract c;
    if (!value.isMap())
        return c;
    const JsonMap root = value.mapValue();
    c.authorizationLetterTemplateUrl = trimmedAddress(root.value(u"authorizationLetterTemplateUrl"_s));

    if (const Json agency = root.value(u"agencyAuthorization"_s); agency.isMap()) {
        const JsonMap a = agency.mapValue();
        c.termsVersion = SmsSignRead::str(a.value(u"currentVersion"_s));
        // Without a list the accepted versions stay empty, so termsVersionAccepted() is false and
        // the flow refuses to submit.
        if (const Json accepted = a.value(u"acceptedVersions"_s); accepted.isList())
            c.acceptedTermsVersions = textsOf(accepted.listValue());
        c.termsUrl = trimmedAddress(a.value(u"termsUrl"_s));
    }
    if (const Json rules = root.value(u"materialRules"_s); rules.isMap()) {
        const JsonMap m = rules.mapValue();
        if (const Json exts = m.value(u"allowedExtensions"_s); exts.isList()) {
            QStringList list;
            // Extensions are lowered and lose their first dot, so ".JPG" becomes "jpg". The result
            // replaces the default list as a whole, even when it is empty.
            for (QString e : textsOf(exts.listValue())) {
                e = e.toLower();
                if (const qsizetype dot = e.indexOf(u'.'); dot >= 0)
                    e.remove(dot, 1);
                list << e;
            }
            c.allowedExtensions = list;
        }
        c.maxBytes = ruleNumber(m.value(u"maxBytes"_s), c.maxBytes);
    }
    if (const Json rules = root.value(u"signNameRules"_s); rules.isMap()) {
        const JsonMap m = rules.mapValue();
        c.signNameMinLength = ruleNumber(m.value(u"minLength"_s), c.signNameMinLength);
        c.signNameMaxLength = ruleNumber(m.value(u"maxLength"_s), c.signNameMaxLength);
        if (const Json words = m.value(u"forbiddenWords"_s); words.isList())
            c.forbiddenWords = textsOf(words.listValue());
        // A missing or blank pattern keeps the default one. Other text is stored as it came,
        // without being compiled here.
        const QString pattern = SmsSignRead::str(m.value(u"pattern"_s)).trimmed();
        if (!pattern.isEmpty())
            c.signNamePattern = pattern;
    }
    if (const Json rules = root.value(u"usageSceneRules"_s); rules.isMap())
        c.usageSceneMaxLength = ruleNumber(rules.mapValue().value(u"maxLength"_s), c.usageSceneMaxLength);
    return c;
}
