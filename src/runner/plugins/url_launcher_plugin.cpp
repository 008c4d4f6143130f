/*
 * Checks a link against a short list of schemes and, on "launch", passes it to the desktop's
 * handler. Both calls share the same check.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QUrl>

// "canLaunch" / "launch" {"url"}: hands web, mail, phone and message links to the desktop.
// Local files and programs are not opened this way.
namespace {

// The scheme alone decides, so "file:" links are refused; whether a program for the scheme is
// installed is not looked at.
bool launchable(const QUrl& url)
{
    static const QStringList kSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                         QStringLiteral("tel"),  QStringLiteral("sms"),   QStringLiteral("weixin")};
    return url.isValid() && kSchemes.contains(url.scheme().toLower());
}

class UrlLauncherPlugin
{
public:
    explicit UrlLauncherPlugin(EngineHostPluginRegistrar* registrar)
        : channel_(registrar, QStringLiteral("url_launcher"))
    {
        channel_.setHandler([](const engine::MethodCall& call, const PluginChannel::Result& result) {
            // Strict parsing refuses a malformed link, such as one with a bare space, instead of
            // repairing it. A missing "url" gives an empty, invalid one, so the answer is false.
            const QUrl url(call.args.toObject().value(QStringLiteral("url")).toString(), QUrl::StrictMode);
            if (call.method == QLatin1String("canLaunch"))
                result.success(launchable(url));
            else if (call.method == QLatin1String("launch"))
                result.success(launchable(url) && QDesktopServices::openUrl(url));
            else
                result.notImplemented();
        });
    }

private:
    PluginChannel channel_;
};

} // namespace

void UrlLauncherPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    if (registrar)
        registrar->keep(std::make_shared<UrlLauncherPlugin>(registrar));
}
