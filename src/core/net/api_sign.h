#pragma once

#include "core/model/json.h"

#include <QString>
#include <QStringView>
#include <stdexcept>

// A map or list among request parameters: the caller must send such data as JSON text.
class ApiSignArgumentError : public std::invalid_argument
{
public:
    explicit ApiSignArgumentError(const QString& message)
        : std::invalid_argument(message.toStdString()), message_(message)
    {}
    QString message() const { return message_; }

private:
    QString message_;
};

// Signs the parameters of a system-service request. The server recomputes the signature from
// what it receives, so the order, the value texts and the joining are all part of the protocol.
class ApiSign
{
public:
    // Every non-null parameter as text, in signing order, then "signature". The secret comes
    // from the deployment settings.
    static JsonMap sign(const JsonMap& params);
    static JsonMap sign(const JsonMap& params, const QString& secret);

    // MD5 of the UTF-8 bytes, 32 lower-case hex digits.
    static QString md5Hex(const QString& text);

    // Natural order: runs of ASCII digits compare as numbers, everything else by code unit.
    static int numericCompare(QStringView a, QStringView b);

    // The text a value is signed and sent as; throws ApiSignArgumentError for a map or list.
    static QString formatValue(const Json& value);
};
