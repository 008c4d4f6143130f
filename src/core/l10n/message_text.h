#pragma once

#include <QString>
#include <QStringView>

namespace l10n_text {

// Joins the literal parts and parameters of a message with nothing added between them.
template <typename... Parts> QString cat(const Parts&... parts)
{
    QString out;
    (out.append(QStringView(parts)), ...);
    return out;
}

inline QString num(qint64 v)
{
    return QString::number(v);
}

// The English plural rule: the singular only for exactly one.
inline QStringView plural(qint64 count, QStringView one, QStringView other)
{
    return count == 1 ? one : other;
}

} // namespace l10n_text
