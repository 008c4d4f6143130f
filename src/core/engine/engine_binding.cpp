/*
 * Holds one process-wide pointer to the engine. Without a bound engine, context() and messenger()
 * throw, while arguments() gives an empty list.
 */
#include "core/engine/engine_binding.h"

#include <stdexcept>

namespace {
// Not owned: whoever binds an engine keeps it alive until another is bound or the binding is
// reset.
engine::EngineContext* gContext = nullptr;
}

void EngineBinding::bind(engine::EngineContext* context)
{
    gContext = context;
}

bool EngineBinding::isBound()
{
    return gContext != nullptr;
}

engine::EngineContext& EngineBinding::context()
{
    if (!gContext)
        throw std::logic_error("no engine is bound");
    return *gContext;
}

engine::BinaryMessenger* EngineBinding::messenger()
{
    return context().messenger();
}

QStringList EngineBinding::arguments()
{
    QStringList result;
    if (!gContext)
        return result;
    for (const std::string& arg : gContext->entrypointArguments())
        result << QString::fromUtf8(arg.data(), qsizetype(arg.size()));
    return result;
}

void EngineBinding::scheduleFrame()
{
    if (gContext)
        gContext->scheduleFrame();
}

void EngineBinding::resetForTests()
{
    gContext = nullptr;
}
