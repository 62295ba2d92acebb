#pragma once

#include <filesystem>
#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// Opens the hidraw node at `path` (a node under the dev root); its facts come from the
// node's sysfs entry under `sysRoot`, found by the node's name.
std::unique_ptr<HidDevice> OpenHidrawDevice(const std::filesystem::path& sysRoot,
                                            const InterfacePath& path, OpenMode mode);

}  // namespace tiltrix::hid
