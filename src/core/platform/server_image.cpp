#include "core/platform/server_image.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/platform/photo_work.h"

#include <QDebug>
#include <QHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

namespace {

struct ServerImageState
{
    QHash<QString, int> versions;
    ChangeCounter changes;
    ServerImage::Uploader uploader;
};

ServerImageState& state()
{
    static auto* s = new ServerImageState;
    return *s;
}

QString key(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The upload answer carries the server's envelope; one that says failure must not count as stored.
void throwOnFailureEnvelope(const Json& answer)
{
    if (!answer.isMap())
        return;
    const JsonMap map = answer.mapValue();
    if (!map.contains(QStringLiteral("success")))
        return;
    const Json success = map.value(QStringLiteral("success"));
    if (J::str(success) == QLatin1String("1") || (success.isBool() && success.boolValue()))
        return;
    const QString message = map.contains(QStringLiteral("message")) ? J::str(map.value(QStringLiteral("message")))
                                                                     : QString();
    throw ServerImageUploadError(message.isEmpty() ? QStringLiteral("服务器异常") : message);
}

} // namespace

QString ServerImage::url(const QString& folder, const QString& name)
{
    QString address = DeploySettings::value(DeploySettings::kBusinessServerBase) + QStringLiteral("/resources/")
                      + segment(folder) + QLatin1Char('/') + segment(name + QStringLiteral(".png"));
    const int n = version(folder, name);
    if (n >= 1)
        address += QStringLiteral("?v=") + QString::number(n);
    return address;
}

int ServerImage::version(const QString& folder, const QString& name)
{
    return state().versions.value(key(folder, name), 0);
}

void ServerImage::bump(const QString& folder, const QString& name)
{
    ++state().versions[key(folder, name)];
    state().changes.increase();
}

ChangeCounter* ServerImage::changes()
{
    return &state().changes;
}

QByteArray ServerImage::compress(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return bytes;
    const QByteArray jpeg = PhotoWork::encodeJpeg(image, kJpegQuality);
    if (jpeg.size() <= kMaxBytes)
        return jpeg;
    QImage smaller = image;
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        smaller = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return PhotoWork::encodeJpeg(smaller, kJpegQuality);
}

QCoro::Task<void> ServerImage::upload(QByteArray bytes, QString dir, QString name)
{
    const QByteArray compressed = co_await PhotoWork::run(&ServerImage::compress, std::move(bytes));
    const QString fileName = name + QStringLiteral(".png");
    const TextFields fields{{QStringLiteral("name"), fileName}, {QStringLiteral("filePath"), dir}};
    Uploader uploader = state().uploader ? state().uploader : Uploader(&ServerImage::postToServer);
    const Json answer = co_await uploader(compressed, fields, fileName);
    throwOnFailureEnvelope(answer);
    bump(dir, name);
}

void ServerImage::uploadInBackground(QByteArray bytes, QString dir, QString name)
{
    [](QByteArray bytes, QString dir, QString name) -> QCoro::Task<void> {
        try {
            co_await upload(std::move(bytes), std::move(dir), std::move(name));
        } catch (const ServerImageUploadError& e) {
            qDebug().noquote() << "ServerImage upload failed: " + e.message();
        } catch (const std::exception& e) {
            qDebug().noquote() << "ServerImage upload failed: " + QString::fromUtf8(e.what());
        }
    }(std::move(bytes), std::move(dir), std::move(name));
}

void ServerImage::setUploader(Uploader uploader)
{
    state().uploader = std::move(uploader);
}

void ServerImage::resetForTests()
{
    state().versions.clear();
    state().changes.resetForTests();
    state().uploader = nullptr;
}

QCoro::Task<Json> ServerImage::postToServer(QByteArray bytes, TextFields fields, QString fileName)
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [field, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    file.setBody(bytes);
    multipart->append(file);

    const QUrl target(DeploySettings::require(DeploySettings::kBusinessServerBase)
                      + QStringLiteral("/toFileUpload/oneFileUpload"));
    QNetworkReply* reply = manager->post(QNetworkRequest(target), multipart);
    multipart->setParent(reply);
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        if (status != 0)
            throw ServerImageUploadError(QStringLiteral("Request failed: (%1)").arg(status));
        throw ServerImageUploadError(QStringLiteral("未能连接到服务器。"));
    }
    const QByteArray body = reply->readAll();
    if (auto decoded = Json::parse(QByteArrayView(body)))
        co_return *decoded;
    co_return Json(QString::fromUtf8(body));
}
