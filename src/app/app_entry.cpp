#include "app/app_entry.h"

#include "app/app_main.h"
#include "core/engine/engine_binding.h"

#include <cstdio>

extern "C" Q_DECL_EXPORT int tessaroAppMain(engine::EngineContext* context)
{
    if (!context || context->abiVersion() != engine::kAbiVersion) {
        std::fprintf(stderr, "The engine does not match this application library\n");
        return 2;
    }
    EngineBinding::bind(context);
    startApplication();
    return 0;
}
