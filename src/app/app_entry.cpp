#include "app/app_entry.h"

#include "app/app_main.h"
#include "core/engine/engine_binding.h"
#include "core/ui/theme/paint_cache.h"

#include <QCoreApplication>

#include <cstdio>

extern "C" Q_DECL_EXPORT int tessaroAppMain(engine::EngineContext* context)
{
    if (!context || context->abiVersion() != engine::kAbiVersion) {
        std::fprintf(stderr, "The engine does not match this application library\n");
        return 2;
    }
    EngineBinding::bind(context);
    // The pictures the build made for a first start lie in the data folder beside this library.
    PaintCache::setShippedFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/data/paint"));
    startApplication();
    return 0;
}
