#include "core/pay/payment_code.h"

#include <algorithm>

bool isPaymentCode(const QString& text)
{
    const QString code = text.trimmed();
    if (code.size() < 16 || code.size() > 24)
        return false;
    if (!std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const int prefix = code.left(2).toInt();
    // WeChat Pay: 18 digits beginning 10 to 15; Alipay: 25 to 30 at any allowed length.
    return (code.size() == 18 && prefix >= 10 && prefix <= 15) || (prefix >= 25 && prefix <= 30);
}
