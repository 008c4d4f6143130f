#pragma once

#include "core/model/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Text and date helpers of receipts, also used elsewhere for blank checks and date texts.
class LegacyFormat
{
public:
    static bool blank(const QString& text) { return text.trimmed().isEmpty(); }
    // The empty text for none (null), else J::str.
    static QString s(const Json& value);
    static QString f2(const Json& value);
    // Epoch milliseconds (as a number or as number text) or a date-time text, in local time.
    static std::optional<QDateTime> toDate(const Json& value);
    static std::optional<QDateTime> toDate(const QDateTime& value);
    static QString d(const Json& value);
    static QString dt(const Json& value);
};
