#pragma once

// The one symbol the program resolves in the application library.
extern "C" int tessaroAppMain(int argc, char** argv);
