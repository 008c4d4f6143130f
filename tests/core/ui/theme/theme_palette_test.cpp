/*
 * Checks the palette table and the colour schemes derived from it against literal colours and a
 * JSON fixture. The table tests pin order, ids, seeds and a few tones, and the fallback for
 * unknown ids. The parameterised test builds one scheme per case and compares it three ways:
 * listed roles with literals, key roles with the palette's own tones, and a fixed set of other
 * roles with the generator's scheme for the same key tone. Role names are the link between the
 * scheme, the literals and the fixture, and colours meet as upper-case text.
 */
#include "core/ui/theme/theme_palette.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

namespace {

// Masks the alpha away and writes a fixed FF in its place, so the text has eight digits and says
// nothing about transparency. Padding keeps leading zeros: red 2, green 9, blue 18 gives FF020912.
QString hex(const QColor& c)
{
    return QStringLiteral("FF%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Finds the role by name in the scheme's own table and reads the field through the member pointer
// stored there. An unknown name gives an invalid colour, which hex() prints as FF000000.
QColor roleOf(const ColorScheme& s, const QString& name)
{
    for (const auto& r : ColorScheme::roles())
        if (QLatin1String(r.name) == name)
            return s.*r.member;
    return {};
}

// The reference vibrant scheme of a seed, as the generator produced it.
QJsonObject referenceScheme(const QString& seed, bool dark)
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/theme/schemes.json"));
    // A file that cannot be opened gives the same empty object as a seed that is not found; the
    // caller asserts on it before comparing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const auto& v : QJsonDocument::fromJson(f.readAll()).object().value("schemes").toArray()) {
        const auto o = v.toObject();
        if (o.value("seed").toString() == seed && o.value("dark").toBool() == dark
            && o.value("variant").toString() == u"vibrant" && o.value("contrast").toDouble() == 0)
            return o.value("colors").toObject();
    }
    return {};
}

} // namespace

// Position matters here as much as content: row i is compared with values()[i] and must also
// report i as its index, so reordering the palettes fails even if each colour is right.
TEST(ThemePaletteTable, IdsSeedsAndKeyTonesInDeclaredOrder)
{
    struct Row
    {
        const char* id;
        // Written as 0xAARRGGBB, the layout rgba() returns, so unlike the hex() comparisons these
        // include the alpha.
        QRgb seed, lightPrimary, lightTertiary, darkPrimary, darkOnTertiary;
    };
    const Row rows[] = {
        {"blue", 0xFF1E6FD9, 0xFF1757B8, 0xFF7A4FC4, 0xFFA8C8FF, 0xFF3A1D78},
        {"teal", 0xFF0E9A98, 0xFF00696B, 0xFF8A5A00, 0xFF7ADBD8, 0xFF452B00},
        {"purple", 0xFF7B4FD6, 0xFF6C39CD, 0xFFB3345B, 0xFFD0BCFF, 0xFF5E1130},
        {"rose", 0xFFD63B78, 0xFFAC2358, 0xFF00696B, 0xFFFFB1C8, 0xFF003736},
        {"green", 0xFF2E9E6B, 0xFF14684D, 0xFF8A5A00, 0xFF8FD8B8, 0xFF452B00},
        {"red", 0xFFD9414F, 0xFFAB2736, 0xFF8A5A00, 0xFFFFB3B9, 0xFF452B00},
        {"slate", 0xFF546E7A, 0xFF465F6C, 0xFF8A5A00, 0xFFB4CAD6, 0xFF452B00},
    };
    const auto values = ThemePalette::values();
    // Must stop the test on a mismatch, since the loop below uses the index of values to read rows
    // and a longer list would run past its end.
    ASSERT_EQ(values.size(), std::size(rows));
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        const ThemePalette p = values[i];
        EXPECT_EQ(p.index(), int(i));
        EXPECT_EQ(p.id(), QLatin1String(rows[i].id));
        EXPECT_EQ(p.toString(), QStringLiteral("ThemePalette.") + QLatin1String(rows[i].id));
        EXPECT_EQ(p.seed().rgba(), rows[i].seed);
        EXPECT_EQ(p.light().primary.rgba(), rows[i].lightPrimary);
        EXPECT_EQ(p.light().tertiary.rgba(), rows[i].lightTertiary);
        EXPECT_EQ(p.dark().primary.rgba(), rows[i].darkPrimary);
        EXPECT_EQ(p.dark().onTertiary.rgba(), rows[i].darkOnTertiary);
        // Only purple's light tones carry the modern overrides.
        const bool modern = p == ThemePalette::purple;
        // For the other six palettes the flag is false, so these two lines check that the
        // overrides are absent rather than skip them.
        EXPECT_EQ(p.light().modernPrimary.has_value(), modern);
        EXPECT_EQ(p.light().modernSurface.has_value(), modern);
        // Holds for purple too: its dark tones have no modern primary.
        EXPECT_FALSE(p.dark().modernPrimary.has_value());
    }
}

// Ids match exactly, including case: "rose" is found, while "Rose" falls back to blue just as an
// unknown name, a null string or no value does.
TEST(ThemePaletteTable, FromIdFallsBackToBlue)
{
    const std::pair<std::optional<QString>, ThemePalette> cases[] = {
        {QStringLiteral("rose"), ThemePalette::rose},
        {QStringLiteral("slate"), ThemePalette::slate},
        {QStringLiteral("Ocean"), ThemePalette::blue},
        {QStringLiteral("Rose"), ThemePalette::blue},
        {QString(), ThemePalette::blue},
        {std::nullopt, ThemePalette::blue},
    };
    for (const auto& [id, want] : cases) {
        // Gives the case without a value a readable label; the null string still shows as an empty
        // one.
        SCOPED_TRACE(id.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(ThemePalette::fromId(id), want);
    }
}

// One scheme to build and what it must contain. The key does double duty: it is the expected
// primary of the result and the seed under which the reference scheme is looked up.
struct DerivedCase
{
    ThemePalette palette;
    Brightness brightness;
    // Matters even for a palette without modern overrides: blue light expects onSurfaceVariant
    // FF646873 with it and FF424754 without.
    bool modern;
    const char* key; // seed of the generated base scheme
    // Role name to the text hex() gives. Only the roles listed are checked, so a case may name
    // just those that set it apart.
    std::map<QString, QString> roles;
};

class ThemePaletteScheme : public ::testing::TestWithParam<DerivedCase>
{};

// For purple in light mode with the modern flag, the primary must be FF5E1DCF instead of the
// table's FF6C39CD, and the untouched roles must then come from the reference scheme of FF5E1DCF
// as well.
TEST_P(ThemePaletteScheme, ReplacesTheDerivedRolesAndKeepsTheGeneratedOnes)
{
    const DerivedCase& c = GetParam();
    const ColorScheme s = ThemePalette::scheme(c.palette, c.brightness, c.modern);
    for (const auto& [role, want] : c.roles) {
        SCOPED_TRACE(role.toStdString());
        EXPECT_EQ(hex(roleOf(s, role)), want);
    }
    const PaletteTones& t = c.palette.tones(c.brightness);
    // Needs both the request and a palette that has the overrides: blue light with the modern flag
    // still gives false. Only modernPrimary is tested before modernOnPrimaryContainer is
    // dereferenced, so a palette has to set the two together.
    const bool overrides = c.modern && t.modernPrimary;
    // Dropping the # turns "#FF1757B8" into FF1757B8, the form hex() returns.
    EXPECT_EQ(hex(s.primary), QString::fromLatin1(c.key).mid(1));
    EXPECT_EQ(s.onPrimary, t.onPrimary);
    EXPECT_EQ(s.primaryContainer, t.primaryContainer);
    EXPECT_EQ(s.onPrimaryContainer, overrides ? *t.modernOnPrimaryContainer : t.onPrimaryContainer);
    EXPECT_EQ(s.tertiary, t.tertiary);
    EXPECT_EQ(s.onTertiary, t.onTertiary);
    // Roles not laid over stay exactly as the generator made them from the key tone.
    const QJsonObject ref = referenceScheme(QStringLiteral("#") + QLatin1String(c.key).mid(1), s.isDark());
    // Empty means the fixture was not opened or has no vibrant, zero-contrast scheme for this key
    // tone and brightness. A new case with a new key therefore needs its scheme in the fixture
    // first.
    ASSERT_FALSE(ref.isEmpty());
    for (const char* role :
         {"error", "onError", "errorContainer", "onErrorContainer", "outline", "outlineVariant", "inverseSurface",
          "inversePrimary", "shadow", "scrim", "primaryFixed", "onTertiaryFixedVariant"}) {
        SCOPED_TRACE(role);
        // The fixture stores colours as # and eight upper-case digits. A role missing there reads
        // as an empty string and fails the comparison.
        EXPECT_EQ(QStringLiteral("#") + hex(roleOf(s, QLatin1String(role))), ref.value(QLatin1String(role)).toString());
    }
}

namespace {
// Turns the plain literals of the cases below into the QString map that DerivedCase holds. A role
// listed twice keeps its last value.
std::map<QString, QString> roles(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::map<QString, QString> m;
    for (const auto& [k, v] : list)
        m[QLatin1String(k)] = QLatin1String(v);
    return m;
}
} // namespace

// Blue has no modern overrides and purple has them in light mode only, so the pair covers both
// branches. Between its two light cases blue keeps the key FF1757B8, while purple goes from
// FF5E1DCF to FF6C39CD and its surface from FFF9F9FE to FFFCFBFE. The cases have no name
// generator, so they are reported by position, from 0 to 5.
INSTANTIATE_TEST_SUITE_P(TwoPalettes, ThemePaletteScheme,
                         ::testing::Values(DerivedCase{ThemePalette::blue, Brightness::light, true, "#FF1757B8",
                                                       roles({{"secondary", "FF144A9C"},
                                                              {"onSecondary", "FFFFFFFF"},
                                                              {"secondaryContainer", "FFE8EEF8"},
                                                              {"onSecondaryContainer", "FF081E40"},
                                                              {"tertiaryContainer", "FFEAE3F6"},
                                                              {"onTertiaryContainer", "FF2B1C45"},
                                                              {"surface", "FFFAFCFE"},
                                                              {"surfaceDim", "FFECF2F9"},
                                                              {"surfaceBright", "FFFFFFFF"},
                                                              {"surfaceContainerLowest", "FFFFFFFF"},
                                                              {"surfaceContainerLow", "FFF8FAFD"},
                                                              {"surfaceContainer", "FFF5F7FC"},
                                                              {"surfaceContainerHigh", "FFF1F5FB"},
                                                              {"surfaceContainerHighest", "FFECF2F9"},
                                                              {"onSurface", "FF020912"},
                                                              {"onSurfaceVariant", "FF646873"}})},
                                           DerivedCase{ThemePalette::blue, Brightness::light, false, "#FF1757B8",
                                                       roles({{"surface", "FFFAFCFE"},
                                                              {"onSurfaceVariant", "FF424754"},
                                                              {"onSurface", "FF020912"}})},
                                           DerivedCase{ThemePalette::blue, Brightness::dark, true, "#FFA8C8FF",
                                                       roles({{"secondary", "FF5C6E8C"},
                                                              {"onSecondary", "FFF6FAFF"},
                                                              {"secondaryContainer", "FF323C4D"},
                                                              {"onSecondaryContainer", "FFE9F1FF"},
                                                              {"tertiaryContainer", "FF40394D"},
                                                              {"onTertiaryContainer", "FFF5EFFF"},
                                                              {"surface", "FF18191B"},
                                                              {"surfaceDim", "FF151617"},
                                                              {"surfaceBright", "FF202227"},
                                                              {"surfaceContainerLowest", "FF121212"},
                                                              {"surfaceContainerLow", "FF1B1D20"},
                                                              {"surfaceContainer", "FF1E2125"},
                                                              {"surfaceContainerHigh", "FF21242A"},
                                                              {"surfaceContainerHighest", "FF262A31"},
                                                              {"onSurface", "FFF8FBFF"},
                                                              {"onSurfaceVariant", "FFC0C6D5"}})},
                                           DerivedCase{ThemePalette::purple, Brightness::light, true, "#FF5E1DCF",
                                                       roles({{"secondary", "FF5C30AE"},
                                                              {"secondaryContainer", "FFF0EBFA"},
                                                              {"onSecondaryContainer", "FF261448"},
                                                              {"tertiaryContainer", "FFF3DFE5"},
                                                              {"surface", "FFF9F9FE"},
                                                              {"surfaceDim", "FFF2EDFB"},
                                                              {"surfaceContainerLow", "FFFAF8FE"},
                                                              {"surfaceContainerHighest", "FFF2EDFB"},
                                                              {"onSurface", "FF0B0615"},
                                                              {"onSurfaceVariant", "FF6A6672"}})},
                                           DerivedCase{ThemePalette::purple, Brightness::light, false, "#FF6C39CD",
                                                       roles({{"secondary", "FF5C30AE"},
                                                              {"surface", "FFFCFBFE"},
                                                              {"surfaceDim", "FFF3EFFB"},
                                                              {"surfaceContainerLow", "FFFBF9FE"},
                                                              {"onSurfaceVariant", "FF4A4453"}})},
                                           DerivedCase{ThemePalette::purple, Brightness::dark, true, "#FFD0BCFF",
                                                       roles({{"secondary", "FF72678C"},
                                                              {"onSecondary", "FFFAF8FF"},
                                                              {"secondaryContainer", "FF3E384D"},
                                                              {"onTertiaryContainer", "FFFFECF1"},
                                                              {"surface", "FF1A191B"},
                                                              {"surfaceContainerLowest", "FF121212"},
                                                              {"surfaceContainerHighest", "FF2B2831"},
                                                              {"onSurface", "FFFBFAFF"},
                                                              {"onSurfaceVariant", "FFCBC3D5"}})}));
