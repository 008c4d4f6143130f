/*
 * Checks the colour code against recorded vectors and fixed properties: conversion to hue, chroma
 * and tone and back, whole schemes grown from a seed colour, and the contrast between tones. The
 * vector tests load a JSON fixture, parse its colour strings into packed values, run the code
 * under test and compare. The remaining tests need no fixture, and no state passes from one test
 * to another.
 */
#include "core/ui/theme/color/dynamic_scheme.h"
#include "core/ui/theme/color/hct.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace color;

namespace {

// A file that cannot be opened or parsed gives an empty object rather than an error. Its arrays
// then have size zero, which the size assertions in the callers catch; without them a loop over no
// cases would pass.
QJsonObject loadFixture(const char* name)
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/theme/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Skips the leading '#' and reads the rest as hexadecimal, so "#FF000000" gives 0xFF000000. The
// alpha digits must be present; a string that does not parse gives 0.
Argb parseArgb(const QJsonValue& v)
{
    return Argb(v.toString().mid(1).toUInt(nullptr, 16));
}

// Pads to eight digits, alpha included, and uses upper case, because the scheme test compares this
// text with the fixture's exactly.
QString hex(Argb argb)
{
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

// The fixture names the on-inverse-surface role the generator's way.
QString fixtureRoleName(const char* role)
{
    const QString n = QLatin1String(role);
    return n == u"onInverseSurface" ? QStringLiteral("inverseOnSurface") : n;
}

} // namespace

TEST(ThemeColorHct, ColoursMapToHueChromaTone)
{
    const auto cases = loadFixture("hct.json").value("toHct").toArray();
    ASSERT_GT(cases.size(), 100);
    for (const auto& c : cases) {
        const auto o = c.toObject();
        SCOPED_TRACE(o.value("argb").toString().toStdString());
        const Hct h = Hct::fromArgb(parseArgb(o.value("argb")));
        EXPECT_NEAR(h.hue(), o.value("hue").toDouble(), 1e-9);
        EXPECT_NEAR(h.chroma(), o.value("chroma").toDouble(), 1e-9);
        EXPECT_NEAR(h.tone(), o.value("tone").toDouble(), 1e-9);
    }
}

TEST(ThemeColorHct, SolverFindsTheSameColourAsTheReference)
{
    const auto cases = loadFixture("hct.json").value("fromHct").toArray();
    ASSERT_GT(cases.size(), 1000);
    int mismatches = 0;
    for (const auto& c : cases) {
        const auto o = c.toObject();
        const double hue = o.value("hue").toDouble(), chroma = o.value("chroma").toDouble(),
                     tone = o.value("tone").toDouble();
        // Packed colours are compared for equality, so one step in a single channel counts as a
        // mismatch.
        const Argb got = Hct::solve(hue, chroma, tone);
        if (got != parseArgb(o.value("argb"))) {
            ++mismatches;
            ADD_FAILURE() << "h=" << hue << " c=" << chroma << " t=" << tone << " got " << hex(got).toStdString()
                          << " want " << o.value("argb").toString().toStdString();
        }
        // Stops after the 21st mismatch to keep the log of a broken solver readable.
        if (mismatches > 20)
            break;
    }
}

TEST(ThemeColorHct, GreysAndExtremesSkipTheSolver)
{
    EXPECT_EQ(Hct::solve(120, 50, 0), 0xFF000000u);
    EXPECT_EQ(Hct::solve(120, 50, 100), 0xFFFFFFFFu);
    EXPECT_EQ(Hct::solve(300, 0, 50), argbFromLstar(50));
    // A packed grey has only 256 levels, so the tone that comes back may differ slightly from 50.
    EXPECT_NEAR(Hct::fromArgb(argbFromLstar(50)).tone(), 50, 0.5);
}

TEST(ThemeColorScheme, GeneratedSchemesMatchTheReferenceVectors)
{
    const auto cases = loadFixture("schemes.json").value("schemes").toArray();
    ASSERT_EQ(cases.size(), 256);
    int failures = 0;
    for (const auto& c : cases) {
        const auto o = c.toObject();
        const Argb seed = parseArgb(o.value("seed"));
        const bool dark = o.value("dark").toBool();
        const double contrast = o.value("contrast").toDouble();
        // Any name other than "vibrant" is run as tonalSpot, so a further variant in the fixture
        // needs a branch here.
        const auto variant =
            o.value("variant").toString() == u"vibrant" ? SchemeVariant::vibrant : SchemeVariant::tonalSpot;
        const ColorScheme s = schemeFromSeed(seed, dark ? Brightness::dark : Brightness::light, variant, contrast);
        const auto colors = o.value("colors").toObject();
        for (const auto& role : ColorScheme::roles()) {
            // A role the fixture lacks gives an empty string, which never equals hex output and so
            // counts as a failure.
            const QString want = colors.value(fixtureRoleName(role.name)).toString();
            const QString got = hex((s.*role.member).rgba());
            // The count rises on each mismatch but only the first 40 are printed; the check after
            // the loops reports the total.
            if (got != want && ++failures <= 40)
                ADD_FAILURE() << o.value("seed").toString().toStdString() << ' '
                              << o.value("variant").toString().toStdString() << (dark ? " dark" : " light")
                              << " c=" << contrast << ' ' << role.name << ": got " << got.toStdString() << " want "
                              << want.toStdString();
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(ThemeColorContrast, TonesReachTheAskedRatio)
{
    struct Case
    {
        double tone, ratio;
    };
    for (const Case c : {Case{50, 4.5}, Case{20, 7}, Case{90, 3}, Case{40, 1.5}}) {
        SCOPED_TRACE(c.tone);
        // A negative tone means the ratio cannot be reached in that direction, so each side is
        // checked only when it exists, and at least one must.
        const double up = lighterTone(c.tone, c.ratio);
        const double down = darkerTone(c.tone, c.ratio);
        if (up >= 0) {
            EXPECT_GE(ratioOfTones(up, c.tone), c.ratio);
        }
        if (down >= 0) {
            EXPECT_GE(ratioOfTones(down, c.tone), c.ratio);
        }
        EXPECT_TRUE(up >= 0 || down >= 0);
    }
    EXPECT_EQ(lighterTone(90, 7), -1.0);
    EXPECT_EQ(darkerTone(10, 7), -1.0);
    // Black against white is the widest contrast there is: (100 + 5) / (0 + 5) = 21.
    EXPECT_NEAR(ratioOfTones(0, 100), 21.0, 1e-9);
}
