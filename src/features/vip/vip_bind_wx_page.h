#pragma once

// The QR code a member scans with WeChat to link the member record; its text comes from the
// WeChat callback service by one plain GET when the page opens.

#include "core/model/json.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class VipQrCode;

class VipBindWXPage : public AppPage
{
    Q_OBJECT
public:
    explicit VipBindWXPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipBindWXPage"); }

    // The decoded JSON answer, or the body's text; replaceable so tests stand in for the service.
    using HttpGet = std::function<QCoro::Task<Json>(QUrl url, JsonMap query)>;
    static HttpGet httpGet;
    static void resetForTests();
    // The GET gives up after this long; tests shorten it.
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static inline std::chrono::milliseconds timeout = kTimeout;

    static JsonMap queryOf(const VipInfoModel& member);

    // The inset p, the code's side s and whether the code stands beside the text, for the width
    // inside the card (modern) or the body's width (classic).
    struct Layout
    {
        double p = 0;
        double s = 0;
        bool wide = false;
    };
    static Layout layoutFor(bool classic, WindowClass windowClass, double width, double windowWidth);
    // "vip-bind-wide-layout" or "vip-bind-vertical-layout", as last laid out.
    QString layoutKey() const;
    std::optional<QString> qrText() const { return qrText_; }

private:
    void setupContent();
    QCoro::Task<void> initBarCode();

    VipInfoModel member_;
    std::optional<QString> qrText_;
    VipQrCode* qr_ = nullptr;
};
