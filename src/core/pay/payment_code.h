#pragma once

#include <QString>

// Whether a scanned text is a WeChat Pay or Alipay payment code.
bool isPaymentCode(const QString& text);
