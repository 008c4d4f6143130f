#pragma once

#include "core/engine/engine_abi.h"

// The one symbol the engine resolves in the application library: binds the engine, starts the
// application and returns 0, or a non-zero status when the engine does not match this library.
extern "C" int tessaroAppMain(engine::EngineContext* context);
