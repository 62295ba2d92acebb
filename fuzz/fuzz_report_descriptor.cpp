// Report descriptors as a device may give them: any bytes. The walk ends, and a
// descriptor cut short gives what its readable part describes: never more than the whole.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "platform/hid/report_descriptor.h"

using tiltrix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> descriptor(data + 1, size - 1);
    const auto whole = tiltrix::hid::ParseReportDescriptor(descriptor);
    // The first byte says where to cut.
    const auto cut = tiltrix::hid::ParseReportDescriptor(
        descriptor.first(descriptor.empty() ? 0 : data[0] % descriptor.size()));
    Check(cut.caps.inputReportLength <= whole.caps.inputReportLength &&
              cut.caps.outputReportLength <= whole.caps.outputReportLength,
          "a descriptor cut short never describes longer reports than the whole");
    Check(!cut.numberedReports || whole.numberedReports,
          "a report id in the beginning stays one in the whole");
    return 0;
}
