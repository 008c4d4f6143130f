#pragma once

#include "core/model/json.h"

#include <QDateTime>
#include <QString>

class S;

// What screen readers say for dates and amounts, in the message set's language.
class A11yFormat
{
public:
    // "2024 年 1 月 5 日" in both Chinese sets, "January 5, 2024" otherwise.
    static QString date(const QDateTime& date, const S& set);
    // The money text without trailing zeros and with its currency: "12.5 元", "negative 3 yuan".
    // An amount that rounds to zero is read without a sign; a text without a digit (the no-figure
    // dash, a hidden "***") is read as it shows.
    static QString money(const Json& value, const S& set);
};
