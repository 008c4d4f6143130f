/*
 * Joins one data folder into the paths the engine starts from, then lends them to the C interface
 * as pointers into the project's own strings.
 */
#include "runner/engine_project.h"

EngineProject EngineProject::fromDataFolder(const std::string& folder)
{
    EngineProject project;
    project.assetsPath = folder + kPathSeparator + kAssetFolderName;
    project.icuDataPath = folder + kPathSeparator + "icudtl.dat";
    project.aotLibraryPath = folder + kPathSeparator + "app.so";
    return project;
}

EngineProject::Properties EngineProject::properties() const
{
    Properties p;
    for (const std::string& arg : entrypointArguments)
        p.argv.push_back(arg.c_str());
    p.c.assets_path = assetsPath.c_str();
    p.c.icu_data_path = icuDataPath.c_str();
    p.c.aot_library_path = aotLibraryPath.c_str();
    p.c.dart_entrypoint = entrypoint.empty() ? nullptr : entrypoint.c_str();
    p.c.dart_entrypoint_argc = int(p.argv.size());
    // Taken only after the loop, because push_back can move the array. Returning p keeps this
    // buffer, but a copy of Properties would still point into the original's argv.
    p.c.dart_entrypoint_argv = p.argv.empty() ? nullptr : p.argv.data();
    return p;
}
