#pragma once

#include <filesystem>
#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// Opens the hidraw node at `path` (a node under the dev root); its facts come from the
// node's sysfs entry under `sysRoot`, found by the node's name, and a session's holder
// from the lock list and processes under `procRoot`.
std::unique_ptr<HidDevice> OpenHidrawDevice(const std::filesystem::path& sysRoot,
                                            const std::filesystem::path& procRoot,
                                            const InterfacePath& path, OpenMode mode);

}  // namespace tiltrix::hid
