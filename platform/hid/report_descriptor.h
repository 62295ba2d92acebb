#pragma once

#include <cstdint>
#include <span>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

struct ReportLayout {
    HidCaps caps;
    // Any Report ID item: the device sends and expects the id byte on the wire.
    bool numberedReports = false;
};

// Report lengths as the hidraw node moves them, from the interface's report descriptor.
// A malformed or cut-off descriptor yields what its readable part describes.
ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace tiltrix::hid
