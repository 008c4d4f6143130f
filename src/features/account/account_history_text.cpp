/*
 * Turns a written time into one to be read out, and gives the comma of the current language.
 */
#include "features/account/account_history_text.h"

#include "core/l10n/l10n.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString AccountHistoryText::spokenDate(const QString& dateText)
{
    const std::optional<QDateTime> parsed = Fmt::parse(dateText);
    if (!parsed)
        return dateText;
    QString out = A11yFormat::date(*parsed, L10n::current());
    static const QRegularExpression cut(u"[T ]"_s);
    const int at = int(dateText.indexOf(cut));
    // In "2024-05-01 12:30" the cut is at 10, so "12:30" follows the spoken date; without a cut
    // the date stands alone.
    if (at >= 0 && at + 1 < dateText.size())
        out += u" "_s + dateText.mid(at + 1);
    return out;
}

QString AccountHistoryText::separator()
{
    return L10n::text(u"，"_s, u"，"_s, u", "_s);
}
