#pragma once

#include <memory>
#include <string>

#include "platform/hid/hid_host.h"
#include "platform/hid/windows/win_hid_calls.h"

namespace tiltrix::hid {

// Opens the interface at `path` through `calls`. A handle for transfers needs the
// interface's report lengths; one whose lengths cannot be read is invalid, so nothing is
// ever sent in a length Windows would refuse.
std::unique_ptr<HidDevice> OpenWindowsHidDevice(std::shared_ptr<WinHidCalls> calls,
                                                const std::wstring& path, OpenMode mode);

}  // namespace tiltrix::hid
