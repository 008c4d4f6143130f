#pragma once

// The program's version texts: the application library and the runner both read these.
inline constexpr char kAppVersion[] = "7.3.0";
inline constexpr char kBuildNumber[] = "62010";
