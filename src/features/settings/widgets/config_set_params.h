#pragma once

// The business parameters' request and the conversions of its number fields.

#include "core/model/json.h"
#include "shared/models/login_model.h"

#include <QString>
#include <optional>

// The raw value as a number: none when absent, a number as it is, a truth value as 1 or 0, a text
// through the lenient real reading.
std::optional<Json> saRawNum(const CompanyConfigModel& config, const QString& key);
// The whole parameter set in the server's order; optional keys are left out when absent.
JsonMap configSetParams(const CompanyConfigModel& config, qint64 bannerCount);
// The field shows points per 1 yuan; the server keeps money per point.
double integralRateFromText(const QString& text);
QString integralRateText(double rate);
