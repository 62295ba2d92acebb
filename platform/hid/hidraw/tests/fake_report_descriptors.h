#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiltrix::hid::test_support {

// A vendor-defined application collection with one input and one output report of whole
// bytes (either may be 0: no such item). A report id of 0 leaves the reports unnumbered.
std::vector<std::uint8_t> VendorReportDescriptor(std::size_t inputBytes, std::size_t outputBytes,
                                                 std::uint8_t reportId = 0);

}  // namespace tiltrix::hid::test_support
