#pragma once

#include "core/l10n/l10n.h"

#include <QString>

// Words that many pages say alike, in the current language.
namespace CommonTexts {

inline QString save()
{
    return L10n::text(QStringLiteral("保存"), QStringLiteral("儲存"), QStringLiteral("Save"));
}

// A request's failure when nothing more is known of it.
inline QString operationFailed()
{
    return L10n::text(QStringLiteral("操作失败"), QStringLiteral("操作失敗"), QStringLiteral("Operation failed"));
}

} // namespace CommonTexts
