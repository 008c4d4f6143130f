/*
 * Builds the flat parameter map of the business settings from a company configuration, and
 * converts the integral rate between its stored form and the reciprocal shown in the field. Two
 * local helpers leave a key out when the configuration has no value for it, while a third turns a
 * flag into text whether or not the key is present.
 */
#include "features/settings/widgets/config_set_params.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "features/settings/widgets/settings_a_widgets.h"

using namespace Qt::StringLiterals;

std::optional<Json> saRawNum(const CompanyConfigModel& config, const QString& key)
{
    const Json v = config.raw(key);
    if (v.isNull())
        return std::nullopt;
    if (v.isNumber())
        return v;
    if (v.isBool())
        return Json(qint64(v.boolValue() ? 1 : 0));
    return Json(J::dbl(v));
}

JsonMap configSetParams(const CompanyConfigModel& c, qint64 bannerCount)
{
    // Flags go out as the texts "true" and "false", not as JSON truth values.
    const auto truth = [&c](const QString& key) { return c.boolean(key) ? u"true"_s : u"false"_s; };
    JsonMap p;
    // The request name is passed apart from the configuration key because the two can differ in
    // case, as paytypeid and PAYTYPEID do.
    const auto text = [&](const QString& name, const QString& key) {
        if (const std::optional<QString> v = saRaw(c, key))
            p.insert(name, *v);
    };
    const auto number = [&](const QString& key) {
        if (const std::optional<Json> v = saRawNum(c, key))
            p.insert(key, *v);
    };
    text(u"paytypeid"_s, u"PAYTYPEID"_s);
    text(u"discounttypeid"_s, u"DISCOUNTTYPEID"_s);
    text(u"integraltypeid"_s, u"INTEGRALTYPEID"_s);
    p.insert(u"autogengoodscode"_s, truth(u"AUTOGENGOODSCODE"_s));
    p.insert(u"autogenvipcode"_s, truth(u"AUTOGENVIPCODE"_s));
    p.insert(u"isneedsaler"_s, truth(u"ISNEEDSALER"_s));
    p.insert(u"autosendaddsms"_s, truth(u"AUTOSENDADDSMS"_s));
    p.insert(u"autosendpaysms"_s, truth(u"AUTOSENDPAYSMS"_s));
    p.insert(u"autosendchanagesms"_s, truth(u"AUTOSENDCHANAGESMS"_s));
    p.insert(u"issaobeipay"_s, u"false"_s);
    p.insert(u"IsPayIntegral"_s, truth(u"ISPAYINTEGRAL"_s));
    p.insert(u"IntegralRate"_s, c.dbl(u"INTEGRALRATE"_s));
    p.insert(u"ExpressMoney"_s, c.dbl(u"EXPRESSMONEY"_s));
    p.insert(u"ISSHOPVIP"_s, truth(u"ISSHOPVIP"_s));
    // Unlike the keys sent through text(), this one is sent as an empty text when absent.
    p.insert(u"MALLCUSTOMERSERVICE"_s, saRaw(c, u"MALLCUSTOMERSERVICE"_s).value_or(QString()));
    p.insert(u"NoExpressMoney"_s, c.dbl(u"NOEXPRESSMONEY"_s));
    p.insert(u"MallBannerCount"_s, bannerCount);
    text(u"MALLNAME"_s, u"MALLNAME"_s);
    p.insert(u"ISZERONOMALL"_s, truth(u"ISZERONOMALL"_s));
    number(u"MALLHOURSCONFIRM"_s);
    p.insert(u"ISPAYNOZERO"_s, truth(u"ISPAYNOZERO"_s));
    p.insert(u"ISPAYINTEGRALZERO"_s, truth(u"ISPAYINTEGRALZERO"_s));
    number(u"DELETEDAY"_s);
    p.insert(u"MALLOFFLINE"_s, truth(u"MALLOFFLINE"_s));
    number(u"MAXINTEGRALMONEY"_s);
    p.insert(u"ISCALCCOUNTPRICE"_s, truth(u"ISCALCCOUNTPRICE"_s));
    p.insert(u"ISSMSNOINTEGRAL"_s, truth(u"ISSMSNOINTEGRAL"_s));
    p.insert(u"ISREFRESHGOODS"_s, truth(u"ISREFRESHGOODS"_s));
    return p;
}

// The entry "4" gives 0.25; a zero gives 0 instead of a division by zero.
double integralRateFromText(const QString& text)
{
    const double d = J::dbl(Json(text));
    return d != 0 ? 1 / d : 0;
}

// A rate of 0.25 shows as 4.00. Rounding makes the trip lossy: 0.3 shows as 3.33, which reads back
// as about 0.3003.
QString integralRateText(double rate)
{
    return Fmt::fixed(rate != 0 ? 1 / rate : 0, 2);
}
