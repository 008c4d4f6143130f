#pragma once

// Moved to the shared test support; kept while tests elsewhere still include it here.
#include "support/nav_harness.h"
