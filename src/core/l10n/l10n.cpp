#include "core/l10n/l10n.h"

namespace {
std::shared_ptr<const S>& slot()
{
    static std::shared_ptr<const S> s = lookupS(Locale::simplifiedChinese());
    return s;
}
} // namespace

const S& L10n::current()
{
    return *slot();
}
std::shared_ptr<const S> L10n::currentShared()
{
    return slot();
}

void L10n::setCurrent(std::shared_ptr<const S> set)
{
    // A null set would leave every context-free text without a language; keep the old one.
    if (set)
        slot() = std::move(set);
}
