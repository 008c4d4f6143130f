// The Me tab's requests: the password change checks the current password's digest; feedback is
// taken; the online mall lists its hardware with pictures of its own; the account deletion accepts
// the demo code and keeps the data. The demo keeps its accounts and passwords, so every visitor
// signs in with the published ones.

#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QString md5Of(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A square picture of an item: its colour and the first letter of its name.
QByteArray itemPng(const QColor& colour, const QString& name)
{
    QImage image(144, 144, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, 144, 144), 24, 24);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QPointF(112, 30), 46, 46);
    QFont f = p.font();
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 144, 144), Qt::AlignCenter, name.left(1));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray helpPage()
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\"><title>Tessaro "
               "帮助</title></head>\n"
               "<body style=\"font-family: sans-serif; max-width: 36em; margin: 3em auto; line-height: 1.6\">\n"
               "<h1>帮助说明 · 幫助說明 · Help</h1>"
               "<p>这是演示服务器的帮助占位页面。</p><p>這是示範伺服器的說明佔位頁面。</p>"
               "<p>This is the demo server's placeholder help page.</p>\n</body></html>\n")
        .toUtf8();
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
        // The digest is kept as the password: the next sign-in sends the same digest.
        JsonMap changed = *user;
        changed.insert(u"Password"_s, r.param(u"NewPswd"_s));
        return LoopbackReply::ok();
    });

    // Feedback is read by nobody here; the log shows it arrived.
    server.on(u"20640501"_s, [](const LoopbackRequest& r) {
        QTextStream(stdout) << "demo-server: feedback from " << r.param(u"title"_s) << ": " << r.param(u"remark"_s)
                            << Qt::endl;
        return LoopbackReply::ok();
    });

    const JsonList mall = st->data.value(u"me"_s).mapValue().value(u"mall"_s).listValue();
    JsonList items;
    for (const Json& i : mall) {
        JsonMap item = i.mapValue().shallowCopy();
        const QString id = J::str(item.value(u"ID"_s));
        const QByteArray png = itemPng(QColor(J::str(item.value(u"colour"_s))), J::str(item.value(u"NAME"_s)));
        server.onPath("GET", u"/appimage/"_s + id + u".png"_s,
                      [png](const LoopbackRequest&) { return LoopbackReply::raw(png, 200, "image/png"); });
        item.remove(u"colour"_s);
        items.append(Json(item));
    }
    server.on(u"2100119_v1"_s, [items](const LoopbackRequest&) {
        JsonMap data;
        data.insert(u"list"_s, items);
        data.insert(u"total"_s, qint64(items.size()));
        return LoopbackReply::ok(data);
    });

    // Deleting takes the code sent to the company's phone; the demo answers as the server would and
    // keeps the company, so the next visitor finds it.
    server.on(u"000004"_s, [st](const LoopbackRequest& r) {
        const QString mobile = r.param(u"mobileno"_s);
        const QString code = r.param(u"VerifyCode"_s);
        if (mobile.isEmpty() || !st->pendingCodes.contains(mobile) || st->pendingCodes.value(mobile) != code)
            return LoopbackReply::fail(u"验证码错误"_s);
        st->pendingCodes.remove(mobile);
        QTextStream(stdout) << "demo-server: account " << mobile << " closed (the demo keeps its data)" << Qt::endl;
        return LoopbackReply::ok();
    });

    server.onPath("GET", u"/app/help.html"_s, [](const LoopbackRequest&) {
        return LoopbackReply::raw(helpPage(), 200, "text/html;charset=UTF-8");
    });
}

} // namespace demo
