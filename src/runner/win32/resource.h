#pragma once

// Resource identifiers of the Windows program.
#define IDI_APP_ICON 101
