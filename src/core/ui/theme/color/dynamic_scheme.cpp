/*
 * Generates a full colour scheme from one seed colour, a brightness, a variant and a contrast
 * level. The constructor turns the seed's hue into six tonal palettes; a shared role table then
 * says which palette a role uses, its starting tone and the contrast it needs against its
 * background. Resolving a role starts from that tone and moves it only where contrast, the gap to
 * a paired role or the awkward middle tones demand it. Backgrounds are resolved first, by
 * recursion, because the roles on top are measured against their final tone. The export step
 * resolves the roles one by one and copies the colours out.
 */
#include "core/ui/theme/color/dynamic_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <variant>
#include <vector>

namespace color {

// Y runs from 0 to 100, so the 5 matches the 0.05 of the usual contrast formula. Argument order
// doesn't matter, and black against white gives 105 / 5 = 21.
double ratioOfYs(double y1, double y2)
{
    const double lighter = std::max(y1, y2);
    const double darker = std::min(y1, y2);
    return (lighter + 5.0) / (darker + 5.0);
}

// Tones are L* values; clamping keeps an out-of-range tone from producing a ratio beyond 21.
double ratioOfTones(double a, double b)
{
    return ratioOfYs(yFromLstar(std::clamp(a, 0.0, 100.0)), yFromLstar(std::clamp(b, 0.0, 100.0)));
}

// Finds the lighter tone with the given contrast by solving the ratio formula for the lighter Y;
// -1 means there is none. For tone 0 and ratio 4.5 the Y is 17.5, which is L* 48.9, and the result
// is 49.3.
double lighterTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    // The added 0.4 is a margin: 49.3 against black gives about 4.56 and not a bare 4.5. A Y above
    // 100 ends up as a tone above 100, and so as -1.
    const double result = lstarFromY(lightY) + 0.4;
    return result < 0.0 || result > 100.0 ? -1.0 : result;
}

// The mirror of lighterTone. For tone 100 and ratio 4.5 the Y is 18.3, which is L* 49.9, and the
// margin lowers it to 49.5. Ratio 21 returns -1 even though black reaches it, because the margin
// takes the result below 0; darkerOrBlack then supplies the 0.
double darkerTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    const double result = lstarFromY(darkY) - 0.4;
    return result < 0.0 || result > 100.0 ? -1.0 : result;
}

namespace {

// Falls back to white, which may miss the ratio, so callers measure the result again. Code that
// must know whether the ratio was reachable calls lighterTone and tests for -1.
double lighterOrWhite(double tone, double ratio)
{
    const double t = lighterTone(tone, ratio);
    return t < 0 ? 100.0 : t;
}

double darkerOrBlack(double tone, double ratio)
{
    const double t = darkerTone(tone, ratio);
    return t < 0 ? 0.0 : t;
}

// Rounds first, so 59.4 still prefers light text and 59.5 does not.
bool prefersLightForeground(double tone)
{
    return std::round(tone) < 60.0;
}

// The tone on a background of the given tone that reaches the ratio, on the side the background
// prefers, or the better of the two sides when neither reaches it.
double foregroundTone(double bgTone, double ratio)
{
    const double lighter = lighterOrWhite(bgTone, ratio);
    const double darker = darkerOrBlack(bgTone, ratio);
    const double lighterRatio = ratioOfTones(lighter, bgTone);
    const double darkerRatio = ratioOfTones(darker, bgTone);
    if (prefersLightForeground(bgTone)) {
        // When both sides miss the ratio by nearly the same amount, the preferred light side is
        // kept. For tone 50 and ratio 11, white gives 4.48 and black 4.68; the difference is above
        // 0.1, so black wins.
        const bool negligible =
            std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible ? lighter : darker;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darker : lighter;
}

// Contrast ratio wanted at contrast levels -1, 0, 0.5 and 1, interpolated between them.
struct Curve
{
    double low, normal, medium, high;
    // Levels outside -1 to 1 get the end values. For {3, 4.5, 7, 11} a level of 0.25 lies halfway
    // between normal and medium and gives 5.75.
    double at(double level) const
    {
        if (level <= -1.0)
            return low;
        if (level < 0.0)
            return lerp(low, normal, level + 1.0);
        if (level < 0.5)
            return lerp(normal, medium, level / 0.5);
        if (level < 1.0)
            return lerp(medium, high, (level - 0.5) / 0.5);
        return high;
    }
};

// Says what the first role of a pair is: the one nearer the surface in both brightnesses, or the
// lighter one, which is nearer the surface only in a light scheme.
enum class Polarity { nearer, lighter };

struct Role;
using ToneFn = std::function<double(const DynamicScheme&)>;
using PaletteFn = const TonalPalette& (DynamicScheme::*)() const;

// Two roles whose tones must stay at least delta apart. With stayTogether both leave the 50 to 59
// band on the same side; without it the farther role can cross alone.
struct Pair
{
    const Role* a;
    const Role* b;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

// One entry of the table. The tone function gives the starting tone, which is final if there is no
// background. With a background, the curve gives the contrast to reach against it. Both palette
// and background are looked up through the scheme, so one table serves every scheme.
struct Role
{
    const char* name = "";
    PaletteFn palette = nullptr;
    ToneFn tone;
    bool isBackground = false;
    std::function<const Role*(const DynamicScheme&)> background;
    const Role* secondBackground = nullptr;
    Curve curve{};
    bool hasCurve = false;
    const Pair* pair = nullptr;

    double resolveTone(const DynamicScheme& s) const;
    Argb argb(const DynamicScheme& s) const { return (s.*palette)().tone(resolveTone(s)); }
};

// Gives the final tone of this role for a scheme. It calls itself for the background, so the chain
// of backgrounds must not form a loop; it ends at a surface role that has none. Nothing is cached,
// and a background is worked out afresh for each role that sits on it.
double Role::resolveTone(const DynamicScheme& s) const
{
    const double level = s.contrastLevel();
    const bool decreasing = level < 0;
    // Both members of a pair run this same calculation and each returns its own half, so their
    // tones agree without shared state. It relies on the two having the same background.
    if (pair) {
        const double bgTone = background(s)->resolveTone(s);
        const bool aIsNearer = pair->polarity == Polarity::nearer || (pair->polarity == Polarity::lighter && !s.dark());
        const Role* nearer = aIsNearer ? pair->a : pair->b;
        const Role* farther = aIsNearer ? pair->b : pair->a;
        const bool amNearer = this == nearer;
        // The farther role lies on the lighter side in a dark scheme and on the darker side in a
        // light one. Multiplying a difference by this sign makes the wanted gap positive in both.
        const double expansion = s.dark() ? 1.0 : -1.0;
        const double nContrast = nearer->curve.at(level);
        const double fContrast = farther->curve.at(level);
        const double nInitial = nearer->tone(s);
        double nTone = ratioOfTones(bgTone, nInitial) >= nContrast ? nInitial : foregroundTone(bgTone, nContrast);
        const double fInitial = farther->tone(s);
        double fTone = ratioOfTones(bgTone, fInitial) >= fContrast ? fInitial : foregroundTone(bgTone, fContrast);
        // Below normal contrast the starting tones would usually still pass and nothing would
        // change, so they are replaced by tones that just reach the lower ratio.
        if (decreasing) {
            nTone = foregroundTone(bgTone, nContrast);
            fTone = foregroundTone(bgTone, fContrast);
        }
        const double delta = pair->delta;
        // Moves the farther role first and the nearer one only if the farther hits the end of the
        // scale. In a light scheme 30 and 25 become 30 and 20; with the nearer at 5 the farther
        // stops at 0 and the nearer moves to 10.
        if ((fTone - nTone) * expansion < delta) {
            fTone = std::clamp(nTone + delta * expansion, 0.0, 100.0);
            if ((fTone - nTone) * expansion < delta)
                nTone = std::clamp(fTone - delta * expansion, 0.0, 100.0);
        }
        // Tones 50 to 59 read neither as light nor as dark: step out of that band.
        const auto leaveMiddle = [&](double& t) { t = expansion > 0 ? 60.0 : 49.0; };
        // The farther role must follow to keep the gap. In a dark scheme with a delta of 10, 55
        // and 66 become 60 and 70; a farther tone already beyond 70 would stay.
        if (50.0 <= nTone && nTone < 60.0) {
            leaveMiddle(nTone);
            fTone =
                expansion > 0 ? std::max(fTone, nTone + delta * expansion) : std::min(fTone, nTone + delta * expansion);
        } else if (50.0 <= fTone && fTone < 60.0) {
            // In a light scheme with the farther role at 55, staying together gives 49 for the
            // nearer and 39 for the farther. Otherwise only the farther moves, to 49.
            if (pair->stayTogether) {
                leaveMiddle(nTone);
                fTone = expansion > 0 ? std::max(fTone, nTone + delta * expansion)
                                      : std::min(fTone, nTone + delta * expansion);
            } else {
                leaveMiddle(fTone);
            }
        }
        return amNearer ? nTone : fTone;
    }

    double answer = tone(s);
    if (!background)
        return answer;
    const Role* bg = background(s);
    const double bgTone = bg->resolveTone(s);
    const double desired = curve.at(level);
    // The starting tone is kept when it has enough contrast; more than the wanted ratio is not
    // reduced here.
    if (ratioOfTones(bgTone, answer) < desired)
        answer = foregroundTone(bgTone, desired);
    if (decreasing)
        answer = foregroundTone(bgTone, desired);
    if (isBackground && 50.0 <= answer && answer < 60.0)
        answer = ratioOfTones(49.0, bgTone) >= desired ? 49.0 : 60.0;
    // The role lies on two backgrounds and must be readable on both. The tone found so far is kept
    // if it passes against each of them.
    if (secondBackground) {
        const double bg1 = bgTone;
        const double bg2 = secondBackground->resolveTone(s);
        const double upper = std::max(bg1, bg2);
        const double lower = std::min(bg1, bg2);
        if (ratioOfTones(upper, answer) >= desired && ratioOfTones(lower, answer) >= desired)
            return answer;
        // A tone lighter than the lighter background, or darker than the darker one, clears both.
        // For 90 and 80 at ratio 7 nothing lighter exists, while about 22.6 is dark enough for 80
        // and so for 90.
        const double light = lighterTone(upper, desired);
        const double darkT = darkerTone(lower, desired);
        int available = (light != -1.0) + (darkT != -1.0);
        // One background that prefers light text decides for light, even if that means settling
        // for white below the ratio.
        if (prefersLightForeground(bg1) || prefersLightForeground(bg2))
            return light < 0 ? 100.0 : light;
        if (available == 1)
            return light != -1.0 ? light : darkT;
        return darkT < 0 ? 0.0 : darkT;
    }
    return answer;
}

// Turns the hue by the rotation of the interval it falls in. With the secondary table a hue of 50
// lies between 41 and 61 and becomes 65. The loop stops at the last interval, so the ninth
// rotation is never read.
double hueRotated(const Hct& source, const std::array<double, 9>& hues, const std::array<double, 9>& rotations)
{
    const double h = source.hue();
    for (size_t i = 0; i + 1 < hues.size(); ++i)
        if (hues[i] < h && h < hues[i + 1])
            return sanitizeDegrees(h + rotations[i]);
    return h;
}

// The role table. Built once; roles refer to each other by address.
struct Roles
{
    Role surface, surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
        surfaceContainerHigh, surfaceContainerHighest, background, onBackground, onSurface, surfaceVariant,
        onSurfaceVariant, inverseSurface, inverseOnSurface, outline, outlineVariant, shadow, scrim, surfaceTint;
    Role primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    Role secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Role tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Role error, onError, errorContainer, onErrorContainer;
    Role primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
    Role secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
    Role tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
    // The pairs live beside the roles because roles and pairs point at each other. A copied or
    // moved table would still point into the old object.
    Pair primaryPair, secondaryPair, tertiaryPair, errorPair, primaryFixedPair, secondaryFixedPair, tertiaryFixedPair;

    Roles();
};

// The table is built on first use and is constant afterwards; what varies between schemes comes in
// through the DynamicScheme argument.
const Roles& roles()
{
    static const Roles r;
    return r;
}

ToneFn fixed(double lightTone, double darkTone)
{
    return [=](const DynamicScheme& s) { return s.dark() ? darkTone : lightTone; };
}

// Here a Curve holds tones and not contrast ratios, letting a surface shift with the contrast
// level. A plain number stays the same at each level.
ToneFn curved(std::variant<double, Curve> light, std::variant<double, Curve> dark)
{
    return [=](const DynamicScheme& s) {
        const auto& v = s.dark() ? dark : light;
        if (const double* d = std::get_if<double>(&v))
            return *d;
        return std::get<Curve>(v).at(s.contrastLevel());
    };
}

// Fills the table in place. Storing the address of a role before that role is filled is fine, as
// the pointers are followed only when a tone is resolved.
Roles::Roles()
{
    const auto neutral = &DynamicScheme::neutralPalette;
    const auto neutralVariant = &DynamicScheme::neutralVariantPalette;
    // The hardest surface to read on, compared with surface and its containers: the lightest in
    // dark (24 at normal contrast) and the darkest in light (87). Text that passes here passes on
    // the others too.
    const auto highest = [this](const DynamicScheme& s) -> const Role* {
        return s.dark() ? &surfaceBright : &surfaceDim;
    };
    const auto on = [](const Role* r) { return [r](const DynamicScheme&) -> const Role* { return r; }; };
    // Leaves background empty, so resolveTone returns the given tone without a contrast check.
    const auto bgRole = [](Role& r, const char* name, PaletteFn p, ToneFn t) {
        r.name = name;
        r.palette = p;
        r.tone = std::move(t);
        r.isBackground = true;
    };
    const auto fgRole = [](Role& r, const char* name, PaletteFn p, ToneFn t,
                           std::function<const Role*(const DynamicScheme&)> bg, Curve c) {
        r.name = name;
        r.palette = p;
        r.tone = std::move(t);
        r.background = std::move(bg);
        r.curve = c;
        r.hasCurve = true;
    };

    bgRole(background, "background", neutral, fixed(98, 6));
    fgRole(onBackground, "onBackground", neutral, fixed(10, 90), on(&background), {3, 3, 4.5, 7});
    bgRole(surface, "surface", neutral, fixed(98, 6));
    bgRole(surfaceDim, "surfaceDim", neutral, curved(Curve{87, 87, 80, 75}, 6.0));
    bgRole(surfaceBright, "surfaceBright", neutral, curved(98.0, Curve{24, 24, 29, 34}));
    bgRole(surfaceContainerLowest, "surfaceContainerLowest", neutral, curved(100.0, Curve{4, 4, 2, 0}));
    bgRole(surfaceContainerLow, "surfaceContainerLow", neutral, curved(Curve{96, 96, 96, 95}, Curve{10, 10, 11, 12}));
    bgRole(surfaceContainer, "surfaceContainer", neutral, curved(Curve{94, 94, 92, 90}, Curve{12, 12, 16, 20}));
    bgRole(surfaceContainerHigh, "surfaceContainerHigh", neutral, curved(Curve{92, 92, 88, 85}, Curve{17, 17, 21, 25}));
    bgRole(surfaceContainerHighest, "surfaceContainerHighest", neutral,
           curved(Curve{90, 90, 84, 80}, Curve{22, 22, 26, 30}));
    fgRole(onSurface, "onSurface", neutral, fixed(10, 90), highest, {4.5, 7, 11, 21});
    bgRole(surfaceVariant, "surfaceVariant", neutralVariant, fixed(90, 30));
    fgRole(onSurfaceVariant, "onSurfaceVariant", neutralVariant, fixed(30, 80), highest, {3, 4.5, 7, 11});
    bgRole(inverseSurface, "inverseSurface", neutral, fixed(20, 90));
    inverseSurface.isBackground = false;
    fgRole(inverseOnSurface, "inverseOnSurface", neutral, fixed(95, 20), on(&inverseSurface), {4.5, 7, 11, 21});
    fgRole(outline, "outline", neutralVariant, fixed(50, 60), highest, {1.5, 3, 4.5, 7});
    fgRole(outlineVariant, "outlineVariant", neutralVariant, fixed(80, 30), highest, {1, 1, 3, 4.5});
    bgRole(shadow, "shadow", neutral, fixed(0, 0));
    shadow.isBackground = false;
    bgRole(scrim, "scrim", neutral, fixed(0, 0));
    scrim.isBackground = false;
    bgRole(surfaceTint, "surfaceTint", &DynamicScheme::primaryPalette, fixed(40, 80));

    // An accent family: the accent, its on-colour, its container and the container's on-colour.
    const auto family = [&](Role& accent, Role& onAccent, Role& container, Role& onContainer, Pair& pair,
                            const char* names[4], PaletteFn p) {
        // In a light scheme at normal contrast, tone 40 against surfaceDim at 87 gives about 4.6,
        // above the wanted 4.5, so the accent stays at 40.
        fgRole(accent, names[0], p, fixed(40, 80), highest, {3, 4.5, 7, 7});
        accent.isBackground = true;
        fgRole(onAccent, names[1], p, fixed(100, 20), on(&accent), {4.5, 7, 11, 21});
        fgRole(container, names[2], p, fixed(90, 30), highest, {1, 1, 3, 4.5});
        container.isBackground = true;
        fgRole(onContainer, names[3], p, fixed(30, 90), on(&container), {3, 4.5, 7, 11});
        // The container is the nearer role and the accent the farther. Their starting tones, 90
        // and 40 or 30 and 80, are 50 apart, so the gap of 10 matters only after contrast has
        // moved one of them.
        pair = {&container, &accent, 10, Polarity::nearer, false};
        accent.pair = &pair;
        container.pair = &pair;
    };
    const char* primaryNames[] = {"primary", "onPrimary", "primaryContainer", "onPrimaryContainer"};
    const char* secondaryNames[] = {"secondary", "onSecondary", "secondaryContainer", "onSecondaryContainer"};
    const char* tertiaryNames[] = {"tertiary", "onTertiary", "tertiaryContainer", "onTertiaryContainer"};
    const char* errorNames[] = {"error", "onError", "errorContainer", "onErrorContainer"};
    family(primary, onPrimary, primaryContainer, onPrimaryContainer, primaryPair, primaryNames,
           &DynamicScheme::primaryPalette);
    family(secondary, onSecondary, secondaryContainer, onSecondaryContainer, secondaryPair, secondaryNames,
           &DynamicScheme::secondaryPalette);
    family(tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, tertiaryPair, tertiaryNames,
           &DynamicScheme::tertiaryPalette);
    family(error, onError, errorContainer, onErrorContainer, errorPair, errorNames, &DynamicScheme::errorPalette);
    fgRole(inversePrimary, "inversePrimary", &DynamicScheme::primaryPalette, fixed(80, 40), on(&inverseSurface),
           {3, 4.5, 7, 7});

    // Fixed roles keep their tone in both brightnesses.
    const auto fixedFamily = [&](Role& f, Role& dim, Role& onF, Role& onVariant, Pair& pair, const char* names[4],
                                 PaletteFn p) {
        // Tones 90 and 80 are exactly the required 10 apart and stay put at normal contrast.
        // Higher levels can still move them: at level 1 in a light scheme surfaceDim is 75, the
        // ratio wanted is 4.5, and this role drops to about 31.
        fgRole(f, names[0], p, fixed(90, 90), highest, {1, 1, 3, 4.5});
        f.isBackground = true;
        fgRole(dim, names[1], p, fixed(80, 80), highest, {1, 1, 3, 4.5});
        dim.isBackground = true;
        // Measured against the dim role first and then against the other fixed role, as the same
        // text colour is used on both.
        fgRole(onF, names[2], p, fixed(10, 10), on(&dim), {4.5, 7, 11, 21});
        onF.secondBackground = &f;
        fgRole(onVariant, names[3], p, fixed(30, 30), on(&dim), {3, 4.5, 7, 11});
        onVariant.secondBackground = &f;
        pair = {&f, &dim, 10, Polarity::lighter, true};
        f.pair = &pair;
        dim.pair = &pair;
    };
    const char* pfNames[] = {"primaryFixed", "primaryFixedDim", "onPrimaryFixed", "onPrimaryFixedVariant"};
    const char* sfNames[] = {"secondaryFixed", "secondaryFixedDim", "onSecondaryFixed", "onSecondaryFixedVariant"};
    const char* tfNames[] = {"tertiaryFixed", "tertiaryFixedDim", "onTertiaryFixed", "onTertiaryFixedVariant"};
    fixedFamily(primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant, primaryFixedPair, pfNames,
                &DynamicScheme::primaryPalette);
    fixedFamily(secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant, secondaryFixedPair,
                sfNames, &DynamicScheme::secondaryPalette);
    fixedFamily(tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant, tertiaryFixedPair, tfNames,
                &DynamicScheme::tertiaryPalette);
}

} // namespace

// Only the seed's hue shapes the palettes; their chroma is set by the variant, so a pale and a
// vivid seed of one hue give the same scheme. A variant other than vibrant takes the second
// branch.
DynamicScheme::DynamicScheme(Argb seed, bool dark, SchemeVariant variant, double contrastLevel)
    : source_(Hct::fromArgb(seed)), dark_(dark), contrast_(contrastLevel)
{
    const double hue = source_.hue();
    if (variant == SchemeVariant::vibrant) {
        static constexpr std::array<double, 9> hues{0, 41, 61, 101, 131, 181, 251, 301, 360};
        static constexpr std::array<double, 9> secondaryTurn{18, 15, 10, 12, 15, 18, 15, 12, 12};
        static constexpr std::array<double, 9> tertiaryTurn{35, 30, 20, 25, 30, 35, 30, 25, 25};
        primary_ = {hue, 200};
        secondary_ = {hueRotated(source_, hues, secondaryTurn), 24};
        tertiary_ = {hueRotated(source_, hues, tertiaryTurn), 32};
        neutral_ = {hue, 10};
        neutralVariant_ = {hue, 12};
    } else {
        primary_ = {hue, 36};
        secondary_ = {hue, 16};
        // The sum can pass 360: hue 330 gives 390, which wraps to 30.
        tertiary_ = {sanitizeDegrees(hue + 60.0), 24};
        neutral_ = {hue, 6};
        neutralVariant_ = {hue, 8};
    }
    // The same hue and chroma for any seed and variant, so errors look alike across schemes.
    error_ = {25, 84};
}

// A colour added to ColorScheme needs a line here as well as a role in the table, or it keeps its
// default value.
ColorScheme DynamicScheme::toColorScheme() const
{
    const Roles& r = roles();
    ColorScheme c;
    c.brightness = dark_ ? Brightness::dark : Brightness::light;
    // QColor::fromRgba reads the same 0xAARRGGBB layout that Argb uses; building from a plain QRgb
    // would ignore the alpha.
    const auto set = [&](QColor& out, const Role& role) { out = QColor::fromRgba(role.argb(*this)); };
    set(c.primary, r.primary);
    set(c.onPrimary, r.onPrimary);
    set(c.primaryContainer, r.primaryContainer);
    set(c.onPrimaryContainer, r.onPrimaryContainer);
    set(c.secondary, r.secondary);
    set(c.onSecondary, r.onSecondary);
    set(c.secondaryContainer, r.secondaryContainer);
    set(c.onSecondaryContainer, r.onSecondaryContainer);
    set(c.tertiary, r.tertiary);
    set(c.onTertiary, r.onTertiary);
    set(c.tertiaryContainer, r.tertiaryContainer);
    set(c.onTertiaryContainer, r.onTertiaryContainer);
    set(c.error, r.error);
    set(c.onError, r.onError);
    set(c.errorContainer, r.errorContainer);
    set(c.onErrorContainer, r.onErrorContainer);
    set(c.background, r.background);
    set(c.onBackground, r.onBackground);
    set(c.surface, r.surface);
    set(c.onSurface, r.onSurface);
    set(c.surfaceVariant, r.surfaceVariant);
    set(c.onSurfaceVariant, r.onSurfaceVariant);
    set(c.outline, r.outline);
    set(c.outlineVariant, r.outlineVariant);
    set(c.shadow, r.shadow);
    set(c.scrim, r.scrim);
    set(c.inverseSurface, r.inverseSurface);
    set(c.onInverseSurface, r.inverseOnSurface);
    set(c.inversePrimary, r.inversePrimary);
    set(c.surfaceTint, r.surfaceTint);
    set(c.surfaceDim, r.surfaceDim);
    set(c.surfaceBright, r.surfaceBright);
    set(c.surfaceContainerLowest, r.surfaceContainerLowest);
    set(c.surfaceContainerLow, r.surfaceContainerLow);
    set(c.surfaceContainer, r.surfaceContainer);
    set(c.surfaceContainerHigh, r.surfaceContainerHigh);
    set(c.surfaceContainerHighest, r.surfaceContainerHighest);
    set(c.primaryFixed, r.primaryFixed);
    set(c.primaryFixedDim, r.primaryFixedDim);
    set(c.onPrimaryFixed, r.onPrimaryFixed);
    set(c.onPrimaryFixedVariant, r.onPrimaryFixedVariant);
    set(c.secondaryFixed, r.secondaryFixed);
    set(c.secondaryFixedDim, r.secondaryFixedDim);
    set(c.onSecondaryFixed, r.onSecondaryFixed);
    set(c.onSecondaryFixedVariant, r.onSecondaryFixedVariant);
    set(c.tertiaryFixed, r.tertiaryFixed);
    set(c.tertiaryFixedDim, r.tertiaryFixedDim);
    set(c.onTertiaryFixed, r.onTertiaryFixed);
    set(c.onTertiaryFixedVariant, r.onTertiaryFixedVariant);
    return c;
}

// The one-call entry point. Level 0 is normal contrast and 1 the highest the curves tell apart;
// negative levels lower it, down to -1.
ColorScheme schemeFromSeed(Argb seed, Brightness brightness, SchemeVariant variant, double contrastLevel)
{
    return DynamicScheme(seed, brightness == Brightness::dark, variant, contrastLevel).toColorScheme();
}

} // namespace color
