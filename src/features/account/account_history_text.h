#pragma once

// Texts the balance and points records share.

#include <QString>

class AccountHistoryText
{
public:
    // The operation time as spoken: the date read out and the time as written after it; a text
    // that is no date stays as it is.
    static QString spokenDate(const QString& dateText);
    // "，" in Chinese, ", " in English.
    static QString separator();
};
