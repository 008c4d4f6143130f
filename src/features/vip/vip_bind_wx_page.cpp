#include "features/vip/vip_bind_wx_page.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/app_network.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_qr_album.h"
#include "features/vip/vip_qr_code.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The GET's failure; its text is the user's message.
class BindHttpError : public std::runtime_error
{
public:
    explicit BindHttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString describe(QNetworkReply* reply, bool timedOut)
{
    if (timedOut || reply->error() == QNetworkReply::TimeoutError)
        return L10n::text(u"请求超时。"_s, u"請求逾時。"_s, u"Request timed out."_s);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString code = QString::number(status.toInt());
        return L10n::text(u"请求失败: "_s + code, u"請求失敗: "_s + code, u"Request failed: "_s + code);
    }
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return L10n::text(u"未能连接到服务器。"_s, u"無法連線至伺服器。"_s, u"Could not connect to the server."_s);
    default:
        break;
    }
    const QString own = reply->errorString();
    return own.isEmpty() ? L10n::text(u"网络连接失败"_s, u"網路連線失敗"_s, u"Network connection failed"_s) : own;
}

// One GET on the shared manager, without the business client's cookies or signature.
QCoro::Task<Json> plainGet(QUrl url, JsonMap query)
{
    QUrlQuery q;
    for (const auto& [key, value] : query)
        q.addQueryItem(key, J::str(value));
    url.setQuery(q);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = AppNetwork::manager().get(request);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    timer.start(VipBindWXPage::timeout);
    auto watched = qCoro(reply);
    auto finished = watched.waitForFinished();
    co_await std::move(finished);
    timer.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut || reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw BindHttpError(describe(reply, timedOut));
    const QByteArray body = reply->readAll();
    if (std::optional<Json> decoded = Json::parse(QByteArrayView(body)))
        co_return *decoded;
    co_return Json(QString::fromUtf8(body));
}

} // namespace

VipBindWXPage::HttpGet VipBindWXPage::httpGet = plainGet;

void VipBindWXPage::resetForTests()
{
    httpGet = plainGet;
    timeout = kTimeout;
}

JsonMap VipBindWXPage::queryOf(const VipInfoModel& member)
{
    return PosRequests::wechatQrcodeQuery(Session::instance().loginModelOrEmpty(), member);
}

VipBindWXPage::VipBindWXPage(VipInfoModel member, QWidget* parent) : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"VipBindWXPage"_s);
    setupContent();
    QPointer<VipBindWXPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> fetch = self->initBarCode();
        co_await std::move(fetch);
    });
}

void VipBindWXPage::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new QWidget;
    card->setObjectName(u"vip-bind.brand-card"_s);
    auto* column = new QVBoxLayout(card);
    const int p = WindowClass::of(this) == WindowClass::compact ? 16 : 24;
    column->setContentsMargins(p, 24, p, 24);
    column->setSpacing(24);
    qr_ = new VipQrCode(std::nullopt, 320, card);
    qr_->setObjectName(u"vip-bind.qr-surface"_s);
    column->addWidget(qr_, 0, Qt::AlignHCenter);
    auto* description = new QLabel(L10n::text(u"让会员扫描二维码可以绑定微信"_s, u"讓會員掃描 QR Code 綁定微信"_s,
                                              u"Ask the member to scan this QR code to link WeChat"_s),
                                   card);
    description->setObjectName(u"vip-bind.description"_s);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    UiText::apply(description, t, t.textTheme.bodyLarge, t.scheme.onSurfaceVariant);
    column->addWidget(description);
    auto* save = new PrimaryActionButton(L10n::text(u"保存到系统相册"_s, u"儲存到系統相簿"_s, u"Save to album"_s), card);
    save->setObjectName(u"vip-bind.save"_s);
    save->setMinimumSize(120, 48);
    save->setOnPressed([this] {
        const std::optional<QString> text = qrText_;
        launchDetached([text] { return VipQrAlbum::save(text); });
    });
    column->addWidget(save);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"扫码绑定微信会员"_s, u"掃碼綁定微信會員"_s, u"Scan to link a WeChat member"_s);
    o.body = PageBody::scrolling(card, 960);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new NavScaffold(o, this));
}

QCoro::Task<void> VipBindWXPage::initBarCode()
{
    QPointer<VipBindWXPage> self = this;
    Json answer;
    try {
        const QUrl url(DeploySettings::require(DeploySettings::kWechatQrCallbackBase) + PosCompletePage::kBindingPath);
        QCoro::Task<Json> call = httpGet(url, queryOf(member_));
        answer = co_await std::move(call);
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what());
        if (const auto* api = dynamic_cast<const ApiException*>(&e))
            text = api->message();
        if (text.startsWith(u"Exception: "_s))
            text = text.mid(11);
        Hud::error(text);
        co_return;
    }
    if (!self)
        co_return;
    if (std::optional<QString> code = PosRequests::wechatQrFrom(answer)) {
        self->qrText_ = code;
        self->qr_->setText(code);
    }
}
