/*
 * Feeds the runner's helper functions fixed inputs and compares exact results, with neither a
 * window nor a child process. Most tests walk a table and put the row's name or key in a trace, so
 * a failure tells which row it was. The text tests share one rule: what cannot be converted
 * strictly becomes empty text and is not repaired, and in a command line it still takes up its
 * place.
 */
#include "runner/engine_project.h"
#include "runner/plugins/register_plugins.h"
#include "runner/runner_utils.h"

#include <gtest/gtest.h>

namespace {

// The input is held in UTF-16 units, which lets a row hold half a surrogate pair.
struct WideCase
{
    const char* name;
    std::u16string input;
    std::string expected;
};

// The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80 in
// UTF-8. One lone surrogate empties the whole result: the "ab" before it is lost too.
TEST(WideToUtf8, ConvertsStrictlyOrGivesEmpty)
{
    const WideCase cases[] = {
        {"empty", u"", ""},
        {"ascii", u"--mode=demo", "--mode=demo"},
        {"chinese", u"收银台", "\xE6\x94\xB6\xE9\x93\xB6\xE5\x8F\xB0"},
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", u"ab\xD83D", ""},
        {"lone low surrogate", u"\xDE00xy", ""},
        {"high then letter", u"\xD83Dx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToUtf8(c.input.c_str()), c.expected);
    }
    // Outside the table, since a std::u16string cannot be built from null.
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

// The bound counts UTF-16 units, not bytes. Longer text is cut there and not refused.
TEST(WideToUtf8, ReadsAtMostTheBoundedLength)
{
    const std::u16string longer(kMaxWideArgumentUnits + 100, u'a');
    EXPECT_EQ(WideToUtf8(longer.c_str()), std::string(kMaxWideArgumentUnits, 'a'));

    // Exactly at the bound, the closing zero lies just past what may be read, so the conversion
    // must not depend on finding it.
    const std::u16string exact(kMaxWideArgumentUnits, u'b');
    EXPECT_EQ(WideToUtf8(exact.c_str()).size(), kMaxWideArgumentUnits);

    // A pair cut in half by the bound is an unpaired surrogate: nothing, not a partial text.
    std::u16string split(kMaxWideArgumentUnits - 1, u'c');
    // The high half takes the last unit inside the bound and the low half falls just outside.
    split.push_back(char16_t(0xD83D));
    split.push_back(char16_t(0xDE00));
    EXPECT_EQ(WideToUtf8(split.c_str()), "");
}

struct CommandLineCase
{
    const char* name;
    std::u16string line;
    std::vector<std::string> expected;
};

// Backslashes matter only before a quote. There two become one, so "c:\dir\\" ends in a single
// backslash and its quote still closes; a single one makes the quote a plain character, as in
// a\"b. Elsewhere they stay as typed.
TEST(CollectEntryArguments, SplitsLikeWindowsAndDropsTheProgram)
{
    const CommandLineCase cases[] = {
        {"no arguments", u"mercavo.exe", {}},
        {"quoted program only", u"\"C:\\Program Files\\Tessaro\\mercavo.exe\"", {}},
        {"quoted argument with a space", u"mercavo.exe \"shop one\" second", {"shop one", "second"}},
        {"extra blanks", u"mercavo.exe   a\t\tb  ", {"a", "b"}},
        {"chinese", u"mercavo.exe 门店", {"\xE9\x97\xA8\xE5\xBA\x97"}},
        {"escaped quote", u"mercavo.exe a\\\"b", {"a\"b"}},
        {"backslashes before quote", u"mercavo.exe \"c:\\dir\\\\\" x", {"c:\\dir\\", "x"}},
        {"plain backslashes", u"mercavo.exe c:\\a\\b", {"c:\\a\\b"}},
        {"empty quoted", u"mercavo.exe \"\" z", {"", "z"}},
        {"broken argument keeps its place", u"mercavo.exe a \xD800 b", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollectEntryArguments(c.line), c.expected);
    }
}

// One bad byte empties the whole argument: "bad" is lost along with the FF after it. The cut-short
// row is the first two bytes of the three-byte character in the second row.
TEST(ArgumentToUtf8, KeepsValidUtf8AndEmptiesTheRest)
{
    const std::pair<const char*, std::string> cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"bad\xFF", ""},
        {"\xC0\xAF", ""}, // overlong
        {"\xED\xA0\x80", ""}, // surrogate
        {"\xE4\xB8", ""}, // cut short
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(ArgumentToUtf8(input), expected);
    }
}

// 96 dpi is scale 1. At 168 the scale is 1.75, so 10 becomes 17.5 and is cut to 17, while 1280
// becomes exactly 2240.
TEST(ScalePlacement, MultipliesByTheMonitorScaleAndTruncates)
{
    struct Case
    {
        unsigned dpi;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {96, {10, 10, 1280, 800}},
        {120, {12, 12, 1600, 1000}},
        {144, {15, 15, 1920, 1200}},
        {168, {17, 17, 2240, 1400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const WindowPlacement p = ScalePlacement(kMainWindowPlacement, c.dpi);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
    EXPECT_EQ(ScaleToDpi(11, 120), 13); // 13.75 truncated
}

// Zero means dark and the other numbers tried mean light. A missing value gives no answer, not a
// default.
TEST(DarkTitleBarFor, FollowsTheLightThemeValue)
{
    EXPECT_EQ(DarkTitleBarFor(0u), std::optional<bool>(true));
    EXPECT_EQ(DarkTitleBarFor(1u), std::optional<bool>(false));
    EXPECT_EQ(DarkTitleBarFor(7u), std::optional<bool>(false));
    EXPECT_EQ(DarkTitleBarFor(std::nullopt), std::nullopt);
}

// Later pluses belong to the build, so "1+2+3" has the build "2+3". Without a plus the build is
// empty.
TEST(SplitProductVersion, SplitsAtTheFirstPlus)
{
    EXPECT_EQ(SplitProductVersion("7.3.0+62010").version, "7.3.0");
    EXPECT_EQ(SplitProductVersion("7.3.0+62010").build, "62010");
    EXPECT_EQ(SplitProductVersion("7.3.0").build, "");
    EXPECT_EQ(SplitProductVersion("1+2+3").build, "2+3");
}

TEST(EngineProject, DescribesTheDataFolder)
{
    EngineProject project = EngineProject::fromDataFolder("data");
    // Taken from the runner's own constant, so the expected paths fit the platform being built.
    const std::string sep(1, kPathSeparator);
    EXPECT_EQ(project.assetsPath, "data" + sep + EngineProject::kAssetFolderName);
    EXPECT_EQ(project.icuDataPath, "data" + sep + "icudtl.dat");
    EXPECT_EQ(project.aotLibraryPath, "data" + sep + "app.so");
    EXPECT_TRUE(project.entrypoint.empty());

    project.entrypointArguments = {"one", "two words"};
    const auto properties = project.properties();
    // Must hold before index 1 of the argument array is read.
    ASSERT_EQ(properties.c.dart_entrypoint_argc, 2);
    EXPECT_STREQ(properties.c.dart_entrypoint_argv[1], "two words");
    // An empty entry point is passed on as a null pointer, not as empty text.
    EXPECT_EQ(properties.c.dart_entrypoint, nullptr);
}

// The vectors are compared in order, so moving a plugin fails here just as adding or removing one
// does.
TEST(NativePlugins, AreRegisteredInTheirFixedOrder)
{
    const std::vector<std::string> expected = {"FileSelectorPlugin",    "GallerySaverPlugin", "PermissionHandlerPlugin",
                                               "ScreenRetrieverPlugin", "BluetoothLePlugin",  "UrlLauncherPlugin",
                                               "WindowManagerPlugin"};
    EXPECT_EQ(NativePluginNames(), expected);
}

} // namespace
