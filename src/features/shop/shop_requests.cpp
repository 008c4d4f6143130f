#include "features/shop/shop_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/report/report_query.h"
#include "core/utils/no_figure.h"

#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

namespace ShopRequests {

namespace {

std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

const QList<FigureSpec>& figures()
{
    static const QList<FigureSpec> list = {
        {Figure::daySale, u"SaleMoney"_s, u"21004010102"_s},    {Figure::shopExpense, u"ExpMoney"_s, u"21004010204"_s},
        {Figure::vipRecharge, u"AddMoney"_s, u"21004010101"_s}, {Figure::vipSale, u"SaleVipMoney"_s, u"21004010102"_s},
        {Figure::gain, u"GainMoney"_s, u"21004040302"_s},
    };
    return list;
}

void setClock(std::function<QDateTime()> now)
{
    clock() = std::move(now);
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

JsonMap todayParams(const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    // Whole seconds: the server's day query takes no milliseconds.
    qint64 seconds = ms / 1000;
    if (ms % 1000 < 0)
        --seconds;
    const qint64 cut = seconds * 1000;
    return JsonMap{{u"ShipIDList"_s, ReportQuery::loginShopIds()}, {u"BeginDate"_s, cut}, {u"EndDate"_s, cut}};
}

QList<QString> figureTexts(const Json& answer, const std::function<bool(const QString& code)>& granted)
{
    const JsonMap data = J::map(answer);
    QList<QString> out;
    for (const FigureSpec& f : figures())
        out.append(granted(f.code) ? shopMoneyText(data.value(f.key)) : kMasked);
    return out;
}

QCoro::Task<Json> today()
{
    const JsonMap params = todayParams(now());
    QCoro::Task<Json> call = Api::call(kTodayCode, params);
    co_return co_await std::move(call);
}

JsonMap detailParams(const QDateTime& now)
{
    return JsonMap{{u"BeginDate"_s, now.toMSecsSinceEpoch()},
                   {u"EndDate"_s, now.toMSecsSinceEpoch()},
                   {u"ShipIDList"_s, ReportQuery::loginShopIds()}};
}

} // namespace ShopRequests

QString shopMoneyText(const Json& value)
{
    if (value.isNull())
        return u"0"_s;
    // Infinity, NaN or 9223372036854775807 are no takings, as number or as text: their raw text
    // would stand as a figure. A text of the server's own ("***", "暂无") is shown as sent, but a
    // figure's text is short, so a long one is none either.
    if (value.isString()) {
        static const QRegularExpression notFinite(u"^\\s*[+-]?(inf(inity)?|nan)\\s*$"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression number(u"^\\s*[+-]?\\.?\\d"_s);
        constexpr qsizetype kLongestFigure = 40;
        const QString& text = value.stringValue();
        if (text.size() > kLongestFigure || notFinite.match(text).hasMatch()
            || (number.match(text).hasMatch() && !J::amount(value)))
            return kNoFigure;
    } else if (!J::amount(value)) {
        return kNoFigure;
    }
    const QString text = J::str(value);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text;
    const QStringList parts = text.split(u'.');
    // The cut goes by the value of the decimals, not their count: "12.050" stays as it is.
    if (nsIntValue(parts.value(1)) > 100)
        return parts.value(0) + u'.' + parts.value(1).left(2);
    return text;
}

int nsIntValue(const QString& text)
{
    static const QRegularExpression leading(u"^\\s*([+-]?)([0-9]+)"_s);
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return 0;
    const bool negative = m.captured(1) == u"-";
    QString digits = m.captured(2);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    constexpr qint64 maxMagnitude = qint64(std::numeric_limits<int>::max()) + 1;
    // More than ten digits is beyond either bound.
    const qint64 magnitude = digits.size() > 10 ? maxMagnitude + 1 : digits.toLongLong();
    if (negative)
        return magnitude >= maxMagnitude ? std::numeric_limits<int>::min() : int(-magnitude);
    return magnitude > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(magnitude);
}
