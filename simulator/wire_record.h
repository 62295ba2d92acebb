#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tiltrix::sim {

enum class WireDirection {
    Out,    // an output report the host wrote
    In,     // an input report handed to the host by a read
    Flush,  // the host discarded its queued input reports
};

// One transfer as a test sees it: when, on which interface, which way and which bytes
// (report-id byte first).
struct WireRecord {
    std::chrono::microseconds time{0};
    std::string path;
    WireDirection direction = WireDirection::Out;
    std::vector<std::uint8_t> bytes;
};

}  // namespace tiltrix::sim
