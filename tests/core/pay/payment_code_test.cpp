/*
 * Checks isPaymentCode against a table of texts. Digits beginning 10, 13 or 15 pass at 18 digits,
 * and those beginning 25, 28 or 30 pass at 18, 16 and 24; 15 or 25 digits fail with 28 in front.
 * Blanks at the ends are ignored, but a blank inside, a letter or a full-width digit makes the
 * text fail.
 */
#include "core/pay/payment_code.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PaymentCode, WalletPrefixesAndLengths)
{
    struct Case
    {
        QString text;
        bool accepted;
    } cases[] = {
        {u"134567890123456789"_s, true}, // 18 digits, WeChat Pay
        {u"104567890123456789"_s, true},
        {u"154567890123456789"_s, true},
        {u"164567890123456789"_s, false}, // 18 digits beginning 16
        {u"13456789012345678"_s, false}, // 17 digits beginning 13
        {u"2845678901234567"_s, true}, // 16 digits, Alipay
        {u"304567890123456789012345"_s, true}, // 24 digits
        {u"254567890123456789"_s, true},
        {u"314567890123456789"_s, false},
        {u"2445678901234567"_s, false},
        {u"2845678901234567890123456"_s, false}, // 25 digits
        {u"284567890123456"_s, false}, // 15 digits
        {u"13456789 0123456789"_s, false}, // a blank inside
        {u"  134567890123456789\n"_s, true}, // blanks at the ends
        {u"13456789012345678a"_s, false},
        {u"１３4567890123456789"_s, false}, // full-width digits
        {u""_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isPaymentCode(c.text), c.accepted);
    }
}
