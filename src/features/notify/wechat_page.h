#pragma once

// The notify area holds the WeChat notification page: the official account's QR code, how
// following it turns the shop's notifications on, and saving the code to the photo album.

#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/app_page.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class WechatPage : public AppPage
{
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    using AlbumWriter = std::function<QCoro::Task<bool>(QByteArray bytes, QString name)>;
    // Reads one packaged file ("assets/images/2.0x/qrcode.png"); none when it is not there.
    using AssetReader = std::function<std::optional<QByteArray>(const QString& path)>;

    explicit WechatPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("WechatPage"); }

    // The largest packaged picture of the code: 3.0x, then 2.0x, then the plain one.
    static QCoro::Task<std::optional<QByteArray>> loadQrcode();
    // The two steps of a save; the tests' fakes go here.
    static Loader& qrcodeLoader();
    static AlbumWriter& albumWriter();
    static AssetReader& assetReader();

    // The save button's action: one save at a time, its outcome shown for a moment.
    QCoro::Task<void> save();
    bool isSaving() const { return saving_; }

    static constexpr int kResultMs = 600;
    // The modern card puts the code beside the text on wide windows with this much room inside.
    static bool wideArrangement(WindowClass windowClass, double innerWidth, bool classic);

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    static void showResult(QWidget* overlay, const QString& text);

    QWidget* content_ = nullptr;
    bool saving_ = false;
};
