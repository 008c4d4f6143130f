/*
 * Checks that localize gives a known client message in the current language and hands back other
 * texts as they came. The Simplified Chinese wording is the key of each lookup, and a
 * LanguageScope sets the language for the check made inside it.
 */
#include "core/net/local_error_text.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalErrorTextTest, ClientTextsFollowTheCurrentLanguage)
{
    const struct
    {
        QString zh, zhHant, en;
    } texts[] = {
        {"请求超时。", "要求逾時。", "The request timed out."},
        {"似乎已断开与互联网的连接。", "網際網路連線似乎已中斷。", "The Internet connection appears to be offline."},
        {"已取消", "已取消", "Cancelled"},
        {"此服务器的证书无效。", "此伺服器的憑證無效。", "The certificate for this server is invalid."},
        {"未能连接到服务器。", "無法連接伺服器。", "Could not connect to the server."},
        {"服务器异常", "伺服器異常", "Server error"},
        {"未能读取数据，因为它的格式不正确。", "無法讀取資料，因為它的格式不正確。",
         "The data couldn't be read because it isn't in the correct format."},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.zh.toStdString());
        const std::pair<S::Kind, QString> expected[] = {
            {S::Kind::Zh, t.zh}, {S::Kind::ZhHant, t.zhHant}, {S::Kind::En, t.en}};
        for (const auto& [kind, text] : expected) {
            LanguageScope language(kind);
            EXPECT_EQ(LocalErrorText::localize(t.zh), text);
        }
    }
}

TEST(LocalErrorTextTest, OtherTextsAreUnchangedInEveryLanguage)
{
    // The whole text has to match: the timeout message without its final full stop is no key, and
    // neither is "Server error", which is a translation and not a source text.
    const QString others[] = {"Request failed: (500)", "库存不足", "", "请求超时", "Server error"};
    for (const auto kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope language(kind);
        for (const QString& text : others)
            EXPECT_EQ(LocalErrorText::localize(text), text);
    }
}

} // namespace
