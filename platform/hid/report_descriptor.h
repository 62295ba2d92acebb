#pragma once

#include <cstdint>
#include <span>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// The longest report a hidraw node moves, report-id byte included. A device whose
// descriptor claims longer reports cannot be served: every read would need a buffer of
// that claim, up to exabytes.
inline constexpr std::size_t kLargestReportLength = 4096;

struct ReportLayout {
    HidCaps caps;
    // Any Report ID item: the device sends and expects the id byte on the wire.
    bool numberedReports = false;

    bool FitsLargestReport() const {
        return caps.inputReportLength <= kLargestReportLength &&
               caps.outputReportLength <= kLargestReportLength;
    }
};

// Report lengths as the hidraw node moves them, from the interface's report descriptor.
// A malformed or cut-off descriptor yields what its readable part describes.
ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace tiltrix::hid
