/*
 * Looks a failure text up by its simplified Chinese wording and returns the variant for the
 * current language.
 */
#include "core/net/local_error_text.h"

#include "core/l10n/l10n.h"

namespace {

struct Variants
{
    QStringView zh;
    QStringView zhHant;
    QStringView en;
};

// The first column is the lookup key and must match the raised text character for character,
// including the full stop; a text reworded only where it is raised would be shown untranslated.
constexpr Variants kTexts[] = {
    {u"请求超时。", u"要求逾時。", u"The request timed out."},
    {u"似乎已断开与互联网的连接。", u"網際網路連線似乎已中斷。", u"The Internet connection appears to be offline."},
    {u"已取消", u"已取消", u"Cancelled"},
    {u"此服务器的证书无效。", u"此伺服器的憑證無效。", u"The certificate for this server is invalid."},
    {u"未能连接到服务器。", u"無法連接伺服器。", u"Could not connect to the server."},
    {u"服务器异常", u"伺服器異常", u"Server error"},
    {u"未能读取数据，因为它的格式不正确。", u"無法讀取資料，因為它的格式不正確。",
     u"The data couldn't be read because it isn't in the correct format."},
};

} // namespace

QString LocalErrorText::localize(const QString& text)
{
    for (const Variants& v : kTexts) {
        if (text == v.zh)
            return L10n::current().pick(v.zh.toString(), v.zhHant.toString(), v.en.toString());
    }
    return text;
}
