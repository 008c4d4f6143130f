#pragma once

#include "core/model/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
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

// Pictures stored on the business server by folder and record name ("goodsimage", "typeimage",
// "billimage", "empimage", "headimage"). A picture uploaded in this run gets a version in its
// address, so views fetch it again instead of showing the cached one.
class ServerImage
{
public:
    // Sends one picture as a multipart upload and gives the server's decoded answer.
    using Uploader = std::function<QCoro::Task<Json>(QByteArray bytes, JsonMap fields, QString fileName)>;

    static constexpr int kJpegQuality = 50;
    static constexpr qsizetype kMaxBytes = 102400;
    static constexpr int kMaxSide = 500;

    static QString url(const QString& folder, const QString& name);
    // Fails with the ApiException of the upload, also when the answer is a failure envelope.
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
};
