#pragma once

#include "core/engine/engine_abi.h"

#include <QStringList>

// The application's hold on the engine that runs it: set once by the entry point (or by a
// test), read by the channel clients and the root view.
class EngineBinding
{
public:
    static void bind(engine::EngineContext* context);
    static bool isBound();
    // Throws std::logic_error before bind().
    static engine::EngineContext& context();
    static engine::BinaryMessenger* messenger();
    // The entry point's arguments, decoded from UTF-8.
    static QStringList arguments();
    // Asks the engine for a frame; does nothing when no engine is bound.
    static void scheduleFrame();
    // Tests: forgets the bound engine.
    static void resetForTests();
};
