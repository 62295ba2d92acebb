#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/hid/hid_host.h"
#include "platform/hid/hidraw/node_identity.h"
#include "platform/hid/hidraw/sysfs_facts.h"

namespace tiltrix::hid {

// Opens the hidraw node at `path` (a node under the dev root); its facts come from the
// node's sysfs entry under `sysRoot`, found by the node's name, and a session's holder
// from the lock list and processes under `procRoot`. `scanned` is what discovery read of
// the node, when it listed it: while the node is still that device, its facts are taken
// instead of being read again. A node opened for transfers must answer `identify` with
// the ids discovery found (when it described the node at all) and sysfs gives now; a node
// whose number another device took meanwhile gives an invalid handle, so nothing is ever
// written to it.
std::unique_ptr<HidDevice> OpenHidrawDevice(const std::filesystem::path& sysRoot,
                                            const std::filesystem::path& procRoot,
                                            const InterfacePath& path, OpenMode mode,
                                            std::optional<InterfaceFacts> scanned,
                                            const NodeIdentityReader& identify);

}  // namespace tiltrix::hid
