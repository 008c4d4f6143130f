#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// Lets the user choose one picture, optionally cropped to a square or a circle, and gives it as
// upright JPEG bytes ready for upload.
class PhotoPicker
{
public:
    static constexpr int kMaxWidth = 828;
    static QCoro::Task<std::optional<QByteArray>> pick(QWidget* context, bool crop = false, bool circle = false);

private:
    static QCoro::Task<std::optional<QByteArray>> cropStep(QWidget* context, QString path, bool circle);
};

// Stores pictures in the system picture gallery.
class Gallery
{
public:
    static QCoro::Task<bool> saveImage(QByteArray bytes, QString name = QStringLiteral("qrcode"));
};
