#pragma once

#include <string>
#include <string_view>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// Served interfaces carry this in front of the server's own path; no device node path
// starts with it, so the two kinds can never be confused.
inline constexpr std::string_view kServedPathPrefix = "tiltrix-sim:";

inline bool IsServedPath(std::string_view path) {
    return path.starts_with(kServedPathPrefix);
}

inline InterfacePath ServedPath(std::string_view serverPath) {
    return InterfacePath(kServedPathPrefix) + std::string(serverPath);
}

// The server's own path of a served interface.
inline std::string_view ServerPathOf(std::string_view path) {
    return path.substr(kServedPathPrefix.size());
}

}  // namespace tiltrix::hid
