#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Renders member QR codes to pictures and saves them in the system gallery, with a short notice of
// the outcome over the root navigator. Renderer and writer are replaceable for tests.
class VipQrAlbum
{
public:
    using PngRenderer = std::function<std::optional<QByteArray>(const QString& text)>;
    using AlbumWriter = std::function<QCoro::Task<bool>(QByteArray bytes, QString name)>;

    static inline const QString kSaved = QStringLiteral("保存成功");
    static inline const QString kFailed = QStringLiteral("保存失败 ");
    static inline const QString kPictureName = QStringLiteral("qrcode");
    static constexpr int kSide = 600;
    static constexpr int kNoticeMs = 600;

    // Returns once the notice is up; the outcome is only shown, never reported.
    static QCoro::Task<void> save(std::optional<QString> text);
    // A kSide square PNG of the code reaching every edge; none when the text gives no code.
    static std::optional<QByteArray> renderPng(const QString& text);
    // The notice for kNoticeMs; the two outcome texts are shown in the current language.
    static void showResult(const QString& text);

    static PngRenderer& pngRenderer();
    static AlbumWriter& albumWriter();
};
