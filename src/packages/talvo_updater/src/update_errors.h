#pragma once

#include <QString>

#include <stdexcept>

namespace talvo {

// Base of every failure the updater reports. Messages are simplified Chinese only: they are kept
// in the updater's state for diagnosis and never shown to the user as such.
class UpdateException : public std::runtime_error
{
public:
    explicit UpdateException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A rule of the manifest, envelope, address or transport was broken.
class UpdateFormatException : public UpdateException
{
public:
    using UpdateException::UpdateException;
};

// Bytes that are not strict UTF-8 or not strict JSON.
class UpdateDecodeException : public UpdateFormatException
{
public:
    using UpdateFormatException::UpdateFormatException;
};

// A response status the updater does not accept, or a malformed response head.
class UpdateHttpException : public UpdateException
{
public:
    UpdateHttpException(const QString& message, int status, QString address)
        : UpdateException(message), status_(status), address_(std::move(address))
    {}
    int status() const { return status_; }
    QString address() const { return address_; }

private:
    int status_;
    QString address_;
};

// A connection failure reported by the network layer.
class UpdateNetworkException : public UpdateException
{
public:
    using UpdateException::UpdateException;
};

// A network step that did not complete within its limit.
class UpdateTimeoutException : public UpdateException
{
public:
    UpdateTimeoutException() : UpdateException(QStringLiteral("更新网络请求超时")) {}
};

class UpdateFileSystemException : public UpdateException
{
public:
    UpdateFileSystemException(const QString& message, QString path) : UpdateException(message), path_(std::move(path))
    {}
    QString path() const { return path_; }

private:
    QString path_;
};

class UpdateArgumentException : public UpdateException
{
public:
    UpdateArgumentException(QString name, QString value, const QString& message)
        : UpdateException(message), name_(std::move(name)), value_(std::move(value))
    {}
    QString name() const { return name_; }
    QString value() const { return value_; }

private:
    QString name_;
    QString value_;
};

// Thrown by every operation that notices its token was cancelled. Callers treat it as a stop.
class UpdateCancelledException : public UpdateException
{
public:
    UpdateCancelledException() : UpdateException(QStringLiteral("更新已取消")) {}
};

} // namespace talvo
