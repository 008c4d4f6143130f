#pragma once

// The two failures of the SMS features: the service refused or failed (SmsSignException, with the
// service's code when it sent one), or the client refused before or after talking to it
// (SmsClientException, a kind whose text SmsSignTexts::error gives).

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

enum class SmsClientError {
    badExtension,
    tooLarge,
    emptyFile,
    unsafeUploadHost,
    uploadConfigFailed,
    uploadConfigTimeout,
    uploadFailed,
    insecureEndpoint,
    invalidResponse,
    formInvalid,
};

// "badExtension", ...
QString smsClientErrorName(SmsClientError kind);

class SmsSignException : public std::exception
{
public:
    SmsSignException(QString code, QString message, std::optional<int> statusCode = std::nullopt);

    // The message of a failed signed call: "[SMS_X] text" gives the code and the trimmed text,
    // anything else an empty code and the message as received.
    static SmsSignException fromScriptMessage(const QString& text);

    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    bool isCapabilityProblem() const;
    bool isRegisterConflict() const;
    QString toString() const;
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString code_;
    QString message_;
    std::optional<int> statusCode_;
    QByteArray utf8_;
};

class SmsClientException : public std::exception
{
public:
    explicit SmsClientException(SmsClientError kind);
    SmsClientError kind() const { return kind_; }
    QString toString() const;
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    SmsClientError kind_;
    QByteArray utf8_;
};
