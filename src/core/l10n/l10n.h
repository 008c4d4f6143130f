#pragma once

#include "core/l10n/s.h"

#include <memory>

// Holds the current message set for code without a screen context. Starts as simplified
// Chinese; the root view's builder replaces it on every build.
class L10n
{
public:
    // The reference holds until the next setCurrent(); keep currentShared() to hold it longer.
    static const S& current();
    static std::shared_ptr<const S> currentShared();
    static void setCurrent(std::shared_ptr<const S> set);
    // The text of a place of use in the current language.
    static QString text(const QString& zh, const QString& zhHant, const QString& en)
    {
        return current().pick(zh, zhHant, en);
    }
};
