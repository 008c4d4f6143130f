#pragma once

#include "core/engine/engine_abi.h"

#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

// A native plugin answered with an error, or nobody answers on the channel.
class PlatformChannelException : public std::runtime_error
{
public:
    PlatformChannelException(const QString& code, const QString& message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code_(code)
    {}
    const QString& code() const { return code_; }
    static inline const QString kNotImplemented = QStringLiteral("notImplemented");

private:
    QString code_;
};

// Named method calls to a native plugin, and the plugin's calls back into the application.
class MethodChannel
{
public:
    using Handler = std::function<void(const QString& method, const QJsonValue& args)>;

    // Null messenger: the bound engine's.
    explicit MethodChannel(QString name, engine::BinaryMessenger* messenger = nullptr);

    const QString& name() const { return name_; }
    // The plugin's answer; throws PlatformChannelException.
    QCoro::Task<QJsonValue> invoke(const QString& method, const QJsonValue& args = QJsonValue()) const;
    // Calls from the plugin; answered with an empty success. Null stops listening.
    void setMethodCallHandler(Handler handler) const;

private:
    engine::BinaryMessenger* messenger() const;
    QString name_;
    engine::BinaryMessenger* messenger_;
};
