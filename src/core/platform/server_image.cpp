/*
 * Builds the addresses of server pictures and uploads new ones. One process-wide state holds a
 * version for each folder and name, the change counter and the uploader in use. upload()
 * compresses, sends and checks the answer, and only then calls bump(), which raises the version
 * and signals the counter, so that listeners asking url() again get a new address.
 * uploadInBackground() runs the same path and logs failures instead of passing them on.
 */
#include "core/platform/server_image.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/platform/photo_work.h"

#include "core/net/api.h"
#include "core/net/api_exception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QTimer>
#include <QUrl>

namespace {

struct ServerImageState
{
    QHash<QString, int> versions;
    ChangeCounter changes;
    ServerImage::Uploader uploader;
};

ServerImageState& state()
{
    // Allocated once and not deleted, so the counter and the versions still exist for objects torn
    // down late at exit.
    static auto* s = new ServerImageState;
    return *s;
}

QString key(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString segment(const QString& text)
{
    // A slash is encoded as well, so "a/b" becomes "a%2Fb" and stays one part of the path. The
    // result is plain ASCII, which makes Latin-1 enough.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The upload answer carries the server's envelope; one that says failure must not count as stored.
void throwOnFailureEnvelope(const Json& answer)
{
    // An answer that is no map, or has no `success`, passes as stored. When the key is there, only
    // "1" or a true boolean passes and anything else throws.
    if (!answer.isMap())
        return;
    const JsonMap map = answer.mapValue();
    if (!map.contains(QStringLiteral("success")))
        return;
    const Json success = map.value(QStringLiteral("success"));
    if (J::str(success) == QLatin1String("1") || (success.isBool() && success.boolValue()))
        return;
    const QString message =
        map.contains(QStringLiteral("message")) ? J::str(map.value(QStringLiteral("message"))) : QString();
    throw ApiException(message.isEmpty() ? QStringLiteral("服务器异常") : message);
}

} // namespace

QString ServerImage::url(const QString& folder, const QString& name)
{
    QString address = DeploySettings::value(DeploySettings::kBusinessServerBase) + QStringLiteral("/resources/")
        + segment(folder) + QLatin1Char('/') + segment(name + QStringLiteral(".png"));
    // Version 0 leaves the address bare; after two bumps it ends in "?v=2", which a cache by
    // address takes for another picture.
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
    // A missing key starts at 0, so the first bump gives 1. The version must rise before the
    // counter signals, or listeners would build the old address again.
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
    // Bytes that do not decode as an image are passed through unchanged, whatever their size.
    if (image.isNull())
        return bytes;
    const QByteArray jpeg = PhotoWork::encodeJpeg(image, kJpegQuality);
    if (jpeg.size() <= kMaxBytes)
        return jpeg;
    QImage smaller = image;
    // Reached only when the full-size JPEG is too large. 2000 × 1000 becomes 500 × 250, while 400
    // × 300 is not enlarged. The second result is not measured again, so kMaxBytes is a trigger
    // and no firm limit.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        smaller = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return PhotoWork::encodeJpeg(smaller, kJpegQuality);
}

QCoro::Task<void> ServerImage::upload(QByteArray bytes, QString dir, QString name)
{
    // The parameters are taken by value, so they live in the coroutine across its awaits.
    const QByteArray compressed = co_await PhotoWork::run(&ServerImage::compress, std::move(bytes));
    // url() adds the same ending, while the version key is built from the bare name.
    const QString fileName = name + QStringLiteral(".png");
    JsonMap fields;
    fields.insert(QStringLiteral("name"), fileName);
    fields.insert(QStringLiteral("filePath"), dir);
    // The local copy keeps the callable alive until the upload ends, even if setUploader()
    // replaces it meanwhile.
    Uploader uploader = state().uploader;
    if (!uploader)
        uploader = [](QByteArray b, JsonMap f, QString n) { return Api::upload(b, f, n); };
    const Json answer = co_await uploader(compressed, fields, fileName);
    // Throws before bump(), so a refused picture leaves version and address as they were.
    throwOnFailureEnvelope(answer);
    bump(dir, name);
}

void ServerImage::uploadInBackground(QByteArray bytes, QString dir, QString name)
{
    // Started from a later turn, so the caller (a sale that just ended) always goes on first, also
    // when the picture is ready at once.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [bytes = std::move(bytes), dir = std::move(dir), name = std::move(name)]() mutable {
                           // This lambda captures nothing and takes parameters, because a
                           // coroutine keeps its parameters but not the captures of a lambda
                           // object that dies before it ends. No one awaits the task, so the
                           // exceptions have to end in here.
                           [](QByteArray bytes, QString dir, QString name) -> QCoro::Task<void> {
                               try {
                                   co_await upload(std::move(bytes), std::move(dir), std::move(name));
                               } catch (const ApiException& e) {
                                   qDebug().noquote() << "ServerImage upload failed: " + e.message();
                               } catch (const std::exception& e) {
                                   qDebug().noquote() << "ServerImage upload failed: " + QString::fromUtf8(e.what());
                               }
                           }(std::move(bytes), std::move(dir), std::move(name));
                       });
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
