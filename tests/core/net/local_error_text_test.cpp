#include "core/l10n/l10n.h"
#include "core/net/local_error_text.h"
#include "loopback_fixture.h"

#include <gtest/gtest.h>

namespace {

class LocalErrorTextTest : public ::testing::Test
{
protected:
    void TearDown() override { L10n::setCurrent(TestMessageSet::of(S::Kind::Zh)); }
};

TEST_F(LocalErrorTextTest, ClientTextsFollowTheCurrentLanguage)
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
        L10n::setCurrent(TestMessageSet::of(S::Kind::Zh));
        EXPECT_EQ(LocalErrorText::localize(t.zh), t.zh);
        L10n::setCurrent(TestMessageSet::of(S::Kind::ZhHant));
        EXPECT_EQ(LocalErrorText::localize(t.zh), t.zhHant);
        L10n::setCurrent(TestMessageSet::of(S::Kind::En));
        EXPECT_EQ(LocalErrorText::localize(t.zh), t.en);
    }
}

TEST_F(LocalErrorTextTest, OtherTextsAreUnchangedInEveryLanguage)
{
    const QString others[] = {"Request failed: (500)", "库存不足", "", "请求超时", "Server error"};
    for (const auto kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        L10n::setCurrent(TestMessageSet::of(kind));
        for (const QString& text : others)
            EXPECT_EQ(LocalErrorText::localize(text), text);
    }
}

} // namespace
