/*
 * Sets up a console for the program's output and gathers its arguments as UTF-8.
 * CollectEntryArguments lets the system split the command line and passes the pieces after the
 * program name to WideToUtf8, which calls the system converter once to measure and once to fill.
 */
#include "runner/win32/entry_win32.h"

#include "runner/engine/engine_host.h"
#include "runner/runner_utils.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

void AttachNewConsole()
{
    if (!AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    EngineHostResyncOutputStreams();
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, kMaxWideArgumentUnits));
    // With an explicit length the count includes no terminator. The flag makes an unpaired
    // surrogate fail instead of becoming a replacement character.
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), needed, nullptr, nullptr);
    if (written == 0)
        return {};
    return out;
}

std::vector<std::string> CollectEntryArguments()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    // The array and its strings are one allocation, so this single call frees both, after they
    // have been converted.
    LocalFree(argv);
    return arguments;
}
