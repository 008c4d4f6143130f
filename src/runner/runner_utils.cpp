/*
 * Turns raw process input into checked values: arguments into UTF-8, logical lengths into pixels,
 * a theme setting into a title-bar choice and a version text into its two parts. The functions
 * keep no state between calls, so their order does not matter. CollectEntryArguments chains two of
 * them: SplitCommandLine cuts the line into UTF-16 pieces, then WideToUtf8 converts those after
 * the program name.
 */
#include "runner/runner_utils.h"

#include <cmath>

std::string WideToUtf8(const char16_t* text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kMaxWideArgumentUnits && text[length] != 0)
        ++length;
    std::string out;
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a surrogate
    // pair spends two units on four bytes, so the string does not regrow.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t unit = text[i];
        std::uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= length)
                return {};
            const std::uint32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return {};
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as
            // F0 9F 98 80.
            code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            // The low half is used up here; otherwise the next pass would take it for an unpaired
            // one and return empty.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return {};
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string ArgumentToUtf8(const char* argument)
{
    if (!argument)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(argument);
    std::size_t i = 0;
    while (p[i]) {
        const unsigned char lead = p[i];
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return {};
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // The terminating zero fails this test too, so a sequence cut short by the end of the
            // string stops here and nothing past the end is read.
            if ((p[i + k] & 0xC0) != 0x80)
                return {};
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code each length may carry, indexed by extra. C0 AF decodes to 0x2F, below
        // 0x80, so this overlong form is refused; ED A0 80 gives 0xD800, a surrogate, and is
        // refused as well.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        i += extra + 1;
    }
    return std::string(argument);
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> args;
    std::size_t i = 0;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };

    // The program name: no escapes, a quote only toggles.
    std::u16string program;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
        if (line[i] == u'"')
            quoted = !quoted;
        else
            program.push_back(line[i]);
        ++i;
    }
    // Pushed even when empty, so index 0 is the program name and arguments start at 1.
    args.push_back(program);

    while (true) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::u16string arg;
        quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    // 2n backslashes and a quote: n backslashes, the quote delimits;
                    // 2n+1: n backslashes and a literal quote.
                    arg.append(slashes / 2, u'\\');
                    // With an odd count the quote is used up here: three backslashes and a quote
                    // give one backslash and a literal quote. With an even count i stays on the
                    // quote, and the next pass toggles quoted.
                    if (slashes % 2) {
                        arg.push_back(u'"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                // Inside quotes, a doubled quote is a literal one.
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg.push_back(u'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(line[i]);
            ++i;
        }
        // An argument written as two quotes arrives here empty and still takes its place. An
        // unclosed quote runs to the end of the line.
        args.push_back(arg);
    }
    return args;
}

std::vector<std::string> CollectEntryArguments(std::u16string_view commandLine)
{
    std::vector<std::string> result;
    const auto args = SplitCommandLine(commandLine);
    for (std::size_t i = 1; i < args.size(); ++i)
        result.push_back(WideToUtf8(args[i].c_str()));
    return result;
}

int ScaleToDpi(int logical, unsigned dpi)
{
    // At 120 DPI the scale is 1.25, so 10 gives 12.5 and then 12, and -10 gives -12.
    const double scale = dpi / 96.0;
    return static_cast<int>(std::trunc(logical * scale));
}

WindowPlacement ScalePlacement(const WindowPlacement& logical, unsigned dpi)
{
    return {ScaleToDpi(logical.x, dpi), ScaleToDpi(logical.y, dpi), ScaleToDpi(logical.width, dpi),
            ScaleToDpi(logical.height, dpi)};
}

std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

VersionTexts SplitProductVersion(std::string_view productVersion)
{
    // Only the first plus splits: "1.2.0+45+a" gives "1.2.0" and "45+a". Without a plus the build
    // stays empty.
    const auto plus = productVersion.find('+');
    if (plus == std::string_view::npos)
        return {std::string(productVersion), {}};
    return {std::string(productVersion.substr(0, plus)), std::string(productVersion.substr(plus + 1))};
}
