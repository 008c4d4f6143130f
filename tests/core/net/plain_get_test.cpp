// The plain GET's own words for each way it can fail.

#include "core/net/plain_get.h"

#include "core/l10n/s.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Checks the text PlainGet::describe returns for a failed request, in simplified Chinese,
// traditional Chinese and English. Each row pairs one failure with its three expected texts; the
// outer loop sets a language and the inner one runs the rows in it.
TEST(PlainGet, DescribeNamesEachFailureInEachLanguage)
{
    using Kind = PlainGet::Failure::Kind;
    const struct
    {
        // The number shows up only in the badResponse text. The last field is a detail that the
        // kind other shows as it stands; with an empty detail it falls back to the connection
        // text.
        PlainGet::Failure failure;
        // Indexed by the same k as kinds below, so the order must stay Zh, ZhHant, En.
        const char16_t* texts[3];
    } cases[] = {
        {{Kind::timeout, 0, {}}, {u"请求超时。", u"請求逾時。", u"Request timed out."}},
        {{Kind::badResponse, 500, {}}, {u"Request failed: (500)", u"Request failed: (500)", u"Request failed: (500)"}},
        {{Kind::badResponse, 0, {}}, {u"Request failed: (0)", u"Request failed: (0)", u"Request failed: (0)"}},
        {{Kind::connection, 0, {}},
         {u"未能连接到服务器。", u"無法連線至伺服器。", u"Could not connect to the server."}},
        {{Kind::other, 0, u"SSL handshake failed"_s},
         {u"SSL handshake failed", u"SSL handshake failed", u"SSL handshake failed"}},
        {{Kind::other, 0, {}}, {u"未能连接到服务器。", u"無法連線至伺服器。", u"Could not connect to the server."}},
    };
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (int k = 0; k < 3; ++k) {
        LanguageScope language(kinds[k]);
        for (const auto& c : cases)
            EXPECT_EQ(PlainGet::describe(c.failure), QString::fromUtf16(c.texts[k]));
    }
}
