#pragma once

#include "core/model/json.h"

#include <QString>
#include <exception>
#include <optional>

// The one error of server calls; its message is shown to the user as it is.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    QString message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The answer of Api::sendJson: every HTTP status is an answer here.
struct ApiJsonResponse
{
    int statusCode = 0; // 0 when the answer had none
    std::optional<Json> body; // absent when empty or not JSON
};
