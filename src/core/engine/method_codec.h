/*
 * Translates calls and answers to compact JSON and back. The decoders do not throw: a bad call
 * comes back as nullopt, and a bad answer as an error reply, so callers test the result before
 * using it.
 */
#pragma once

// Method calls over a binary channel: a call is {"method": name, "args": value}; an answer is
// {"ok": value} or {"error": {"code": text, "message": text}}; an empty answer means the other
// side does not know the channel or the method.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace engine {

struct MethodCall
{
    QString method;
    QJsonValue args;
};

struct MethodReply
{
    // Stays false only for an empty answer; the other fields then keep their defaults.
    bool implemented = false;
    bool ok = false;
    QJsonValue value;
    QString errorCode;
    QString errorMessage;
};

inline QByteArray encodeMethodCall(const QString& method, const QJsonValue& args = QJsonValue())
{
    QJsonObject call{{QStringLiteral("method"), method}, {QStringLiteral("args"), args}};
    return QJsonDocument(call).toJson(QJsonDocument::Compact);
}

inline std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON give a document that is no object, so they end here too. Missing
    // args do not reject a call; they decode to an undefined value.
    if (!doc.isObject() || !doc.object().value(QStringLiteral("method")).isString())
        return std::nullopt;
    return MethodCall{doc.object().value(QStringLiteral("method")).toString(),
                      doc.object().value(QStringLiteral("args"))};
}

// With no value this gives {"ok":null}, which is not empty and so is not taken for an unknown
// method.
inline QByteArray encodeSuccess(const QJsonValue& value = QJsonValue())
{
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), value}}).toJson(QJsonDocument::Compact);
}

inline QByteArray encodeError(const QString& code, const QString& message)
{
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
}

inline MethodReply decodeMethodReply(const QByteArray& bytes)
{
    MethodReply reply;
    if (bytes.isEmpty())
        return reply;
    reply.implemented = true;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // Tests that the key is there, not what it holds, so {"ok":null} is a success with a null
    // value. If "error" is present too, "ok" wins.
    if (object.contains(QStringLiteral("ok"))) {
        reply.ok = true;
        reply.value = object.value(QStringLiteral("ok"));
        return reply;
    }
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    // Bytes that do not parse yield an empty object and arrive here, giving the code "malformed"
    // and an empty message.
    reply.errorCode = error.value(QStringLiteral("code")).toString(QStringLiteral("malformed"));
    reply.errorMessage = error.value(QStringLiteral("message")).toString();
    return reply;
}

} // namespace engine
