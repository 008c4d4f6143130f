// The Me drawer lists the sidebar's Me group, so both open the same entries the same way.
#include "features/me/my_drawer.h"
#include "features/shell/nav_registry.h"

using namespace Qt::StringLiterals;

namespace {

QList<NavEntry> meEntries(const S& set)
{
    for (const NavGroup& g : buildNavGroups({}, set))
        if (g.id == u"me"_s)
            return g.entries;
    return {};
}

[[maybe_unused]] const bool kDrawerMenu = (MyDrawerHost::setMenuSource(meEntries), true);

} // namespace
