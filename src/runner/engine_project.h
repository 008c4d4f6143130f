#pragma once

#include "runner/engine/engine_host.h"

#include <string>
#include <vector>

// What the engine is told when it is created: where its assets, its ICU data and the
// application library are (relative to the program's folder) and the entry point's arguments.
struct EngineProject
{
    // The engine's asset folder under the data folder.
    static inline const std::string kAssetFolderName = "engine_assets";

    std::string assetsPath;
    std::string icuDataPath;
    std::string aotLibraryPath;
    std::string entrypoint; // empty: the application's default entry point
    std::vector<std::string> entrypointArguments;

    static EngineProject fromDataFolder(const std::string& folder);

    // The C form; valid while this project lives and is not changed.
    struct Properties
    {
        EngineHostProjectProperties c{};
        std::vector<const char*> argv;
    };
    Properties properties() const;
};

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
