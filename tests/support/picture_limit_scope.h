#pragma once

#include "core/net/net_deadline.h"

// Shortens the limit of picture loads for one test and restores it after.
struct PictureLimitScope
{
    explicit PictureLimitScope(std::chrono::milliseconds limit) { NetDeadline::setPictureLimit(limit); }
    ~PictureLimitScope() { NetDeadline::setPictureLimit(NetDeadline::kDefaultLimit); }
    PictureLimitScope(const PictureLimitScope&) = delete;
    PictureLimitScope& operator=(const PictureLimitScope&) = delete;
};
