// A stand-in application library for the program's process tests: it reports on standard
// error what the program handed its entry point, then shows one label.
#include "core/engine/engine_abi.h"

#include <QByteArray>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <cstdio>
#include <string>

extern "C" Q_DECL_EXPORT int tessaroAppMain(engine::EngineContext* context)
{
    if (!context || context->abiVersion() != engine::kAbiVersion)
        return 2;
    const std::vector<std::string> arguments = context->entrypointArguments();
    std::string hex;
    for (const std::string& argument : arguments)
        hex += QByteArray::fromStdString(argument).toHex().toStdString() + ";";
    QWidget* view = context->view();
    std::fprintf(stderr, "probe-argc=%zu\nprobe-arguments=%s\nprobe-window-visible-at-entry=%d\n", arguments.size(),
                 hex.c_str(), view && view->window()->isVisible() ? 1 : 0);
    std::fflush(stderr);
    if (view) {
        auto* content = new QLabel(QStringLiteral("probe"), view);
        if (view->layout())
            view->layout()->addWidget(content);
    }
    context->scheduleFrame();
    return 0;
}
