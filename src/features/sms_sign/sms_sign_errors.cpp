/*
 * Builds the two exception types of the SMS features and sorts the service's refusals by code. The
 * flow asks isCapabilityProblem to decide on a renewal and isRegisterConflict to decide whether a
 * refused registration may already have gone through.
 */
#include "features/sms_sign/sms_sign_errors.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString smsClientErrorName(SmsClientError kind)
{
    // The switch has no default, so a compiler can warn when a new kind lacks a name. A value
    // outside the enum falls through to the empty string.
    switch (kind) {
    case SmsClientError::badExtension:
        return u"badExtension"_s;
    case SmsClientError::tooLarge:
        return u"tooLarge"_s;
    case SmsClientError::emptyFile:
        return u"emptyFile"_s;
    case SmsClientError::unsafeUploadHost:
        return u"unsafeUploadHost"_s;
    case SmsClientError::uploadConfigFailed:
        return u"uploadConfigFailed"_s;
    case SmsClientError::uploadConfigTimeout:
        return u"uploadConfigTimeout"_s;
    case SmsClientError::uploadFailed:
        return u"uploadFailed"_s;
    case SmsClientError::insecureEndpoint:
        return u"insecureEndpoint"_s;
    case SmsClientError::invalidResponse:
        return u"invalidResponse"_s;
    case SmsClientError::formInvalid:
        return u"formInvalid"_s;
    }
    return QString();
}

// utf8_ is declared last and so initialised last; toString() reads code_ and message_, which must
// be ready by then. what() returns a pointer into utf8_, so the text has to live as long as the
// exception.
SmsSignException::SmsSignException(QString code, QString message, std::optional<int> statusCode)
    : code_(std::move(code)), message_(std::move(message)), statusCode_(statusCode), utf8_(toString().toUtf8())
{}

SmsSignException SmsSignException::fromScriptMessage(const QString& text)
{
    // The dot also matches line breaks, so a message of several lines stays whole. "[SMS_X1] busy"
    // gives the code SMS_X1 and the text "busy"; no status code is set either way.
    static const QRegularExpression coded(u"^\\[(SMS_[A-Z0-9_]+)\\](.*)$"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = coded.match(text.trimmed());
    if (m.hasMatch())
        return SmsSignException(m.captured(1), m.captured(2).trimmed());
    return SmsSignException(QString(), text);
}

bool SmsSignException::isCapabilityProblem() const
{
    return code_ == u"SMS_CAPABILITY_INVALID" || code_ == u"SMS_CAPABILITY_EXPIRED" || code_ == u"SMS_CAPABILITY_STALE";
}

bool SmsSignException::isRegisterConflict() const
{
    return code_ == u"SMS_UPLOAD_CONFIG_USED" || code_ == u"SMS_UPLOAD_CONFIG_UNAVAILABLE"
        || code_ == u"SMS_SLOT_STATE_INVALID";
}

QString SmsSignException::toString() const
{
    return u"SmsSignException("_s + code_ + u", "_s + message_ + u')';
}

SmsClientException::SmsClientException(SmsClientError kind) : kind_(kind), utf8_(toString().toUtf8()) {}

QString SmsClientException::toString() const
{
    return u"SmsClientException(SmsClientError."_s + smsClientErrorName(kind_) + u')';
}
