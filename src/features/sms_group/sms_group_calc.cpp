/*
 * Estimates the length and segments of a group message and lists the problems in its text. The
 * checks are independent, so one body can give several issues, returned in the order of the enum.
 * The functions keep no state apart from the compiled patterns.
 */
#include "features/sms_group/sms_group_calc.h"

#include "features/sms_sign/sms_validators.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Built once, on first use; the editor calls these on every keystroke.
const QRegularExpression& urlPattern()
{
    // The closing \b lets shop.com match but not shop.company. A Chinese character directly after
    // the ending still counts as a boundary.
    static const QRegularExpression re(u"(https?://|www\\.|[A-Za-z0-9-]+\\.(com|cn|net|org|cc|top|xyz|io|me|co)\\b)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& phonePattern()
{
    // Matches 11-digit mobile numbers starting with 13 to 19, or a landline with its area code.
    // Nothing anchors the ends, so a match inside a longer run of digits counts too.
    static const QRegularExpression re(u"1[3-9]\\d{9}|0\\d{2,3}[- ]?\\d{7,8}"_s);
    return re;
}

const QRegularExpression& contactPattern()
{
    // Five digits in a row are enough, so text that matches the phone pattern is reported as a
    // contact as well.
    static const QRegularExpression re(u"(微信|vx|v信|qq)\\s*[:：]?\\s*[A-Za-z0-9_\\-]{5,}|\\d{5,}"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& bracketPattern()
{
    static const QRegularExpression re(u"[【】\\[\\]]"_s);
    return re;
}

// Unicode white space at both ends, the ideographic space included.
bool blank(const QString& body)
{
    // An empty body never enters the loop and so counts as blank.
    for (const char32_t c : body.toUcs4())
        if (!QChar::isSpace(c))
            return false;
    return true;
}

} // namespace

QString smsGroupIssueName(SmsGroupContentIssue issue)
{
    switch (issue) {
    case SmsGroupContentIssue::empty:
        return u"empty"_s;
    case SmsGroupContentIssue::tooLong:
        return u"tooLong"_s;
    case SmsGroupContentIssue::variable:
        return u"variable"_s;
    case SmsGroupContentIssue::brackets:
        return u"brackets"_s;
    case SmsGroupContentIssue::url:
        return u"url"_s;
    case SmsGroupContentIssue::phone:
        return u"phone"_s;
    case SmsGroupContentIssue::contact:
        return u"contact"_s;
    case SmsGroupContentIssue::separator:
        return u"separator"_s;
    case SmsGroupContentIssue::newline:
        return u"newline"_s;
    }
    return QString();
}

QString SmsGroupCalc::preview(const QString& signName, const QString& body, const QString& suffix)
{
    return u"【"_s + signName + u"】"_s + body + suffix;
}

SmsGroupCount SmsGroupCalc::count(const QString& signName, const QString& body, const QString& suffix)
{
    using SmsValidators::codePoints;
    // The 2 stands for the brackets 【 and 】 that preview puts around the signature.
    const qint64 n = codePoints(signName) + codePoints(body) + codePoints(suffix) + 2;
    // Adding 66 rounds the division up: 71 gives 137 / 67 = 2 segments, 134 still gives 2, and 135
    // gives 201 / 67 = 3.
    return {n, n <= 70 ? 1 : (n + 66) / 67};
}

QList<SmsGroupContentIssue> SmsGroupCalc::issues(const QString& body, const SmsGroupRules& rules)
{
    using Issue = SmsGroupContentIssue;
    QList<Issue> out;
    if (blank(body))
        out << Issue::empty;
    // The signature is not counted against this limit, unlike in count, and a length equal to
    // maxLength is still accepted.
    if (SmsValidators::codePoints(body) + SmsValidators::codePoints(rules.suffixText) > rules.maxLength)
        out << Issue::tooLong;
    if (body.contains(u"${"))
        out << Issue::variable;
    if (bracketPattern().match(body).hasMatch())
        out << Issue::brackets;
    if (urlPattern().match(body).hasMatch())
        out << Issue::url;
    if (phonePattern().match(body).hasMatch())
        out << Issue::phone;
    if (contactPattern().match(body).hasMatch())
        out << Issue::contact;
    if (body.contains(u"|#|"))
        out << Issue::separator;
    if (body.contains(u'\n') || body.contains(u'\r'))
        out << Issue::newline;
    return out;
}
