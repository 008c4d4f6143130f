#pragma once

// A figure of a report's summary strip, read from the report's answer.

#include "core/model/json.h"
#include "core/utils/no_figure.h"

#include <QString>
#include <optional>

class ReportFigure
{
public:
    // The answer's value under `key` as `format` writes it; the no-figure dash while there is no
    // answer (before the first one arrives, or when it failed): a zero there reads as a total.
    template <typename Format>
    static QString of(const std::optional<JsonMap>& answer, const QString& key, Format&& format)
    {
        return answer ? format(answer->value(key)) : kNoFigure;
    }
};
