#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A printing failure the user must see; the message is already in the current language.
class PrintException : public std::exception
{
public:
    explicit PrintException(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
