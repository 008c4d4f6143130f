#pragma once

#include "core/model/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>
#include <utility>

// An observable counter: listeners hear every increase.
class ChangeCounter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return value_; }
    void increase()
    {
        ++value_;
        emit valueChanged(value_);
    }
    void resetForTests() { value_ = 0; }

signals:
    void valueChanged(int value);

private:
    int value_ = 0;
};

// A failed picture upload, with the text for the user.
class ServerImageUploadError : public std::runtime_error
{
public:
    explicit ServerImageUploadError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {}
    QString message() const { return message_; }

private:
    QString message_;
};

// Pictures stored on the business server by folder and record name ("goodsimage", "typeimage",
// "billimage", "empimage", "headimage"). A picture uploaded in this run gets a version in its
// address, so views fetch it again instead of showing the cached one.
class ServerImage
{
public:
    using TextFields = QList<std::pair<QString, QString>>;
    // Sends one picture as a multipart upload and gives the server's decoded answer.
    using Uploader = std::function<QCoro::Task<Json>(QByteArray bytes, TextFields fields, QString fileName)>;

    static constexpr int kJpegQuality = 50;
    static constexpr qsizetype kMaxBytes = 102400;
    static constexpr int kMaxSide = 500;

    static QString url(const QString& folder, const QString& name);
    static QCoro::Task<void> upload(QByteArray bytes, QString dir, QString name);
    static void uploadInBackground(QByteArray bytes, QString dir, QString name);
    static void bump(const QString& folder, const QString& name);
    static int version(const QString& folder, const QString& name);
    static ChangeCounter* changes();

    // Quality-50 JPEG; one above 102,400 bytes is scaled into 500 × 500 keeping its shape.
    static QByteArray compress(const QByteArray& bytes);

    // The uploader in use; tests put a fake in, an empty function restores the real one.
    static void setUploader(Uploader uploader);
    static void resetForTests();

private:
    static QCoro::Task<Json> postToServer(QByteArray bytes, TextFields fields, QString fileName);
};
