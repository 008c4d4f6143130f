#pragma once

// The member card's text rules live on the card itself; member lists include this for them.

#include "features/vip/vip_info_view.h"
