#pragma once

// The runner's rules that need no window system, shared by the Windows and the Linux program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-16 units read from one argument at most.
inline constexpr std::size_t kMaxWideArgumentUnits = 32767;

// Strict UTF-16 to UTF-8: empty for null or empty input and for any invalid sequence (an
// unpaired surrogate), never a partial result. Input longer than kMaxWideArgumentUnits is cut there.
std::string WideToUtf8(const char16_t* text);

// A program argument as the system hands it over (UTF-8 bytes on Linux): itself when it is
// valid UTF-8, else empty, so a broken argument keeps its place but not its bytes.
std::string ArgumentToUtf8(const char* argument);

// Splits a command line the way Windows does for a program's arguments (CommandLineToArgvW):
// the first element is the program name, read up to its closing quote or the first blank.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The arguments of a command line without the program name, each through WideToUtf8.
std::vector<std::string> CollectEntryArguments(std::u16string_view commandLine);

// A logical length at the given DPI, truncated toward zero.
int ScaleToDpi(int logical, unsigned dpi);

struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
WindowPlacement ScalePlacement(const WindowPlacement& logical, unsigned dpi);

// The main window's fixed title, origin and size in logical pixels.
inline constexpr char16_t kMainWindowTitle[] = u"Tessaro";
inline constexpr WindowPlacement kMainWindowPlacement{10, 10, 1280, 800};

// "AppsUseLightTheme" read from the personalisation settings (none when unreadable) gives
// whether the title bar is dark; none leaves the title bar as the system draws it.
std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// Version and build number from a product version text: before and after the first "+".
struct VersionTexts
{
    std::string version;
    std::string build;
};
VersionTexts SplitProductVersion(std::string_view productVersion);
