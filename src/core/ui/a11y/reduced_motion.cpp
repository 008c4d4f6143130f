/*
 * Holds one process-wide motion flag; changing it notifies no one.
 */
#include "core/ui/a11y/reduced_motion.h"

namespace {
bool g_reduced = false;
}

bool ReducedMotion::enabled()
{
    return g_reduced;
}

void ReducedMotion::setEnabled(bool on)
{
    g_reduced = on;
}
