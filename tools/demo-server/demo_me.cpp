// The Me tab's requests: the password change checks the current password's digest. The demo keeps
// its accounts' passwords, so every visitor signs in with the published ones.

#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

QString md5Of(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

namespace demo {

void installMeHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"2100111"_s, [st](const LoopbackRequest& r) {
        const std::optional<JsonMap> user = requestUser(*st, r);
        if (!user)
            return LoopbackReply::fail(u"用户不存在"_s);
        const QString stored = J::str(user->value(u"Password"_s));
        const QString sent = r.param(u"OldPswd"_s);
        if (sent != md5Of(stored) && !(stored.size() == 32 && sent == stored))
            return LoopbackReply::fail(u"原密码错误"_s);
        if (r.param(u"NewPswd"_s).size() != 32)
            return LoopbackReply::fail(u"新密码格式错误"_s);
        return LoopbackReply::ok();
    });
}

} // namespace demo
