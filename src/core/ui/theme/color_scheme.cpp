/*
 * Holds one table that pairs each colour role's name with a pointer to its member, so that code
 * can walk the roles without spelling them out. Both roles() and the comparison read this table,
 * so a colour added to the struct but not here would be neither listed nor compared.
 */
#include "core/ui/theme/color_scheme.h"

#include <array>

namespace {
// The member's own spelling becomes the role's name, so renaming a member also changes the name
// that callers of roles() see.
#define ROLE(r)                                                                                                        \
    ColorScheme::Role                                                                                                  \
    {                                                                                                                  \
#r, &ColorScheme::r                                                                                            \
    }
// The array's size is deduced from the entries. Their order has to follow the declarations in the
// struct, as roles() promises.
const std::array kRoles{
    ROLE(primary),
    ROLE(onPrimary),
    ROLE(primaryContainer),
    ROLE(onPrimaryContainer),
    ROLE(secondary),
    ROLE(onSecondary),
    ROLE(secondaryContainer),
    ROLE(onSecondaryContainer),
    ROLE(tertiary),
    ROLE(onTertiary),
    ROLE(tertiaryContainer),
    ROLE(onTertiaryContainer),
    ROLE(error),
    ROLE(onError),
    ROLE(errorContainer),
    ROLE(onErrorContainer),
    ROLE(background),
    ROLE(onBackground),
    ROLE(surface),
    ROLE(onSurface),
    ROLE(surfaceVariant),
    ROLE(onSurfaceVariant),
    ROLE(outline),
    ROLE(outlineVariant),
    ROLE(shadow),
    ROLE(scrim),
    ROLE(inverseSurface),
    ROLE(onInverseSurface),
    ROLE(inversePrimary),
    ROLE(surfaceTint),
    ROLE(surfaceDim),
    ROLE(surfaceBright),
    ROLE(surfaceContainerLowest),
    ROLE(surfaceContainerLow),
    ROLE(surfaceContainer),
    ROLE(surfaceContainerHigh),
    ROLE(surfaceContainerHighest),
    ROLE(primaryFixed),
    ROLE(primaryFixedDim),
    ROLE(onPrimaryFixed),
    ROLE(onPrimaryFixedVariant),
    ROLE(secondaryFixed),
    ROLE(secondaryFixedDim),
    ROLE(onSecondaryFixed),
    ROLE(onSecondaryFixedVariant),
    ROLE(tertiaryFixed),
    ROLE(tertiaryFixedDim),
    ROLE(onTertiaryFixed),
    ROLE(onTertiaryFixedVariant),
};
#undef ROLE
} // namespace

// The span only points at the static table, so callers may keep it without owning anything.
std::span<const ColorScheme::Role> ColorScheme::roles()
{
    return kRoles;
}

bool ColorScheme::operator==(const ColorScheme& other) const
{
    if (brightness != other.brightness)
        return false;
    // rgba() compares 8 bits a channel, so finer differences count as equal.
    for (const auto& r : kRoles)
        if ((this->*r.member).rgba() != (other.*r.member).rgba())
            return false;
    return true;
}
