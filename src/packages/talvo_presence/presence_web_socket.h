#pragma once

#include "packages/talvo_presence/presence_transport.h"

#include <memory>

// Qt WebSockets is used only by the module `presence_web_socket` of the data folder, loaded when the
// first presence connection is made (linked into the library for the tests), so the program's start
// does not load it. Its entry makes one socket that trusts only the pinned certificates.
namespace talvo {
using PresenceWebSocketEntry = std::shared_ptr<PresenceSocket> (*)(const PresenceSecurityContext& security);
} // namespace talvo

inline constexpr char kPresenceWebSocketEntry[] = "tessaroPresenceWebSocket";
inline constexpr char kPresenceWebSocketModule[] = "presence_web_socket";
