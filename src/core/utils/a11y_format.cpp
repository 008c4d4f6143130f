/*
 * Builds dates and amounts as phrases in the language of the given S, with the unit and the minus
 * sign as words. Amounts are formatted by Fmt::money first and then reworked as text, so the rules
 * here depend on its using a leading '-' and a '.' for decimals.
 */
#include "core/utils/a11y_format.h"

#include "core/l10n/s.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"

#include <QRegularExpression>
#include <array>

namespace {

bool isChinese(const S& set)
{
    return set.kind() == S::Kind::Zh || set.kind() == S::Kind::ZhHant;
}

QString monthWord(int month, const S& set)
{
    static const std::array<const char*, 12> names = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};
    // The range check guards the array: an invalid date has month 0 and falls through to the plain
    // number.
    if (set.localeName().toLower().startsWith(QLatin1String("en")) && month >= 1 && month <= 12)
        return QString::fromLatin1(names[size_t(month - 1)]);
    return QString::number(month);
}

} // namespace

QString A11yFormat::date(const QDateTime& date, const S& set)
{
    const QDate d = date.date();
    const QString month = monthWord(d.month(), set);
    // 3 May 2024 gives "2024 年 5 月 3 日" here and "May 3, 2024" below in English.
    if (isChinese(set))
        return QString::number(d.year()) + QStringLiteral(" 年 ") + month + QStringLiteral(" 月 ")
            + QString::number(d.day()) + QStringLiteral(" 日");
    return month + QLatin1Char(' ') + QString::number(d.day()) + QStringLiteral(", ") + QString::number(d.year());
}

QString A11yFormat::money(const Json& value, const S& set)
{
    // A shown text that holds no figure ("—", "***") is said as it shows, never as 0 yuan.
    if (Fmt::isNoFigure(value))
        return kNoFigure;
    if (value.isString()) {
        static const QRegularExpression digit(QStringLiteral("\\d"));
        const QString shown = value.stringValue().trimmed();
        if (!shown.isEmpty() && !shown.contains(digit))
            return shown == QLatin1String("-") ? kNoFigure : shown;
    }
    QString t = Fmt::money(value);
    // No figure has no unit to say either.
    if (t == kNoFigure)
        return t;
    // The sign is taken off first so that the zero test further down sees the bare number.
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    // Only decimals lose their zeros: "12.50" becomes "12.5" and "12.00" becomes "12", while "100"
    // has no point and stays whole.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // An amount such as "-0.00" has become "0" by now and is said without a minus.
    if (negative && t != QLatin1String("0")) {
        switch (set.kind()) {
        case S::Kind::Zh:
            return QStringLiteral("负 ") + t + QStringLiteral(" 元");
        case S::Kind::ZhHant:
            return QStringLiteral("負 ") + t + QStringLiteral(" 元");
        case S::Kind::En:
            break;
        }
        return QStringLiteral("negative ") + t + QStringLiteral(" yuan");
    }
    return t + (isChinese(set) ? QStringLiteral(" 元") : QStringLiteral(" yuan"));
}
