#pragma once

#include <QString>
#include <stdexcept>

namespace talvo {

// A frame, stored outbox or server answer that breaks the protocol's rules.
class PresenceFormatError : public std::runtime_error
{
public:
    explicit PresenceFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A caller's argument out of range; carries the argument's name and the bad value.
class PresenceArgumentError : public std::invalid_argument
{
public:
    PresenceArgumentError(QString name, QString value, const QString& message)
        : std::invalid_argument(message.toStdString()), name_(std::move(name)), value_(std::move(value))
    {}
    QString name() const { return name_; }
    QString value() const { return value_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString name_;
    QString value_;
};

// An operation called in a state that does not allow it.
class PresenceStateError : public std::logic_error
{
public:
    explicit PresenceStateError(const QString& message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A connection step that took too long or was abandoned.
class PresenceTimeoutError : public std::runtime_error
{
public:
    explicit PresenceTimeoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A stored value of the wrong kind.
class PresenceTypeError : public std::runtime_error
{
public:
    explicit PresenceTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A stored number outside its range.
class PresenceRangeError : public std::out_of_range
{
public:
    explicit PresenceRangeError(const QString& message) : std::out_of_range(message.toStdString()) {}
};

// The server refused the WebSocket upgrade; `httpStatus` is 0 when no HTTP answer was read.
class PresenceHandshakeError : public std::runtime_error
{
public:
    PresenceHandshakeError(int httpStatus, const QString& message)
        : std::runtime_error(message.toStdString()), httpStatus_(httpStatus)
    {}
    int httpStatus() const { return httpStatus_; }

private:
    int httpStatus_;
};

} // namespace talvo
