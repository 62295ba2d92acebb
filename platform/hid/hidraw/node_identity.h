#pragma once

#include <functional>
#include <optional>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// Who the device behind an open node says it is; nothing when the node does not answer
// (it is no hidraw node, or its device is gone). A parameter of the backend, so that tests
// whose nodes are plain files or terminals can answer for them.
using NodeIdentityReader = std::function<std::optional<HidAttributes>(int node)>;

// The kernel's answer for a hidraw node.
std::optional<HidAttributes> ReadHidrawIdentity(int node);

}  // namespace tiltrix::hid
