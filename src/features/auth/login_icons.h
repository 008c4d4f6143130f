#pragma once

#include <QColor>
#include <QIcon>

// Line icons of the sign-in screens, drawn in code so they follow the theme's colours.
namespace LoginIcons {

enum class Glyph { phone, account, lock, translate, palette, shop, person, support, arrow, settings, spa, chevron, close, refresh };

QIcon icon(Glyph glyph, const QColor& color, int size = 24);

} // namespace LoginIcons
